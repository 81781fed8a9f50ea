#include "CliRunner.h"
#include "FileNames.h"
#include "Home.h"
#include "Languages.h"
#include "PixlaneVersion.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVANE"));
    QCoreApplication::setApplicationName(QStringLiteral("pixlane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PIXLANE_VERSION));
    // The client's chosen translation: messages and the catalogue's language follow it.
    const ClientTranslation translation(Home::folder());
    // From argv itself: Qt's decoding loses the bytes of a file name that is not UTF-8.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << fileNameFromBytes(QByteArray(argv[i]));
    return runCli(arguments);
}
