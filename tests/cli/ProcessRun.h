#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <string>

struct ProcessResult {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
    QStringList outLines() const; // stdout split at line ends, without the final empty piece
};

// Runs a built program with PIXLANE_HOME set to home and waits for its end.
ProcessResult runProgram(const QString &program, const QStringList &args, const QString &home);
inline ProcessResult runCli(const QStringList &args, const QString &home)
{
    return runProgram(QStringLiteral(PIXLANE_CLI_PROGRAM), args, home);
}

// Every file and folder under folder (hidden ones too, so journals show), files with their bytes.
QMap<QString, QByteArray> snapshotFiles(const QString &folder);

inline std::string u8(const QString &s)
{
    return s.toStdString();
}
