#include "ImageHeader.h"

#include "FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <array>
#include <cstring>

namespace
{

using Size = std::optional<std::pair<qint64, qint64>>;

// Every format can be recognised from this many leading bytes (ICO's first
// directory entry ends at 22, TGA's header at 18).
constexpr qint64 HeadSize = 32;

// A real first IFD has a few dozen entries; the cap keeps a damaged count from
// making us walk far into the file.
constexpr quint16 MaxIfdEntries = 1024;

// Comments in a PNM header are legal but short in practice; past this we give up.
constexpr qint64 MaxPnmHeader = 64 * 1024;

quint16 le16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}
quint16 be16(const uchar *p)
{
    return qFromBigEndian<quint16>(p);
}
quint32 be32(const uchar *p)
{
    return qFromBigEndian<quint32>(p);
}

// Bounds-checked reads at absolute offsets; a read past the end is a truncated header.
class Reader
{
public:
    explicit Reader(QIODevice &device) : m_device(device), m_size(device.size()) {}

    qint64 size() const { return m_size; }

    bool read(qint64 pos, void *buffer, qint64 length)
    {
        if (pos < 0 || length < 0 || pos > m_size - length)
            return false;
        if (!m_device.seek(pos))
            return false;
        return m_device.read(static_cast<char *>(buffer), length) == length;
    }

    bool byteAt(qint64 pos, uchar &byte) { return read(pos, &byte, 1); }

private:
    QIODevice &m_device;
    qint64 m_size;
};

const uchar *bytes(const QByteArray &a)
{
    return reinterpret_cast<const uchar *>(a.constData());
}

bool isJpeg(const uchar *h, qint64 n)
{
    return n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF;
}

bool isGif(const uchar *h, qint64 n)
{
    return n >= 6 && (memcmp(h, "GIF87a", 6) == 0 || memcmp(h, "GIF89a", 6) == 0);
}

bool isPcx(const uchar *h, qint64 n)
{
    if (n < 4 || h[0] != 0x0A || h[2] != 1)
        return false;
    const uchar version = h[1];
    const uchar bpp = h[3];
    return (version == 0 || (version >= 2 && version <= 5)) && (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8);
}

