#include "FileNames.h"

#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fcntl.h>
#include <io.h>
#endif

namespace
{

constexpr char16_t KeptByte = 0xDC00;

bool isKeptByte(char16_t c)
{
    return c >= KeptByte + 0x80 && c <= KeptByte + 0xFF;
}

// The length of the valid UTF-8 sequence at p (at most n bytes), or 0.
int sequenceLength(const uchar *p, qsizetype n, char32_t *code)
{
    const uchar b = p[0];
    int length;
    char32_t c;
    if (b < 0x80) {
        *code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, encoded surrogates and code points past Unicode are no UTF-8.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *code = c;
    return length;
}

} // namespace

QString fileNameFromBytes(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        char32_t code = 0;
        const int length = sequenceLength(p + i, n - i, &code);
        if (length == 0) {
            out += QChar(char16_t(KeptByte + p[i]));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        i += length;
    }
    return out;
}

QByteArray fileNameToBytes(const QString &name)
{
    QByteArray out;
    out.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!isKeptByte(c))
            continue;
        // Only a lone low surrogate is a kept byte; a pair stays a character.
        if (i > 0 && QChar::isHighSurrogate(name.at(i - 1).unicode()))
            continue;
        out += QStringView(name).mid(start, i - start).toUtf8();
        out += char(c - KeptByte);
        start = i + 1;
    }
    out += QStringView(name).mid(start).toUtf8();
    return out;
}

QString displayFileName(const QString &name)
{
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isKeptByte(out.at(i).unicode()) && !(i > 0 && out.at(i - 1).isHighSurrogate()))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

int openRegularFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = fileNameToBytes(path);
    struct stat st {
    };
    // The type is looked at before the open: opening a FIFO waits for a writer,
    // opening a device may do something of its own.
    if (::stat(name.constData(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The name may have been swapped for something else in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
#else
    // Windows has no FIFOs under a picture name; a folder or device is still refused.
    if (!QFileInfo(path).isFile()) {
        errno = EINVAL;
        return -1;
    }
    return ::_wopen(reinterpret_cast<const wchar_t *>(path.utf16()), _O_RDONLY | _O_BINARY);
#endif
}

void closeFile(int fd)
{
#ifdef Q_OS_UNIX
    ::close(fd);
#else
    ::_close(fd);
#endif
}
