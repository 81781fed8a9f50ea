/*
 * Reads a mask's definition from the catalogue and composes pictures into it. readMaskDefinition
 * checks the catalogue row, the background file and each window, and skips or clips bad windows.
 * MaskComposer::load must then set up the composition; until it does, placePicture,
 * writeSingleResult and composeSeries throw. Placing a picture reads its header size, decodes it
 * at the coarsest DCT reduction that still suffices, crops it centred to the window's proportions
 * and resamples it with lanczos3Resample. It then copies the result into the window, after which
 * the overlay, when the mask has a background, is drawn back over that window. Progress goes
 * through the Progress wrapper, which ignores a null MaskProgress.
 */
#include "MaskComposition.h"

#include "ClientTemp.h"
#include "DM.h"
#include "FileNames.h"
#include "LanczosResample.h"
#include "MaskFolder.h"
#include "MaskPictures.h"
#include "OutputRender.h"
#include "PictureSave.h"
#include "PixlaneError.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

// The columns are read by name below, and only the first row is used.
const QString qrMaska = QStringLiteral("select * \n"
                                       "from Maska \n"
                                       "where ID=:ID");
// Windows come in PORADI order, which both the list order and windowAt's first match rely on.
const QString qrOkna = QStringLiteral("select * from Maska_Okno\n"
                                      "where Maska_id = :ID\n"
                                      "order by poradi");

using Real = long double;

// A name from the catalogue shown in a message: control characters would garble it.
QString shownName(const QString &name)
{
    QString shown = name;
    // Each control character becomes '?', so the name keeps its length.
    for (QChar &c : shown)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return shown;
}

QString baseName(const QString &file)
{
    return displayFileName(QFileInfo(file).fileName());
}

// Keeps the progress calls short where the window may be absent.
struct Progress {
    MaskProgress *p;
    void status(const QString &text) const
    {
        if (p)
            p->status(text);
    }
    void picture(int percent) const
    {
        if (p)
            p->picture(percent);
    }
    void clear() const
    {
        status(QString());
        picture(0);
    }
    // Returns an empty function when there is no window, which lanczos3Resample treats as no
    // progress; the lambda holds the pointer itself, not this short-lived wrapper.
    std::function<void(int)> bar() const
    {
        if (!p)
            return {};
        MaskProgress *target = p;
        return [target](int percent) { target->picture(percent); };
    }
};

// The centred crop of a W × H picture to the window's proportions, in pixels of the
// whole picture: ratios in extended precision, the ratio first, halves to even.
QRect cropFor(QSize picture, int ww, int wh)
{
    const Real w = picture.width();
    const Real h = picture.height();
    // Compares aspect ratios: a picture wider than the window loses its sides, otherwise its top
    // and bottom. For example, 6000 × 2000 into a 100 × 100 window gives cw 2000, o 2000 and
    // QRect(2000, 0, 2000, 2000); 4000 × 3000 into 200 × 100 gives ch 2000, o 500 and QRect(0,
    // 500, 4000, 2000).
    if (w / h > Real(ww) / Real(wh)) {
        const Real cw = (Real(ww) / Real(wh)) * h;
        // The upper limit keeps at least one column, since W − 2o ≥ 1.
        const int o = std::clamp(roundHalfEven((w - cw) / 2), 0, (picture.width() - 1) / 2);
        return QRect(o, 0, picture.width() - 2 * o, picture.height());
    }
    const Real ch = (Real(wh) / Real(ww)) * w;
    const int o = std::clamp(roundHalfEven((h - ch) / 2), 0, (picture.height() - 1) / 2);
    return QRect(0, o, picture.width(), picture.height() - 2 * o);
}

// The largest DCT reduction (8, 4, 2, else 1) at which the crop still has at least
// the resampled size in pixels.
int decodeScaleFor(QSize picture, const MaskWindow &window)
{
    const QRect crop = cropFor(picture, window.ww(), window.wh());
    for (const int scale : {8, 4, 2}) {
        // ww + 3 and wh + 3 are the size place resamples to. For example, a 4000 × 2000 crop for a
        // 200 × 100 window gives 4000 / 8 = 500 ≥ 203 and 2000 / 8 = 250 ≥ 103, so the scale is 8.
        if (crop.width() / scale >= window.ww() + 3 && crop.height() / scale >= window.wh() + 3)
            return scale;
    }
    return 1;
}

} // namespace

