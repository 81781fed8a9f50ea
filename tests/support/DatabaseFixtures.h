#pragma once

#include <QList>
#include <QString>

// Databases in the states the client must survive, made with plain SQLite
// connections of their own that are closed again before the test goes on.
namespace DatabaseFixtures
{

// Appends orders (every third one confirmed, every third sent) with items and
// their archive rows, in one transaction.
void addOrders(const QString &userDb, int orders, int itemsPerOrder);
// Overwrites bytes in the middle of the file with a fixed noise.
void writeGarbageInMiddle(const QString &file, int bytes = 8192);
void makeEmpty(const QString &file);
// Deletes the orders while the status index is not kept up to date: every page
// stays well formed (SQLite's quick check passes), but a read through the index
// meets an order that is not there, which SQLite reports as a damaged file.
void leaveStaleStatusIndex(const QString &userDb, const QList<int> &orderIds);
// Puts the file into write-ahead-log mode, as a client of earlier versions left it.
void setWalMode(const QString &file);
// Whether bytes 18 and 19 of the header say write-ahead log.
bool headerSaysWal(const QString &file);

// A second program holding the write lock of a database until destroyed.
class WriteLock
{
public:
    explicit WriteLock(const QString &file);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    bool held() const { return m_held; }

private:
    QString m_name;
    bool m_held = false;
};

// A folder made read-only for this process until destroyed: a read-only bind
// mount when running as root (which permissions do not stop), otherwise
// permissions. ok() is false when neither could be arranged.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_ok = false;
};

// A small file system of its own at folder, filled to the last byte after
// fill() (root only: a tmpfs mount). ok() is false when it could not be mounted.
class FullDisk
{
public:
    FullDisk(const QString &folder, int kilobytes);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
    bool ok() const { return m_ok; }
    void fill();

private:
    QString m_folder;
    bool m_ok = false;
};

} // namespace DatabaseFixtures
