/*
 * Builds and runs the order editor window: a left column with the order header and the preview
 * pages, and the items view beside it. All three share one EditorState holding the order row, the
 * database handles and the loading, syncing and work-holding flags. The first show loads the order
 * and fills the controls under those flags, then applies read-only rules by status. Header edits
 * are marked dirty and written on focus loss, confirm, delete, unmark, close and destruction. Most
 * handlers run inside runGuarded. Item work, files, drops and thumbnails are forwarded to the
 * items view, and the price is recomputed through Orders.
 */
#include "TFZakazka.h"

#include "CreateFromMask.h"
#include "DM.h"
#include "EditorCommands.h"
#include "EditorState.h"
#include "GuiInteraction.h"
#include "Interaction.h"
#include "ItemDrag.h"
#include "ItemSettingsPanel.h"
#include "OrderEdit.h"
#include "OrderHeaderPanel.h"
#include "OrderItemsView.h"
#include "Orders.h"
#include "PictureFileDialog.h"
#include "PixlaneError.h"
#include "Pricing.h"
#include "TArchiv.h"
#include "TPreviewF.h"
#include "TSbernaF.h"
#include "TUpravaF.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

QString kCaption()
{
    return QCoreApplication::translate("TFZakazka", "Zakázka");
}
// Text of the error thrown when the preview action finds no archive file.
QString kPictureFileMissing()
{
    return QCoreApplication::translate("TFZakazka", "Soubor snímku v archivu chybí");
}

QString dateText(const QDateTime &dt)
{
    // An invalid date, such as one never set, gives an empty string.
    return dt.isValid() ? QLocale().toString(dt, QLocale::ShortFormat) : QString();
}

QString priceText(const Money &price)
{
    // Formatted with the current locale's currency rules and two decimals.
    return QLocale().toCurrencyString(price.toDouble(), QString(), 2);
}

} // namespace

TFZakazka::TFZakazka(TDM &dm, TArchiv &archiv, Orders &orders, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_state(std::make_unique<EditorState>(dm, archiv, orders))
{
    // The window deletes itself once closed, taking its EditorState with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FZakazka"));
    setWindowTitle(kCaption());
    resize(771, 568);

    // A replaceable chooser. acAddFileExecute calls whatever is stored here and treats an empty
    // one as no files chosen.
    m_chooseFiles = [](QWidget *parent, const QString &filter) {
        return PictureFileDialog::getOpenFileNames(parent, QString(), filter);
    };

    // Built before connectHandlers, which connects to these actions.
    m_cmd.build(this);
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    // The left column must come first: it creates m_previews, which the items view takes in its
    // constructor on the next line.
    layout->addWidget(buildLeftColumn());
    m_items = new OrderItemsView(*m_state, m_previews);
    m_items->recalcPrice = [this] { RecalcPrice(); };
    layout->addWidget(m_items, 1);
    setCentralWidget(central);
    // Connected last, once the header, previews and items all exist.
    connectHandlers();
}

TFZakazka::~TFZakazka()
{
    // A note or customer text typed just before the program ended still counts.
    if (m_state->orderOpen && m_orderDirty) {
        try {
            saveOrderEdits();
        } catch (...) {
        }
    }
}

void TFZakazka::setOrderID(int id)
{
    m_state->orderId = id;
}

int TFZakazka::orderID() const
{
    return m_state->orderId;
}

bool TFZakazka::isLoading() const
{
    return m_state->loading;
}

QString TFZakazka::itemsMimeType()
{
    return ItemDrag::mimeType();
}

QString TFZakazka::pictureFilter()
{
    return PictureFileDialog::openFilter();
}

QWidget *TFZakazka::buildLeftColumn()
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("pnLeft"));
    // The defined width is the least: the page captions in the running font may need more.
    column->setMinimumWidth(225);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);

    m_header = new OrderHeaderPanel;

    // The preview pages use the same database and archive handles as the editor state.
    m_previews = new PreviewPages(m_state->dm, m_state->archiv);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(m_header);
    splitter->addWidget(m_previews);
    splitter->setChildrenCollapsible(false);
    // Extra height goes to the previews, while the header keeps its size.
    splitter->setStretchFactor(1, 1);
    columnLayout->addWidget(splitter);
    return column;
}

