/*
 * Drives the items half of the order editor. It keeps copies of the catalogue works and the
 * order's items, each with a hash from code or id to list position, and keeps the tree list, the
 * thumbnail grid and the settings panel in step with them. Panel edits are written to the user
 * database inside a transaction; then the items are re-read, the affected rows repainted and
 * recalcPrice called. The shared flags syncing and loading in EditorState silence the handlers
 * while the code itself fills boxes or moves selections. reReadItems replaces m_items, so Item
 * pointers are always fetched again after it.
 */
#include "OrderItemsView.h"

#include "ArchiveRelease.h"
#include "DM.h"
#include "EditorState.h"
#include "GuiInteraction.h"
#include "Interaction.h"
#include "ItemSettingsPanel.h"
#include "OrderEdit.h"
#include "Orders.h"
#include "PixlaneError.h"
#include "PreviewPages.h"
#include "Pricing.h"
#include "QuantitySpinBox.h"
#include "Sql.h"
#include "TArchiv.h"
#include "ThumbnailLoader.h"
#include "ThumbnailView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// Functions rather than constants, so the translation is looked up each time the text is needed.
QString kNoWorkForPicture()
{
    return QCoreApplication::translate("OrderItemsView", "Nemáte vybranou práci pro vložení snímku !");
}
QString kLoadingPicture()
{
    return QCoreApplication::translate("OrderItemsView", "Načítám obrázek");
}

} // namespace

OrderItemsView::OrderItemsView(EditorState &state, PreviewPages *previews, QWidget *parent)
    : QWidget(parent), m_state(state), m_previews(previews)
{
    m_thumbLoader = new ThumbnailLoader(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new ItemSettingsPanel;
    layout->addWidget(m_panel);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl2"));
    m_tsSoubory = new QWidget;
    m_tsSoubory->setObjectName(QStringLiteral("tsSoubory"));
    auto *listLayout = new QVBoxLayout(m_tsSoubory);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new ItemListView;
    listLayout->addWidget(m_list);
    m_pages->addTab(m_tsSoubory, tr("Soubory"));

    m_tsNahledy = new QWidget;
    m_tsNahledy->setObjectName(QStringLiteral("tsNahledy"));
    auto *thumbLayout = new QVBoxLayout(m_tsNahledy);
    thumbLayout->setContentsMargins(0, 0, 0, 0);
    m_thumbs = new ThumbnailView;
    m_thumbs->setObjectName(QStringLiteral("Thumbs"));
    m_thumbs->setContextMenuPolicy(Qt::CustomContextMenu);
    thumbLayout->addWidget(m_thumbs);
    m_pages->addTab(m_tsNahledy, tr("Náhledy"));
    layout->addWidget(m_pages, 1);

    // Both panel signals end in btSetClick. The description box is passed as sender so that
    // btSetClick also writes the description.
    connect(m_panel, &ItemSettingsPanel::valueChanged, this,
            [this](QObject *sender) { guarded([this, sender] { btSetClick(sender); }); });
    connect(m_panel, &ItemSettingsPanel::descriptionLeft, this,
            [this] { guarded([this] { btSetClick(m_panel->descriptionBox()); }); });
    // The model reports one index per column of each newly selected row, so keeping column 0
    // yields each row once.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                QList<int> rows;
                for (const QModelIndex &index : selected.indexes())
                    if (index.column() == 0)
                        rows << index.row();
                guarded([this, rows] { itemSelectionChanged(rows); });
            });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &OrderItemsView::previewRequested);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Q_EMIT contextMenuRequested(m_list->viewport()->mapToGlobal(pos)); });
    // The preview pages belong to the window, yet a page switch there changes this list's
    // selection mode and drag setting.
    connect(m_previews, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { previewPageChanged(); }); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { guarded([this] { pagesChange(); }); });
    connect(m_thumbs, &QListWidget::itemSelectionChanged, this,
            [this] { guarded([this] { ThumbsSelect(); }); });
    connect(m_thumbs, &QListWidget::itemDoubleClicked, this, &OrderItemsView::previewRequested);
    connect(m_thumbs, &ThumbnailView::enterPressed, this, &OrderItemsView::previewRequested);
    // Positions arrive in viewport coordinates and are mapped to global ones before the signal
    // goes out, as for the list above.
    connect(m_thumbs, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        Q_EMIT contextMenuRequested(m_thumbs->viewport()->mapToGlobal(pos));
    });
    connect(m_thumbLoader, &ThumbnailLoader::loaded, m_thumbs, &ThumbnailView::setThumbnail);
}

