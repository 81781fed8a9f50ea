#pragma once

#include "ConnectionSettings.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

class LabFtp;
class TDM;
class TransferObserver;

// A mask as its installation sees it: the catalogue's ID, background file name
// (PODKLAD, empty for a mask without background) and that file's size in bytes
// (PODKLAD_VELIKOST).
struct MaskFile {
    int id = 0;
    QString podklad;
    qint64 size = 0;
};

// One mask's flag after the check.
struct MaskState {
    int id = 0;
    bool installed = false;
    // The catalogue names its background with something that is not a plain file
    // name: the mask is never installed and never downloaded.
    bool refused = false;
};

namespace MaskInstall
{

// The installed rule: no background at all, or a regular file (not a link) named
// as the background, compared without case, in the mask's folder under home,
// whose size is exactly the catalogue's.
bool isInstalled(const QString &home, const MaskFile &mask);
// A background name that must not be used as a path.
bool isRefused(const MaskFile &mask);

// The mask's name in the running language, else in any language, else empty.
QString maskName(TDM &dm, int id);

QString refusedNameText(int id, const QString &podklad);
QString batchFailedText(const QStringList &lines);

} // namespace MaskInstall

// Applies the installed rule to every mask of Master.mdb and stores the result in
// INSTALOVANO (1 or 0). Only the rows whose flag changes are written, all in one
// transaction, so a catalogue whose flags are right is not written at all.
// Throws PixlaneError (Sql::DatabaseError) when the flags cannot be written.
QList<MaskState> CheckInstalledMasks(TDM &dm);

// The same for the start and after a new catalogue: the flags are a record of the
// masks folder, so a Master.mdb that refuses the write stops nothing. The failure
// is shown as a warning; false then.
bool CheckInstalledMasksReported(TDM &dm);

// Downloads of mask backgrounds from the laboratory's anonymous download area
// ("/Download/Masky/<ID>/"), passive, with the progress shown through the
// transfer observer. Every file arrives under a temporary name in the mask's
// folder, is checked for its size and only then renamed into place.
class MaskDownloader
{
public:
    MaskDownloader(TDM &dm, const ConnectionSettings &settings, TransferObserver *observer = nullptr);
    ~MaskDownloader();
    MaskDownloader(const MaskDownloader &) = delete;
    MaskDownloader &operator=(const MaskDownloader &) = delete;

    // One mask. A background already there with the right size is not fetched
    // again; one of the wrong size (an interrupted download) is replaced, but
    // only when it is a regular file: a link or anything else of that name stays
    // and the mask is refused. Throws PixlaneError or LabNetError.
    void DownloadMask(int id, const QString &podklad, qint64 size);

    // The download batch: every mask in the order given, a failure of one does
    // not stop the next; at the end one error names every mask that failed and
    // why. Returns the IDs that failed. The caller then runs CheckInstalledMasks.
    QList<int> DownloadMasks(const QList<int> &ids);

    // Safe from any thread: the file in flight is abandoned and the batch ends.
    void abort();

    static QString settingFolderText();
    static QString receivingText();

private:
    void reportProgress(qint64 done, qint64 maximum);
    void clearView();

    TDM &m_dm;
    ConnectionSettings m_settings;
    std::unique_ptr<TransferObserver> m_silent;
    TransferObserver *m_observer;
    // One session for the downloader's life, logged in anew for every mask.
    std::unique_ptr<LabFtp> m_ftp;
    std::atomic<bool> m_abort{false};
    qint64 m_startMs = 0;
    qint64 m_expected = 0;
};
