#pragma once

#include "OrderEditorData.h"

#include <QTreeWidget>

#include <functional>

// The order editor's item list: one row per item, carrying its SouborID, with the
// resolution light in the first column. Rows are dragged out as the window
// describes them, and whatever is dropped on the list goes to the window's own
// handler: the list never moves its rows itself.
class ItemListView : public QTreeWidget
{
    Q_OBJECT
public:
    enum Light { LightOk, LightTooSmall, LightUnknown };
    static constexpr int LightRole = Qt::UserRole + 1;

    explicit ItemListView(QWidget *parent = nullptr);

    // A row for the item; work is null when the catalogue lacks the item's work.
    QTreeWidgetItem *newRow(const EditorData::Item &item, const EditorData::Work *work) const;
    // The row's texts as the item now is; the description only when asked for.
    static void setRowTexts(QTreeWidgetItem *row, const EditorData::Item &item, const EditorData::Work *work,
                            bool withDescription);
    static void setLight(QTreeWidgetItem *row, Light light);
    // The light's tooltip for a row whose work is known: the picture's effective
    // resolution at the product's size in the item's format, and the work's minimum.
    static QString resolutionTip(const EditorData::Item &item, const EditorData::Work &work);
    // The SouborID of a row; 0 for no row.
    int itemIdOf(int row) const;
    // The rows that are selected, in list order.
    QList<int> selectedRows() const;
    // The row the panel shows: the one last clicked when it is selected, else the first selected.
    int selectedRow() const;
    // Every column as wide as its caption and contents, the defined width being the least;
    // room left over goes to the text columns. Runs by itself after changes and resizes.
    void fitColumns();

    // The payload of a drag of the selected rows.
    std::function<QMimeData *()> dragPayload;
    // Whether a drop from `source` (null when not from this program) is taken.
    std::function<bool(const QMimeData *, QObject *source)> acceptsDrop;
    std::function<void(const QMimeData *, QObject *source)> drop;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // Once per turn of the event loop, however many rows changed.
    void scheduleFit();

    bool m_fitPending = false;
};