void OrderItemsView::guarded(const std::function<void()> &handler)
{
    runGuarded(window(), handler);
}

QComboBox *OrderItemsView::workBox() const
{
    return m_panel->workBox();
}

bool OrderItemsView::thumbnailPageShown() const
{
    return m_pages->currentWidget() == m_tsNahledy;
}

void OrderItemsView::removeThumbnailPage()
{
    // removeTab ignores the -1 that indexOf gives once the page is gone. removeTab does not delete
    // the widget, so it is hidden by hand.
    m_pages->removeTab(m_pages->indexOf(m_tsNahledy));
    m_tsNahledy->hide();
}

bool OrderItemsView::thumbnailsLoading() const
{
    return m_thumbLoader->isRunning();
}

void OrderItemsView::cancelLoading()
{
    m_thumbLoader->cancel();
}

// ---------------------------------------------------------------------------------------------
// Works and the settings panel

void OrderItemsView::setWorks(const QList<EditorData::Work> &works)
{
    // The combo is filled in the same order as m_works, so each hash value is both the list
    // position and the combo index. A duplicate code keeps only its last position.
    m_works = works;
    m_workIndex.clear();
    QComboBox *box = workBox();
    box->clear();
    for (int i = 0; i < m_works.size(); ++i) {
        const EditorData::Work &w = m_works.at(i);
        m_workIndex.insert(w.code, i);
        box->addItem(w.description, w.code);
    }
    // Nothing is chosen after filling, so workBoxValue reads 0 until the user or setWorkBox picks
    // a work.
    box->setCurrentIndex(-1);
}

