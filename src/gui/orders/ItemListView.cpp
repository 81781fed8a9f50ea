/*
 * Shows the order's items as a flat, single-level list of rows and keeps its column widths fitted
 * to the contents and the viewport. The owning window supplies three callbacks that decide what a
 * drag carries, which drops are accepted and what a drop does. Each row stores its item's SouborID
 * in column 0, which itemIdOf reads back, and can also store a light value under LightRole. Any
 * change to the model schedules one deferred fitColumns, and a resize of the list runs fitColumns
 * at once.
 */
#include "ItemListView.h"

#include "PrintResolution.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace
{

// One entry per column, indexed by column number. kColumns must therefore hold at least
// EditorData::ColumnCount entries.
struct ColumnSpec {
    const char *caption; // translated in the context "ItemListView" when shown
    int width; // 0: the view's default
    bool right;
};

const ColumnSpec kColumns[] = {
    {QT_TRANSLATE_NOOP("ItemListView", "Kvalita / Popis"), 130, false},
    {QT_TRANSLATE_NOOP("ItemListView", "Název"), 80, false},
    {QT_TRANSLATE_NOOP("ItemListView", "Velikost"), 70, true},
    {QT_TRANSLATE_NOOP("ItemListView", "Množství"), 55, true},
    {QT_TRANSLATE_NOOP("ItemListView", "Práce"), 60, false},
    {QT_TRANSLATE_NOOP("ItemListView", "Povrch"), 60, false},
    {QT_TRANSLATE_NOOP("ItemListView", "Formát"), 0, false},
};

QIcon lightIcon(ItemListView::Light light)
{
    // The icons are built once per light and cached for the life of the program, so light must be
    // one of the three Light values.
    static QIcon icons[3];
    QIcon &icon = icons[light];
    if (icon.isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = light == ItemListView::LightOk         ? QColor(0x1e, 0xa5, 0x3c)
                              : light == ItemListView::LightTooSmall ? QColor(0xd7, 0x26, 0x1e)
                                                                     : QColor(0x9a, 0x9a, 0x9a);
        p.setPen(colour.darker(140));
        p.setBrush(colour);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        icon = QIcon(pixmap);
        // The light keeps its colour in a selected row.
        icon.addPixmap(pixmap, QIcon::Selected);
    }
    return icon;
}

} // namespace