MaskDefinition readMaskDefinition(TDM &dm, int maskId)
{
    MaskDefinition def;
    def.id = maskId;
    QString podklad;
    int width = 0;
    int height = 0;
    {
        // The query is scoped so that only PODKLAD, WIDTH and HEIGHT outlive it.
        QSqlQuery q = Sql::run(dm.masterDb(), qrMaska, {{"ID", maskId}});
        if (!q.next())
            throw PixlaneError(MaskComposer::tr("Maska %1 není v katalogu.").arg(maskId));
        podklad = Sql::toText(q.value(QStringLiteral("PODKLAD")));
        width = Sql::toInt(q.value(QStringLiteral("WIDTH")));
        height = Sql::toInt(q.value(QStringLiteral("HEIGHT")));
    }

    if (!podklad.isEmpty()) {
        // The name comes from a downloaded catalogue: only a bare file name inside the
        // mask's folder is ever opened.
        if (!MaskFolder::isPlainFileName(podklad))
            throw PixlaneError(MaskComposer::tr("Maska %1 má neplatný název podkladu „%2“ a nelze ji použít.")
                                   .arg(maskId)
                                   .arg(shownName(podklad)));
        def.background = MaskFolder::findBackground(maskId, podklad);
        if (def.background.isEmpty())
            throw PixlaneError(MaskComposer::tr("Podklad masky %1 (%2) nebyl nalezen. Stáhněte masku znovu.")
                                   .arg(maskId)
                                   .arg(shownName(podklad)));
        QString reason;
        // With a background, its header's size replaces WIDTH and HEIGHT, so the canvas matches
        // what load will decode.
        const std::optional<QSize> size = maskPictureSize(def.background, &reason);
        if (!size)
            throw PixlaneError(MaskComposer::tr("Podklad masky %1 nelze načíst.").arg(maskId) +
                               QLatin1Char('\n') + reason);
        width = size->width();
        height = size->height();
    }
    // Checked after that replacement, so the limit covers both sources of the size.
    if (width <= 0 || height <= 0 || width > MaxMaskSide || height > MaxMaskSide)
        throw PixlaneError(MaskComposer::tr("Maska %1 má nepřípustnou velikost %2 × %3 bodů.")
                               .arg(maskId)
                               .arg(width)
                               .arg(height));
    def.canvas = QSize(width, height);

    QSqlQuery q = Sql::run(dm.masterDb(), qrOkna, {{"ID", maskId}});
    while (q.next()) {
        const int poradi = Sql::toInt(q.value(QStringLiteral("PORADI")));
        const qint64 x1 = Sql::toInt(q.value(QStringLiteral("X1")));
        const qint64 y1 = Sql::toInt(q.value(QStringLiteral("Y1")));
        const qint64 x2 = Sql::toInt(q.value(QStringLiteral("X2")));
        const qint64 y2 = Sql::toInt(q.value(QStringLiteral("Y2")));
        const bool multi = Sql::toInt(q.value(QStringLiteral("MULTI"))) != 0;
        if (x2 <= x1 || y2 <= y1) {
            def.problems
                << MaskComposer::tr(
                       "Okno %1 masky %2 je prázdné nebo převrácené (%3, %4 – %5, %6) a bylo vynecháno.")
                       .arg(poradi)
                       .arg(maskId)
                       .arg(x1)
                       .arg(y1)
                       .arg(x2)
                       .arg(y2);
            continue;
        }
        // Clipped to 0..canvas − 1 because the edges are inclusive. For example, 10,10 – 50,40 on
        // a 30 × 30 canvas becomes 10,10 – 29,29 and is reported as clipped; 40,40 – 50,50 on that
        // canvas gives cx1 40 > cx2 29 and is skipped.
        const qint64 cx1 = std::max<qint64>(x1, 0);
        const qint64 cy1 = std::max<qint64>(y1, 0);
        const qint64 cx2 = std::min<qint64>(x2, width - 1);
        const qint64 cy2 = std::min<qint64>(y2, height - 1);
        // After clipping, a window must still have ww and wh of at least 1, or it is dropped.
        if (cx2 <= cx1 || cy2 <= cy1) {
            def.problems << MaskComposer::tr("Okno %1 masky %2 leží mimo plochu masky a bylo vynecháno.")
                                .arg(poradi)
                                .arg(maskId);
            continue;
        }
        if (cx1 != x1 || cy1 != y1 || cx2 != x2 || cy2 != y2)
            def.problems << MaskComposer::tr("Okno %1 masky %2 přesahuje plochu masky a bylo oříznuto.")
                                .arg(poradi)
                                .arg(maskId);
        // A QRect built from two points keeps the inclusive edges, so right() == cx2.
        def.windows.append(
            MaskWindow{poradi, QRect(QPoint(int(cx1), int(cy1)), QPoint(int(cx2), int(cy2))), multi});
    }
    Sql::checkFinished(q);
    return def;
}