void TFZakazka::guarded(const std::function<void()> &handler)
{
    // The success value is dropped here. showEvent and closeEvent call runGuarded directly because
    // they need it.
    runGuarded(this, handler);
}

void TFZakazka::connectHandlers()
{
    connect(m_header, &OrderHeaderPanel::pointClicked, this, [this] {
        // Clicking the point text does what the collection-point action does, but only while that
        // action is enabled, so read-only orders stay unchanged.
        if (m_cmd.acSberna->isEnabled())
            m_cmd.acSberna->trigger();
    });
    connect(m_cmd.acClose, &QAction::triggered, this, [this] { close(); });
    connect(m_cmd.acPotvrd, &QAction::triggered, this, [this] { guarded([this] { acPotvrdExecute(); }); });
    connect(m_cmd.acDelete, &QAction::triggered, this, [this] { guarded([this] { acDeleteExecute(); }); });
    connect(m_cmd.acUnmark, &QAction::triggered, this, [this] { guarded([this] { acUnmarkExecute(); }); });
    connect(m_cmd.acSberna, &QAction::triggered, this, [this] { guarded([this] { acSbernaExecute(); }); });
    connect(m_cmd.acPreview, &QAction::triggered, this, [this] { guarded([this] { acPreviewExecute(); }); });
    connect(m_cmd.acAddFile, &QAction::triggered, this, [this] { guarded([this] { acAddFileExecute(); }); });
    connect(m_cmd.acUpravy, &QAction::triggered, this, [this] { guarded([this] { acUpravyExecute(); }); });
    connect(m_cmd.acMaska, &QAction::triggered, this, [this] {
        guarded([this] {
            // As for "Vlož soubor": the composed pictures could not become items without a work.
            m_items->requireItemWork();
            CreateFromMask(m_state->dm, this, this);
            // Thumbnails are reloaded only when their page is showing.
            if (m_items->thumbnailPageShown())
                LoadThumbnails();
        });
    });
    connect(m_cmd.acDelFile, &QAction::triggered, this,
            [this] { guarded([this] { m_items->removeSelected(); }); });
    connect(m_cmd.acCopy, &QAction::triggered, this,
            [this] { guarded([this] { m_items->copySelected(orderWork()); }); });

    // textEdited fires only on typing, not on setText, so filling these fields marks nothing
    // dirty. The event filter saves them on focus loss.
    for (QLineEdit *box : {m_header->edZakaznik, m_header->edEMail, m_header->edSMS}) {
        connect(box, &QLineEdit::textEdited, this, [this] { m_orderDirty = true; });
        box->installEventFilter(this);
    }
    connect(m_header->mePozn, &QPlainTextEdit::textChanged, this, [this] {
        // Skipped while the order loads or is not open, so text set from the database is neither
        // cut nor marked as an edit.
        if (m_state->loading || !m_state->orderOpen)
            return;
        // The note column holds 250 characters of what the laboratory reads.
        const QString text = m_header->mePozn->toPlainText();
        if (text.size() > OrderEdit::NoteLimit) {
            // Blocked so that replacing the text does not re-enter this handler. Text of NoteLimit
            // plus 10 characters keeps its first NoteLimit, and the cursor goes to the end.
            const QSignalBlocker quiet(m_header->mePozn);
            m_header->mePozn->setPlainText(text.left(OrderEdit::NoteLimit));
            m_header->mePozn->moveCursor(QTextCursor::End);
        }
        m_orderDirty = true;
    });
    m_header->mePozn->installEventFilter(this);
    connect(m_header->cbVypaleni, &QCheckBox::toggled, this,
            [this] { guarded([this] { cbVypaleniClick(); }); });
    connect(m_header->cbKalibrace, &QCheckBox::toggled, this,
            [this] { guarded([this] { cbKalibraceClick(); }); });
    // Both work boxes go to one handler, which tells them apart by the box passed in.
    connect(m_header->lookPrace, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { LookPraceChange(m_header->lookPrace); }); });
    connect(m_items->workBox(), &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { LookPraceChange(m_items->workBox()); }); });

    ItemListView *list = m_items->list();
    // The list calls these functions when a drag starts from it and when something is dragged over
    // or dropped on it.
    list->dragPayload = [this] { return selectedItemsPayload(); };
    list->acceptsDrop = [this](const QMimeData *data, QObject *source) { return acceptsDrop(data, source); };
    list->drop = [this](const QMimeData *data, QObject *source) {
        // Handled once the drag is over, so no message box opens inside the other window's drag.
        auto *copy = new QMimeData;
        for (const QString &format : data->formats())
            copy->setData(format, data->data(format));
        // Judged now, with the real source. The deferred drop later passes no source, so its
        // own-list check cannot refuse it there.
        const bool accepted = acceptsDrop(data, source);
        QTimer::singleShot(0, this, [this, copy, accepted] {
            const std::unique_ptr<QMimeData> owned(copy);
            if (accepted)
                guarded([this, copy] { dropPayload(copy, nullptr); });
        });
    };
    connect(m_items, &OrderItemsView::previewRequested, this, [this] { m_cmd.acPreview->trigger(); });
    connect(m_items, &OrderItemsView::contextMenuRequested, this,
            [this](const QPoint &pos) { m_cmd.itemMenu->popup(pos); });
    connect(m_previews, &PreviewPages::pictureDoubleClicked, this,
            [this] { guarded([this] { acPreviewExecute(); }); });
}

