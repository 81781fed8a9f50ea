/*
 * Turns JPEG and TIFF pictures upright by their EXIF orientation, converts HEIF pictures to JPEG,
 * and keeps their metadata consistent with the new pixels. uprightVersion reads just enough of the
 * file through readAt to learn the orientation, then reads the whole file. It turns a JPEG
 * losslessly with TurboJPEG and rebuilds its marker segments through walkHeader and
 * uprightMarkers, or re-encodes a TIFF through Qt. heifVersion checks the ftyp box, decodes with
 * libheif, compresses to JPEG and inserts the EXIF and ICC blocks with withMetadata. The Tiff
 * class edits EXIF blocks in place in the caller's buffer, and readJpegExif summarises them.
 */
#include "ImportConversion.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <libheif/heif.h>
#include <turbojpeg.h>

namespace
{

// JPEG's own limit on a side, and a cap on the pixels a HEIF picture may unpack to
// (about 1 GB of RGB), so that a forged header cannot exhaust the memory.
constexpr int MaxJpegSide = 65500;
// 2^28 is 268,435,456 pixels, for example exactly 16384 × 16384; the check on the product runs
// before anything is decoded.
constexpr qint64 MaxDecodedPixels = qint64(1) << 28;
// Larger JPEGs stay as they are rather than being read into memory whole.
constexpr qint64 MaxTurnedFileSize = qint64(512) << 20;

// A marker segment's payload is at most this long, its length field included.
constexpr qsizetype MaxSegmentLength = 65535;

// These ids contain zero bytes, so they are compared with explicit lengths and never as C strings.
// XmpId and IccId are matched and written with sizeof, which counts the terminating zero that
// follows them in the segment.
const char ExifId[] = "Exif\0\0";                    // 6 bytes
const char XmpId[] = "http://ns.adobe.com/xap/1.0/"; // followed by a zero byte
const char MpfId[] = "MPF\0";                        // 4 bytes
const char IccId[] = "ICC_PROFILE";                  // followed by a zero byte

enum : quint16 {
    TagOrientation = 0x0112,
    TagExifIfd = 0x8769,
    TagPixelX = 0xA002,
    TagPixelY = 0xA003,
    TagDateTimeOriginal = 0x9003,
    TagThumbnailOffset = 0x0201,
    TagThumbnailLength = 0x0202,
};
enum : quint16 { TypeAscii = 2, TypeShort = 3, TypeLong = 4, TypeIfd = 13 };

// --- TIFF structures (an EXIF block is one) -------------------------------------------

// Bounds-checked access to a TIFF structure in memory, in its own byte order.
class Tiff
{
public:
    // Keeps a reference, so the QByteArray must outlive the Tiff and every set16/set32 lands in
    // that array. A structure counts as valid only with at least the 8-byte header, an II or MM
    // byte-order mark and the number 42 in that order; m_big selects big-endian reads and writes.
    explicit Tiff(QByteArray &data) : m_data(data)
    {
        const auto *p = bytes();
        if (m_data.size() >= 8 && p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0)
            m_valid = true, m_big = false;
        else if (m_data.size() >= 8 && p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42)
            m_valid = true, m_big = true;
    }

    bool valid() const { return m_valid; }
    // Written as at <= size - length so that at + length cannot overflow. With 100 bytes, has(96,
    // 4) holds and has(97, 4) does not.
    bool has(qint64 at, qint64 length) const
    {
        return at >= 0 && length >= 0 && at <= m_data.size() - length;
    }

    // No bounds check here: callers prove the range first with has(), nextLink() or entry().
    quint16 u16(qint64 at) const
    {
        return m_big ? qFromBigEndian<quint16>(bytes() + at) : qFromLittleEndian<quint16>(bytes() + at);
    }
    quint32 u32(qint64 at) const
    {
        return m_big ? qFromBigEndian<quint32>(bytes() + at) : qFromLittleEndian<quint32>(bytes() + at);
    }
    // data() gives a writable buffer and detaches a shared copy first, so other QByteArrays that
    // shared the bytes keep the old ones.
    void set16(qint64 at, quint16 v)
    {
        auto *p = reinterpret_cast<uchar *>(m_data.data()) + at;
        m_big ? qToBigEndian(v, p) : qToLittleEndian(v, p);
    }
    void set32(qint64 at, quint32 v)
    {
        auto *p = reinterpret_cast<uchar *>(m_data.data()) + at;
        m_big ? qToBigEndian(v, p) : qToLittleEndian(v, p);
    }

    // Meaningful only after valid(), which guarantees the 8 bytes this reads.
    quint32 firstIfd() const { return u32(4); }

    // Where the directory at ifd keeps the offset of the next one; -1 when it does not fit.
    qint64 nextLink(quint32 ifd) const
    {
        // An offset below 8 would point into the header itself. Link = ifd + 2 + 12 × count: a
        // directory at 8 with 3 entries has its link at 46 and needs at least 50 bytes.
        if (ifd < 8 || !has(ifd, 2))
            return -1;
        const qint64 link = qint64(ifd) + 2 + 12 * qint64(u16(ifd));
        return has(link, 4) ? link : -1;
    }