bool isBmpInfoSize(quint32 size)
{
    // OS/2 1.x core header, Windows 3.x info header and its V2..V5 and OS/2 2.x successors.
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

bool isBmp(const uchar *h, qint64 n)
{
    return n >= 18 && h[0] == 'B' && h[1] == 'M' && isBmpInfoSize(le32(h + 14));
}

bool isTiff(const uchar *h, qint64 n)
{
    return n >= 4 && ((h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) ||
                      (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42));
}

bool isPng(const uchar *h, qint64 n)
{
    return n >= 8 && memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// ICO and CUR share one layout; in a cursor the planes and bit count of an entry
// hold the hot spot instead, so only icons are checked there.
bool isIconDirectory(const uchar *h, qint64 n, quint16 type)
{
    if (n < 22 || le16(h) != 0 || le16(h + 2) != type)
        return false;
    const quint16 count = le16(h + 4);
    if (count == 0)
        return false;
    const uchar *entry = h + 6;
    const quint32 dataSize = le32(entry + 8);
    const quint32 dataOffset = le32(entry + 12);
    if (dataSize == 0 || dataOffset < 6u + 16u * count)
        return false;
    if (type == 1) {
        const quint16 planes = le16(entry + 4);
        const quint16 bits = le16(entry + 6);
        if (planes > 1)
            return false;
        if (bits != 0 && bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;
    }
    return true;
}

bool isTga(const uchar *h, qint64 n)
{
    if (n < 18)
        return false;
    const uchar mapType = h[1];
    const uchar imageType = h[2];
    const uchar depth = h[16];
    if (mapType > 1)
        return false;
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 &&
        imageType != 11)
        return false;
    // Colour-mapped pictures cannot do without their map.
    if ((imageType == 1 || imageType == 9) && mapType != 1)
        return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return false;
    return le16(h + 12) != 0 && le16(h + 14) != 0;
}

bool isPnmSpace(uchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isPnm(const uchar *h, qint64 n)
{
    return n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' && (isPnmSpace(h[2]) || h[2] == '#');
}

// --- header readers: width and height as the file claims them ---

bool isJpegSof(uchar marker)
{
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments by their lengths, seeking over APPn and the like,
// until the frame header.
Size jpegSize(Reader &r)
{
    qint64 pos = 2;
    for (;;) {
        uchar c = 0;
        if (!r.byteAt(pos++, c) || c != 0xFF)
            return {};
        do {
            if (!r.byteAt(pos++, c))
                return {};
        } while (c == 0xFF); // fill bytes
        const uchar marker = c;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // stand-alone markers carry no length
        if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return {}; // scan data or end before any frame header
        uchar seg[7];
        if (!r.read(pos, seg, 2))
            return {};
        const quint16 length = be16(seg);
        if (length < 2)
            return {};
        if (isJpegSof(marker)) {
            if (length < 8 || !r.read(pos, seg, 7))
                return {};
            return std::pair<qint64, qint64>(be16(seg + 5), be16(seg + 3));
        }
        pos += length;
    }
}

Size gifSize(Reader &r)
{
    uchar h[13]; // signature and the whole logical screen descriptor
    if (!r.read(0, h, sizeof h))
        return {};
    return std::pair<qint64, qint64>(le16(h + 6), le16(h + 8));
}

Size pcxSize(Reader &r)
{
    uchar h[128];
    if (!r.read(0, h, sizeof h))
        return {};
    const quint16 xMin = le16(h + 4), yMin = le16(h + 6), xMax = le16(h + 8), yMax = le16(h + 10);
    const uchar planes = h[65];
    if (xMax < xMin || yMax < yMin || planes == 0 || planes > 4 || le16(h + 66) == 0)
        return {};
    return std::pair<qint64, qint64>(qint64(xMax) - xMin + 1, qint64(yMax) - yMin + 1);
}

Size bmpSize(Reader &r)
{
    uchar h[28];
    if (!r.read(0, h, 18))
        return {};
    const quint32 infoSize = le32(h + 14);
    if (infoSize == 12) {
        if (!r.read(0, h, 26) || le16(h + 22) != 1)
            return {};
        return std::pair<qint64, qint64>(le16(h + 18), le16(h + 20));
    }
    if (!isBmpInfoSize(infoSize) || !r.read(0, h, 28) || le16(h + 26) != 1)
        return {};
    const qint64 width = qint32(le32(h + 18));
    const qint64 height = qint32(le32(h + 22));
    // A negative height marks rows stored top-down; a negative width means nothing.
    return std::pair<qint64, qint64>(width, height < 0 ? -height : height);
}

Size tiffSize(Reader &r)
{
    uchar h[12];
    if (!r.read(0, h, 8))
        return {};
    const bool little = h[0] == 'I';
    const auto u16 = [little](const uchar *p) { return little ? le16(p) : be16(p); };
    const auto u32 = [little](const uchar *p) { return little ? le32(p) : be32(p); };
    const qint64 ifd = u32(h + 4);
    if (ifd < 8 || !r.read(ifd, h, 2))
        return {};
    const quint16 count = u16(h);
    if (count == 0 || count > MaxIfdEntries)
        return {};
    qint64 width = -1, height = -1;
    for (quint16 i = 0; i < count && (width < 0 || height < 0); ++i) {
        if (!r.read(ifd + 2 + 12 * qint64(i), h, 12))
            return {};
        const quint16 tag = u16(h);
        if (tag != 256 && tag != 257)
            continue;
        const quint16 type = u16(h + 2);
        if (u32(h + 4) != 1)
            return {};
        qint64 value;
        if (type == 3) // SHORT, left-justified in the value field
            value = u16(h + 8);
        else if (type == 4) // LONG
            value = u32(h + 8);
        else
            return {};
        (tag == 256 ? width : height) = value;
    }
    if (width < 0 || height < 0)
        return {};
    return std::pair<qint64, qint64>(width, height);
}

Size pngSize(Reader &r)
{
    uchar h[24];
    if (!r.read(0, h, sizeof h) || be32(h + 8) != 13 || memcmp(h + 12, "IHDR", 4) != 0)
        return {};
    return std::pair<qint64, qint64>(be32(h + 16), be32(h + 20));
}

Size iconSize(Reader &r, quint16 type)
{
    uchar h[22];
    if (!r.read(0, h, sizeof h) || !isIconDirectory(h, sizeof h, type))
        return {};
    const qint64 directoryEnd = 6 + 16 * qint64(le16(h + 4));
    const qint64 dataOffset = le32(h + 6 + 12);
    if (directoryEnd > r.size() || dataOffset >= r.size())
        return {};
    // The first entry is the picture a reader shows; 0 stands for 256.
    return std::pair<qint64, qint64>(h[6] ? h[6] : 256, h[7] ? h[7] : 256);
}

Size tgaSize(Reader &r)
{
    uchar h[18];
    if (!r.read(0, h, sizeof h) || !isTga(h, sizeof h))
        return {};
    const qint64 idLength = h[0];
    const qint64 mapBytes = h[1] ? qint64(le16(h + 5)) * ((h[7] + 7) / 8) : 0;
    if (18 + idLength + mapBytes > r.size())
        return {};
    return std::pair<qint64, qint64>(le16(h + 12), le16(h + 14));
}

Size pnmSize(Reader &r)
{
    QByteArray text(int(qMin(r.size(), MaxPnmHeader)), Qt::Uninitialized);
    if (!r.read(0, text.data(), text.size()) || !isPnm(bytes(text), text.size()))
        return {};
    const uchar *p = bytes(text);
    const qint64 n = text.size();
    qint64 pos = 2;
    // Whitespace and "#" comments may stand between the fields; every field must
    // be followed by one of them (after maxval, the raster starts).
    const auto number = [&](qint64 limit) -> qint64 {
        for (;;) {
            if (pos >= n)
                return -1;
            if (isPnmSpace(p[pos])) {
                ++pos;
            } else if (p[pos] == '#') {
                while (pos < n && p[pos] != '\n' && p[pos] != '\r')
                    ++pos;
            } else {
                break;
            }
        }
        qint64 value = 0;
        const qint64 start = pos;
        while (pos < n && p[pos] >= '0' && p[pos] <= '9') {
            value = value * 10 + (p[pos++] - '0');
            if (value > limit)
                return -1;
        }
        if (pos == start || pos >= n || !(isPnmSpace(p[pos]) || p[pos] == '#'))
            return -1;
        return value;
    };
    const qint64 width = number(MaxPictureSide);
    const qint64 height = width < 0 ? -1 : number(MaxPictureSide);
    if (height < 0)
        return {};
    const bool bitmap = p[1] == '1' || p[1] == '4';
    const qint64 maxValue = bitmap ? 1 : number(65535);
    if (maxValue < 1)
        return {};
    // A binary raster has a fixed length, so a cut file shows from its size alone.
    const qint64 rasterStart = pos + 1;
    qint64 rowBytes = 0;
    if (p[1] == '4')
        rowBytes = (width + 7) / 8;
    else if (p[1] == '5' || p[1] == '6')
        rowBytes = width * (maxValue > 255 ? 2 : 1) * (p[1] == '6' ? 3 : 1);
    // Compared by division: the product of two 31-bit sides does not fit.
    if (rasterStart > r.size() || (rowBytes > 0 && height > (r.size() - rasterStart) / rowBytes))
        return {};
    return std::pair<qint64, qint64>(width, height);
}

struct FormatInfo {
    PictureFormat format;
    bool (*detect)(const uchar *, qint64);
    std::array<const char *, 6> suffixes;
};

bool isIco(const uchar *h, qint64 n)
{
    return isIconDirectory(h, n, 1);
}
bool isCur(const uchar *h, qint64 n)
{
    return isIconDirectory(h, n, 2);
}

// Detection order. TGA has no signature, so only files that no format with one
// claims reach it; PNM's text header can never pass TGA's checks.
const FormatInfo formats[] = {
    {PictureFormat::Jpeg, isJpeg, {"jpg", "jpeg", "jpe"}},
    {PictureFormat::Gif, isGif, {"gif"}},
    {PictureFormat::Pcx, isPcx, {"pcx"}},
    {PictureFormat::Bmp, isBmp, {"bmp", "dib", "rle"}},
    {PictureFormat::Tiff, isTiff, {"tif", "tiff"}},
    {PictureFormat::Png, isPng, {"png"}},
    {PictureFormat::Ico, isIco, {"ico"}},
    {PictureFormat::Cur, isCur, {"cur"}},
    {PictureFormat::Tga, isTga, {"tga", "targa", "vda", "icb", "vst", "pix"}},
    {PictureFormat::Pnm, isPnm, {"pxm", "ppm", "pgm", "pbm"}},
};

const FormatInfo *infoOf(PictureFormat format)
{
    for (const FormatInfo &info : formats)
        if (info.format == format)
            return &info;
    return nullptr;
}

Size sizeOf(PictureFormat format, Reader &r)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return jpegSize(r);
    case PictureFormat::Gif:
        return gifSize(r);
    case PictureFormat::Pcx:
        return pcxSize(r);
    case PictureFormat::Bmp:
        return bmpSize(r);
    case PictureFormat::Tiff:
        return tiffSize(r);
    case PictureFormat::Png:
        return pngSize(r);
    case PictureFormat::Ico:
        return iconSize(r, 1);
    case PictureFormat::Cur:
        return iconSize(r, 2);
    case PictureFormat::Tga:
        return tgaSize(r);
    case PictureFormat::Pnm:
        return pnmSize(r);
    case PictureFormat::Unknown:
        break;
    }
    return {};
}

} // namespace

PictureFormat detectFormat(const QByteArray &head)
{
    for (const FormatInfo &info : formats)
        if (info.detect(bytes(head), head.size()))
            return info.format;
    return PictureFormat::Unknown;
}

QStringList pictureSuffixes(PictureFormat format)
{
    QStringList list;
    if (const FormatInfo *info = infoOf(format))
        for (const char *suffix : info->suffixes)
            if (suffix)
                list << QLatin1String(suffix);
    return list;
}

bool extensionMatches(PictureFormat format, const QString &suffix)
{
    return !suffix.isEmpty() && pictureSuffixes(format).contains(suffix, Qt::CaseInsensitive);
}

std::optional<PictureHeader> readContentHeader(QIODevice &device)
{
    if (!device.isOpen() || !device.isReadable() || device.isSequential() || !device.seek(0))
        return std::nullopt;
    const PictureFormat format = detectFormat(device.read(HeadSize));
    if (format == PictureFormat::Unknown)
        return std::nullopt;
    Reader reader(device);
    const Size size = sizeOf(format, reader);
    if (!size)
        return std::nullopt;
    const auto [width, height] = *size;
    if (width < 1 || height < 1 || width > MaxPictureSide || height > MaxPictureSide)
        return std::nullopt;
    return PictureHeader{format, int(width), int(height)};
}

std::optional<PictureHeader> readPictureHeader(QIODevice &device, const QString &suffix)
{
    std::optional<PictureHeader> header = readContentHeader(device);
    if (header && !extensionMatches(header->format, suffix))
        return std::nullopt;
    return header;
}

std::optional<PictureHeader> readPictureHeader(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return std::nullopt;
    const int fd = openRegularFile(path);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        closeFile(fd);
        return std::nullopt;
    }
    return readPictureHeader(file, suffix);
}
