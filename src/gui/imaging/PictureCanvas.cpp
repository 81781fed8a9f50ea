/*
 * Implements a zoomable, scrollable picture view with selection tools (rectangle, ellipse,
 * polygon, magic wand) and text objects drawn over the picture. Selections are kept as a
 * QPainterPath and objects as boxes, both in picture coordinates. The zoom is a percentage;
 * pictureArea places the scaled picture in the viewport, and toPicture and toView convert through
 * it, so scroll ranges must be refreshed after any change of zoom, image or viewport size. A press
 * starts a per-tool drag, moves update it, and finishDrag turns it into a selection or an object.
 * An open in-place QLineEdit is written back before the tool, image or objects change.
 */
#include "PictureCanvas.h"

#include "MagicWand.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace
{

// The zoom is clamped to this range, in percent.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 2000;
constexpr int kHandle = 6; // the resize handle of a selected text object, in screen pixels

// A 16-pixel tile with two grey squares tiles into 8-pixel checks behind transparent parts of the
// picture.
QBrush chessboard()
{
    QPixmap tile(16, 16);
    tile.fill(Qt::white);
    QPainter p(&tile);
    p.fillRect(0, 0, 8, 8, QColor(204, 204, 204));
    p.fillRect(8, 8, 8, 8, QColor(204, 204, 204));
    return QBrush(tile);
}

// The font an object is drawn with, its size in picture pixels.
QFont objectFont(const TextObject &o)
{
    QFont f = o.font;
    // A pixelHeight of 0 means the text is stretched onto its box, so the font takes the box
    // height. A negative height uses its magnitude, and the size is always at least 1 pixel.
    f.setPixelSize(std::max(1, o.pixelHeight == 0 ? o.box.height() : std::abs(o.pixelHeight)));
    return f;
}

void drawObject(QPainter &p, const TextObject &o)
{
    p.save();
    p.setPen(o.colour);
    const QFont f = objectFont(o);
    p.setFont(f);
    // For example, text measuring 50x20 in a 100x40 box is scaled by 2 both ways so that it fills
    // the box exactly.
    if (o.pixelHeight == 0 && !o.text.isEmpty()) {
        // Stretched: the text's own extent scaled onto the box.
        const QFontMetricsF fm(f);
        const QRectF natural(0, 0, std::max(1.0, fm.horizontalAdvance(o.text)), std::max(1.0, fm.height()));
        p.translate(o.box.topLeft());
        p.scale(o.box.width() / natural.width(), o.box.height() / natural.height());
        p.drawText(natural, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, o.text);
    } else {
        // Fixed-size text wraps inside the box and is clipped, so overflow is not drawn outside
        // it.
        p.setClipRect(o.box);
        p.drawText(o.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, o.text);
    }
    p.restore();
}

} // namespace

PictureCanvas::PictureCanvas(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ImageEnView1"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    viewport()->setMouseTracking(true);
    // New objects made by the text tool are copies of this template.
    newObjectTemplate.font = QFont(QStringLiteral("DejaVu Sans"));
    newObjectTemplate.pixelHeight = 16;
    newObjectTemplate.colour = Qt::black;
    updateCursor();
}

PictureCanvas::~PictureCanvas() = default;

void PictureCanvas::setImage(const QImage &image)
{
    // An open editor writes its text back before the picture changes.
    finishEditing();
    m_image = image;
    m_scaled = QPixmap();
    // A zoom of 0 never equals a clamped zoom, so the scaled copy is rebuilt on the next paint.
    m_scaledZoom = 0;
    // The selection is kept only if its bounds still overlap the new picture.
    if (hasSelection()) {
        const QRectF area(QPointF(0, 0), QSizeF(m_image.size()));
        if (!m_selection.boundingRect().intersects(area))
            clearSelection();
    }
    updateScrollBars();
    viewport()->update();
}