int windowAt(const MaskDefinition &definition, QPoint maskPx)
{
    // The strict comparisons leave the border lines out; where windows overlap, the earlier one
    // wins.
    for (int i = 0; i < definition.windows.size(); ++i) {
        const QRect &r = definition.windows.at(i).rect;
        if (r.left() < maskPx.x() && maskPx.x() < r.right() && r.top() < maskPx.y() &&
            maskPx.y() < r.bottom())
            return i;
    }
    return -1;
}

QPoint toMaskPixels(QPoint client, QSize maskSize, QSize fittedDisplayed)
{
    // Divides by the displayed size + 1. For example, x 100 on a 499-pixel-wide display of a
    // 1000-pixel mask gives 100 × 1000 / 500 = 200.
    const Real x = Real(client.x()) * maskSize.width() / (Real(fittedDisplayed.width()) + 1);
    const Real y = Real(client.y()) * maskSize.height() / (Real(fittedDisplayed.height()) + 1);
    return QPoint(roundHalfEven(x), roundHalfEven(y));
}

MaskComposer::MaskComposer() = default;

void MaskComposer::load(const MaskDefinition &definition, MaskProgress *progress)
{
    const Progress show{progress};
    // Everything is built in locals and assigned to the members only at the end, so a throw leaves
    // the previous composition untouched.
    QImage composition;
    QImage overlay;
    QRgb transparent = qRgb(255, 255, 255);
    if (!definition.background.isEmpty()) {
        show.status(tr("Načítám podklad "));
        // The recorded background colour is the overlay's transparent colour, and
        // transparency in the file is flattened onto it, so holes let pictures through.
        transparent = pngBackgroundColour(definition.background).value_or(qRgb(0, 0, 0));
        QString reason;
        // Scale 1: the background is decoded at full size.
        const ScaledPicture read =
            readMaskPicture(definition.background, 1, transparent, &reason, show.bar());
        show.clear();
        if (read.image.isNull())
            throw PixlaneError(tr("Podklad masky %1 nelze načíst.").arg(definition.id) + QLatin1Char('\n') +
                               reason);
        // readMaskDefinition took the canvas size from the header; a decode of any other size
        // would put the windows in the wrong place.
        if (read.image.size() != definition.canvas)
            throw PixlaneError(
                tr("Podklad masky %1 nemá velikost, kterou udává jeho hlavička.").arg(definition.id));
        composition = read.image;
        // QImage is implicitly shared: the first scanLine write into m_composition detaches it, so
        // m_overlay keeps the background as loaded.
        overlay = composition;
    } else {
        // Format_RGB32 lets place write QRgb scanlines directly.
        composition = QImage(definition.canvas, QImage::Format_RGB32);
        if (composition.isNull())
            throw PixlaneError(tr("Pro masku %1 není dost paměti.").arg(definition.id));
        composition.fill(transparent);
        // A white overlay with white transparent covers nothing: there is none.
    }
    m_definition = definition;
    m_composition = composition;
    m_overlay = overlay;
    m_transparent = transparent;
}

