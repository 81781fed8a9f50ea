/*
 * Draws the editor's toolbar and menu icons in code instead of loading image files. icon paints
 * each kind onto transparent pixmaps of 24 and 48 pixels, scaling a 24-unit drawing space to fit.
 * draw holds one case per kind, and drawPage and drawBadge are shapes shared by several kinds.
 */
#include "EditorIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace EditorIcons
{
namespace
{

// A shared palette; kLine outlines most shapes.
const QColor kRed(0xd0, 0x2b, 0x22);
const QColor kGreen(0x1f, 0x9d, 0x3a);
const QColor kBlue(0x1f, 0x6f, 0xd0);
const QColor kOrange(0xe0, 0x7b, 0x10);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kLine(0x40, 0x48, 0x55);

// A sheet of paper with a folded corner, in the left and upper part of the icon.
void drawPage(QPainter &p, const QRectF &r, const QColor &fill = kPaper)
{
    QPainterPath page;
    // The fold is 30% of the page width: a 13-wide page gets a 3.9-unit corner cut at its top
    // right.
    const qreal fold = r.width() * 0.3;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(kLine, 1.2));
    p.setBrush(fill);
    p.drawPath(page);
}

void drawBadge(QPainter &p, const QColor &colour, bool plus)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The badge sits at the icon's lower right, from 12 to 23, overlapping the page.
    p.drawEllipse(QRectF(12, 12, 11, 11));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap));
    // A flat-capped white bar across the circle's middle; plus adds the vertical bar.
    p.drawLine(QPointF(14.5, 17.5), QPointF(20.5, 17.5));
    if (plus)
        p.drawLine(QPointF(17.5, 14.5), QPointF(17.5, 20.5));
}

void draw(QPainter &p, Kind kind)
{
    // There is no default case, so a value outside the listed kinds draws nothing.
    switch (kind) {
    case Close:
        p.setPen(QPen(kRed, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Confirm:
        p.setPen(QPen(kGreen, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4, 13), QPointF(10, 19), QPointF(20, 5)}));
        break;
    case Delete:
        p.setPen(QPen(kLine, 1.2));
        p.setBrush(kRed);
        p.drawRect(QRectF(6.5, 7.5, 11, 13));
        p.drawRect(QRectF(4.5, 4.5, 15, 3));
        p.setPen(QPen(Qt::white, 1.2));
        for (qreal x : {9.5, 12.0, 14.5})
            p.drawLine(QPointF(x, 10), QPointF(x, 18));
        break;
    case Unmark: {
        p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath arc;
        arc.moveTo(7, 10);
        arc.cubicTo(QPointF(14, 4), QPointF(22, 10), QPointF(17, 19));
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({QPointF(2, 10), QPointF(10, 4), QPointF(10, 15)}));
        break;
    }
    case CollectionPoint:
        p.setPen(QPen(kLine, 1.2));
        p.setBrush(kOrange);
        p.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(12, 3.5), QPointF(21, 12)}));
        p.setBrush(kPaper);
        p.drawRect(QRectF(6, 12, 12, 9));
        p.setBrush(kBlue);
        p.drawRect(QRectF(10.5, 15, 3, 6));
        break;
    case Preview:
        p.setPen(QPen(kBlue, 2.6));
        p.setBrush(QColor(0xd8, 0xe8, 0xfa));
        p.drawEllipse(QRectF(3.5, 3.5, 12, 12));
        p.setPen(QPen(kLine, 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
        break;
    case Edit:
        drawPage(p, QRectF(3.5, 2.5, 13, 18));
        p.setPen(QPen(kOrange, 3.4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(9, 19), QPointF(20, 8));
        p.setPen(QPen(kLine, 1.5));
        p.drawLine(QPointF(7.5, 20.5), QPointF(9, 19));
        break;
    case Mask:
        p.setPen(QPen(kLine, 1.2));
        p.setBrush(kBlue);
        p.drawRect(QRectF(3.5, 4.5, 17, 15));
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(7, 7.5, 10, 9));
        break;
    case AddFile:
        drawPage(p, QRectF(3.5, 2.5, 13, 18));
        drawBadge(p, kGreen, true);
        break;
    case RemoveFile:
        drawPage(p, QRectF(3.5, 2.5, 13, 18));
        drawBadge(p, kRed, false);
        break;
    case Copy:
        // A lighter blue back page, then a white front page shifted by 5 and 4 units to overlap
        // it.
        drawPage(p, QRectF(3.5, 2.5, 12, 15), kBlue.lighter(140));
        drawPage(p, QRectF(8.5, 6.5, 12, 15));
        break;
    }
}

} // namespace

QIcon icon(Kind kind)
{
    QIcon result;
    // Two sizes let QIcon pick a sharper pixmap on high-density screens.
    for (int size : {24, 48}) {
        QPixmap pixmap(size, size);
        // The background stays transparent wherever nothing is drawn.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale maps the 24-unit drawing space: at size 48 the factor is 2, so the point (18,
        // 18) lands on (36, 36).
        p.scale(size / 24.0, size / 24.0);
        draw(p, kind);
        // The painter is ended before the pixmap is stored, so the finished drawing is what QIcon
        // receives.
        p.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace EditorIcons
