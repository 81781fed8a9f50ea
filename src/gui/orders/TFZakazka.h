#pragma once

#include "Money.h"
#include "OrderEditorData.h"
#include "TPreviewF.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidgetItem;
class ItemListView;
class Orders;
class PictureBox;
class QuantitySpinBox;
class TArchiv;
class TDM;
class ThumbnailLoader;
class ThumbnailView;

// The order editor: one non-modal window per open order. The order's fields and
// its items are written to the database the moment they change; the window keeps
// only what it shows and re-reads the items after every change.
class TFZakazka : public QMainWindow
{
    Q_OBJECT
public:
    enum PreviewPage { PageNone, PagePicture, PageOutput };
    enum Light { LightOk, LightTooSmall, LightUnknown };
    static constexpr int LightRole = Qt::UserRole + 1;

    TFZakazka(TDM &dm, TArchiv &archiv, Orders &orders, QWidget *parent = nullptr);
    ~TFZakazka() override;

    // Set by the creator before the window is first shown; showing it opens the order.
    void setOrderID(int id) { m_orderId = id; }
    int orderID() const { return m_orderId; }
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
    // Returns the new SouborID, or -1 when nothing was added.
    int AddPicture(const QString &fileName, int archiveId, bool warn);
    void LoadThumbnails();
    void RecalcPrice();
    void CheckResolution(int row, bool warn);

    // Files from the open dialog or a file manager, with the progress window.
    void addFiles(const QStringList &paths);

    // Dragging rows between order windows. The payload names the source window
    // and the dragged items; a window never takes its own rows.
    static QString itemsMimeType();
    QMimeData *selectedItemsPayload() const;
    bool acceptsDrop(const QMimeData *data, QObject *source) const;
    void dropPayload(const QMimeData *data, QObject *source);

    bool isLoading() const { return m_loading; }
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
    QAction *makeAction(const char *name, const QString &caption, const QString &hint);
    void buildActions();
    void buildMenus();
    QWidget *buildLeftColumn();
    QWidget *buildRightSide();
    QWidget *buildSettingsPanel();
    void connectHandlers();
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

    // Items.
    void fillWorkBoxes();
    int workBoxValue(const QComboBox *box) const;
    void setWorkBox(QComboBox *box, int work);
    const EditorData::Work *work(int code) const;
    void enableOptionBoxes(const EditorData::Work *work);
    int composedModifier() const;
    void LookPraceChange(QComboBox *sender);
    void btSetClick(QObject *sender);
    void reReadItems();
    const EditorData::Item *itemById(int itemId) const;
    const EditorData::Item *itemOfRow(int row) const;
    int selectedRow() const;
    void setRowTexts(QTreeWidgetItem *row, const EditorData::Item &item, bool withDescription);
    QTreeWidgetItem *newRow(const EditorData::Item &item);
    void requireItemWork() const;
    void acAddFileExecute();
    void acDelFileExecute();
    void acCopyExecute();
    void acPreviewExecute();
    void showPreviewOf(int row);
    void showPicturePreview(const EditorData::Item &item);
    void showOutputPreview(const EditorData::Item &item);
    void renderOutputOf(const EditorData::Item &item);
    void PCPreviewChange(int page);
    void pagesChange(int page);
    void ThumbsSelect();
    void itemSelectionChanged(const QList<int> &newlySelected);

    TDM &m_dm;
    TArchiv &m_archiv;
    Orders &m_orders;
    QPointer<TPreviewF> m_preview;
    FileChooser m_chooseFiles;

    int m_orderId = 0;
    EditorData::Order m_order;
    bool m_orderOpen = false;
    bool m_opened = false;
    QString m_cdWork;
    Money m_cdPrice;
    int m_group = 0;
    bool m_loading = false;
    bool m_syncing = false;
    bool m_holdWorkChanges = false;
    bool m_orderDirty = false;
    bool m_readOnly = false;
    int m_busy = 0;
    bool m_rendering = false;
    int m_pendingOutput = 0; // SouborID chosen while another output was rendering

    QList<EditorData::Work> m_works;
    QHash<int, int> m_workIndex; // work code -> position in m_works
    QList<EditorData::Item> m_items;
    QHash<int, int> m_itemIndex; // SouborID -> position in m_items

    QTemporaryDir m_outputDir;
    ThumbnailLoader *m_thumbLoader = nullptr;
    ThumbnailLoader *m_pictureLoader = nullptr;

    QAction *acClose = nullptr;
    QAction *acPotvrd = nullptr;
    QAction *acDelete = nullptr;
    QAction *acUnmark = nullptr;
    QAction *acSberna = nullptr;
    QAction *acPreview = nullptr;
    QAction *acUpravy = nullptr;
    QAction *acMaska = nullptr;
    QAction *acAddFile = nullptr;
    QAction *acDelFile = nullptr;
    QAction *acCopy = nullptr;

    QLabel *m_lbInfo = nullptr;
    QLabel *m_lbCena = nullptr;
    QList<QLabel *> m_pointLabels;
    QLabel *m_lbKooperant = nullptr;
    QLabel *m_lbNazev = nullptr;
    QLabel *m_lbUlice = nullptr;
    QLabel *m_lbMesto = nullptr;
    QLabel *m_lbTelefon = nullptr;
    QTabWidget *m_pcOrder = nullptr;
    QWidget *m_tsZakazka = nullptr;
    QWidget *m_tsPoznamka = nullptr;
    QLineEdit *m_edZakaznik = nullptr;
    QLineEdit *m_edEMail = nullptr;
    QLineEdit *m_edSMS = nullptr;
    QCheckBox *m_cbVypaleni = nullptr;
    QCheckBox *m_cbKalibrace = nullptr;
    QComboBox *m_lookPrace = nullptr;
    QPlainTextEdit *m_mePozn = nullptr;
    QSplitter *m_leftSplitter = nullptr;
    QTabWidget *m_pcPreview = nullptr;
    QWidget *m_tsBezNahledu = nullptr;
    QWidget *m_tsNahled = nullptr;
    QWidget *m_tsVystup = nullptr;
    PictureBox *m_image = nullptr;
    PictureBox *m_imageOut = nullptr;
    QProgressBar *m_pbNahled = nullptr;
    QProgressBar *m_pbVystup = nullptr;

    QWidget *m_panel = nullptr;
    QuantitySpinBox *m_edMnozstvi = nullptr;
    QComboBox *m_lookPraceSoubor = nullptr;
    QComboBox *m_cbPovrch = nullptr;
    QComboBox *m_cbFormat = nullptr;
    QComboBox *m_cbHobby = nullptr;
    QLineEdit *m_edPopis = nullptr;
    QPushButton *m_btSet = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_tsSoubory = nullptr;
    QWidget *m_tsNahledy = nullptr;
    ItemListView *m_list = nullptr;
    ThumbnailView *m_thumbs = nullptr;
    QMenu *m_itemMenu = nullptr;
};