QString MaskComposer::outputFolder() const
{
    return m_outputFolder.isEmpty() ? ClientTemp::folder() : m_outputFolder;
}

void MaskComposer::placePicture(int windowIndex, const QString &file, MaskProgress *progress)
{
    // windowIndex + 1 names the window counting from 1.
    if (!isLoaded() || windowIndex < 0 || windowIndex >= m_definition.windows.size())
        throw PixlaneError(tr("Maska nemá okno číslo %1.").arg(windowIndex + 1));
    const MaskWindow &window = m_definition.windows.at(windowIndex);
    QString reason;
    // The header's size chooses the decode scale before the picture itself is read.
    const std::optional<QSize> size = maskPictureSize(file, &reason);
    if (!size)
        throw PixlaneError(reason);
    // The picture is decoded before place runs, so an unreadable file throws before the
    // composition is touched.
    const ScaledPicture picture = loadPicture(file, decodeScaleFor(*size, window), progress);
    place(window, picture, file, progress);
}

ScaledPicture MaskComposer::loadPicture(const QString &file, int scale, MaskProgress *progress)
{
    const Progress show{progress};
    show.status(tr("Načítám okno") + QLatin1Char(' ') + baseName(file));
    QString reason;
    // A window picture's transparency shows white, as on paper.
    ScaledPicture picture = readMaskPicture(file, scale, qRgb(255, 255, 255), &reason, show.bar());
    // Cleared before the null check, so a throw does not leave the status and bar showing.
    show.clear();
    if (picture.image.isNull())
        throw PixlaneError(reason);
    return picture;
}