    // The 12-byte entry of a tag in the directory at ifd; -1 when there is none.
    qint64 entry(quint32 ifd, quint16 tag) const
    {
        // A non-negative nextLink proves that all count entries lie inside the data, which the
        // unchecked reads below rely on.
        if (nextLink(ifd) < 0)
            return -1;
        const int count = u16(ifd);
        // Linear scan that returns the first entry with the tag; a later duplicate is never seen.
        for (int i = 0; i < count; ++i) {
            const qint64 at = qint64(ifd) + 2 + 12 * qint64(i);
            if (u16(at) == tag)
                return at;
        }
        return -1;
    }

    // The value of a single SHORT or LONG (or IFD pointer) entry.
    std::optional<quint32> number(qint64 at) const
    {
        // Only a count of exactly 1 qualifies, so arrays of numbers give nullopt. A missing entry
        // (-1) also gives nullopt, which lets callers chain entry() into number().
        if (at < 0 || u32(at + 4) != 1)
            return std::nullopt;
        switch (u16(at + 2)) {
        case TypeShort:
            // A SHORT sits in the first two bytes of the four-byte value field.
            return u16(at + 8);
        case TypeLong:
        case TypeIfd:
            return u32(at + 8);
        default:
            return std::nullopt;
        }
    }

    void setNumber(qint64 at, quint32 v)
    {
        // A SHORT that cannot hold the value becomes a LONG; both fit in the entry.
        if (u16(at + 2) == TypeShort && v <= 0xFFFF) {
            // Zeroing all four bytes first leaves the unused half of the field at zero. A width of
            // 4000 stays a SHORT; 70000 turns the entry into a LONG.
            set32(at + 8, 0);
            set16(at + 8, quint16(v));
        } else {
            set16(at + 2, TypeLong);
            set32(at + 8, v);
        }
    }

    QByteArray ascii(qint64 at) const
    {
        if (at < 0 || u16(at + 2) != TypeAscii)
            return {};
        const quint32 count = u32(at + 4);
        // Up to four characters are stored inside the entry itself; a longer string lives at the
        // offset in the value field. A count of 20, for example, reads 20 bytes from that offset.
        const qint64 from = count <= 4 ? at + 8 : qint64(u32(at + 8));
        if (!has(from, count))
            return {};
        QByteArray text = m_data.mid(from, count);
        const qsizetype end = text.indexOf('\0');
        // Stops at the first zero byte. The result is empty for a wrong type or an out-of-range
        // string, and callers cannot tell these apart from an empty value.
        return end < 0 ? text : text.left(end);
    }

    // nullopt when IFD0 has no EXIF pointer or it is not a single number.
    std::optional<quint32> exifIfd() const { return number(entry(firstIfd(), TagExifIfd)); }

    std::optional<quint32> secondIfd() const
    {
        const qint64 link = nextLink(firstIfd());
        // A zero link means IFD0 is the last directory, so there is no IFD1.
        if (link < 0 || u32(link) == 0)
            return std::nullopt;
        return u32(link);
    }

    // The embedded JPEG thumbnail's place: offset and length, when both are in the block.
    std::optional<std::pair<quint32, quint32>> thumbnail() const
    {
        const std::optional<quint32> ifd1 = secondIfd();
        if (!ifd1)
            return std::nullopt;
        const std::optional<quint32> offset = number(entry(*ifd1, TagThumbnailOffset));
        const std::optional<quint32> length = number(entry(*ifd1, TagThumbnailLength));
        // Both entries must be single numbers, the length non-zero, and the whole range inside the
        // block, so callers can mid() it without further checks.
        if (!offset || !length || *length == 0 || !has(*offset, *length))
            return std::nullopt;
        return std::make_pair(*offset, *length);
    }

private:
    const uchar *bytes() const { return reinterpret_cast<const uchar *>(m_data.constData()); }