ItemListView::ItemListView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("LView"));
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(16, 16));
    setColumnCount(EditorData::ColumnCount);
    QTreeWidgetItem *header = headerItem();
    for (int c = 0; c < EditorData::ColumnCount; ++c) {
        header->setText(c, tr(kColumns[c].caption));
        header->setTextAlignment(c, (kColumns[c].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (kColumns[c].width > 0)
            this->header()->resizeSection(c, kColumns[c].width);
    }
    // The widths are set by fitColumns: the last column takes no more than its share.
    this->header()->setStretchLastSection(false);
    this->header()->setSectionsMovable(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Inserted, removed, reset and changed rows can all alter the contents' widths.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &ItemListView::scheduleFit);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &ItemListView::scheduleFit);
    connect(model(), &QAbstractItemModel::modelReset, this, &ItemListView::scheduleFit);
    connect(model(), &QAbstractItemModel::dataChanged, this, &ItemListView::scheduleFit);
}

void ItemListView::scheduleFit()
{
    // Many model signals in one turn of the event loop collapse into a single queued fit.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, &ItemListView::fitColumns);
}

void ItemListView::fitColumns()
{
    m_fitPending = false;
    QHeaderView *h = header();
    int widths[EditorData::ColumnCount];
    int total = 0;
    for (int c = 0; c < EditorData::ColumnCount; ++c) {
        // A column is never narrower than its listed width, its caption or its widest cell.
        widths[c] = std::max({kColumns[c].width, h->sectionSizeHint(c), sizeHintForColumn(c)});
        total += widths[c];
    }
    const int room = viewport()->width() - total;
    // Leftover room is spread over the three growing columns, with the remainder going one pixel
    // at a time to the first of them. For example, a total of 500 in a viewport of 510 leaves 10:
    // the first column gets 4 and the other two get 3 each. When the columns overflow the
    // viewport, nothing is shrunk.
    if (room > 0) {
        const int growing[] = {EditorData::ColPopis, EditorData::ColNazev, EditorData::ColPrace};
        const int count = int(std::size(growing));
        for (int i = 0; i < count; ++i)
            widths[growing[i]] += room / count + (i < room % count ? 1 : 0);
    }
    // A section is resized only when its width actually differs, which avoids needless header
    // updates.
    for (int c = 0; c < EditorData::ColumnCount; ++c)
        if (h->sectionSize(c) != widths[c])
            h->resizeSection(c, widths[c]);
}

void ItemListView::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // Here the fit runs at once rather than being queued, so the columns follow the new size
    // immediately.
    fitColumns();
}

bool ItemListView::viewportEvent(QEvent *event)
{
    // A scroll bar coming or going changes the room without resizing the list.
    if (event->type() == QEvent::Resize)
        scheduleFit();
    return QTreeWidget::viewportEvent(event);
}

QTreeWidgetItem *ItemListView::newRow(const EditorData::Item &item, const EditorData::Work *work) const
{
    auto *row = new QTreeWidgetItem(EditorData::rowTexts(item, work));
    // itemIdOf reads the id back from this role on column 0.
    row->setData(0, Qt::UserRole, item.id);
    for (int c = 0; c < EditorData::ColumnCount; ++c)
        if (kColumns[c].right)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

void ItemListView::setRowTexts(QTreeWidgetItem *row, const EditorData::Item &item,
                               const EditorData::Work *work, bool withDescription)
{
    if (!row)
        return;
    const QStringList texts = EditorData::rowTexts(item, work);
    // When withDescription is false, column 0 keeps whatever text it shows, since the loop starts
    // at column 1.
    for (int c = withDescription ? 0 : 1; c < EditorData::ColumnCount; ++c)
        row->setText(c, texts.at(c));
    // The format may have changed: the tooltip of a lit row follows it.
    const QVariant light = row->data(0, LightRole);
    // Only rows lit as ok or too small carry a resolution tooltip. A row with no light, or an
    // unknown one, keeps its current tooltip.
    if (work && light.isValid() && light.toInt() != LightUnknown)
        row->setToolTip(0, resolutionTip(item, *work));
}

QString ItemListView::resolutionTip(const EditorData::Item &item, const EditorData::Work &work)
{
    return ResolutionToolTip(EffectiveResolution(item.width, item.height, work.width, work.height, item.format(),
                                                 work.minX, work.minY),
                             EditorData::formatText(&work, item.modifier));
}

void ItemListView::setLight(QTreeWidgetItem *row, Light light)
{
    row->setIcon(0, lightIcon(light));
    row->setData(0, LightRole, int(light));
    // Lights other than unknown get an empty tooltip here; setRowTexts fills in the resolution tip
    // on the row's next update.
    row->setToolTip(0, light == LightUnknown ? EditorData::missingWorkText() : QString());
}

int ItemListView::itemIdOf(int row) const
{
    const QTreeWidgetItem *r = row >= 0 ? topLevelItem(row) : nullptr;
    return r ? r->data(0, Qt::UserRole).toInt() : 0;
}

QList<int> ItemListView::selectedRows() const
{
    // A row counts as selected whatever number of its cells the selection covers.
    QList<int> rows;
    // selectedIndexes gives one index per selected cell, so the same row can appear several times
    // before sort and unique remove the duplicates.
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int ItemListView::selectedRow() const
{
    QTreeWidgetItem *current = currentItem();
    if (current && current->isSelected())
        return indexOfTopLevelItem(current);
    const QList<int> rows = selectedRows();
    // Returns -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first();
}

QMimeData *ItemListView::mimeData(const QList<QTreeWidgetItem *> &) const
{
    // The dragged items are ignored and the window's callback builds the payload; with no callback
    // the result is null.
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
    // Both enter and move must accept, or the drag shows as refused over the list. With no
    // acceptsDrop callback, every drop is refused.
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
    // The drop is checked again because the data could have changed since the last move. It is
    // accepted as a copy before the window's handler runs.
    if (!acceptsDrop || !acceptsDrop(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (drop)
        drop(event->mimeData(), event->source());
}
