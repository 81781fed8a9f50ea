#pragma once

#include "EditorCommands.h"
#include "ItemListView.h"
#include "Money.h"
#include "PreviewPages.h"
#include "TPreviewF.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QMimeData;
class OrderHeaderPanel;
class OrderItemsView;
class Orders;
class TArchiv;
class TDM;
struct EditorState;

// The order editor: one non-modal window per open order. The order's fields and
// its items are written to the database the moment they change; the window keeps
// only what it shows and re-reads the items after every change. The window holds
// the order's own fields, its commands and its opening and closing; the field block
// (OrderHeaderPanel), the items side (OrderItemsView) and the previews (PreviewPages)
// are pieces of their own.
class TFZakazka : public QMainWindow
{
    Q_OBJECT
public:
    using PreviewPage = PreviewPages::Page;
    static constexpr PreviewPage PageNone = PreviewPages::PageNone;
    static constexpr PreviewPage PagePicture = PreviewPages::PagePicture;
    static constexpr PreviewPage PageOutput = PreviewPages::PageOutput;
    using Light = ItemListView::Light;
    static constexpr Light LightOk = ItemListView::LightOk;
    static constexpr Light LightTooSmall = ItemListView::LightTooSmall;
    static constexpr Light LightUnknown = ItemListView::LightUnknown;
    static constexpr int LightRole = ItemListView::LightRole;

    TFZakazka(TDM &dm, TArchiv &archiv, Orders &orders, QWidget *parent = nullptr);
    ~TFZakazka() override;

    // Set by the creator before the window is first shown; showing it opens the order.
    void setOrderID(int id);
    int orderID() const;
    void setPreviewWindow(TPreviewF *preview) { m_preview = preview; }

    // The open dialog of "Vlož soubor": gets the window and the filter list, returns the chosen files.
    using FileChooser = std::function<QStringList(QWidget *parent, const QString &filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFiles = std::move(chooser); }
    static QString pictureFilter();

    // Rebuilds the item list from the database, keeping the selection where the rows still exist.
    void LoadItems();
    // The list's selection handler: only a row that becomes selected is acted on.
    void LViewSelectItem(int row, bool selected);
    // One picture as a new item: a file, or a copy of archive picture archiveId.
    // A picture the order already holds is questioned first.
    // Returns the new SouborID, or -1 or Orders::Skipped when nothing was added.
    int AddPicture(const QString &fileName, int archiveId, bool warn);
    void LoadThumbnails();
    void RecalcPrice();
    void CheckResolution(int row, bool warn);

    // Files from the open dialog or a file manager, with the progress window.
    void addFiles(const QStringList &paths);

    // The picture editor opened on an item ("U&pravit snímek") has closed after writing
    // the item's picture: the items, the row's previews, thumbnails and the price follow.
    void pictureEdited(int itemId);

    // Dragging rows between order windows. The payload names the source window
    // and the dragged items; a window never takes its own rows.
    static QString itemsMimeType();
    QMimeData *selectedItemsPayload() const;
    bool acceptsDrop(const QMimeData *data, QObject *source) const;
    void dropPayload(const QMimeData *data, QObject *source);

    bool isLoading() const;
    int businessGroup() const { return m_group; }
    Money cdPrice() const { return m_cdPrice; }
    PreviewPage previewPage() const;
    // The rows that are selected, in list order.
    QList<int> selectedRows() const;
    // The output preview file; exists only after a rendering.
    QString outputFile() const;
    // Whether the thumbnails still being decoded (tests and the benchmark wait on it).
    bool thumbnailsLoading() const;

Q_SIGNALS:
    // The order's stored values changed: lists showing it should re-read it.
    void orderChanged(int orderId);
    // The window closed (and is about to be destroyed).
    void closed(int orderId);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildLeftColumn();
    void connectHandlers();
    // Where the window opens: `wanted`, or further down and right while another editor sits there.
    QPoint freePosition(QPoint wanted) const;
    void guarded(const std::function<void()> &handler);

    // Opening and the order's own fields.
    void FormShow();
    void FormClose();
    void applyReadOnlyRules();
    void showOrderFields();
    void showCollectionPoint();
    void showPrice();
    void saveOrderEdits();
    void DBEdit1Exit();
    void cbVypaleniClick();
    void cbKalibraceClick();
    void acSbernaExecute();
    void acPotvrdExecute();
    void acDeleteExecute();
    void acUnmarkExecute();
    void LookPraceChange(QComboBox *sender);
    int orderWork() const;
    void acAddFileExecute();
    void acPreviewExecute();
    void acUpravyExecute();

    std::unique_ptr<EditorState> m_state;
    QPointer<TPreviewF> m_preview;
    FileChooser m_chooseFiles;

    bool m_opened = false;
    Money m_cdPrice;
    int m_group = 0;
    bool m_orderDirty = false;

    EditorCommands m_cmd;

    OrderHeaderPanel *m_header = nullptr;
    PreviewPages *m_previews = nullptr;
    OrderItemsView *m_items = nullptr;
};
