/*
 * Draws a picture scaled to the largest size that keeps its proportions within the widget, from
 * the top-left corner. The scaled pixmap is cached and made again only when the displayed size
 * differs. setMarked takes a rectangle in picture pixels and toView maps it to widget pixels.
 * While a frame is set, a timer shifts the dash offset of the frame drawn around it. Left clicks
 * are reported in widget coordinates.
 */
#include "MaskView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kAntsInterval = 100; // ms per step of the frame's dashes
constexpr int kDashPeriod = 8;     // a dash and its gap, in pixels
} // namespace

MaskView::MaskView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_ants.setInterval(kAntsInterval);
    connect(&m_ants, &QTimer::timeout, this, [this] {
        m_offset = (m_offset + 1) % kDashPeriod;
        // Only the frame's strip, widened by 2 pixels each way, is repainted on each step.
        update(toView(m_marked).adjusted(-2, -2, 2, 2));
    });
}

void MaskView::setImage(const QImage &image)
{
    m_image = image;
    m_scaled = QPixmap();
    update();
}

void MaskView::setMarked(const QRect &pictureRect)
{
    // The old frame's area is repainted before the rectangle changes, so it is erased even when
    // the new frame lies elsewhere.
    update(toView(m_marked).adjusted(-2, -2, 2, 2));
    m_marked = pictureRect;
    if (m_marked.isEmpty()) {
        m_ants.stop();
    } else {
        if (!m_ants.isActive())
            m_ants.start();
        update(toView(m_marked).adjusted(-2, -2, 2, 2));
    }
}

double MaskView::scale() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 0;
    // Example: a 2000×1000 picture in a 640×480 view takes min(0.32, 0.48) = 0.32 and is drawn at
    // 640×320.
    return std::min(double(width()) / m_image.width(), double(height()) / m_image.height());
}

QSize MaskView::displayedSize() const
{
    const double s = scale();
    if (s <= 0)
        return {};
    return {std::max(1, int(std::lround(m_image.width() * s))), std::max(1, int(std::lround(m_image.height() * s)))};
}

QRect MaskView::toView(const QRect &pictureRect) const
{
    const double s = scale();
    if (s <= 0 || pictureRect.isEmpty())
        return {};
    const int x1 = int(std::lround(pictureRect.left() * s));
    const int y1 = int(std::lround(pictureRect.top() * s));
    // The right and bottom edges map through the start of the next pixel. Example: the one-pixel
    // rect at 0,0 at scale 0.32 gives x1 0 and x2 -1, which the max below turns into one view
    // pixel.
    const int x2 = int(std::lround((pictureRect.right() + 1) * s)) - 1;
    const int y2 = int(std::lround((pictureRect.bottom() + 1) * s)) - 1;
    return QRect(QPoint(x1, y1), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

void MaskView::resizeEvent(QResizeEvent *event)
{
    m_scaled = QPixmap();
    QWidget::resizeEvent(event);
}

void MaskView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (m_image.isNull())
        return;
    const QSize shown = displayedSize();
    // setImage and resizeEvent also drop the cache, so this comparison is what rebuilds it.
    if (m_scaled.size() != shown)
        m_scaled = QPixmap::fromImage(m_image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.drawPixmap(0, 0, m_scaled);
    const QRect frame = toView(m_marked);
    if (frame.isEmpty())
        return;
    // Marching ants: black dashes running over a white line, visible on any picture.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(frame);
    QPen dashes(Qt::black, 1, Qt::CustomDashLine);
    dashes.setDashPattern({kDashPeriod / 2.0, kDashPeriod / 2.0});
    dashes.setDashOffset(m_offset);
    p.setPen(dashes);
    p.drawRect(frame);
}

void MaskView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void MaskView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked(event->position().toPoint());
}
