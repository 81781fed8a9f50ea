#include "OutputRender.h"

#include "DM.h"
#include "ImageHeader.h"
#include "Interaction.h"
#include "PictureReader.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "TArchiv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSqlQuery>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h wants FILE declared first
#include <cstdlib>
#include <optional>
#include <utility>

#include <jpeglib.h>

namespace
{

const QString qrPrace = QStringLiteral("select prace.*, prace_skupina.* \n"
                                       "from prace\n"
                                       "left join prace_skupina on prace.skupina=prace_skupina.id\n"
                                       "where prace=:prace");

const QString Loading = QStringLiteral("Načítám obrázek");
const QString Transforming = QStringLiteral("Transformuji obrázek");
const QString Saving = QStringLiteral("Ukládám obrázek");

constexpr int BoxSide = 300;
constexpr int MaxJpegSide = 65500;
constexpr int JpegQuality = 60;
constexpr int JpegSmoothing = 50;
const QSize NoSizeBox(300, 150);
const QSize PlaceholderBox(300, 200);

// The preview's ratios have always been taken in 80-bit extended precision; long
// double is that on x86 Linux and keeps e.g. Trunc(21 / 25 × 300) at 251.
using Real = long double;

int boxSide(Real value)
{
    return int(std::clamp(std::trunc(value), Real(1), Real(MaxJpegSide)));
}

// Rounded down, so that Qt's JPEG reader picks exactly this DCT scale.
QSize decodedSize(QSize picture, int scale)
{
    return QSize(picture.width() / scale, picture.height() / scale);
}

// --- JPEG writing -------------------------------------------------------------

struct JpegSink {
    jpeg_error_mgr error{};
    std::jmp_buf jump{};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
};

[[noreturn]] void onJpegError(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<JpegSink *>(c->err)->jump, 1);
}

// libjpeg reports errors by longjmp: nothing with a destructor lives between
// setjmp and the last libjpeg call. False when the encoder gave up.
bool encodeJpeg(const QImage &rgb, JpegSink &sink)
{
    jpeg_compress_struct c{};
    c.err = jpeg_std_error(&sink.error);
    sink.error.error_exit = onJpegError;
    if (setjmp(sink.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &sink.buffer, &sink.size);
    c.image_width = JDIMENSION(rgb.width());
    c.image_height = JDIMENSION(rgb.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, JpegQuality, TRUE); // TRUE keeps the tables baseline
    c.smoothing_factor = JpegSmoothing;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

// The file is replaced whole, so a viewer never reads half a picture.
void writeJpeg(const QImage &image, const QString &path)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    JpegSink sink;
    const bool encoded = encodeJpeg(rgb, sink);
    const QByteArray data =
        encoded ? QByteArray(reinterpret_cast<const char *>(sink.buffer), qsizetype(sink.size))
                : QByteArray();
    std::free(sink.buffer);

    QSaveFile file(path);
    if (!encoded || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw PixlaneError(QStringLiteral("Obrázek %1 nelze uložit.").arg(QDir::toNativeSeparators(path)));
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage placeholder()
{
    QImage image = filled(PlaceholderBox, QColor(0xE4, 0xE4, 0xE4));
    QPainter painter(&image);
    painter.setPen(QColor(0xB4, 0xB4, 0xB4));
    painter.drawRect(image.rect().adjusted(4, 4, -5, -5));
    // Text needs the font database, which only a GUI application has; the
    // command-line companion gets the plain frame.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font = painter.font();
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextWordWrap, outputUnavailableText());
    }
    return image;
}

// --- The picture ----------------------------------------------------------------

struct Source {
    RenderPlan plan;
    QSize full;    // the picture's size as its header gives it
    QImage pixels; // the picture, possibly decoded at a reduced scale; null for a white plan
};

// Nothing when the file is missing, not a picture or cannot be decoded.
std::optional<Source> loadSource(const QString &path, int sirka, int vyska, int format)
{
    if (path.isEmpty())
        return std::nullopt;
    std::optional<PictureHeader> header;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        header = readContentHeader(file);
    }
    if (!header)
        return std::nullopt;

    Source source;
    source.full = QSize(header->width, header->height);
    source.plan = planOutput(sirka, vyska, source.full, format);
    if (source.plan.white)
        return source; // the size is all a white output needs

    const int scale = header->format == PictureFormat::Jpeg ? jpegDecodeScale(source.plan, source.full) : 1;
    const QSize decoded = scale > 1 ? decodedSize(source.full, scale) : QSize();
    source.pixels = readPicture(path, decoded);
    if (source.pixels.isNull())
        return std::nullopt;
    if (scale == 1 && source.pixels.size() != source.full) {
        // The decoder has the last word on the size of a whole picture.
        source.full = source.pixels.size();
        source.plan = planOutput(sirka, vyska, source.full, format);
    }
    // A JPEG has no alpha: whatever lies under transparent parts is what is written.
    if (source.pixels.hasAlphaChannel())
        source.pixels = source.pixels.convertToFormat(QImage::Format_RGB32);
    return source;
}

// Draws the source straight into the box: the same nearest-pixel stretch of the
// canvas, without building a canvas the size of the padded picture.
QImage compose(const Source &source)
{
    const RenderPlan &plan = source.plan;
    QImage out = filled(plan.box, Qt::white);
    if (plan.white)
        return out;
    const qreal fx = qreal(source.pixels.width()) / source.full.width();
    const qreal fy = qreal(source.pixels.height()) / source.full.height();
    const QRectF from(plan.source.x() * fx, plan.source.y() * fy, plan.source.width() * fx,
                      plan.source.height() * fy);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(plan.target(), source.pixels, from);
    return out;
}