// ---------------------------------------------------------------------------------------------
// Opening, closing and the order's own fields

void TFZakazka::showEvent(QShowEvent *event)
{
    // Only on the first show: showing the window again must not move it or reload the order.
    if (!m_opened) {
        m_opened = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(freePosition(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2)));
        // If loading fails, the window closes from the event loop after this show event has
        // finished.
        if (!runGuarded(this, [this] { FormShow(); }))
            QTimer::singleShot(0, this, [this] { close(); });
    }
    QMainWindow::showEvent(event);
}

QPoint TFZakazka::freePosition(QPoint wanted) const
{
    // Every editor opens centred: one already there would hide the new one's caption exactly.
    QList<QPoint> taken;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<const TFZakazka *>(w))
            taken << w->pos();
    // The step is the title-bar height, but at least 30 pixels.
    const int step = std::max(30, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    // With step 30 and editors at (400,300) and (430,330), the wanted (400,300) moves to (430,330)
    // and then to (460,360). There are at most 50 steps.
    for (int i = 0; i < 50 && taken.contains(wanted); ++i)
        wanted += QPoint(step, step);
    return wanted;
}

void TFZakazka::FormShow()
{
    const WaitCursor wait;
    // loading stays set until FormShow returns or throws. Handlers fired by the controls filled
    // below check it and write nothing.
    const FlagScope loading(m_state->loading, true);
    {
        const FlagScope quiet(m_state->syncing, true);
        m_items->panel()->resetOptions();
    }
    // Drops are taken only from here on. FormClose turns them off again.
    setAcceptDrops(true);

    const std::optional<EditorData::Order> order =
        EditorData::readOrder(m_state->dm.userDb(), m_state->orderId);
    // A missing order throws, which makes showEvent close the window.
    if (!order)
        throw PixlaneError(tr("Zakázka %1 neexistuje.").arg(m_state->orderId));
    m_state->order = *order;
    m_state->orderOpen = true;
    showCollectionPoint();
    // The group and the CD charge stay as they are now for the window's whole life.
    m_group = m_state->orders.BusinessGroup(m_state->order.point);
    m_cdPrice = m_state->orders.CDPrice(m_group);
    m_header->cbVypaleni->setText(CDCheckBoxCaption(
        tr("Vypálení na CD"), m_state->dm.GetMasterConfig(QStringLiteral("FORMATMENY")), m_cdPrice));

    {
        // While held, the index changes caused by filling the combos reach LookPraceChange. It
        // returns without writing, and with loading set it also skips rereading items.
        const FlagScope hold(m_state->holdWorkChanges, true);
        const QList<EditorData::Work> works =
            EditorData::readWorks(m_state->dm.masterDb(), m_state->order.type);
        m_items->setWorks(works);
        m_header->lookPrace->clear();
        for (const EditorData::Work &w : works)
            m_header->lookPrace->addItem(w.description, w.code);
        // No work is shown until the order's own work is put in below.
        m_header->lookPrace->setCurrentIndex(-1);
    }

    QString word;
    switch (m_state->order.type) {
    case Orders::Normal:
        word = tr(" Normal");
        break;
    case Orders::Express:
        word = tr(" Express");
        // Express items cannot be given their own work. The item box only follows the order's
        // work, which LookPraceChange sets.
        m_items->workBox()->setEnabled(false);
        break;
    case Orders::Hobby:
        word = tr(" Hobby");
        // Hobby orders lose the output page, so later lookups of it give -1.
        m_previews->removeOutputPage();
        break;
    default:
        break;
    }
    QString caption = kCaption() + word;
    switch (m_state->order.status) {
    case Orders::InProgress:
        caption += tr(" - Datum založení ") + dateText(m_state->order.created);
        break;
    case Orders::Confirmed:
        caption += tr(" - Datum potvrzení ") + dateText(m_state->order.confirmed);
        break;
    case Orders::Sent:
        caption += tr(" - Datum odeslání ") + dateText(m_state->order.sent);
        break;
    default:
        break;
    }
    setWindowTitle(caption);

    applyReadOnlyRules();
    // setChecked fires toggled, but the click handlers return while loading, so nothing is written
    // back.
    m_header->cbVypaleni->setChecked(m_state->order.special & OrderEdit::CdBurning);
    m_header->cbKalibrace->setChecked(m_state->order.special & OrderEdit::CalibrationPicture);
    showOrderFields();

    // Items are loaded before the order's work is put into both boxes. A work of 0 leaves both
    // boxes empty.
    LoadItems();
    if (m_state->order.work != 0) {
        const FlagScope hold(m_state->holdWorkChanges, true);
        m_items->setWorkBox(m_header->lookPrace, m_state->order.work);
        m_items->setWorkBox(m_items->workBox(), m_state->order.work);
    }
    ItemListView *list = m_items->list();
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    // Called directly, with loading still set and work changes no longer held. It takes the
    // item-box path and hands the change to the items view once, for the row just made current.
    LookPraceChange(m_items->workBox());
}

