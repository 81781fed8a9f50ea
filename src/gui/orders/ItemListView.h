#pragma once

#include <QTreeWidget>

#include <functional>

// The order editor's item list. Rows are dragged out as the window describes
// them, and whatever is dropped on the list goes to the window's own handler:
// the list never moves its rows itself.
class ItemListView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ItemListView(QWidget *parent = nullptr);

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
};
