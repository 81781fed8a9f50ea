/*
 * Paints an image, scaled down to fit and centred, or a framed placeholder text when there is no
 * image. Both sit over an optional ground colour, and a left double click is reported. setImage,
 * setPlaceholder and clear each drop the other content, and every setter schedules a repaint.
 */
#include "PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(40, 40);
}

void PictureBox::setImage(const QImage &image)
{
    m_image = image;
    m_placeholder.clear();
    update();
}

void PictureBox::setPlaceholder(const QString &text)
{
    m_image = QImage();
    m_placeholder = text;
    update();
}

void PictureBox::clear()
{
    m_image = QImage();
    m_placeholder.clear();
    update();
}

void PictureBox::setGround(const QColor &ground)
{
    m_ground = ground;
    update();
}

QRect PictureBox::pictureRect() const
{
    if (m_image.isNull())
        return {};
    // Room for the frame stays around the picture when there is one.
    const int margin = m_ground.isValid() ? 2 : 0;
    const QSize room = size().shrunkBy(QMargins(margin, margin, margin, margin));
    QSize size = m_image.size();
    // Only a picture larger than the room is scaled, so a small one keeps its own size.
    if (size.width() > room.width() || size.height() > room.height())
        size.scale(room, Qt::KeepAspectRatio);
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_ground.isValid())
        p.fillRect(rect(), m_ground);
    if (!m_image.isNull()) {
        const QRect target = pictureRect();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_image);
        if (m_ground.isValid()) {
            p.setPen(m_ground.darker(170));
            // With a 1-pixel pen, drawRect covers one pixel past the right and bottom edges.
            // Widening the rectangle by one at the left and top puts the frame just outside the
            // picture on all four sides.
            p.drawRect(target.adjusted(-1, -1, 0, 0));
        }
    } else if (!m_placeholder.isEmpty()) {
        p.setPen(palette().color(QPalette::Mid));
        // Without a picture, an inset frame and wrapped, centred text fill the box.
        p.drawRect(rect().adjusted(4, 4, -5, -5));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
    }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}