void TFZakazka::applyReadOnlyRules()
{
    // Disabled for every status first. Only a confirmed order with no laboratory id turns it back
    // on below.
    m_cmd.acUnmark->setEnabled(false);
    // Every status other than InProgress is read-only.
    m_state->readOnly = m_state->order.status != Orders::InProgress;
    if (m_state->readOnly) {
        for (QAction *a : {m_cmd.acUnmark, m_cmd.acAddFile, m_cmd.acDelFile, m_cmd.acMaska, m_cmd.acCopy,
                           m_cmd.acUpravy, m_cmd.acSberna, m_cmd.acPotvrd})
            a->setEnabled(false);
        for (QWidget *w : {static_cast<QWidget *>(m_items->panel()), static_cast<QWidget *>(m_header->mePozn),
                           m_header->tsZakazka, m_header->tsPoznamka})
            w->setEnabled(false);
    }
    if (m_state->order.status == Orders::Sent) {
        // A sent order loses the preview area and the thumbnail page altogether.
        m_previews->hide();
        m_items->removeThumbnailPage();
    }
    m_cmd.lbInfo->clear();
    if (m_state->order.status == Orders::Confirmed) {
        m_cmd.lbInfo->setText(tr("Zakázka je potvrzena, již nelze upravovat !"));
        // Once the laboratory knows the order it can no longer be taken back here.
        if (m_state->order.idCentra != 0)
            m_cmd.acDelete->setEnabled(false);
        else
            m_cmd.acUnmark->setEnabled(true);
    } else if (m_state->order.status == Orders::Sent) {
        m_cmd.lbInfo->setText(tr("Zakázka je již odeslána, nelze upravovat a nejsou náhledy !"));
        m_previews->disablePicturePages();
        m_cmd.acPreview->setEnabled(false);
    }
}

void TFZakazka::showOrderFields()
{
    m_header->edZakaznik->setText(m_state->order.customer);
    m_header->edEMail->setText(m_state->order.email);
    m_header->edSMS->setText(m_state->order.sms);
    {
        const QSignalBlocker quiet(m_header->mePozn);
        m_header->mePozn->setPlainText(m_state->order.note);
    }
    // Reset after filling, since the fields now match the stored order.
    m_orderDirty = false;
    showPrice();
}

void TFZakazka::showPrice()
{
    m_header->lbCena->setText(priceText(m_state->order.price));
}

void TFZakazka::showCollectionPoint()
{
    m_header->showPoint(EditorData::readPoint(m_state->dm.masterDb(), m_state->order.point));
}

