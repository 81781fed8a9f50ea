#include "AboutSettings.h"
#include "ClientLock.h"
#include "DM.h"
#include "DatabaseLayer.h"
#include "GuiInteraction.h"
#include "Home.h"
#include "MaskInstall.h"
#include "Languages.h"
#include "PixlaneError.h"
#include "Orders.h"
#include "PixlaneVersion.h"
#include "TArchiv.h"
#include "TMainF.h"
#include "TMaskaDownloadF.h"
#include "TPraceF.h"
#include "TPrenosF.h"
#include "TSetupF.h"
#include "TPreviewF.h"
#include "TProgressF.h"
#include "TSplashF.h"

#include <QApplication>
#include <QIcon>
#include <QLockFile>

#include <memory>

int main(int argc, char *argv[])
{
    // Window placements go under ORVANE/Pixlane, one group per window class.
    QApplication::setOrganizationName(QStringLiteral("ORVANE"));
    QApplication::setApplicationName(QStringLiteral("Pixlane"));
    QApplication::setApplicationVersion(QStringLiteral(PIXLANE_VERSION));
    QApplication app(argc, argv);
    // The desktop entry of a system install: its name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.orvane.pixlane"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("cz.orvane.pixlane"));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
    // The chosen translation (built-in Czech without one), with Qt's own buttons in the same language.
    const ClientTranslation translation(Home::folder());

    GuiInteraction ui;
    switch (DatabaseLayer::check()) {
    case DatabaseLayer::Verdict::Missing:
        ui.information(DatabaseLayer::requiredMessage());
        return 1;
    case DatabaseLayer::Verdict::TooOld:
        ui.information(DatabaseLayer::requiredMessage());
        return 0;
    case DatabaseLayer::Verdict::Usable:
        break;
    }

    // A system install keeps each user's home in the user's data folder; its first
    // start creates it from the installed data.
    QString home;
    try {
        home = Home::prepare();
    } catch (const PixlaneError &e) {
        ui.error(e.message());
        return 1;
    }

    // Held for the whole run: the updater waits until no client holds one before it
    // replaces the program's files.
    const std::unique_ptr<QLockFile> clientLock = ClientLock::hold(home);

    // Declared first so the data module outlives every window.
    std::unique_ptr<TDM> dm;
    TMainF mainF;
    mainF.setStartedWithTest(TMainF::testArgumentGiven(QApplication::arguments()));

    auto splashF = std::make_unique<TSplashF>();
    splashF->setSettings(AboutSettings::readFile(Home::path(QStringLiteral("Master.mdb"))));
    splashF->showAsSplash(2000);

    // A start that fails ends here: the message, exit code 1, nothing written.
    const bool started = runGuarded(nullptr, [&dm, &ui, &home] {
        dm = std::make_unique<TDM>(home, ui);
        dm->Start();
    });
    if (!started)
        return 1;
    // Which masks are installed follows the masks folder, whatever the catalogue
    // says; a catalogue that cannot be written is reported and the start goes on.
    CheckInstalledMasksReported(*dm);

    TArchiv archiv(*dm);
    Orders orders(*dm, archiv);
    // Leftovers of a confirmation that was interrupted last time.
    runGuarded(nullptr, [&orders] { orders.RemoveStalePackages(); });

    TProgressF progressF(&mainF);
    TPreviewF previewF(&mainF);
    // Kept for the whole run: a passed test and the last speed survive its closing.
    TPrenosF prenosF(*dm, &mainF);
    TPraceF praceF(*dm, &mainF);
    ui.setProgressWindow(&progressF);
    ui.setParentWidget(&mainF);
    mainF.setPreviewWindow(&previewF);
    mainF.setDataModule(dm.get());
    mainF.setOrders(&orders);
    mainF.setArchive(&archiv);
    mainF.setTransferWindow(&prenosF);
    mainF.setPriceListWindow(&praceF);
    prenosF.setUpdatesEnabled(true);
    prenosF.setSetupDialog([&dm](QWidget *parent) {
        TSetupF setupF(*dm, parent);
        setupF.exec();
    });
    // Downloads go through the transfer window, which shows their progress.
    TMaskaDownloadF maskaDownloadF(*dm, [&prenosF](const QList<int> &ids) { return prenosF.DownloadMasks(ids); },
                                   &prenosF);
    prenosF.setMaskDownloadDialog([&maskaDownloadF](QWidget *) { maskaDownloadF.exec(); });
    // The updater replaces the program only once this client has ended.
    QObject::connect(&prenosF, &TPrenosF::clientMustEnd, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    splashF.reset();
    mainF.show();
    return QApplication::exec();
}
