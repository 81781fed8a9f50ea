#include "ItemListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

ItemListView::ItemListView(QWidget *parent) : QTreeWidget(parent)
{
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(false);
}

QMimeData *ItemListView::mimeData(const QList<QTreeWidgetItem *> &) const
{
    return dragPayload ? dragPayload() : nullptr;
}

QStringList ItemListView::mimeTypes() const
{
    return {};
}

Qt::DropActions ItemListView::supportedDropActions() const
{
    return Qt::CopyAction;
}

void ItemListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop && acceptsDrop(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ItemListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop && acceptsDrop(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ItemListView::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop || !acceptsDrop(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (drop)
        drop(event->mimeData(), event->source());
}