void TFZakazka::saveOrderEdits()
{
    // Nothing is written unless a header field was edited since the last save or fill.
    if (!m_orderDirty)
        return;
    OrderEdit::setCustomer(m_state->dm, m_state->orderId, m_header->edZakaznik->text());
    OrderEdit::setEmail(m_state->dm, m_state->orderId, m_header->edEMail->text());
    OrderEdit::setSms(m_state->dm, m_state->orderId, m_header->edSMS->text());
    // The state keeps what setNote returns, which may differ from the box's text.
    m_state->order.note = OrderEdit::setNote(m_state->dm, m_state->orderId, m_header->mePozn->toPlainText());
    m_state->order.customer = m_header->edZakaznik->text();
    m_state->order.email = m_header->edEMail->text();
    m_state->order.sms = m_header->edSMS->text();
    m_orderDirty = false;
    Q_EMIT orderChanged(m_state->orderId);
}

void TFZakazka::DBEdit1Exit()
{
    // Runs on focus loss from the customer, e-mail and SMS boxes. The customer is remembered for
    // the next order only after an actual edit.
    if (!m_orderDirty)
        return;
    saveOrderEdits();
    // What was typed here becomes the default of the next new order.
    OrderEdit::rememberCustomer(m_state->dm, m_state->orderId);
}

void TFZakazka::cbVypaleniClick()
{
    // Returns for the toggled signal that setChecked fires during FormShow.
    if (m_state->loading || !m_state->orderOpen)
        return;
    OrderEdit::setSpecialFlag(m_state->dm, m_state->orderId, OrderEdit::CdBurning,
                              m_header->cbVypaleni->isChecked());
    RecalcPrice();
}

void TFZakazka::cbKalibraceClick()
{
    if (m_state->loading || !m_state->orderOpen)
        return;
    OrderEdit::setSpecialFlag(m_state->dm, m_state->orderId, OrderEdit::CalibrationPicture,
                              m_header->cbKalibrace->isChecked());
    // The calibration picture costs nothing, but the stored totals are brought up to date anyway.
    RecalcPrice();
}

void TFZakazka::acSbernaExecute()
{
    const QString code = ChooseCollectionPoint(m_state->dm, m_state->order.point, this);
    // The same code as before writes nothing and emits nothing.
    if (code == m_state->order.point)
        return;
    OrderEdit::setPoint(m_state->dm, m_state->orderId, code);
    m_state->order.point = code;
    // The price keeps the group of the point the window was opened with until the next recomputation.
    showCollectionPoint();
    Q_EMIT orderChanged(m_state->orderId);
}

void TFZakazka::acPotvrdExecute()
{
    // Pending header edits are written and the price recomputed before the order is confirmed.
    saveOrderEdits();
    RecalcPrice();
    m_state->orders.ConfirmOrder(m_state->orderId);
    Q_EMIT orderChanged(m_state->orderId);
    // close passes through closeEvent, which can still keep the window open.
    close();
}

void TFZakazka::acDeleteExecute()
{
    saveOrderEdits();
    m_state->orders.DeleteOrder(m_state->orderId);
    Q_EMIT orderChanged(m_state->orderId);
    close();
}

void TFZakazka::acUnmarkExecute()
{
    saveOrderEdits();
    m_state->orders.UnconfirmOrder(m_state->orderId);
    Q_EMIT orderChanged(m_state->orderId);
    close();
}

void TFZakazka::closeEvent(QCloseEvent *event)
{
    // Pictures are being added and the progress window lets events through: finish first.
    if (m_state->busy > 0) {
        event->ignore();
        return;
    }
    // If FormClose throws, runGuarded returns false and the window stays open.
    if (m_state->orderOpen && !runGuarded(this, [this] { FormClose(); })) {
        event->ignore();
        return;
    }
    // Background loading is stopped before the window is deleted on close.
    m_items->cancelLoading();
    m_previews->cancel();
    QMainWindow::closeEvent(event);
    // Emitted after the base handler, with the order id still readable.
    Q_EMIT closed(m_state->orderId);
}

void TFZakazka::FormClose()
{
    // A deleted order has nothing left to refuse.
    if (EditorData::orderLacksWork(m_state->dm.userDb(), m_state->orderId))
        throw PixlaneError(tr("Prosím vyplňte kód práce!"));
    // Header edits are written only after the work check has passed.
    saveOrderEdits();
    setAcceptDrops(false);
}