double PictureCanvas::fitZoom() const
{
    if (m_image.isNull())
        return 100;
    const QSize room = viewport()->size();
    // For example, a 2000x1000 picture in an 800x600 viewport gives min(40, 60) = 40 %. A smaller
    // picture would give more than 100, which is capped so that fitting never enlarges.
    const double z =
        std::min(100.0 * room.width() / m_image.width(), 100.0 * room.height() / m_image.height());
    return std::clamp(std::min(z, 100.0), kMinZoom, kMaxZoom);
}

void PictureCanvas::fit()
{
    setZoom(fitZoom());
}

void PictureCanvas::setZoom(double percent)
{
    zoomAround(percent, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void PictureCanvas::zoomAround(double percent, QPointF viewPoint)
{
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    // The picture point under viewPoint is taken with the old zoom and scroll values, before
    // anything changes.
    const QPointF anchor = toPicture(viewPoint);
    m_zoom = percent;
    updateScrollBars();
    // The point under the mouse stays under it.
    const QPointF now = toView(anchor);
    // Once the ranges are updated, each scroll bar moves by how far the anchor drifted in view
    // pixels. For example, an anchor at x 100 that lands at 300 after doubling scrolls right by
    // 200.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    int(std::lround(now.x() - viewPoint.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(now.y() - viewPoint.y())));
    // The editor follows its object. Adding 1 turns the box's inclusive bottom-right into the
    // outer corner.
    if (m_editor && m_editing >= 0)
        m_editor->setGeometry(QRectF(toView(m_objects[m_editing].box.topLeft()),
                                     toView(m_objects[m_editing].box.bottomRight() + QPoint(1, 1)))
                                  .toRect());
    viewport()->update();
    Q_EMIT zoomChanged(m_zoom);
}

void PictureCanvas::updateScrollBars()
{
    // A scroll range is how far the scaled picture exceeds the viewport. For example, 1000 pixels
    // shown in 600 gives 0..400, and a picture that fits gives 0.
    const QSize shown = (QSizeF(m_image.size()) * (m_zoom / 100.0)).toSize();
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

QRect PictureCanvas::pictureArea() const
{
    const QSize shown = (QSizeF(m_image.size()) * (m_zoom / 100.0)).toSize();
    const QSize room = viewport()->size();
    // A picture smaller than the window is centred in it.
    const int x =
        shown.width() < room.width() ? (room.width() - shown.width()) / 2 : -horizontalScrollBar()->value();
    const int y =
        shown.height() < room.height() ? (room.height() - shown.height()) / 2 : -verticalScrollBar()->value();
    return {QPoint(x, y), shown};
}

QPointF PictureCanvas::toPicture(QPointF viewPoint) const
{
    const QRect area = pictureArea();
    // This is the inverse of toView, so both must use the same pictureArea.
    return (viewPoint - QPointF(area.topLeft())) / (m_zoom / 100.0);
}

QPointF PictureCanvas::toView(QPointF picturePoint) const
{
    return picturePoint * (m_zoom / 100.0) + QPointF(pictureArea().topLeft());
}

QPixmap PictureCanvas::scaledPicture()
{
    // Below 100 % the picture is shrunk once per zoom, not on every repaint.
    if (m_scaledZoom != m_zoom || m_scaled.isNull()) {
        const QSize shown = pictureArea().size();
        m_scaled = QPixmap::fromImage(
            m_image.scaled(shown.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaledZoom = m_zoom;
    }
    return m_scaled;
}

void PictureCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    if (m_image.isNull())
        return;
    const QRect area = pictureArea();
    p.fillRect(area, chessboard());
    // Below 100 % the cached shrunken pixmap is drawn whole. From 100 % up, the source rectangle
    // for the visible part is found by mapping the viewport corners back with toPicture.
    if (m_zoom < 100) {
        p.drawPixmap(area.topLeft(), scaledPicture());
    } else {
        // Only the part in the window is scaled up.
        const QRectF visible = QRectF(viewport()->rect()).intersected(area);
        const QRectF source(toPicture(visible.topLeft()), toPicture(visible.bottomRight()));
        p.drawImage(visible, m_image, source);
    }

    p.save();
    // Objects are drawn in picture coordinates under the same scale as the picture, so they zoom
    // with it.
    p.translate(area.topLeft());
    p.scale(m_zoom / 100.0, m_zoom / 100.0);
    for (const TextObject &o : m_objects)
        drawObject(p, o);
    p.restore();

    const auto viewRect = [this](const QRectF &r) {
        return QRectF(toView(r.topLeft()), toView(r.bottomRight()));
    };
    // Each selected object gets a dashed blue frame and a filled kHandle-sized square at its
    // bottom-right corner, the handle that mousePressEvent tests for resizing. Out-of-range
    // indexes are skipped.
    for (int i : m_selectedObjects) {
        if (i < 0 || i >= m_objects.size())
            continue;
        const QRectF r = viewRect(QRectF(m_objects[i].box));
        p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)), Qt::blue);
    }

    // White solid lines under black dashes stay visible on both light and dark pixels.
    const auto outline = [&p](const QPainterPath &path) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1));
        p.drawPath(path);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawPath(path);
    };
    // The selection path is mapped from picture to view by offsetting by the picture's position
    // and scaling by the zoom.
    if (m_selectionShown && hasSelection()) {
        QTransform t;
        t.translate(area.left(), area.top());
        t.scale(m_zoom / 100.0, m_zoom / 100.0);
        outline(t.map(m_selection));
    }
    // While dragging, the rectangle, ellipse and text tools show a rubber band between the press
    // point and the mouse.
    if (m_dragging && (m_tool == ToolRect || m_tool == ToolEllipse || m_tool == ToolText)) {
        QPainterPath path;
        const QRectF r = viewRect(QRectF(dragRect(m_dragStart, m_dragNow)));
        if (m_tool == ToolEllipse)
            path.addEllipse(r);
        else
            path.addRect(r);
        outline(path);
    }
    // The unfinished polygon shows its corners plus a line to the current mouse position.
    if (m_tool == ToolPolygon && !m_polygon.isEmpty()) {
        QPainterPath path(toView(m_polygon.first()));
        for (const QPointF &pt : m_polygon)
            path.lineTo(toView(pt));
        path.lineTo(toView(m_dragNow));
        outline(path);
    }
}

void PictureCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PictureCanvas::scrollContentsBy(int, int)
{
    // Scrolling moves pictureArea, so the editor's geometry is recomputed and the whole viewport
    // is repainted.
    if (m_editor && m_editing >= 0)
        m_editor->setGeometry(QRectF(toView(m_objects[m_editing].box.topLeft()),
                                     toView(m_objects[m_editing].box.bottomRight() + QPoint(1, 1)))
                                  .toRect());
    viewport()->update();
}

void PictureCanvas::setTool(Tool tool)
{
    finishEditing();
    m_tool = tool;
    m_polygon.clear();
    m_dragging = false;
    // The selection outline is hidden while no tool is active.
    setSelectionShown(tool != ToolNone);
    updateCursor();
}

void PictureCanvas::updateCursor()
{
    switch (m_tool) {
    case ToolObject:
    case ToolNone:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    case ToolHand:
        viewport()->setCursor(Qt::OpenHandCursor);
        break;
    case ToolZoom: {
        // A magnifier: a ring with a handle.
        QPixmap glass(24, 24);
        glass.fill(Qt::transparent);
        QPainter p(&glass);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QRectF(2, 2, 13, 13));
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPointF(14, 14), QPointF(22, 22));
        // The hotspot at (8,8) sits near the centre of the ring, which spans 2..15.
        viewport()->setCursor(QCursor(glass, 8, 8));
        break;
    }
    default:
        viewport()->setCursor(Qt::CrossCursor);
        break;
    }
}

void PictureCanvas::setSelectionShown(bool shown)
{
    m_selectionShown = shown;
    viewport()->update();
}

QRect PictureCanvas::selectionRect() const
{
    if (!hasSelection())
        return {};
    // The bounds are widened to whole pixels: left and top are floored, and right and bottom are
    // ceiled minus 1 because QRect's right and bottom are inclusive. For example, bounds
    // 10.5..20.2 give 10..20, which is then clipped to the picture.
    const QRectF b = m_selection.boundingRect();
    const QRect r(QPoint(int(std::floor(b.left())), int(std::floor(b.top()))),
                  QPoint(int(std::ceil(b.right())) - 1, int(std::ceil(b.bottom())) - 1));
    return r.intersected(QRect(QPoint(0, 0), m_image.size()));
}