void MaskComposer::place(const MaskWindow &window, const ScaledPicture &picture, const QString &file,
                         MaskProgress *progress)
{
    const Progress show{progress};
    const int ww = window.ww();
    const int wh = window.wh();
    // The crop is computed on the full-resolution size and then divided by the decode scale. For
    // example, crop x 500 and width 2000 at scale 8 give an area of 62.5..312.5 and bounds
    // 62..312.
    const QRect crop = cropFor(picture.full, ww, wh);
    const qreal s = picture.scale;
    // The crop in pixels of the decoded picture, and the whole pixels it touches there.
    const QRectF area(crop.x() / s, crop.y() / s, crop.width() / s, crop.height() / s);
    // ceil(...) − 1 because QRect's right and bottom are inclusive.
    const QRect bounds(QPoint(int(std::floor(area.left())), int(std::floor(area.top()))),
                       QPoint(int(std::ceil(area.right())) - 1, int(std::ceil(area.bottom())) - 1));

    show.status(tr("Přizpůsobuji") + QLatin1Char(' ') + baseName(file));
    // bounds keeps the filter from reading beyond the crop, so nothing outside it bleeds into the
    // window's edges.
    const QImage resampled = lanczos3Resample(picture.image, area, bounds, QSize(ww + 3, wh + 3), show.bar());
    show.clear();
    if (resampled.isNull())
        throw PixlaneError(tr("Pro snímek %1 není dost paměti.").arg(baseName(file)));

    // Top-left (ww + 1) × (wh + 1): the window's rectangle, edges included.
    const QRect target(window.rect.topLeft(), QSize(ww + 1, wh + 1));
    // Rows 0..wh and columns 0..ww of the resampled picture are used, and its last two rows and
    // columns are not. readMaskDefinition clipped the window to the canvas, so the target lies
    // within m_composition.
    for (int y = 0; y <= wh; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(resampled.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(m_composition.scanLine(target.top() + y)) + target.left();
        std::copy(src, src + ww + 1, dst);
    }
    applyOverlay(target);
}

// The overlay covers the whole composition, but only the window changed since it
// was last drawn, so drawing it there gives the same picture.
void MaskComposer::applyOverlay(const QRect &changed)
{
    if (m_overlay.isNull())
        return;
    // Alpha is masked off on both sides, so only the RGB value decides transparency.
    const QRgb clear = m_transparent & RGB_MASK;
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        const auto *over = reinterpret_cast<const QRgb *>(m_overlay.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(m_composition.scanLine(y));
        // An overlay pixel that differs from the transparent colour replaces the placed pixel; one
        // that equals it lets the picture show.
        for (int x = changed.left(); x <= changed.right(); ++x)
            if ((over[x] & RGB_MASK) != clear)
                dst[x] = over[x];
    }
}

QString MaskComposer::writeResult(const QString &name, MaskProgress *progress)
{
    const Progress show{progress};
    show.status(tr("Ukládám výsledek"));
    show.picture(0);
    const QString path = outputFolder() + QLatin1Char('/') + name;
    // Encoded with default JpegSettings; the bar shows 50 once encoding is done, before the file
    // is written.
    const QByteArray data =
        PictureSave::encode(m_composition, PictureEdit::SaveFormat::Jpeg, PictureEdit::JpegSettings{});
    show.picture(50);
    PictureSave::replaceFile(path, data);
    show.clear();
    return path;
}

QString MaskComposer::writeSingleResult(MaskProgress *progress)
{
    if (!isLoaded())
        throw PixlaneError(tr("Maska není načtena."));
    // Named after the mask ID, so every single result for one mask gets the same file name.
    return writeResult(QStringLiteral("Masca_%1.JPG").arg(m_definition.id), progress);
}

MaskSeriesOutcome MaskComposer::composeSeries(const QStringList &files, const AddItem &addItem,
                                              MaskProgress *progress)
{
    if (!isLoaded())
        throw PixlaneError(tr("Maska není načtena."));
    const Progress show{progress};
    MaskSeriesOutcome outcome;
    if (progress)
        progress->seriesShow(int(files.size()));
    // Only these windows change per file; the other windows keep whatever was placed in them
    // before the series.
    QList<int> multi;
    for (int i = 0; i < m_definition.windows.size(); ++i)
        if (m_definition.windows.at(i).multi)
            multi << i;

    for (int n = 0; n < files.size(); ++n) {
        const QString &file = files.at(n);
        try {
            // With no multi window, every file writes the same composition.
            if (!multi.isEmpty()) {
                // One decode serves every multi window: at the finest scale any of them needs.
                QString reason;
                const std::optional<QSize> size = maskPictureSize(file, &reason);
                if (!size)
                    throw PixlaneError(reason);
                // 8 is the coarsest reduction, and the minimum over the windows is the finest that
                // any of them needs.
                int scale = 8;
                for (const int i : multi)
                    scale = std::min(scale, decodeScaleFor(*size, m_definition.windows.at(i)));
                const ScaledPicture picture = loadPicture(file, scale, progress);
                for (const int i : multi)
                    place(m_definition.windows.at(i), picture, file, progress);
            }
            // Named after the zero-based position in files.
            const QString result = writeResult(QStringLiteral("Masca_%1.JPG").arg(n), progress);
            show.status(tr("Přidávám do zakázky"));
            // addItem may throw PixlaneError; the file it was given has already been written.
            const int item = addItem(result);
            show.clear();
            outcome.items << item;
            ++outcome.added;
            if (progress)
                progress->seriesValue(n + 1);
        } catch (const PixlaneError &e) {
            show.clear();
            // The message counts files from 1 and says how many items were added before the stop.
            outcome.error = e.message() + QLatin1Char('\n') +
                            tr("Sestavení série se zastavilo u snímku %1 z %2 (%3). Do zakázky bylo přidáno "
                               "položek: %4.")
                                .arg(n + 1)
                                .arg(files.size())
                                .arg(baseName(file))
                                .arg(outcome.added);
            // The first failure ends the run; the files after it are not tried.
            break;
        }
    }
    outcome.complete = outcome.error.isEmpty();
    if (progress) {
        // Reset and hidden whether the run completed or stopped at a failure.
        progress->seriesValue(0);
        progress->seriesHide();
    }
    return outcome;
}
