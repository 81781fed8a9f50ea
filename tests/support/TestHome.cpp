#include "TestHome.h"

#include "DM.h"
#include "ScriptedInteraction.h"

#include <QProcess>

#include <gtest/gtest.h>

QString TestHome::sourceDir() { return QStringLiteral(PIXLANE_SOURCE_DIR); }
QString TestHome::binaryDir() { return QStringLiteral(PIXLANE_BINARY_DIR); }

TestHome::TestHome(bool databases)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    if (!databases)
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(sourceDir() + QStringLiteral("/scripts/make-home"), {m_dir.path()});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("make-home failed: " + p.readAll().toStdString());
}

QString TestHome::path() const { return m_dir.path() + QLatin1Char('/'); }

std::unique_ptr<TDM> TestHome::startDm(ScriptedInteraction &ui) const
{
    auto dm = std::make_unique<TDM>(path(), ui);
    dm->Start();
    return dm;
}