int OrderItemsView::workBoxValue(const QComboBox *box)
{
    // The code is read from the entry's data, not from its position; 0 means nothing is chosen.
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

void OrderItemsView::setWorkBox(QComboBox *box, int work) const
{
    // A code not offered maps to -1, which empties the box.
    box->setCurrentIndex(m_workIndex.value(work, -1));
}

const EditorData::Work *OrderItemsView::work(int code) const
{
    const auto it = m_workIndex.constFind(code);
    // The pointer points into m_works and holds only until setWorks replaces that list.
    return it == m_workIndex.cend() ? nullptr : &m_works.at(*it);
}

void OrderItemsView::requireItemWork() const
{
    if (workBoxValue(workBox()) == 0)
        throw PixlaneError(kNoWorkForPicture());
}

void OrderItemsView::itemWorkChanged()
{
    // The option boxes follow the work even while syncing or loading; only the database write is
    // skipped then.
    const int code = workBoxValue(workBox());
    m_panel->enableOptionBoxes(work(code));
    if (m_state.syncing || m_state.loading)
        return;
    const QList<int> rows = selectedRows();
    // Emptying the box (code 0) never clears an item's work.
    if (!m_items.isEmpty() && !rows.isEmpty() && code != 0) {
        // With several rows selected only the first one takes the work.
        const int row = rows.first();
        if (const EditorData::Item *item = itemOfRow(row)) {
            OrderEdit::setItemWork(m_state.dm, item->id, code);
            // The earlier item pointer is stale after the re-read, so the row's item is looked up
            // again before its texts are set.
            reReadItems();
            if (const EditorData::Item *changed = itemOfRow(row))
                ItemListView::setRowTexts(m_list->topLevelItem(row), *changed, work(changed->work), false);
            // warn is false, so a new work whose minimum the picture misses only turns the light,
            // without a message box.
            CheckResolution(row, false);
        }
    }
    // This also runs when nothing was written, so the preview and price are refreshed in every
    // case.
    worksChanged();
}

void OrderItemsView::worksChanged()
{
    reReadItems();
    if (m_previews->page() != PreviewPages::PageNone)
        showPreviewOf(selectedRow());
    recalcPrice();
}

void OrderItemsView::btSetClick(QObject *sender)
{
    if (!m_state.orderOpen || m_state.syncing || m_state.loading)
        return;
    // This runs before the focus test, so it applies even to a change that is then not written.
    m_panel->normaliseQuantity();
    const bool fromDescription = sender == m_panel->descriptionBox();
    // Values the program puts into a box nobody is in never reach the items.
    if (!m_panel->hasValueFocus() && !fromDescription)
        return;

    const WaitCursor wait;
    const QList<int> rows = selectedRows();
    const int quantity = m_panel->quantity();
    const int surface = m_panel->surface();
    const int format = m_panel->format();
    const int placement = m_panel->placement();
    const QString description = m_panel->description();
    {
        // Every selected row takes all of the panel's values, not only the one that changed.
        Sql::Transaction tx(m_state.dm.userDb());
        // Rows whose item is no longer in m_items are skipped. The description is written against
        // the item's archive picture, and the quantity and modifier against the item itself.
        for (int row : rows) {
            const EditorData::Item *item = itemOfRow(row);
            if (!item)
                continue;
            if (fromDescription)
                m_state.archiv.SetDescription(item->archiveId, description);
            OrderEdit::setItemQuantity(m_state.dm, item->id, quantity);
            OrderEdit::setItemModifier(m_state.dm, item->id, surface, format, placement);
        }
        // The commit comes only after every row has been written; an exception from a write leaves
        // the block before it.
        tx.commit();
    }
    reReadItems();
    for (int row : rows) {
        if (const EditorData::Item *item = itemOfRow(row))
            ItemListView::setRowTexts(m_list->topLevelItem(row), *item, work(item->work), fromDescription);
    }
    // Unlike worksChanged, this redraws only the output page.
    if (m_previews->page() == PreviewPages::PageOutput)
        showPreviewOf(selectedRow());
    recalcPrice();
}

// ---------------------------------------------------------------------------------------------
// Items

void OrderItemsView::reReadItems()
{
    // The whole list is replaced and the hash rebuilt to the new positions; any Item pointer taken
    // before this point dangles.
    m_items = EditorData::readItems(m_state.dm.userDb(), m_state.orderId);
    m_itemIndex.clear();
    m_itemIndex.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        m_itemIndex.insert(m_items.at(i).id, i);
}

const EditorData::Item *OrderItemsView::itemById(int itemId) const
{
    const auto it = m_itemIndex.constFind(itemId);
    return it == m_itemIndex.cend() ? nullptr : &m_items.at(*it);
}

const EditorData::Item *OrderItemsView::itemOfRow(int row) const
{
    const QTreeWidgetItem *r = row >= 0 ? m_list->topLevelItem(row) : nullptr;
    // Column 0 holds the item id under Qt::UserRole. The Item comes from m_items, so a row whose
    // id was not read again gives null.
    return r ? itemById(r->data(0, Qt::UserRole).toInt()) : nullptr;
}

void OrderItemsView::LoadItems()
{
    // Selection and current row are remembered by item id, because the rows are rebuilt and
    // positions may shift.
    QSet<int> keep;
    for (int row : selectedRows())
        if (const QTreeWidgetItem *r = m_list->topLevelItem(row))
            keep.insert(r->data(0, Qt::UserRole).toInt());
    const int current = m_list->currentItem() ? m_list->currentItem()->data(0, Qt::UserRole).toInt() : 0;

    reReadItems();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(m_items.size());
    for (const EditorData::Item &item : m_items)
        rows << m_list->newRow(item, work(item.work));
    {
        // The raised syncing flag and the blocked selection model keep clearing and refilling from
        // reaching itemSelectionChanged and the panel.
        const FlagScope quiet(m_state.syncing, true);
        const QSignalBlocker block(m_list->selectionModel());
        m_list->clear();
        m_list->addTopLevelItems(rows);
    }
    // warn is false, so a reload lights the rows without any message box.
    for (int i = 0; i < rows.size(); ++i)
        CheckResolution(i, false);

    // Selection is not restored while the order is loading or when nothing was selected before.
    if (keep.isEmpty() || m_state.loading)
        return;
    // The rows that were selected stay selected, and the panel shows them as they now are.
    QTreeWidgetItem *currentRow = nullptr;
    {
        // Signals stay blocked while rows are reselected, so the panel is filled once below
        // instead of once per row. NoUpdate moves the current index without touching the
        // selection.
        const QSignalBlocker block(m_list->selectionModel());
        for (QTreeWidgetItem *row : rows) {
            const int id = row->data(0, Qt::UserRole).toInt();
            if (keep.contains(id))
                row->setSelected(true);
            if (id == current)
                currentRow = row;
        }
        if (currentRow)
            m_list->selectionModel()->setCurrentIndex(m_list->indexFromItem(currentRow),
                                                      QItemSelectionModel::NoUpdate);
    }
    // The view missed the blocked selection signals, so it is repainted by hand.
    m_list->viewport()->update();
    const int row = selectedRow();
    if (row >= 0)
        LViewSelectItem(row, true);
}

void OrderItemsView::CheckResolution(int row, bool warn)
{
    QTreeWidgetItem *r = m_list->topLevelItem(row);
    const EditorData::Item *item = itemOfRow(row);
    if (!r || !item)
        return;
    const EditorData::Work *w = work(item->work);
    // A work the catalogue no longer has gives no minimum to check against.
    const ItemListView::Light light = !w ? ItemListView::LightUnknown
                                      : PictureTooSmall(item->width, item->height, w->minX, w->minY)
                                          ? ItemListView::LightTooSmall
                                          : ItemListView::LightOk;
    ItemListView::setLight(r, light);
    if (w)
        r->setToolTip(0, ItemListView::resolutionTip(*item, *w));
    // Several pictures added at once would otherwise give identical boxes.
    if (light == ItemListView::LightTooSmall && warn)
        m_state.dm.ui().warning(item->name + QLatin1Char('\n') + ResolutionWarningText());
}

void OrderItemsView::itemSelectionChanged(const QList<int> &newlySelected)
{
    // Only newly selected rows arrive here. A pure deselection gives an empty list and leaves the
    // panel as it was.
    if (m_state.syncing || newlySelected.isEmpty())
        return;
    QTreeWidgetItem *current = m_list->currentItem();
    const int currentRow = current ? m_list->indexOfTopLevelItem(current) : -1;
    // The current row wins if it is among the new rows; otherwise the last new row is shown. For
    // example, new rows 3, 4 and 5 with row 4 current show row 4.
    LViewSelectItem(newlySelected.contains(currentRow) ? currentRow : newlySelected.last(), true);
}

void OrderItemsView::LViewSelectItem(int row, bool selected)
{
    if (!selected || !m_state.orderOpen)
        return;
    {
        // While syncing is held, itemWorkChanged and btSetClick ignore the values put into the
        // boxes. The flag drops before the preview is drawn.
        const FlagScope sync(m_state.syncing, true);
        const EditorData::Item *item = itemOfRow(row);
        if (!item) {
            m_state.dm.ui().information(tr("Nenalezeno"));
        } else {
            setWorkBox(workBox(), item->work);
            m_panel->enableOptionBoxes(work(item->work));
            m_panel->showItem(*item);
        }
    }
    if (m_previews->page() != PreviewPages::PageNone)
        showPreviewOf(row);
}

int OrderItemsView::AddPicture(const QString &fileName, int archiveId, bool warn, int orderWork,
                               Orders::Duplicates duplicates)
{
    // The item work box takes precedence over the order's work.
    int work = workBoxValue(workBox());
    if (work == 0)
        work = orderWork;
    // An item without a work could be neither priced nor checked nor sent.
    if (work == 0)
        throw PixlaneError(kNoWorkForPicture());
    const int id = m_state.orders.AddPicture(m_state.orderId, fileName, archiveId, work, m_panel->quantity(),
                                             m_panel->modifier(), duplicates);
    // Negative results and Orders::Skipped go back unchanged, so callers can tell them from a new
    // item id.
    if (id < 0 || id == Orders::Skipped)
        return id;
    const std::optional<EditorData::Item> item = EditorData::readItem(m_state.dm.userDb(), id);
    if (!item)
        return -1;
    // The new item is appended and indexed at the last position, matching the row appended to the
    // list, instead of re-reading the whole order.
    m_items.append(*item);
    m_itemIndex.insert(item->id, int(m_items.size() - 1));
    m_list->addTopLevelItem(m_list->newRow(*item, this->work(item->work)));
    // A message box appears only when the caller asks for one and the quality warning setting is
    // on.
    CheckResolution(m_list->topLevelItemCount() - 1, warn && m_state.dm.QualityWarning);
    recalcPrice();
    return id;
}

void OrderItemsView::addFiles(const QStringList &paths, int orderWork)
{
    if (paths.isEmpty())
        return;
    Interaction &ui = m_state.dm.ui();
    const WaitCursor wait;
    // Busy's destructor hides the progress display and lowers the busy count however the function
    // leaves, including by an exception from AddPicture.
    struct Busy {
        EditorState &state;
        Interaction &ui;
        ~Busy()
        {
            ui.progressHide();
            ui.progressValue(0);
            --state.busy;
        }
    } busy{m_state, ui};
    ++m_state.busy;
    ui.progressShow(int(paths.size()));
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        ui.progressText(path, kLoadingPicture());
        // The count starts at 1, so the last file shows the full count.
        ui.progressValue(i + 1);
        if (QFileInfo(path).isDir()) {
            ui.information(tr("Nelze přijímat celé adresáře, pouze soubory !") +
                           QLatin1Char(' ') + path);
            continue;
        }
        // An exception here ends the loop, and files not yet reached are not added.
        AddPicture(path, 0, true, orderWork);
    }
}