void PictureCanvas::setSelectionRect(const QRect &rect)
{
    QPainterPath path;
    // An invalid rectangle leaves the path empty, which means no selection.
    if (rect.isValid())
        path.addRect(QRectF(rect));
    m_selection = path;
    m_selectionIsRect = rect.isValid();
    viewport()->update();
    Q_EMIT selectionChanged();
}

void PictureCanvas::setSelectionPath(const QPainterPath &path)
{
    m_selection = path;
    m_selectionIsRect = false;
    viewport()->update();
    Q_EMIT selectionChanged();
}

void PictureCanvas::clearSelection()
{
    // The early return avoids emitting selectionChanged when nothing is selected.
    if (!hasSelection())
        return;
    setSelectionPath(QPainterPath());
}

void PictureCanvas::selectByWand(QPoint at)
{
    const QImage mask = MagicWand::mask(m_image, at, m_tolerance);
    if (mask.isNull()) {
        clearSelection();
        return;
    }
    QPainterPath path;
    // The set pixels of the 1-bit mask become a region, and the region becomes one simplified
    // outline path.
    path.addRegion(QRegion(QBitmap::fromImage(mask)));
    setSelectionPath(path.simplified());
}

QRect PictureCanvas::dragRect(QPointF a, QPointF b) const
{
    // Both corners are floored and the size is their difference. For example, a drag from (3.7,2)
    // to (1.2,5.9) gives a 2x3 rectangle at (1,2); a tiny drag can give width or height 0.
    const QPoint p1(int(std::floor(std::min(a.x(), b.x()))), int(std::floor(std::min(a.y(), b.y()))));
    const QPoint p2(int(std::floor(std::max(a.x(), b.x()))), int(std::floor(std::max(a.y(), b.y()))));
    return QRect(p1, QSize(p2.x() - p1.x(), p2.y() - p1.y()));
}

int PictureCanvas::addTextObject(const TextObject &object)
{
    m_objects << object;
    // A new object becomes the only selected object.
    m_selectedObjects = {int(m_objects.size()) - 1};
    viewport()->update();
    Q_EMIT objectSelectionChanged();
    Q_EMIT objectsChanged();
    return int(m_objects.size()) - 1;
}

void PictureCanvas::setTextObject(int index, const TextObject &object)
{
    if (index < 0 || index >= m_objects.size())
        return;
    m_objects[index] = object;
    viewport()->update();
    Q_EMIT objectsChanged();
}

void PictureCanvas::removeTextObject(int index)
{
    if (index < 0 || index >= m_objects.size())
        return;
    // The editor is closed first, because its index would be wrong after removal.
    if (m_editing == index)
        finishEditing();
    m_objects.removeAt(index);
    QList<int> kept;
    // Selected indexes above the removed one shift down by one. For example, {1,3,4} with 3
    // removed becomes {1,3}.
    for (int i : m_selectedObjects)
        if (i != index)
            kept << (i > index ? i - 1 : i);
    m_selectedObjects = kept;
    viewport()->update();
    Q_EMIT objectSelectionChanged();
}

void PictureCanvas::clearTextObjects()
{
    finishEditing();
    m_objects.clear();
    m_selectedObjects.clear();
    viewport()->update();
}

void PictureCanvas::selectObject(int index, bool add)
{
    // An out-of-range index such as -1, with add false, just clears the object selection.
    if (!add)
        m_selectedObjects.clear();
    if (index >= 0 && index < m_objects.size() && !m_selectedObjects.contains(index))
        m_selectedObjects << index;
    viewport()->update();
    Q_EMIT objectSelectionChanged();
}

void PictureCanvas::drawTextObjects(QImage &image, const QList<TextObject> &objects)
{
    if (objects.isEmpty() || image.isNull())
        return;
    // Drawing needs colour pixels; indexed and 1-bit pictures become true colour.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB888)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const TextObject &o : objects)
        drawObject(p, o);
}

