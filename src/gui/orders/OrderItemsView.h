#pragma once

#include "ItemListView.h"
#include "OrderEditorData.h"
#include "Orders.h"

#include <QHash>
#include <QWidget>

#include <functional>

class ItemSettingsPanel;
class PreviewPages;
class QComboBox;
class QTabWidget;
class ThumbnailLoader;
class ThumbnailView;
struct EditorState;

// The items side of the order editor: the settings panel above the pages "Soubory"
// (the item list) and "Náhledy" (thumbnails). It keeps the order's items as last
// read from the database, writes what the user changes in the panel, adds, copies
// and removes items, and feeds the window's preview pages with the selected item.
class OrderItemsView : public QWidget
{
    Q_OBJECT
public:
    OrderItemsView(EditorState &state, PreviewPages *previews, QWidget *parent = nullptr);

    ItemListView *list() const { return m_list; }
    ItemSettingsPanel *panel() const { return m_panel; }
    QComboBox *workBox() const;
    ThumbnailView *thumbnails() const { return m_thumbs; }
    bool thumbnailPageShown() const;
    // A sent order has no thumbnails.
    void removeThumbnailPage();

    // The works both work boxes offer; the item work box is filled from them.
    void setWorks(const QList<EditorData::Work> &works);
    const EditorData::Work *work(int code) const;
    // A work code into a work box; a code not offered empties it.
    void setWorkBox(QComboBox *box, int work) const;
    static int workBoxValue(const QComboBox *box);
    // Refuses when the item work box is empty.
    void requireItemWork() const;

    void LoadItems();
    void reReadItems();
    void LViewSelectItem(int row, bool selected);
    // orderWork is taken when the item work box is empty. -1 or Orders::Skipped when
    // nothing was added.
    int AddPicture(const QString &fileName, int archiveId, bool warn, int orderWork,
                   Orders::Duplicates duplicates = Orders::Duplicates::Ask);
    void addFiles(const QStringList &paths, int orderWork);
    void CheckResolution(int row, bool warn);
    void LoadThumbnails();
    // The item work box changed: the first selected row takes the work.
    void itemWorkChanged();
    // After a change of works: the items re-read, the preview and the price brought up to date.
    void worksChanged();
    void copySelected(int orderWork);
    void removeSelected();

    const EditorData::Item *itemById(int itemId) const;
    const EditorData::Item *itemOfRow(int row) const;
    const QList<EditorData::Item> &items() const { return m_items; }
    QList<int> selectedRows() const { return m_list->selectedRows(); }
    int selectedRow() const { return m_list->selectedRow(); }
    bool thumbnailsLoading() const;
    void cancelLoading();

    // Runs the order's price computation.
    std::function<void()> recalcPrice;

Q_SIGNALS:
    void previewRequested();
    void contextMenuRequested(const QPoint &globalPos);

private:
    void guarded(const std::function<void()> &handler);
    void btSetClick(QObject *sender);
    void itemSelectionChanged(const QList<int> &newlySelected);
    void showPreviewOf(int row);
    void previewPageChanged();
    void pagesChange();
    void ThumbsSelect();

    EditorState &m_state;
    PreviewPages *m_previews;

    QList<EditorData::Work> m_works;
    QHash<int, int> m_workIndex; // work code -> position in m_works
    QList<EditorData::Item> m_items;
    QHash<int, int> m_itemIndex; // SouborID -> position in m_items
    ThumbnailLoader *m_thumbLoader = nullptr;

    ItemSettingsPanel *m_panel = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_tsSoubory = nullptr;
    QWidget *m_tsNahledy = nullptr;
    ItemListView *m_list = nullptr;
    ThumbnailView *m_thumbs = nullptr;
};
