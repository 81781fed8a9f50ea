#include "Home.h"
#include "Interaction.h"
#include "Languages.h"
#include "PixlaneVersion.h"
#include "TUpdaterMainF.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <langinfo.h>

namespace {

// Message boxes for the user; with --unattended the texts go to stderr instead and
// "Další" is pressed at once (scripted updates and the tests).
class UpdaterInteraction : public Interaction
{
public:
    explicit UpdaterInteraction(bool unattended) : m_unattended(unattended) {}
    void information(const QString &text) override { show(QMessageBox::Information, text); }
    void error(const QString &text) override { show(QMessageBox::Critical, text); }
    void warning(const QString &text) override { show(QMessageBox::Warning, text); }
    bool askYesNo(const QString &) override { return false; }
    Answer askYesNoCancel(const QString &) override { return Answer::Cancel; }
    bool confirmReplace(const QString &) override { return false; }

private:
    void show(QMessageBox::Icon icon, const QString &text)
    {
        if (m_unattended) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            std::fflush(stderr);
            return;
        }
        QMessageBox box(icon,
                        QCoreApplication::translate("UpdaterInteraction", "Aktualizace - Offline client"),
                        text, QMessageBox::Ok);
        box.exec();
    }
    bool m_unattended;
};

bool plainName(const QString &name) { return !name.isEmpty() && QFileInfo(name).fileName() == name && name != QLatin1String(".."); }

} // namespace

int main(int argc, char *argv[])
{
    // A full disk or a file size limit is an error of the write, reported and rolled
    // back, not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication::setOrganizationName(QStringLiteral("ORVANE"));
    QApplication::setApplicationName(QStringLiteral("PixlaneUpdater"));
    QApplication::setApplicationVersion(QStringLiteral(PIXLANE_VERSION));
    QApplication app(argc, argv);
    // Entry names of the package are converted through the locale's character set.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    // The client's chosen translation, with Qt's own buttons in the same language.
    const ClientTranslation translation(Home::folder());

    QStringList args = QApplication::arguments().mid(1);
    const bool unattended = args.removeAll(QStringLiteral("--unattended")) > 0;
    UpdaterInteraction ui(unattended);
    if (args.size() != 2 || !plainName(args[0]) || !plainName(args[1])) {
        ui.error(QCoreApplication::translate(
            "main", "Použití: PixlaneUpdater BALÍČEK KLIENT (názvy souborů ve složce programu)"));
        return 2;
    }
    Updater::TMainF::Setup setup;
    setup.programFolder = QApplication::applicationDirPath();
    setup.homeFolder = Home::folder();
    setup.package = args[0];
    setup.client = args[1];
    Updater::TMainF window(setup, ui);
    if (unattended) {
        int result = -1;
        QObject::connect(&window, &Updater::TMainF::finished, &app, [&app, &result](bool ok) {
            result = ok ? 0 : 1;
            app.exit(result);
        });
        window.next();
        // Done at once unless it waits for a client to end.
        return result >= 0 ? result : app.exec();
    }
    window.show();
    return app.exec();
}
