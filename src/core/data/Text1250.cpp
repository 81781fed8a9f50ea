/*
 * Converts between QString and Windows-1250 bytes through two tables built once, on first use,
 * from Qt's decoder for that code page. toChar maps each byte to a character and toByte maps back.
 * Encoding walks code points, so a character outside the BMP becomes a single '?'.
 */
#include "Text1250.h"

#include <QHash>
#include <QStringDecoder>

namespace {

struct Table {
    QHash<char32_t, char> toByte;
    QString toChar;

    Table()
    {
        // ICU knows the code page; build both directions once from its decoder.
        QByteArray all(256, 0);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder dec("windows-1250");
        const QString decoded = dec.isValid() ? QString(dec.decode(all)) : QString();
        // If the decoder is unavailable or returns other than 256 characters, the tables fall back
        // to Latin-1.
        toChar = decoded.size() == 256 ? decoded : QString::fromLatin1(all);
        for (int i = 0; i < 256; ++i) {
            const char32_t cp = toChar.at(i).unicode();
            // Undefined positions decode to U+FFFD; they encode nothing.
            if (cp != 0xFFFD && !toByte.contains(cp))
                toByte.insert(cp, char(i));
        }
    }
};

const Table &table()
{
    static const Table t;
    return t;
}

} // namespace

namespace Text1250 {

bool canEncode(char32_t cp) { return table().toByte.contains(cp); }

QByteArray encode(const QString &text)
{
    const Table &t = table();
    QByteArray out;
    out.reserve(text.size());
    for (char32_t cp : text.toUcs4()) {
        auto it = t.toByte.constFind(cp);
        out.append(it == t.toByte.cend() ? '?' : *it);
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    const Table &t = table();
    QString out;
    out.reserve(bytes.size());
    // The uint8_t cast keeps bytes from 0x80 upward from giving a negative index.
    for (char b : bytes)
        out.append(t.toChar.at(uint8_t(b)));
    return out;
}

} // namespace Text1250
