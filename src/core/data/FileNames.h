#pragma once

#include <QByteArray>
#include <QString>

// File names on Unix are bytes, and Qt decodes them as UTF-8, losing every byte
// that is no part of valid UTF-8. These two keep each byte: such a byte becomes
// the lone surrogate U+DC00 + byte and turns back into itself. Valid UTF-8 reads
// exactly as Qt reads it, so ordinary names are the same QString either way.
QString fileNameFromBytes(const QByteArray &bytes);
QByteArray fileNameToBytes(const QString &name);

// The name as people and the database see it: kept bytes shown as U+FFFD.
QString displayFileName(const QString &name);

// Opens an existing regular file for reading (a link to one is followed) and
// never blocks: a FIFO, a device or a folder is refused before a byte is read.
// The descriptor, or -1 with errno set (EINVAL for a file that is not regular).
int openRegularFile(const QString &path);
void closeFile(int fd);