bool TFZakazka::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving a box for another control counts; the whole window losing focus does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (watched == m_header->edZakaznik || watched == m_header->edEMail || watched == m_header->edSMS)
            guarded([this] { DBEdit1Exit(); });
        else if (watched == m_header->mePozn)
            guarded([this] { saveOrderEdits(); });
    }
    // The event is never consumed, so the boxes still get their focus-out.
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The order's work

void TFZakazka::LookPraceChange(QComboBox *sender)
{
    if (!m_state->orderOpen)
        return;
    // While work changes are held, nothing is written. Items are only reread, and not even that
    // during loading.
    if (m_state->holdWorkChanges) {
        if (!m_state->loading)
            m_items->reReadItems();
        return;
    }
    // A change in the item work box is handled by the items view alone.
    if (sender != m_header->lookPrace) {
        m_items->itemWorkChanged();
        return;
    }
    const int code = orderWork();
    // 0 means no work is chosen in the header box.
    if (code == 0)
        return;
    OrderEdit::setWork(m_state->dm, m_state->orderId, code);
    m_state->order.work = code;
    // The chosen work is also stored as the PRACE configuration value.
    m_state->dm.UpdateConfigRow(QStringLiteral("PRACE"), QString::number(code));
    bool allItems = false;
    if (m_state->order.type == Orders::Express) {
        // Express items all carry the order's work: no question.
        const FlagScope sync(m_state->syncing, true);
        m_items->setWorkBox(m_items->workBox(), code);
        m_items->panel()->enableOptionBoxes(m_items->work(code));
        allItems = true;
    } else {
        // For other order types the user decides whether every item takes the order's work. No
        // leaves the items as they are.
        allItems = m_state->dm.ui().askYesNo(tr("Chcete změnit práci u všech snímků zakázky ?"));
    }
    if (allItems) {
        OrderEdit::setWorkOfAllItems(m_state->dm, m_state->orderId, code);
        // Reloaded so the rows show the new work.
        LoadItems();
    }
    m_items->worksChanged();
}

int TFZakazka::orderWork() const
{
    return OrderItemsView::workBoxValue(m_header->lookPrace);
}

// ---------------------------------------------------------------------------------------------
// Items, forwarded to the items side

void TFZakazka::LoadItems()
{
    m_items->LoadItems();
}

void TFZakazka::LViewSelectItem(int row, bool selected)
{
    m_items->LViewSelectItem(row, selected);
}

int TFZakazka::AddPicture(const QString &fileName, int archiveId, bool warn)
{
    // New pictures get the order's current work.
    return m_items->AddPicture(fileName, archiveId, warn, orderWork());
}

void TFZakazka::LoadThumbnails()
{
    m_items->LoadThumbnails();
}

void TFZakazka::CheckResolution(int row, bool warn)
{
    m_items->CheckResolution(row, warn);
}

void TFZakazka::addFiles(const QStringList &paths)
{
    m_items->addFiles(paths, orderWork());
}

QList<int> TFZakazka::selectedRows() const
{
    return m_items->selectedRows();
}

TFZakazka::PreviewPage TFZakazka::previewPage() const
{
    return m_previews->page();
}

QString TFZakazka::outputFile() const
{
    return m_previews->outputFile();
}

bool TFZakazka::thumbnailsLoading() const
{
    return m_items->thumbnailsLoading();
}

void TFZakazka::acAddFileExecute()
{
    m_items->requireItemWork();
    const QStringList files = m_chooseFiles ? m_chooseFiles(this, pictureFilter()) : QStringList();
    addFiles(files);
    if (m_items->thumbnailPageShown())
        LoadThumbnails();
}

void TFZakazka::acPreviewExecute()
{
    // With no selected item the action does nothing and raises no error.
    const EditorData::Item *item = m_items->itemOfRow(m_items->selectedRow());
    if (!item)
        return;
    const QString path = m_state->archiv.GetArchiveFile(item->archiveId);
    if (path.isEmpty())
        throw PixlaneError(kPictureFileMissing());
    // One preview window per editor, made on first use, reused afterwards and owned by this
    // window.
    if (!m_preview)
        m_preview = new TPreviewF(this);
    m_preview->ShowPreview(path);
}

