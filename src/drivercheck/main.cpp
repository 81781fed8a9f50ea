#include "Home.h"
#include "PixlaneVersion.h"
#include "TTestMainF.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ORVANE"));
    QApplication::setApplicationName(QStringLiteral("PixlaneCheck"));
    QApplication::setApplicationVersion(QStringLiteral(PIXLANE_VERSION));

    // Closing the only window (OK or the frame's close button) ends the program.
    TTestMainF window(Home::folder());
    window.show();
    return app.exec();
}
