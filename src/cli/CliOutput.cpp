/*
 * Writes each message as one UTF-8 line, with a newline added, to stdout or stderr, flushing after
 * every write.
 */
#include "CliOutput.h"

#include <cstdio>

namespace
{
void writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

void cliOut(const QString &line)
{
    writeLine(stdout, line);
}
void cliErr(const QString &line)
{
    writeLine(stderr, line);
}