    // A reference member: the class cannot be assigned, and a copy edits the same buffer.
    QByteArray &m_data;
    bool m_valid = false;
    bool m_big = false;
};

// Takes its argument by value so that Tiff gets a private, writable copy. Any failure, a type
// other than SHORT, or a value outside 1..8 gives 1, which callers read as nothing to turn.
int orientationOf(QByteArray tiffData)
{
    Tiff tiff(tiffData);
    if (!tiff.valid())
        return 1;
    const qint64 at = tiff.entry(tiff.firstIfd(), TagOrientation);
    if (at < 0 || tiff.u16(at + 2) != TypeShort)
        return 1;
    const int value = tiff.u16(at + 8);
    return value >= 1 && value <= 8 ? value : 1;
}

using ThumbnailTurn = std::function<std::optional<QByteArray>(const QByteArray &)>;

// The EXIF block of a picture that now stands upright at width × height. The embedded
// thumbnail was made from the stored rows: turned by turnThumbnail when there is one,
// otherwise no longer referenced, so that nothing shows it sideways. maxSize bounds
// how far the block may grow.
void makeExifUpright(QByteArray &data, int width, int height, const ThumbnailTurn &turnThumbnail,
                     qsizetype maxSize)
{
    Tiff tiff(data);
    if (!tiff.valid())
        return;
    const quint32 ifd0 = tiff.firstIfd();
    const qint64 orientation = tiff.entry(ifd0, TagOrientation);
    // Only a single SHORT is rewritten. Writing 1 stops viewers from turning the already turned
    // pixels a second time.
    if (orientation >= 0 && tiff.u16(orientation + 2) == TypeShort && tiff.u32(orientation + 4) == 1)
        tiff.set16(orientation + 8, 1);
    if (const std::optional<quint32> exif = tiff.exifIfd()) {
        // width and height are those of the turned picture, so after a quarter turn these entries
        // swap. Only entries that already hold a single number are rewritten.
        for (const auto &[tag, value] : {std::pair{TagPixelX, width}, std::pair{TagPixelY, height}}) {
            const qint64 at = tiff.entry(*exif, tag);
            if (tiff.number(at))
                tiff.setNumber(at, quint32(value));
        }
    }
    // Without IFD1 nothing refers to a thumbnail, and there is nothing to turn or unlink.
    if (!tiff.secondIfd())
        return;
    // Non-negative here because secondIfd() just succeeded. Writing 0 into it cuts IFD1 out of the
    // chain.
    const qint64 link = tiff.nextLink(ifd0);
    const std::optional<std::pair<quint32, quint32>> place = tiff.thumbnail();
    std::optional<QByteArray> turned;
    if (place && turnThumbnail)
        turned = turnThumbnail(data.mid(place->first, place->second));
    // Unlinking leaves the old thumbnail bytes in the block, but no entry refers to them any more.
    if (!turned || turned->isEmpty()) {
        tiff.set32(link, 0);
        return;
    }
    // place is set here, because turned exists only when place did.
    const quint32 ifd1 = *tiff.secondIfd();
    const qint64 offsetEntry = tiff.entry(ifd1, TagThumbnailOffset);
    const qint64 lengthEntry = tiff.entry(ifd1, TagThumbnailLength);
    // A turned thumbnail that is no larger overwrites the old bytes in place and only the length
    // changes. Old 6000 bytes and new 5800 give a length of 5800, and the last 200 old bytes are
    // left unreferenced.
    if (turned->size() <= qsizetype(place->second)) {
        std::memcpy(data.data() + place->first, turned->constData(), size_t(turned->size()));
        tiff.setNumber(lengthEntry, quint32(turned->size()));
    } else if (data.size() + turned->size() + 1 <= maxSize) {
        if (data.size() % 2)
            data.append('\0'); // TIFF offsets are even
        const quint32 offset = quint32(data.size());
        data.append(*turned);
        tiff.setNumber(offsetEntry, offset);
        tiff.setNumber(lengthEntry, quint32(turned->size()));
    } else {
        // A turned thumbnail that would not fit is dropped, not left sideways.
        tiff.set32(link, 0);
    }
}

// --- JPEG marker segments ----------------------------------------------------------------

struct Segment {
    uchar marker = 0;
    qsizetype at = 0;   // the first 0xFF byte
    qsizetype size = 0; // fill bytes, marker and length field included
    qsizetype body = 0; // where the payload starts
    // Zero for markers without a length field. size can run past the end of the data when the data
    // is cut short; the walk then ends with scan -1, so every segment is whole only when scan >=
    // 0.
    qsizetype bodySize = 0;
};

struct Header {
    QList<Segment> segments; // from after SOI to before the first scan (or the end of what was read)
    qsizetype scan = -1;     // where the first scan's SOS marker starts; -1: not reached
};

// Walks the marker segments from SOI to the first scan. Stops early, with scan -1,
// where the data ends or the structure breaks.
std::optional<Header> walkHeader(const QByteArray &jpeg)
{
    // Needs the two SOI bytes first. Any failure after that returns the segments found so far
    // rather than nullopt.
    const auto *p = reinterpret_cast<const uchar *>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return std::nullopt;
    Header header;
    qsizetype pos = 2;
    while (pos + 1 < n) {
        // Anything but 0xFF where a marker belongs ends the walk.
        if (p[pos] != 0xFF)
            return header;
        // at keeps the first 0xFF, so a segment's size counts its fill bytes and copying
        // at..at+size reproduces it exactly.
        qsizetype at = pos;
        while (pos + 1 < n && p[pos + 1] == 0xFF) // fill bytes
            ++pos;
        if (pos + 1 >= n)
            return header;
        const uchar marker = p[pos + 1];
        if (marker == 0xDA) {
            header.scan = at;
            return header;
        }
        // EOI and a stuffed zero byte both end the header without a scan.
        if (marker == 0xD9 || marker == 0x00)
            return header;
        // These markers have no length field: two bytes and no payload.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            header.segments.append({marker, at, pos + 2 - at, pos + 2, 0});
            pos += 2;
            continue;
        }
        // The two length bytes at pos + 2 and pos + 3 must both be present.
        if (pos + 3 >= n)
            return header;
        const qsizetype length = qFromBigEndian<quint16>(p + pos + 2);
        // The length counts its own two bytes, so anything below 2 is malformed.
        if (length < 2)
            return header;
        // Example: a marker at pos 2 with length 16 gives size 18, body at 6, bodySize 14, and the
        // next marker is expected at 20.
        header.segments.append({marker, at, pos + 2 + length - at, pos + 4, length - 2});
        pos += 2 + length;
    }
    return header;
}

QByteArray payload(const QByteArray &jpeg, const Segment &s)
{
    // mid() clips to the bytes present, so a truncated segment yields a shorter payload.
    return jpeg.mid(s.body, s.bodySize);
}

bool startsWith(const QByteArray &data, const char *id, qsizetype length)
{
    // memcmp with an explicit length, so ids with zero bytes compare fully.
    return data.size() >= length && std::memcmp(data.constData(), id, size_t(length)) == 0;
}

// The length field is big-endian and counts itself. The cast to 16 bits means callers keep body at
// most 65533 bytes.
QByteArray segmentBytes(uchar marker, const QByteArray &body)
{
    QByteArray s;
    s.reserve(body.size() + 4);
    s.append(char(0xFF)).append(char(marker));
    const quint16 length = quint16(body.size() + 2);
    s.append(char(length >> 8)).append(char(length & 0xFF));
    s.append(body);
    return s;
}

