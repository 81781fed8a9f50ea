#pragma once

#include "TransferFixture.h"
#include "Updates.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// A signing key pair of the tests' own; the client is told its public half
// through Pixlane.ini, as the demo laboratory does.
struct TestKeys {
    QByteArray publicKey, secretKey;
    static TestKeys generate();
    QByteArray sign(const QByteArray &data) const;
    // Writes "<file>.sig" with the detached signature of the whole file.
    void signFile(const QString &file) const;
    // [Update] PublicKey= in homeFolder/Pixlane.ini.
    void trustIn(const QString &homeFolder) const;
};

// One entry of a ZIP written by the tests through libarchive.
struct ZipEntry {
    enum Kind { File, Folder, Symlink, Hardlink };
    ZipEntry(QString n, QByteArray d = {}, Kind k = File, QString l = {})
        : name(std::move(n)), data(std::move(d)), kind(k), link(std::move(l)) {}
    QString name;
    QByteArray data;
    Kind kind = File;
    QString link; // target of a link
};
void writeZip(const QString &file, const QList<ZipEntry> &entries);

QByteArray readAll(const QString &file);
void writeAll(const QString &file, const QByteArray &data, bool executable = false);
// Every file under folder (relative name → content), links as "-> target".
QMap<QString, QByteArray> snapshot(const QString &folder);

// A copy of the demo master database with the given DATUMDB, as bytes; edit may
// change it further before it is read back.
QByteArray masterDatabase(const QString &sourceMaster, const QString &stamp,
                          const std::function<void(QSqlDatabase &)> &edit = {});

// The transfer fixture plus a portable program folder (with a blank in its path),
// the download area of the FTP server and the tests' signing keys.
class UpdateFixture : public TransferFixture
{
protected:
    QTemporaryDir programParent;
    QString programFolder; // ends with "/"
    TestKeys keys = TestKeys::generate();
    QByteArray testConnectionBody = "verze=2.0.2.13;datum=2025-06-02";

    void SetUp() override;

    QString downloadDir() const { return ftp.home() + QStringLiteral("Download/LUMORA/"); }
    // The marker of a portable folder and a stub updater that writes its folder and
    // arguments into updater-args.txt.
    void makePortable();
    QStringList updaterArguments(int waitMs = 5000) const;
    // A signed client package on the server; tamper changes it after signing.
    void publishClientPackage(const QList<ZipEntry> &entries, bool tamper = false, bool signature = true);
    void publishMaster(const QByteArray &zipBytes);
    QByteArray masterZip(const QString &stamp, const QString &entryName = QStringLiteral("Master.mdb"));

    std::unique_ptr<TransferEngine> updatingEngine();
    Updates::Options options() const;
};
