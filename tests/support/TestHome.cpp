/*
 * Gives each test a private home folder in a temporary directory. The home is copied from a
 * template that the make-home script builds once per test program. It can start a data module on
 * that home, and insertRow adds rows through bound parameters. The template is built on the first
 * TestHome that wants databases and is reused for the rest of the run.
 */
#include "TestHome.h"

#include "DM.h"
#include "ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

// Both folders come from compile definitions.
QString TestHome::sourceDir() { return QStringLiteral(PIXLANE_SOURCE_DIR); }
QString TestHome::binaryDir() { return QStringLiteral(PIXLANE_BINARY_DIR); }

namespace {

// make-home runs once per test program; every home is a copy of that template.
const QString &templateHome()
{
    // Function statics keep the template folder until program exit. If the lambda throws, the
    // initialisation is retried on the next call.
    static QTemporaryDir dir;
    static const QString path = [] {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // No build folder to take translations from: a test home is Czech unless the
        // test puts a translation into it.
        p.start(TestHome::sourceDir() + QStringLiteral("/scripts/make-home"),
                {dir.path(), QStringLiteral("--build"), dir.path() + QStringLiteral("/no-build")});
        // Output is merged into one channel, so the exception carries both stdout and stderr of
        // the failed script.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("make-home failed: " + p.readAll().toStdString());
        return dir.path();
    }();
    return path;
}

// Copies recursively, including hidden entries. QFile::copy does not overwrite, so the target
// should be new.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &e : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir())
            copyTree(e.filePath(), target);
        else if (!QFile::copy(e.filePath(), target))
            throw std::runtime_error("cannot copy " + e.filePath().toStdString());
    }
}

} // namespace

TestHome::TestHome(bool databases)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    // Without databases the temporary folder stays empty and make-home is never run.
    if (databases)
        copyTree(templateHome(), m_dir.path());
}

QString TestHome::path() const { return m_dir.path() + QLatin1Char('/'); }

// Start() is called before the caller gets the module.
std::unique_ptr<TDM> TestHome::startDm(ScriptedInteraction &ui) const
{
    auto dm = std::make_unique<TDM>(path(), ui);
    dm->Start();
    return dm;
}

// The map's keys serve both as column names and as placeholder names. QVariantMap iterates in key
// order, so both loops see the same order.
int insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    QStringList names, marks;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << it.key();
        marks << QLatin1Char(':') + it.key();
    }
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))));
    for (auto it = values.begin(); it != values.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    // Failures are EXPECTs, so the test goes on. A failed insert returns 0, because an invalid id
    // converts to 0.
    EXPECT_TRUE(q.exec());
    return q.lastInsertId().toInt();
}