// An XMP packet's tiff:Orientation, as attribute or element, set to 1 in place.
void makeXmpUpright(QByteArray &packet)
{
    static const QByteArray name = QByteArrayLiteral("tiff:Orientation");
    // Handles both tiff:Orientation="6" and <tiff:Orientation>6<. Only a single digit 2..8
    // followed by a quote or '<' is replaced. The packet keeps its length, so the segment length
    // stays right.
    for (qsizetype at = packet.indexOf(name); at >= 0; at = packet.indexOf(name, at + 1)) {
        qsizetype pos = at + name.size();
        auto skipSpace = [&] {
            while (pos < packet.size() &&
                   (packet[pos] == ' ' || packet[pos] == '\t' || packet[pos] == '\n' || packet[pos] == '\r'))
                ++pos;
        };
        skipSpace();
        if (pos < packet.size() && packet[pos] == '=') {
            ++pos;
            skipSpace();
            if (pos < packet.size() && (packet[pos] == '"' || packet[pos] == '\''))
                ++pos;
        } else if (pos < packet.size() && packet[pos] == '>') {
            ++pos;
        } else {
            // An occurrence followed by neither '=' nor '>' is not a value, and the search moves
            // on.
            continue;
        }
        if (pos + 1 < packet.size() && packet[pos] >= '2' && packet[pos] <= '8' &&
            (packet[pos + 1] == '"' || packet[pos + 1] == '\'' || packet[pos + 1] == '<'))
            packet[pos] = '1';
    }
}

// --- positioned reads ---------------------------------------------------------------------

QByteArray readAt(int fd, qint64 offset, qint64 length)
{
    // pread leaves the file offset alone and is retried after EINTR. End of file or an error ends
    // the loop early, and the result is truncated to what arrived, so callers compare the size
    // they got with the size they asked for.
    QByteArray data(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, data.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    data.truncate(done);
    return data;
}

// --- TurboJPEG -----------------------------------------------------------------------------

struct TjHandle {
    tjhandle h;
    // Owns a TurboJPEG handle and cannot be copied, so it is destroyed exactly once.
    explicit TjHandle(tjhandle handle) : h(handle) {}
    ~TjHandle()
    {
        if (h)
            tjDestroy(h);
    }
    TjHandle(const TjHandle &) = delete;
    TjHandle &operator=(const TjHandle &) = delete;
};

struct TjBuffer {
    // A null pointer lets TurboJPEG allocate the output itself; it is released with tjFree, and
    // bytes() copies it into a QByteArray.
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ~TjBuffer()
    {
        if (data)
            tjFree(data);
    }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)); }
};

// TurboJPEG reports a warning (a truncated file, for one) as a failure although it
// produced its output; only errors count here.
bool tjSucceeded(tjhandle h, int rc, const TjBuffer &out)
{
    return out.data && out.size > 0 && (rc == 0 || tjGetErrorCode(h) == TJERR_WARNING);
}

int transformOf(int orientation)
{
    switch (orientation) {
    case 2:
        return TJXOP_HFLIP;
    case 3:
        return TJXOP_ROT180;
    case 4:
        return TJXOP_VFLIP;
    case 5:
        return TJXOP_TRANSPOSE;
    case 6:
        return TJXOP_ROT90;
    case 7:
        return TJXOP_TRANSVERSE;
    case 8:
        return TJXOP_ROT270;
    default:
        return TJXOP_NONE;
    }
}

std::optional<QByteArray> transformJpeg(tjhandle h, const QByteArray &jpeg, int op)
{
    tjtransform transform{};
    transform.op = op;
    // TRIM drops partial edge blocks that cannot move losslessly, so the turned picture may be
    // slightly smaller. That is why the size is read back from the result rather than derived from
    // the source.
    transform.options = TJXOPT_TRIM;
    TjBuffer out;
    const int rc = tjTransform(h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                               (unsigned long)jpeg.size(), 1, &out.data, &out.size, &transform, 0);
    if (!tjSucceeded(h, rc, out))
        return std::nullopt;
    return out.bytes();
}

// The JPEG's markers after a turn: the EXIF and XMP blocks say upright, the MPF index goes.
std::optional<QByteArray> uprightMarkers(const QByteArray &jpeg, int width, int height,
                                         const ThumbnailTurn &turnThumbnail)
{
    const std::optional<Header> header = walkHeader(jpeg);
    // Requires reaching the first scan, which guarantees every segment is whole. The output is
    // SOI, the rebuilt segments, then everything from the scan to the end, copied as it is.
    if (!header || header->scan < 0)
        return std::nullopt;
    QByteArray out;
    out.reserve(jpeg.size() + 1024);
    out.append(jpeg.constData(), 2);
    for (const Segment &s : header->segments) {
        QByteArray body = payload(jpeg, s);
        if (s.marker == 0xE1 && startsWith(body, ExifId, 6)) {
            // The TIFF part after the six-byte id is edited on a copy and then wrapped in a new
            // segment with a recomputed length.
            QByteArray tiff = body.mid(6);
            makeExifUpright(tiff, width, height, turnThumbnail, MaxSegmentLength - 2 - 6);
            out.append(segmentBytes(s.marker, QByteArray(ExifId, 6) + tiff));
        } else if (s.marker == 0xE1 && startsWith(body, XmpId, qsizetype(sizeof XmpId))) {
            makeXmpUpright(body);
            out.append(segmentBytes(s.marker, body));
        } else if (s.marker == 0xE2 && startsWith(body, MpfId, 4)) {
            continue;
        } else {
            // Every other segment is copied byte for byte, fill bytes included.
            out.append(jpeg.constData() + s.at, s.size);
        }
    }
    out.append(jpeg.constData() + header->scan, jpeg.size() - header->scan);
    return out;
}

