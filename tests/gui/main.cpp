#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include "ThumbnailCache.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Test discovery runs without the test environment; windows must still open.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Number and date formats of a Czech desktop, whatever the machine is set to.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // Window placements go to a private folder, never into the user's settings.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QStandardPaths::setTestModeEnabled(true);
    // Thumbnails of the tests' pictures stay out of the user's cache and go with the run.
    ThumbnailCache::setDefaultRoot(settings.filePath(QStringLiteral("thumbnails")));
    QTranslator qtCzech;
    if (qtCzech.load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtCzech);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
