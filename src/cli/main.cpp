#include "CliRunner.h"
#include "PixlaneVersion.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVANE"));
    QCoreApplication::setApplicationName(QStringLiteral("pixlane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PIXLANE_VERSION));
    return runCli(QCoreApplication::arguments().mid(1));
}