std::optional<std::pair<int, int>> jpegSize(tjhandle h, const QByteArray &jpeg)
{
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    // Reads only the header of the JPEG, not its pixels.
    if (tjDecompressHeader3(h, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                            (unsigned long)jpeg.size(), &width, &height, &subsampling, &colourspace) != 0)
        return std::nullopt;
    return std::make_pair(width, height);
}

// --- HEIF ---------------------------------------------------------------------------------

void ensureHeifReady()
{
    // Loads libheif's codec plugins once for the whole run; never undone.
    static const bool ready = [] {
        // A function-local static is initialised once even with concurrent callers, so heif_init
        // runs once.
        heif_init(nullptr);
        return true;
    }();
    Q_UNUSED(ready)
}

// Frees p with Free when it leaves scope; users fill p through libheif's out-parameters.
template <typename T, void (*Free)(T *)> struct HeifPtr {
    T *p = nullptr;
    ~HeifPtr()
    {
        if (p)
            Free(p);
    }
};
void freeContext(heif_context *c)
{
    heif_context_free(c);
}
void freeHandle(heif_image_handle *h)
{
    heif_image_handle_release(h);
}
void freeImage(heif_image *i)
{
    heif_image_release(i);
}
void freeOptions(heif_decoding_options *o)
{
    heif_decoding_options_free(o);
}
void freeNclx(heif_color_profile_nclx *n)
{
    heif_nclx_color_profile_free(n);
}

// The TIFF structure of the picture's EXIF block. libheif hands the block over behind
// a 4-byte offset to the TIFF header.
QByteArray heifExif(const heif_image_handle *handle)
{
    heif_item_id id = 0;
    // Only the first Exif block is considered. At least 4 + 8 bytes are needed for the offset and
    // a TIFF header, and blocks over 16 MiB are refused before allocating.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1)
        return {};
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 + 8 || size > size_t(16) << 20)
        return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return {};
    const auto isTiff = [&](qsizetype at) {
        return at + 8 <= block.size() && (block.mid(at, 4) == QByteArrayLiteral("II*\0") ||
                                          block.mid(at, 4) == QByteArrayLiteral("MM\0*"));
    };
    // The offset counts from after its own four bytes: 0 puts the TIFF header at 4, and 6 skips an
    // "Exif\0\0" id to put it at 10.
    const qint64 stated =
        4 + qint64(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(block.constData())));
    if (stated < block.size() && isTiff(stated))
        return block.mid(stated);
    // Some writers count differently or leave the offset out; the header is close to the start.
    for (qsizetype at = 0; at < std::min<qsizetype>(block.size(), 32); ++at)
        if (isTiff(at))
            return block.mid(at);
    return {};
}

QByteArray heifIcc(const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    // Only raw ICC profiles are carried over; other colour descriptions give an empty result and
    // the JPEG gets no profile.
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > size_t(16) << 20)
        return {};
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
        return {};
    return icc;
}

// Whether the decoded Y'CbCr planes are what JPEG stores (BT.601 matrix), and their range.
struct PlaneColour {
    // usable false sends heifToJpeg to the RGB path.
    bool usable = false;
    bool fullRange = true;
};

PlaneColour planeColour(const heif_image *image, const heif_image_handle *handle)
{
    HeifPtr<heif_color_profile_nclx, freeNclx> nclx;
    // The decoded image's own description is preferred; the handle's is consulted when the image
    // has none.
    if (heif_image_get_nclx_color_profile(image, &nclx.p).code != heif_error_Ok || !nclx.p) {
        nclx.p = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx.p).code != heif_error_Ok || !nclx.p)
            return {};
    }
    const heif_matrix_coefficients m = nclx.p->matrix_coefficients;
    // The two codes are accepted as the same matrix; any other means the planes cannot go straight
    // into JPEG.
    if (m != heif_matrix_coefficients_ITU_R_BT_601_6 &&
        m != heif_matrix_coefficients_ITU_R_BT_470_6_System_B_G)
        return {};
    return {true, nclx.p->full_range_flag != 0};
}