// The progress window is shown for the picture work and hidden on every way out.
class ProgressWindow
{
public:
    explicit ProgressWindow(Interaction &ui) : m_ui(ui) {}
    ~ProgressWindow()
    {
        if (m_shown)
            m_ui.progressHide();
    }
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    void show(const QString &file, const QString &operation)
    {
        m_ui.progressText(file, operation);
        m_ui.progressShow(100);
        m_shown = true;
    }
    void operation(const QString &operation) { m_ui.progressText(QString(), operation); }

private:
    Interaction &m_ui;
    bool m_shown = false;
};

} // namespace

// Canvas sides can only grow huge for absurd products; they never allocate.
int roundHalfEven(long double value)
{
    return int(std::clamp(std::nearbyint(value), Real(INT_MIN / 2), Real(INT_MAX / 2)));
}

QRectF RenderPlan::target() const
{
    const qreal kx = qreal(box.width()) / canvas.width();
    const qreal ky = qreal(box.height()) / canvas.height();
    return QRectF(offset.x() * kx, offset.y() * ky, source.width() * kx, source.height() * ky);
}

bool productHasSize(int sirka, int vyska)
{
    return quint32(sirka) * quint32(vyska) != 0;
}

RenderPlan planOutput(int sirka, int vyska, QSize picture, int format)
{
    const int w = picture.width();
    const int h = picture.height();
    RenderPlan plan;
    plan.source = QRect(QPoint(0, 0), picture);
    plan.canvas = picture;

    int bw = BoxSide;
    int bh = boxSide(Real(sirka) / Real(vyska) * BoxSide);
    if ((bw < bh && w > h) || (bw > bh && w < h)) {
        std::swap(bw, bh);
        plan.turned = true;
    }

    const Real c = Real(bw) / Real(bh);
    const bool wider = Real(w) / Real(h) > c;
    switch (format) {
    case OutputPanorama:
        if (plan.turned) {
            bh = BoxSide;
            bw = boxSide(Real(w) / Real(h) * BoxSide);
        } else {
            bh = boxSide(Real(h) / Real(w) * bw);
        }
        break;
    case OutputCrop:
        // At least one column or row stays, however thin the product.
        if (wider) {
            const Real cw = c * h;
            const int o = std::clamp(roundHalfEven((w - cw) / 2), 0, (w - 1) / 2);
            plan.source = QRect(o, 0, w - 2 * o, h);
        } else {
            const Real ch = (Real(bh) / Real(bw)) * w;
            const int o = std::clamp(roundHalfEven((h - ch) / 2), 0, (h - 1) / 2);
            plan.source = QRect(0, o, w, h - 2 * o);
        }
        plan.canvas = plan.source.size();
        break;
    case OutputWhiteBorders:
        if (wider) {
            const Real hn = (Real(bh) / Real(bw)) * w;
            plan.offset = QPoint(0, roundHalfEven((hn - h) / 2));
            plan.canvas = QSize(w, std::max(roundHalfEven(hn), 1));
        } else {
            const Real wn = c * h;
            plan.offset = QPoint(roundHalfEven((wn - w) / 2), 0);
            plan.canvas = QSize(std::max(roundHalfEven(wn), 1), h);
        }
        break;
    default:
        plan.white = true;
        break;
    }
    plan.box = QSize(bw, bh);
    return plan;
}

int jpegDecodeScale(const RenderPlan &plan, QSize picture)
{
    if (plan.white)
        return 1;
    const QRectF target = plan.target();
    for (const int scale : {8, 4, 2}) {
        const QSize decoded = decodedSize(picture, scale);
        if (decoded.isEmpty())
            continue;
        const qreal across = std::floor(qreal(plan.source.width()) * decoded.width() / picture.width());
        const qreal down = std::floor(qreal(plan.source.height()) * decoded.height() / picture.height());
        if (across >= std::ceil(target.width()) && down >= std::ceil(target.height()))
            return scale;
    }
    return 1;
}

QString outputUnavailableText()
{
    return QStringLiteral("Obrázek není k dispozici");
}

QString RenderOutput(TDM &dm, const TArchiv &archiv, int archiveId, int work, int format,
                     const QString &outFile)
{
    int sirka = 0;
    int vyska = 0;
    {
        QSqlQuery prace = Sql::run(dm.masterDb(), qrPrace, {{"prace", work}});
        if (!prace.next())
            return outFile; // not in the catalogue: the file stays as it was
        sirka = Sql::toInt(prace.value(QStringLiteral("Sirka")));
        vyska = Sql::toInt(prace.value(QStringLiteral("Vyska")));
    }
    if (!productHasSize(sirka, vyska)) {
        writeJpeg(filled(NoSizeBox, Qt::white), outFile);
        return outFile;
    }

    const QString file = archiv.GetArchiveFile(archiveId);
    ProgressWindow progress(dm.ui());
    progress.show(file, Loading);
    const std::optional<Source> source = loadSource(file, sirka, vyska, format);
    progress.operation(Loading);
    if (!source) {
        writeJpeg(placeholder(), outFile);
        return outFile;
    }
    progress.operation(Transforming);
    const QImage out = compose(*source);
    progress.operation(Saving);
    writeJpeg(out, outFile);
    return outFile;
}