void OrderItemsView::copySelected(int orderWork)
{
    const EditorData::Item *item = itemOfRow(selectedRow());
    if (!item)
        return;
    // An empty file name with the source's archive id adds another item on the same picture, with
    // duplicates allowed.
    AddPicture(QString(), item->archiveId, false, orderWork, Orders::Duplicates::Allow);
}

void OrderItemsView::removeSelected()
{
    if (selectedRow() < 0)
        return;
    if (!m_state.dm.ui().askYesNo(tr("Smazat soubory ze zakázky ?")))
        return;
    QList<int> ids;
    // On the thumbnail page only the current cell is removed, and only if it is selected; on the
    // list page every selected row is removed.
    const bool onThumbnails = thumbnailPageShown();
    if (onThumbnails) {
        if (const QListWidgetItem *cell = m_thumbs->currentItem(); cell && cell->isSelected())
            ids << cell->data(Qt::UserRole).toInt();
    } else {
        for (int row : selectedRows())
            ids << m_list->itemIdOf(row);
    }
    const WaitCursor wait;
    QStringList files;
    // The files are noted before the rows go, so a kill after the commit cannot strand them.
    ArchiveRelease release(m_state.dm);
    {
        Sql::Transaction tx(m_state.dm.userDb());
        for (int id : ids) {
            const EditorData::Item *item = itemById(id);
            if (!item)
                continue;
            // Released while the item still counts as a user, so a picture shared with another item stays.
            files << m_state.archiv.releaseRows(item->archiveId);
            EditorData::deleteItem(m_state.dm.userDb(), id);
        }
        release.note(files);
        tx.commit();
    }
    // Failures are reported after the commit; the items are gone from the order either way.
    if (const QStringList failures = release.finish(); !failures.isEmpty())
        m_state.dm.ui().error(tr("Tyto soubory se nepodařilo smazat:\n%1").arg(failures.join(QLatin1Char('\n'))));
    if (onThumbnails) {
        // LoadItems does not rebuild the thumbnails, so the removed cell is taken out by hand.
        if (QListWidgetItem *cell = m_thumbs->currentItem(); cell && !ids.isEmpty())
            delete m_thumbs->takeItem(m_thumbs->row(cell));
    }
    LoadItems();
    // Rows still selected show themselves again in LoadItems; with none, nothing of a removed picture stays.
    if (selectedRow() < 0) {
        {
            // Holding syncing keeps the cleared description from being written back through
            // btSetClick.
            const FlagScope quiet(m_state.syncing, true);
            m_panel->descriptionBox()->clear();
        }
        m_previews->clearPictures();
    }
    recalcPrice();
}

