#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class ColumnFit;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;
class QTreeWidget;
class Orders;
class TArchiv;
class TDM;
class TFZakazka;
class TPreviewF;
class TPrenosF;
class TPraceF;

// The client's home: the orders of one of three folders (in progress, waiting for
// transfer, sent) and the commands around them.
//
// A command starts disabled and becomes usable once connectCommand gives it a
// handler; the folder rules then decide where it applies.
class TMainF : public QMainWindow
{
    Q_OBJECT
public:
    enum Column { ColDate, ColCena, ColCD, ColIDCentra, ColSberna, ColSouboru, ColVelikost, ColTyp, ColPozn };
    enum Folder { FolderInProgress, FolderToSend, FolderSent };

    // Builds the window only: the databases are not open yet when it is created.
    explicit TMainF(QWidget *parent = nullptr);
    ~TMainF() override;

    void setDataModule(TDM *dm) { m_dm = dm; }
    TDM *dataModule() const { return m_dm; }
    void setOrders(Orders *orders) { m_orders = orders; }
    // Orders open in their editors only once the archive is known (and the orders and the data module).
    void setArchive(TArchiv *archiv);

    // The selected order in its editor: an open editor comes to the front, otherwise a new one opens.
    void OpenOrder();
    TFZakazka *OpenOrder(int orderId);
    // The open editors; closing them one by one lets each refuse (false when one did).
    QList<TFZakazka *> orderEditors() const;
    bool closeOrderEditors();

    // Inserts a new order of the type (asking for a collection point while none is
    // remembered), shows it when the in-progress folder is shown and opens it in its
    // editor. Returns its number.
    int CreateOrder(int type);
    // The long-lived preview; without one a private window is made on first use.
    void setPreviewWindow(TPreviewF *preview);
    TPreviewF *previewWindow();

    // The long-lived transfer window; acTransmit works once it is given.
    void setTransferWindow(TPrenosF *window);
    TPrenosF *transferWindow() const;
    // The long-lived price list; acCenaPrace works once it is given.
    void setPriceListWindow(TPraceF *window);

    // The first command-line argument was "TEST" (any case): the transfer starts once shown.
    void setStartedWithTest(bool on) { m_startedWithTest = on; }
    static bool testArgumentGiven(const QStringList &arguments);
    bool startedWithTest() const { return m_startedWithTest; }

    // Switches to folder 0, 1 or 2 (chooser, column 0, commands, selection) and refreshes.
    void ShowFolder(int index);
    // Re-reads the orders of the folder chosen in the folder chooser.
    void RefreshOrderList();
    int currentFolder() const;
    // The selected order's ZakazkaID; with several rows selected, the first of them in the list.
    std::optional<int> selectedOrder() const;
    // Every selected order, in list order.
    QList<int> selectedOrders() const;

    static QString folderName(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeAction(const char *objectName, const QString &caption, const QString &hint = {});
    void buildActions();
    void buildMenus();
    QWidget *buildTopPanel();
    void buildOrderList();
    void connectCommand(QAction *action, std::function<void(TMainF *)> handler);
    void enableForFolder(QAction *action, bool appliesHere);
    // Columns as wide as their header and texts (the designed widths are minimums); the
    // note takes the room that is left.
    void fitColumns(const ColumnFit &fit);
    void fitNoteColumn();
    QString homeFolder() const;

    void acNovaExecute();
    void acPotvrdExecute();
    void acZrusZakExecute();
    void acUnmarkExecute();
    void acCopyMOPExecute();
    void acConfirmMOPExecute();
    void acKalibraceExecute();
    void acTransmitExecute();
    void acEditujSnimekExecute();
    void acAboutExecute();
    void mnNapovedaClick();
    void LViewDblClick();

    // Editors report every change; the list is re-read once after a burst of them.
    void scheduleRefresh();

    TDM *m_dm = nullptr;
    Orders *m_orders = nullptr;
    TArchiv *m_archiv = nullptr;
    QHash<int, QPointer<TFZakazka>> m_editors;
    bool m_refreshScheduled = false;
    QPointer<TPreviewF> m_preview;
    QPointer<TPrenosF> m_transfer;
    QPointer<TPraceF> m_priceList;
    bool m_startedWithTest = false;
    bool m_shownOnce = false;
    QSet<QAction *> m_handled;
    QHash<int, int> m_userWidths;
    int m_noteMinimum = 0;
    bool m_fittingColumns = false;

    QAction *acNova = nullptr;
    QAction *acNovaNormal = nullptr;
    QAction *acNovaExpress = nullptr;
    QAction *acNovaHobby = nullptr;
    QAction *acOpen = nullptr;
    QAction *acPotvrd = nullptr;
    QAction *acZrusZak = nullptr;
    QAction *acUnmark = nullptr;
    QAction *acTransmit = nullptr;
    QAction *acCopyMOP = nullptr;
    QAction *acConfirmMOP = nullptr;
    QAction *acSetup = nullptr;
    QAction *acCenaPrace = nullptr;
    QAction *acEditujSnimek = nullptr;
    QAction *acMaska = nullptr;
    QAction *acKalibrace = nullptr;
    QAction *acAbout = nullptr;
    QAction *mnOpen = nullptr;
    QAction *mnNapoveda = nullptr;

    QMenuBar *m_menuBar = nullptr;
    QMenu *m_newOrderMenu = nullptr;
    QMenu *m_popup = nullptr;
    QComboBox *m_cbSlozka = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_logo = nullptr;
};