int PictureCanvas::objectAt(QPointF picturePoint) const
{
    // The search runs back to front, so the object drawn last (on top) wins where boxes overlap.
    for (int i = int(m_objects.size()) - 1; i >= 0; --i)
        if (QRectF(m_objects[i].box).contains(picturePoint))
            return i;
    return -1;
}

void PictureCanvas::editTextObject(int index)
{
    finishEditing();
    if (index < 0 || index >= m_objects.size())
        return;
    m_editing = index;
    // The editor is a child of the viewport, laid over the object's box in view coordinates.
    auto *editor = new QLineEdit(viewport());
    editor->setObjectName(QStringLiteral("edText"));
    editor->setFrame(false);
    editor->setText(m_objects[index].text);
    editor->setGeometry(QRectF(toView(m_objects[index].box.topLeft()),
                               toView(m_objects[index].box.bottomRight() + QPoint(1, 1)))
                            .toRect());
    // editingFinished writes the text back through finishEditing.
    connect(editor, &QLineEdit::editingFinished, this, [this] { finishEditing(); });
    m_editor = editor;
    editor->show();
    editor->setFocus();
}

void PictureCanvas::finishEditing()
{
    if (!m_editor)
        return;
    // The pointer and index are cleared before anything else, so any nested call returns at the
    // first check.
    QLineEdit *editor = m_editor;
    m_editor = nullptr;
    const int index = m_editing;
    m_editing = -1;
    const QString text = editor->text();
    editor->hide();
    // deleteLater is used because this can run inside the editor's own signal.
    editor->deleteLater();
    if (index < 0 || index >= m_objects.size())
        return;
    // This removal path does not emit objectsChanged.
    if (text.isEmpty()) {
        // An object left without text is not kept.
        removeTextObject(index);
        return;
    }
    m_objects[index].text = text;
    viewport()->update();
    Q_EMIT objectsChanged();
}

void PictureCanvas::mousePressEvent(QMouseEvent *event)
{
    if (m_image.isNull())
        return;
    // The position is converted to picture coordinates once, at the current zoom and scroll.
    const QPointF at = toPicture(event->position());
    if (m_tool == ToolZoom) {
        // Left doubles the zoom, right halves it, around the point clicked.
        if (event->button() == Qt::LeftButton)
            zoomAround(m_zoom * 2, event->position());
        else if (event->button() == Qt::RightButton)
            zoomAround(m_zoom / 2, event->position());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    finishEditing();
    m_dragStart = m_dragNow = at;
    switch (m_tool) {
    case ToolHand:
        m_dragging = true;
        m_handStart = event->position().toPoint();
        // The hand tool records the press position and the scroll values. Each move then sets the
        // scroll bars from these, so rounding does not accumulate.
        m_scrollStart = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(Qt::ClosedHandCursor);
        break;
    case ToolRect:
    case ToolEllipse:
    case ToolText:
        m_dragging = true;
        break;
    case ToolPolygon:
        // Each click a corner; a double click closes the polygon.
        m_polygon << at;
        viewport()->update();
        break;
    case ToolWand:
        selectByWand(at.toPoint());
        break;
    case ToolObject: {
        const int hit = objectAt(at);
        // A click on empty canvas clears the object selection.
        if (hit < 0) {
            if (!m_selectedObjects.isEmpty())
                selectObject(-1);
            break;
        }
        // Shift adds the hit object to the selection instead of replacing it.
        selectObject(hit, event->modifiers() & Qt::ShiftModifier);
        m_dragging = true;
        m_objectStart = m_objects[hit].box;
        // The resize hit area is a square of kHandle+4 view pixels around the box's outer
        // bottom-right corner, reaching kHandle+2 inside it.
        const QPointF corner = toView(QPointF(m_objectStart.bottomRight()) + QPointF(1, 1));
        m_resizing = QRectF(corner - QPointF(kHandle + 2, kHandle + 2), QSizeF(kHandle + 4, kHandle + 4))
                         .contains(event->position());
        break;
    }
    default:
        break;
    }
}

void PictureCanvas::mouseMoveEvent(QMouseEvent *event)
{
    m_dragNow = toPicture(event->position());
    // While a polygon is open, a move only redraws the rubber line to the mouse.
    if (m_tool == ToolPolygon && !m_polygon.isEmpty()) {
        viewport()->update();
        return;
    }
    if (!m_dragging)
        return;
    if (m_tool == ToolHand) {
        const QPoint moved = event->position().toPoint() - m_handStart;
        horizontalScrollBar()->setValue(m_scrollStart.x() - moved.x());
        verticalScrollBar()->setValue(m_scrollStart.y() - moved.y());
        return;
    }
    if (m_tool == ToolObject && !m_selectedObjects.isEmpty()) {
        // The offset is measured from the press and applied to the box saved at the press, so
        // repeated moves do not drift. Only the first selected object follows the drag.
        const QPoint delta = (m_dragNow - m_dragStart).toPoint();
        TextObject &o = m_objects[m_selectedObjects.first()];
        // normalized() flips the box when a resize drags its corner past the top-left.
        if (m_resizing)
            o.box = QRect(m_objectStart.topLeft(), m_objectStart.size() + QSize(delta.x(), delta.y()))
                        .normalized();
        else
            o.box = m_objectStart.translated(delta);
    }
    viewport()->update();
}

void PictureCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    finishDrag(toPicture(event->position()));
}

