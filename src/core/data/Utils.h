#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <system_error>

class Interaction;

// Starts a program. Without waiting it returns 0 once the process has started;
// with waiting it returns the exit code. Throws PixlaneError("Nelze spustit program …!").
int RunProgram(const QString &commandLine, bool startMinimized, bool wait);

// "&" first, then < > " ' ; nothing else changes.
QString XmlEscape(const QString &text);

// Byte count for people in the user's regional format: "1,00 MB", "1 024,00 kB", "512,00   B".
QString FormatSize(qint32 bytes);
QString FormatSize(qint32 bytes, const QLocale &locale);
// The same text for sizes beyond 2 GB (a run of 300 pictures of 8 MB): "2 861,02 MB".
QString FormatSize64(qint64 bytes);
QString FormatSize64(qint64 bytes, const QLocale &locale);

// Result codes of the copy and delete routines.
enum ShellResult : int {
    ShellOk = 0,
    ShellAborted = -1,
    ShellFileNotFound = 2,
    ShellAccessDenied = 5,
    ShellDiskFull = 112,
    ShellFailed = 1,
};

// Copies a file (or, without filesOnly, a folder with its content). An existing
// folder as target receives the source under its own name; otherwise the target
// is the new name. Replacing an existing file is asked through the interaction
// (a refusal aborts, -1). Errors are reported through it unless noErrorUi.
// A failed copy leaves no partial file behind.
int ShellCopyFiles(const QString &source, const QString &target, bool filesOnly, bool noErrorUi,
                   Interaction *ui);
// Deletes a file or a folder with its content, never into a recycle bin, and
// never through a symbolic link (see RemoveTreeNoFollow).
// With ask, the deletion is confirmed through the interaction first (No = -1).
int ShellDeleteFiles(const QString &path, bool ask, Interaction *ui);

// Removes a file, a link or a folder with everything in it without ever following
// a link: a symbolic link (on Windows also a junction or other reparse point) is
// removed as a link, so its target stays untouched; only real folders are entered.
// A missing path counts as removed. Goes on past a failure and returns false with
// the first one ("path: reason", Czech) in *error.
bool RemoveTreeNoFollow(const QString &path, QString *error = nullptr);
// Removes one file, or a link as a link; a real folder in its place is not a
// file the client wrote and stays (false). A missing file counts as removed.
bool RemoveFileNoFollow(const QString &path, QString *error = nullptr);
// The reason of a failed file operation in Czech ("jen pro čtení", "přístup odepřen", ...).
QString FileErrorReason(const std::error_code &ec);

// For the process-kill tests: ends the process at once, as a kill would, when the
// environment variable PIXLANE_TEST_KILL_AT names this point; otherwise nothing.
void TestKillPoint(const char *name);

// "AB" -> "65;66;" : one decimal byte code and ";" per byte.
QString StrToByteList(const QByteArray &bytes);
// "65;66;" -> "AB"; a rest after the last ";" is ignored. Throws PixlaneError on a
// part that is not a whole number.
QByteArray ByteListToStr(const QString &list);