void TFZakazka::acUpravyExecute()
{
    // Read-only orders ignore the action even if it is triggered.
    if (m_state->readOnly)
        return;
    const EditorData::Item *item = m_items->itemOfRow(m_items->selectedRow());
    if (!item)
        return;
    const EditorData::Work *work = m_items->work(item->work);
    // An item whose work is unknown passes 0 for the work's width and height.
    TUpravaF::openOrderItem(this, m_state->dm, m_state->archiv, m_state->orderId, item->id, item->archiveId,
                            item->name, work ? work->width : 0, work ? work->height : 0, item->width,
                            item->height);
}

void TFZakazka::pictureEdited(int itemId)
{
    // Edits that arrive after the order is closed are ignored.
    if (!m_state->orderOpen)
        return;
    LoadItems();
    ItemListView *list = m_items->list();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->itemIdOf(row) != itemId)
            continue;
        {
            // Selection signals are blocked while reselecting the edited row. LViewSelectItem is
            // then called once by hand, so the row's selection is handled exactly once.
            const QSignalBlocker quiet(list->selectionModel());
            list->clearSelection();
            list->setCurrentItem(list->topLevelItem(row));
            list->topLevelItem(row)->setSelected(true);
        }
        LViewSelectItem(row, true);
        break;
    }
    if (m_items->thumbnailPageShown())
        LoadThumbnails();
    RecalcPrice();
}

// ---------------------------------------------------------------------------------------------
// Dropping files and rows

QMimeData *TFZakazka::selectedItemsPayload() const
{
    ItemDrag::Payload payload;
    // The window's address as a number, so acceptable can compare it with this window when a drop
    // arrives.
    payload.window = quintptr(this);
    payload.order = m_state->orderId;
    for (int row : selectedRows())
        payload.items << m_items->list()->itemIdOf(row);
    return ItemDrag::encode(payload);
}

bool TFZakazka::acceptsDrop(const QMimeData *data, QObject *source) const
{
    // No drop while the add-file action is disabled, which includes every read-only order.
    if (!data || !m_state->orderOpen || !m_cmd.acAddFile->isEnabled())
        return false;
    // Rows never come back into their own list: they cannot be reordered or doubled that way.
    if (data->hasFormat(itemsMimeType()) && source == m_items->list())
        return false;
    return ItemDrag::acceptable(data, quintptr(this));
}

void TFZakazka::dropPayload(const QMimeData *data, QObject *source)
{
    if (!acceptsDrop(data, source))
        return;
    m_items->requireItemWork();
    if (data->hasFormat(itemsMimeType())) {
        const std::optional<ItemDrag::Payload> payload = ItemDrag::decode(data);
        const WaitCursor wait;
        for (int id : payload->items) {
            // Each dropped item is added by its archive picture, without a file name. An item
            // whose archive id reads 0 is skipped.
            const int archive = EditorData::archiveOfItem(m_state->dm.userDb(), id);
            if (archive != 0)
                AddPicture(QString(), archive, true);
        }
        return;
    }
    // Any other accepted data is read as local files.
    addFiles(ItemDrag::localFiles(data));
    if (m_items->thumbnailPageShown())
        LoadThumbnails();
}

void TFZakazka::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event->mimeData(), event->source())) {
        // Copy, never move: the source keeps its files or rows.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TFZakazka::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TFZakazka::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop(event->mimeData(), event->source()))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Goes through the list's deferred drop, so a drop on the window and one on the list take the
    // same path.
    m_items->list()->drop(event->mimeData(), event->source());
}

// ---------------------------------------------------------------------------------------------
// Price

void TFZakazka::RecalcPrice()
{
    // No recomputation while loading or once the order is closed.
    if (m_state->loading || !m_state->orderOpen)
        return;
    // Uses the group and CD charge fixed when the window opened, not those of the current point.
    m_state->orders.RecalcPrice(m_state->orderId, m_group, m_cdPrice);
    // Only the price is taken from the reread row. If the order is gone, the old price stays
    // shown.
    if (const std::optional<EditorData::Order> order =
            EditorData::readOrder(m_state->dm.userDb(), m_state->orderId))
        m_state->order.price = order->price;
    showPrice();
    Q_EMIT orderChanged(m_state->orderId);
}