// ---------------------------------------------------------------------------------------------
// Previews and thumbnails

void OrderItemsView::previewPageChanged()
{
    const PreviewPages::Page page = m_previews->page();
    // Rows cannot be dragged while the output page is shown.
    m_list->setDragEnabled(page != PreviewPages::PageOutput);
    if (page == PreviewPages::PageNone) {
        // With no preview, several rows can be selected again for batch edits in the panel.
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_previews->clearPictures();
        return;
    }
    // One picture is previewed at a time, so only one row may be selected.
    const int row = selectedRow();
    {
        // syncing keeps these selection changes from refilling the panel; showPreviewOf below
        // draws the preview once.
        const FlagScope quiet(m_state.syncing, true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->clearSelection();
        if (row >= 0)
            m_list->topLevelItem(row)->setSelected(true);
    }
    showPreviewOf(row);
}

void OrderItemsView::showPreviewOf(int row)
{
    // A row without an item, including -1, leaves the current preview as it is.
    const EditorData::Item *item = itemOfRow(row);
    if (!item)
        return;
    if (m_previews->page() == PreviewPages::PagePicture)
        m_previews->showPicture(*item);
    else if (m_previews->page() == PreviewPages::PageOutput)
        m_previews->showOutput(*item, [this](int id) { return itemById(id); });
}

void OrderItemsView::pagesChange()
{
    if (thumbnailPageShown()) {
        // The thumbnails take the place of the preview pages and are reloaded each time the page
        // is entered.
        m_previews->hide();
        LoadThumbnails();
        return;
    }
    // Leaving the thumbnails stops the loader and drops the cells. The previews return unless the
    // order is sent.
    m_thumbLoader->cancel();
    m_thumbs->clear();
    if (m_state.order.status != Orders::Sent)
        m_previews->show();
}

void OrderItemsView::LoadThumbnails()
{
    m_thumbLoader->cancel();
    m_thumbs->clear();
    QList<ThumbnailLoader::Job> jobs;
    jobs.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        const EditorData::Item &item = m_items.at(i);
        // Each cell shows the description, or the file name when there is none, and carries the
        // item id that removeSelected reads.
        m_thumbs->addThumbnail(item.description.isEmpty() ? item.name : item.description, item.id);
        jobs << ThumbnailLoader::Job{i, m_state.archiv.GetArchiveFile(item.archiveId),
                                     QSize(item.width, item.height), true};
    }
    const int row = selectedRow();
    // The current cell follows the list's selected row. Its signals are blocked so that
    // ThumbsSelect does not reselect the list.
    if (row >= 0 && row < m_thumbs->count()) {
        const QSignalBlocker quiet(m_thumbs);
        m_thumbs->setCurrentRow(row);
        m_thumbs->scrollToItem(m_thumbs->item(row), QAbstractItemView::PositionAtCenter);
    }
    // Loading starts only after every cell exists; results reach setThumbnail through the loaded
    // signal.
    m_thumbLoader->start(jobs, ThumbnailView::pictureArea());
}

void OrderItemsView::ThumbsSelect()
{
    const QList<QListWidgetItem *> cells = m_thumbs->selectedItems();
    if (cells.isEmpty())
        return;
    // Cell rows match list rows because both follow m_items in order. The first selected cell
    // picks the row.
    const int index = m_thumbs->row(cells.first());
    QTreeWidgetItem *row = m_list->topLevelItem(index);
    if (!row)
        return;
    // The new list selection fires the list's selection handler, which shows the row in the panel.
    m_list->clearSelection();
    m_list->setCurrentItem(row);
    row->setSelected(true);
}
