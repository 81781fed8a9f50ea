/*
 * Checks that DriverCheck accepts a version by text comparison, not by number, and that the
 * reported SQLite layer version is non-empty and begins with "3.".
 */
#include "DriverCheck.h"

#include <gtest/gtest.h>

TEST(DriverCheck, VersionIsComparedAsText)
{
    struct Case {
        const char *version;
        bool sufficient;
    } cases[] = {{"2.8", true}, {"2.5", true}, {"2.1", false}, {"2.10", false}, {"3.40.1", true}, {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(DriverCheck::versionIsSufficient(QString::fromLatin1(c.version)), c.sufficient) << c.version;
}

TEST(DriverCheck, ReportsTheSqliteLayer)
{
    const QString v = DriverCheck::databaseLayerVersion();
    ASSERT_FALSE(v.isEmpty());
    EXPECT_TRUE(v.startsWith(QLatin1String("3."))) << v.toStdString();
}