// JPEG from the decoder's own 4:2:0 planes: no colour conversion on either side.
std::optional<QByteArray> jpegFromPlanes(tjhandle tj, const heif_image *image, bool fullRange)
{
    const int width = heif_image_get_width(image, heif_channel_Y);
    const int height = heif_image_get_height(image, heif_channel_Y);
    const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const unsigned char *planes[3] = {};
    int strides[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Each plane must be 8 bits; deeper planes return nullopt and heifToJpeg falls back to
        // RGB.
        if (heif_image_get_bits_per_pixel_range(image, channels[i]) != 8)
            return std::nullopt;
        planes[i] = heif_image_get_plane_readonly(image, channels[i], &strides[i]);
        if (!planes[i])
            return std::nullopt;
    }
    // Video range (Y 16..235, C 16..240) stretched to JPEG's full range.
    std::vector<unsigned char> expanded[3];
    if (!fullRange) {
        std::array<unsigned char, 256> lumaTable{}, chromaTable{};
        for (int v = 0; v < 256; ++v) {
            // Luma maps 16 to 0, 126 to 128 and 235 to 255. Chroma maps 16 to 0, 128 to 128 and
            // 240 to 255, since 256 is clamped; values outside the video range clamp the same way.
            lumaTable[size_t(v)] = uchar(std::clamp<long>(std::lround((v - 16) * 255.0 / 219.0), 0, 255));
            chromaTable[size_t(v)] =
                uchar(std::clamp<long>(std::lround((v - 128) * 255.0 / 224.0) + 128, 0, 255));
        }
        for (int i = 0; i < 3; ++i) {
            const int w = heif_image_get_width(image, channels[i]);
            const int h = heif_image_get_height(image, channels[i]);
            const auto &table = i == 0 ? lumaTable : chromaTable;
            // Rows are packed without padding, so the stride becomes the plane width.
            expanded[i].resize(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y) {
                const unsigned char *from = planes[i] + qint64(y) * strides[i];
                unsigned char *to = expanded[i].data() + qint64(y) * w;
                for (int x = 0; x < w; ++x)
                    to[x] = table[from[x]];
            }
            planes[i] = expanded[i].data();
            strides[i] = w;
        }
    }
    TjBuffer out;
    // TJSAMP_420 matches the 4:2:0 chroma that heifToJpeg asked libheif for; width and height are
    // those of the luma plane.
    const int rc = tjCompressFromYUVPlanes(tj, planes, width, strides, height, TJSAMP_420, &out.data,
                                           &out.size, HeifJpegQuality, 0);
    if (!tjSucceeded(tj, rc, out))
        return std::nullopt;
    return out.bytes();
}

// JPEG from RGB as libheif converts it; a transparent picture is laid on white paper.
std::optional<QByteArray> jpegFromRgb(tjhandle tj, const heif_image_handle *handle,
                                      const heif_decoding_options *options)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    HeifPtr<heif_image, freeImage> image;
    // Decodes to interleaved RGB, with a fourth byte per pixel when the picture has alpha.
    if (heif_decode_image(handle, &image.p, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options)
            .code != heif_error_Ok)
        return std::nullopt;
    const int width = heif_image_get_width(image.p, heif_channel_interleaved);
    const int height = heif_image_get_height(image.p, heif_channel_interleaved);
    int stride = 0;
    const unsigned char *pixels = heif_image_get_plane_readonly(image.p, heif_channel_interleaved, &stride);
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
    std::vector<unsigned char> flattened;
    if (alpha) {
        flattened.resize(size_t(width) * size_t(height) * 3);
        for (int y = 0; y < height; ++y) {
            const unsigned char *from = pixels + qint64(y) * stride;
            unsigned char *to = flattened.data() + qint64(y) * width * 3;
            for (int x = 0; x < width; ++x, from += 4, to += 3) {
                const int a = from[3];
                for (int c = 0; c < 3; ++c)
                    to[c] = uchar((from[c] * a + 255 * (255 - a) + 127) / 255);
            }
        }
        pixels = flattened.data();
        // The flattened copy has three bytes per pixel and no row padding.
        stride = width * 3;
    }
    TjBuffer out;
    const int rc = tjCompress2(tj, pixels, width, stride, height, TJPF_RGB, &out.data, &out.size, TJSAMP_420,
                               HeifJpegQuality, 0);
    if (!tjSucceeded(tj, rc, out))
        return std::nullopt;
    return out.bytes();
}

// EXIF and ICC blocks put into a fresh JPEG after its JFIF header.
QByteArray withMetadata(const QByteArray &jpeg, const QByteArray &exifTiff, const QByteArray &icc)
{
    QByteArray blocks;
    // An EXIF block that cannot fit in one segment, more than 65527 bytes of TIFF, is left out.
    if (!exifTiff.isEmpty() && exifTiff.size() + 6 + 2 <= MaxSegmentLength)
        blocks += segmentBytes(0xE1, QByteArray(ExifId, 6) + exifTiff);
    if (!icc.isEmpty()) {
        // ICC_PROFILE\0, sequence number, count, then up to 65519 bytes of the profile each.
        constexpr qsizetype chunk = MaxSegmentLength - 2 - 14;
        // Each chunk holds 65519 bytes; a profile of 140000 bytes gives 3 segments of 65519, 65519
        // and 8962. More than 255 chunks cannot be numbered, so the profile is then left out.
        const qsizetype count = (icc.size() + chunk - 1) / chunk;
        if (count <= 255) {
            for (qsizetype i = 0; i < count; ++i) {
                QByteArray body(IccId, qsizetype(sizeof IccId)); // with its zero byte
                // Sequence numbers run from 1, followed by the total count.
                body.append(char(i + 1)).append(char(count));
                body.append(icc.mid(i * chunk, chunk));
                blocks += segmentBytes(0xE2, body);
            }
        }
    }
    if (blocks.isEmpty())
        return jpeg;
    // The new blocks go right after an APP0 segment that comes first, otherwise right after SOI.
    qsizetype at = 2;
    const std::optional<Header> header = walkHeader(jpeg);
    if (header && !header->segments.isEmpty() && header->segments.first().marker == 0xE0)
        at = header->segments.first().at + header->segments.first().size;
    QByteArray out;
    out.reserve(jpeg.size() + blocks.size());
    out.append(jpeg.constData(), at).append(blocks).append(jpeg.constData() + at, jpeg.size() - at);
    return out;
}

} // namespace