void PictureCanvas::finishDrag(QPointF end)
{
    m_dragNow = end;
    switch (m_tool) {
    case ToolHand:
        updateCursor();
        break;
    case ToolRect: {
        QRect r = dragRect(m_dragStart, end);
        // A drag with zero width or height clears the selection instead.
        if (r.width() < 1 || r.height() < 1) {
            clearSelection();
            break;
        }
        // rectangleRule, when set, may adjust the rectangle before it becomes the selection.
        if (rectangleRule)
            r = rectangleRule(r);
        setSelectionRect(r);
        break;
    }
    case ToolEllipse: {
        const QRect r = dragRect(m_dragStart, end);
        QPainterPath path;
        // A degenerate drag leaves the path empty, which clears the selection.
        if (r.width() >= 1 && r.height() >= 1)
            path.addEllipse(QRectF(r));
        setSelectionPath(path);
        break;
    }
    case ToolText: {
        QRect r = dragRect(m_dragStart, end);
        // A click without a drag still gets a box for one line.
        if (r.width() < 8 || r.height() < 8)
            r = QRect(r.topLeft(),
                      QSize(std::max(r.width(), 200),
                            std::max(r.height(), std::abs(newObjectTemplate.pixelHeight) * 3 / 2 + 4)));
        TextObject o = newObjectTemplate;
        o.box = r;
        const int index = addTextObject(o);
        // The new object is opened in the editor at once.
        editTextObject(index);
        break;
    }
    case ToolObject:
        // objectsChanged is emitted only if the drag actually changed the first selected object's
        // box.
        if (!m_selectedObjects.isEmpty() && m_objects[m_selectedObjects.first()].box != m_objectStart)
            Q_EMIT objectsChanged();
        break;
    default:
        break;
    }
    viewport()->update();
}

void PictureCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF at = toPicture(event->position());
    // Usually the double click's own press placed the last corner already.
    if (m_tool == ToolPolygon && !m_polygon.isEmpty() && m_polygon.last() != at)
        m_polygon << at;
    // At least 3 corners are needed to close the polygon; with fewer, it stays open.
    if (m_tool == ToolPolygon && m_polygon.size() >= 3) {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(m_polygon.begin(), m_polygon.end())));
        path.closeSubpath();
        m_polygon.clear();
        setSelectionPath(path);
        return;
    }
    if (m_tool == ToolObject) {
        const int hit = objectAt(at);
        if (hit >= 0)
            editTextObject(hit);
    }
}

void PictureCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    // The zoom tool gets no popup because its right button halves the zoom.
    if (m_popupEnabled && m_tool != ToolZoom)
        Q_EMIT popupRequested(event->globalPos());
}
