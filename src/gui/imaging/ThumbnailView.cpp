/*
 * A wrapping icon-mode list of fixed-size cells, painted entirely by a private delegate. Each item
 * keeps its id under Qt::UserRole, its load state under StateRole and, once loaded, its picture
 * under ImageRole. addThumbnail starts a cell as Loading, and setThumbnail moves it to Loaded or
 * Missing. The delegate paints by state: either the picture, centred and shrunk to fit, or a grey
 * outline that carries a message when the cell is Missing.
 */
#include "ThumbnailView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace
{

class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Every cell reports the same fixed size, which setUniformItemSizes lets the view rely on.
        return {ThumbnailView::CellWidth, ThumbnailView::CellHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const QRect cell = option.rect;
        p->fillRect(cell, option.palette.base());
        // The picture area has 4-pixel margins on the left, right and top and reaches down to the
        // caption band; in a 136×136 cell it is 128×116, as pictureArea returns.
        const QRect area(cell.left() + 4, cell.top() + 4, cell.width() - 8,
                         cell.height() - ThumbnailView::CaptionBand - 4);
        const int state = index.data(ThumbnailView::StateRole).toInt();
        if (state == ThumbnailView::Loaded) {
            const QImage image = index.data(ThumbnailView::ImageRole).value<QImage>();
            QSize size = image.size();
            // Only larger pictures are shrunk; a smaller one is drawn at its own size, centred.
            if (size.width() > area.width() || size.height() > area.height())
                size.scale(area.size(), Qt::KeepAspectRatio);
            const QRect target(area.left() + (area.width() - size.width()) / 2,
                               area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
            p->drawImage(target, image);
        } else {
            p->setPen(QColor(0xb0, 0xb0, 0xb0));
            p->drawRect(area.adjusted(0, 0, -1, -1));
            if (state == ThumbnailView::Missing) {
                p->setPen(option.palette.color(QPalette::Text));
                p->drawText(area, Qt::AlignCenter | Qt::TextWordWrap, ThumbnailView::missingText());
            }
        }
        // The caption starts at the cell's left edge, 2 pixels under the picture area.
        QFont font = option.font;
        font.setPixelSize(10);
        p->setFont(font);
        p->setPen(Qt::black);
        // With the 16-pixel band the caption is 14 pixels high, from the cell's top plus 122 down
        // to its bottom, and its text is elided on the right to the cell's width.
        const QRect caption(cell.left(), cell.top() + cell.height() - ThumbnailView::CaptionBand + 2,
                            cell.width(), ThumbnailView::CaptionBand - 2);
        p->drawText(caption, Qt::AlignLeft | Qt::AlignTop,
                    QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  caption.width()));
        if (option.state & QStyle::State_Selected) {
            QPen frame(Qt::red, 3);
            frame.setJoinStyle(Qt::MiterJoin);
            p->setPen(frame);
            p->setBrush(Qt::NoBrush);
            p->drawRect(cell.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }
};

} // namespace

ThumbnailView::ThumbnailView(QWidget *parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setItemDelegate(new ThumbnailDelegate(this));
}

QString ThumbnailView::missingText()
{
    return tr("Snímek nelze zobrazit");
}

QListWidgetItem *ThumbnailView::addThumbnail(const QString &caption, int itemId)
{
    auto *item = new QListWidgetItem(caption, this);
    item->setData(Qt::UserRole, itemId);
    item->setData(StateRole, Loading);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void ThumbnailView::setThumbnail(int index, const QImage &image)
{
    QListWidgetItem *cell = item(index);
    // An index with no item is ignored.
    if (!cell)
        return;
    if (image.isNull()) {
        // A null image leaves any earlier ImageRole data in place; only the state decides what is
        // painted.
        cell->setData(StateRole, Missing);
        return;
    }
    cell->setData(ImageRole, image);
    cell->setData(StateRole, Loaded);
}

int ThumbnailView::loadedCount() const
{
    int loaded = 0;
    for (int i = 0; i < count(); ++i)
        loaded += item(i)->data(StateRole).toInt() == Loaded ? 1 : 0;
    return loaded;
}

void ThumbnailView::keyPressEvent(QKeyEvent *event)
{
    // Both Return and the keypad Enter are taken here and never reach the list's own key handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT enterPressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}