// Any failure gives 1. Reads grow 256 KiB, 1 MiB, 4 MiB, 16 MiB, and stop once the scan is
// reached, the whole file is in, or 16 MiB has been read.
int jpegFileOrientation(int fd)
{
    struct stat st {
    };
    if (::fstat(fd, &st) != 0)
        return 1;
    // The EXIF block comes first in camera files; a few large blocks before it are
    // caught by reading further, up to a limit.
    for (qint64 length = 256 * 1024;; length *= 4) {
        const QByteArray head = readAt(fd, 0, std::min<qint64>(length, st.st_size));
        const std::optional<Header> header = walkHeader(head);
        if (!header)
            return 1;
        for (const Segment &s : header->segments) {
            // A segment cut off by the end of this read is skipped; the next, longer read can see
            // it whole.
            if (s.marker != 0xE1 || s.at + s.size > head.size())
                continue;
            const QByteArray body = payload(head, s);
            if (startsWith(body, ExifId, 6))
                return orientationOf(body.mid(6));
        }
        if (header->scan >= 0 || head.size() >= st.st_size || length >= 16 * 1024 * 1024)
            return 1;
    }
}

int tiffFileOrientation(int fd)
{
    // Reads just the header, the first directory's entry count and its entries, not the whole
    // file.
    QByteArray head = readAt(fd, 0, 8);
    const Tiff header(head);
    if (!header.valid())
        return 1;
    const quint32 ifd = header.firstIfd();
    const QByteArray countBytes = readAt(fd, ifd, 2);
    if (countBytes.size() != 2)
        return 1;
    // The first directory alone, behind a header in the file's byte order that points at it.
    QByteArray local = head.left(4) + QByteArray(4, '\0') + countBytes;
    Tiff view(local);
    view.set32(4, 8);
    // Capped at 1024 entries (12 KiB), and the count is rewritten so that the directory matches
    // what was read.
    const int count = std::min<int>(view.u16(8), 1024);
    view.set16(8, quint16(count));
    local.append(readAt(fd, qint64(ifd) + 2, 12 * qint64(count)));
    // A short read means the directory was cut off; 10 + 12 × count is the header, the count and
    // the entries.
    if (local.size() != 10 + 12 * count)
        return 1;
    // These four bytes are where nextLink looks, so entry() accepts the directory.
    local.append(QByteArray(4, '\0')); // no next directory
    return orientationOf(local);
}

std::optional<ConvertedPicture> turnJpegUpright(const QByteArray &jpeg, int orientation)
{
    const int op = transformOf(orientation);
    // nullopt means keep the file as it is: orientation 1, an unknown value, or a file too large
    // to read whole.
    if (op == TJXOP_NONE || jpeg.size() > MaxTurnedFileSize)
        return std::nullopt;
    TjHandle tj(tjInitTransform());
    if (!tj.h)
        return std::nullopt;
    const std::optional<QByteArray> turned = transformJpeg(tj.h, jpeg, op);
    if (!turned)
        return std::nullopt;
    const std::optional<std::pair<int, int>> size = jpegSize(tj.h, *turned);
    if (!size)
        return std::nullopt;
    // The same transform is applied to the EXIF thumbnail. The lambda captures the handle by
    // reference and is used only within this call.
    const ThumbnailTurn turnThumbnail = [&](const QByteArray &thumbnail) {
        return transformJpeg(tj.h, thumbnail, op);
    };
    const std::optional<QByteArray> marked =
        uprightMarkers(*turned, size->first, size->second, turnThumbnail);
    if (!marked)
        return std::nullopt;
    return ConvertedPicture{*marked, size->first, size->second};
}

std::optional<ConvertedPicture> turnTiffUpright(const QByteArray &tiff)
{
    // QBuffer needs a non-const array, hence the copy.
    QByteArray source = tiff;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in, "tiff");
    // setAutoTransform makes Qt apply the file's orientation while reading, so the pixels come out
    // upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "tiff");
    writer.setCompression(1); // LZW
    if (!writer.write(picture))
        return std::nullopt;
    return ConvertedPicture{data, picture.width(), picture.height()};
}

bool isHeifSuffix(const QString &suffix)
{
    return suffix.compare(QLatin1String("heic"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("heif"), Qt::CaseInsensitive) == 0;
}

bool looksLikeHeif(const QByteArray &head)
{
    // The first box must be ftyp with a size of at least 16. Brands sit at 8 (major) and from 16
    // on (compatible); 12 holds the minor version. A 24-byte box checks 8, 16 and 20, never past
    // the box or the head.
    if (head.size() < 16 || head.mid(4, 4) != QByteArrayLiteral("ftyp"))
        return false;
    const quint32 boxSize = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(head.constData()));
    if (boxSize < 16)
        return false;
    static const QList<QByteArray> brands = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    const qsizetype end = std::min<qsizetype>(head.size(), boxSize);
    for (qsizetype at = 8; at + 4 <= end; at += 4) {
        if (at == 12)
            continue; // the minor version
        if (brands.contains(head.mid(at, 4)))
            return true;
    }
    return false;
}

