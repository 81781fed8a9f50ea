#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

class Interaction;

// Starts a program. Without waiting it returns 0 once the process has started;
// with waiting it returns the exit code. Throws PixlaneError("Nelze spustit program …!").
int RunProgram(const QString &commandLine, bool startMinimized, bool wait);

// "&" first, then < > " ' ; nothing else changes.
QString XmlEscape(const QString &text);

// Byte count for people in the user's regional format: "1,00 MB", "1 024,00 kB", "512,00   B".
QString FormatSize(qint32 bytes);
QString FormatSize(qint32 bytes, const QLocale &locale);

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
// Deletes a file or a folder with its content, never into a recycle bin.
// With ask, the deletion is confirmed through the interaction first (No = -1).
int ShellDeleteFiles(const QString &path, bool ask, Interaction *ui);

// "AB" -> "65;66;" : one decimal byte code and ";" per byte.
QString StrToByteList(const QByteArray &bytes);
// "65;66;" -> "AB"; a rest after the last ";" is ignored. Throws PixlaneError on a
// part that is not a whole number.
QByteArray ByteListToStr(const QString &list);
