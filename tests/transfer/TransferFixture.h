#pragma once

#include "Crypt32.h"
#include "DM.h"
#include "LabStandIn.h"
#include "Orders.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"
#include "TransferEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// A real pyftpdlib server on 127.0.0.1 with one user whose home is a temporary
// folder; started by the system Python and killed again by its process.
class FtpServer
{
public:
    FtpServer(const QString &user, const QString &password);
    ~FtpServer();
    quint16 port() const { return m_port; }
    QString home() const { return m_home.path() + QLatin1Char('/'); }
    // Every command the server received (PASS without its argument).
    QStringList log() const;
    bool running() const { return m_process.state() == QProcess::Running; }
    void kill();
    // Starts the server again on the same home (on a new port).
    void restart();

private:
    void start();
    QString m_user, m_password;
    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QProcess m_process;
    quint16 m_port = 0;
};

// Records what the engine shows while it works.
class RecordingObserver : public TransferObserver
{
public:
    QStringList operations, objects;
    qint64 maxTotalDone = 0, totalMaximum = 0;
    int fileNotifications = 0;
    std::function<void(qint64)> onFileProgress;
    void operation(const QString &text) override { operations << text; }
    void object(const QString &text) override { objects << text; }
    void fileProgress(qint64 done, qint64) override
    {
        ++fileNotifications;
        if (onFileProgress)
            onFileProgress(done);
    }
    void totalProgress(qint64 done, qint64 maximum) override
    {
        maxTotalDone = std::max(maxTotalDone, done);
        if (maximum > 0)
            totalMaximum = maximum;
    }
};

class TransferFixture : public ::testing::Test
{
protected:
    static constexpr const char *kFtpUser = "laborator";
    static constexpr const char *kFtpPassword = "ftp-heslo-42";
    static constexpr const char *kHttpUser = "klient";
    static constexpr const char *kHttpPassword = "http heslo&1";

    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    Orders orders{*dm, archiv};
    QTemporaryDir pictures;
    FtpServer ftp{QLatin1String(kFtpUser), QLatin1String(kFtpPassword)};
    LabStandIn lab;
    RecordingObserver observer;
    std::atomic<int> nextNumber{5001};

    void SetUp() override;

    void master(const QString &key, const QString &value);
    QString scrambled(const QString &password) { return ScramblePassword(password, dm->scramblerKeys()); }

    // The laboratory as it behaves when all is well: numbers from 5001 with their
    // directories made, sizes of what its FTP directory holds, every finish taken.
    LabStandIn::Reply laboratory(const LabStandIn::Request &request);
    QString serverDir(int idCentra) const { return ftp.home() + QStringLiteral("upload/") + QString::number(idCentra) + QLatin1Char('/'); }

    // A confirmed order with the given number of pictures, each of its own size.
    int confirmedOrder(int pictureCount, const QString &point = QStringLiteral("LUM-101"));
    QString package(int id) const { return dm->TransferPath + QString::number(id) + QLatin1Char('/'); }
    QVariant column(int id, const char *name) const;
    void setColumn(int id, const char *name, const QVariant &value);
    // Item file names of the order ("o" + SouborID + extension) in Poradi order.
    QStringList itemFiles(int id) const;
    QList<int> archiveIds(int id) const;

    std::unique_ptr<TransferEngine> engine();
    int count(const QByteArray &path) const { return int(lab.paths().count(path)); }
    QStringList stored() const; // file names the FTP server received by STOR
};