std::optional<ConvertedPicture> heifToJpeg(const QByteArray &heif)
{
    ensureHeifReady();
    HeifPtr<heif_context, freeContext> context;
    context.p = heif_context_alloc();
    // The context reads the caller's buffer without copying, so heif must stay alive until the
    // context is freed at return.
    if (!context.p ||
        heif_context_read_from_memory_without_copy(context.p, heif.constData(), size_t(heif.size()), nullptr)
                .code != heif_error_Ok)
        return std::nullopt;
    HeifPtr<heif_image_handle, freeHandle> handle;
    if (heif_context_get_primary_image_handle(context.p, &handle.p).code != heif_error_Ok)
        return std::nullopt;
    const int w = heif_image_handle_get_width(handle.p);
    const int h = heif_image_handle_get_height(handle.p);
    // Sizes are checked from the header before any decoding or allocation.
    if (w <= 0 || h <= 0 || w > MaxJpegSide || h > MaxJpegSide || qint64(w) * h > MaxDecodedPixels)
        return std::nullopt;

    HeifPtr<heif_decoding_options, freeOptions> options;
    options.p = heif_decoding_options_alloc();
    // convert_hdr_to_8bit exists only from options version 2 on, hence the check before writing
    // it.
    if (options.p && options.p->version >= 2)
        options.p->convert_hdr_to_8bit = 1;
    // A transform handle compresses and also reads the result's header back.
    TjHandle tj(tjInitTransform());
    if (!tj.h)
        return std::nullopt;

    std::optional<QByteArray> jpeg;
    // The plane path needs no alpha and planes in JPEG's matrix; every other case, and any failure
    // on the way, goes through RGB.
    if (!heif_image_handle_has_alpha_channel(handle.p)) {
        HeifPtr<heif_image, freeImage> planes;
        if (heif_decode_image(handle.p, &planes.p, heif_colorspace_YCbCr, heif_chroma_420, options.p).code ==
            heif_error_Ok) {
            const PlaneColour colour = planeColour(planes.p, handle.p);
            if (colour.usable)
                jpeg = jpegFromPlanes(tj.h, planes.p, colour.fullRange);
        }
    }
    if (!jpeg)
        jpeg = jpegFromRgb(tj.h, handle.p, options.p);
    if (!jpeg)
        return std::nullopt;
    // The JPEG's own header gives the reported size.
    const std::optional<std::pair<int, int>> size = jpegSize(tj.h, *jpeg);
    if (!size)
        return std::nullopt;

    QByteArray exif = heifExif(handle.p);
    // libheif has turned the picture already: the EXIF orientation must not turn it again.
    makeExifUpright(exif, size->first, size->second, nullptr, MaxSegmentLength - 2 - 6);
    // An empty or invalid EXIF block passes through unchanged, and withMetadata then leaves it
    // out.
    return ConvertedPicture{withMetadata(*jpeg, exif, heifIcc(handle.p)), size->first, size->second};
}

std::optional<ConvertedPicture> uprightVersion(int fd, PictureFormat format, qint64 size)
{
    // Only JPEG and TIFF are looked at; for any other format the orientation stays 1 and the
    // result is nullopt. The orientation is read cheaply first, and the whole file only when a
    // turn is needed.
    if (size <= 0 || size > MaxTurnedFileSize)
        return std::nullopt;
    int orientation = 1;
    if (format == PictureFormat::Jpeg)
        orientation = jpegFileOrientation(fd);
    else if (format == PictureFormat::Tiff)
        orientation = tiffFileOrientation(fd);
    if (orientation == 1)
        return std::nullopt;
    const QByteArray data = readAt(fd, 0, size);
    // size comes from the caller; a file that yields fewer bytes is not converted.
    if (data.size() != size)
        return std::nullopt;
    return format == PictureFormat::Jpeg ? turnJpegUpright(data, orientation) : turnTiffUpright(data);
}

std::optional<ConvertedPicture> heifVersion(int fd, qint64 size)
{
    // 64 bytes are enough for looksLikeHeif to check the ftyp box before the whole file is read.
    if (size <= 0 || size > MaxTurnedFileSize || !looksLikeHeif(readAt(fd, 0, 64)))
        return std::nullopt;
    const QByteArray data = readAt(fd, 0, size);
    if (data.size() != size)
        return std::nullopt;
    return heifToJpeg(data);
}

std::optional<ExifSummary> readJpegExif(const QByteArray &jpeg)
{
    const std::optional<Header> header = walkHeader(jpeg);
    if (!header)
        return std::nullopt;
    for (const Segment &s : header->segments) {
        const QByteArray body = payload(jpeg, s);
        if (s.marker != 0xE1 || !startsWith(body, ExifId, 6))
            continue;
        QByteArray data = body.mid(6);
        Tiff tiff(data);
        if (!tiff.valid())
            return std::nullopt;
        ExifSummary summary;
        const qint64 orientation = tiff.entry(tiff.firstIfd(), TagOrientation);
        if (orientation >= 0)
            summary.orientation = int(tiff.number(orientation).value_or(0));
        if (const std::optional<quint32> exif = tiff.exifIfd()) {
            summary.pixelWidth = int(tiff.number(tiff.entry(*exif, TagPixelX)).value_or(0));
            summary.pixelHeight = int(tiff.number(tiff.entry(*exif, TagPixelY)).value_or(0));
            summary.dateTimeOriginal = tiff.ascii(tiff.entry(*exif, TagDateTimeOriginal));
        }
        if (const auto place = tiff.thumbnail())
            summary.thumbnail = data.mid(place->first, place->second);
        return summary;
    }
    return std::nullopt;
}
