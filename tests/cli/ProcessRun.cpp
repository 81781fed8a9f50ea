/*
 * Runs a built program as a child process with `PIXLANE_HOME` pointing at a test folder and
 * collects its exit state and decoded output. It also captures a folder tree as a path-to-bytes
 * map, so tests can compare it before and after a run.
 */
#include "ProcessRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

QStringList ProcessResult::outLines() const
{
    // The final newline leaves an empty last piece, which is removed. `"a\nb\n"` gives `[a, b]`,
    // and empty output gives an empty list rather than one blank line.
    QStringList lines = out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ProcessResult runProgram(const QString &program, const QStringList &args, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIXLANE_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessResult r;
    // This is false after a 60-second timeout, a crash or a failed start, and the exit code is
    // then read anyway. The streams are read only after the wait, so all output buffered by then
    // is captured.
    r.finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QMap<QString, QByteArray> snapshotFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir()) {
            // Folders are keyed with a trailing slash and empty content, so an empty folder still
            // appears and cannot clash with a file of the same name.
            files.insert(root.relativeFilePath(path) + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile f(path);
        // A file that cannot be opened is still listed, with a placeholder, so it still changes
        // the snapshot. Keys are relative and `QMap` sorts them, so two snapshots compare without
        // regard to traversal order.
        files.insert(root.relativeFilePath(path),
                     f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}
