#include "Home.h"
#include "Languages.h"
#include "PixlaneVersion.h"
#include "TTestMainF.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ORVANE"));
    QApplication::setApplicationName(QStringLiteral("PixlaneCheck"));
    QApplication::setApplicationVersion(QStringLiteral(PIXLANE_VERSION));
    // The client's chosen translation, with Qt's own buttons in the same language.
    const ClientTranslation translation(Home::folder());

    // Closing the only window (OK or the frame's close button) ends the program.
    TTestMainF window(Home::folder());
    window.show();
    return app.exec();
}
