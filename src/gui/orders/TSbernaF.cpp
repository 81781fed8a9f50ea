/*
 * Lets the user pick a collection point by three routes on tabs: a guide of region, district,
 * municipality and public-point lists, a typed number, and a free-text search grid. Every route
 * ends in openSberna, which loads the point into m_sberna and shows it in the group below the
 * tabs. The guide's scroll methods cascade: a row refills the next list and moves onto its first
 * row, and the last step makes that point current unless positionGuide has detached it while
 * aligning the lists to a given point. The search result and its cursor live in m_search, which
 * starts from the data module's last search. ChooseCollectionPoint runs the dialog and stores a
 * changed number in the configuration.
 */
#include "TSbernaF.h"

#include "ColumnFit.h"
#include "DM.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// One search grid column: its untranslated title, its designed minimum width in pixels, and the
// CollectionPoint member it shows. The model and the width fitting both read fields through this
// table.
struct Column {
    const char *title;
    int width;
    QString CollectionPoint::*field;
};

// The order here is the grid's column order; the last entry is the column that fillGridWidth
// stretches.
const Column kFindColumns[] = {
    {QT_TRANSLATE_NOOP("TSbernaF", "Kooperant"), 54, &CollectionPoint::kooperant},
    {QT_TRANSLATE_NOOP("TSbernaF", "Název"), 110, &CollectionPoint::nazev},
    {QT_TRANSLATE_NOOP("TSbernaF", "Ulice"), 118, &CollectionPoint::ulice},
    {QT_TRANSLATE_NOOP("TSbernaF", "Město"), 53, &CollectionPoint::mesto},
    {QT_TRANSLATE_NOOP("TSbernaF", "PSČ"), 57, &CollectionPoint::psc},
    {QT_TRANSLATE_NOOP("TSbernaF", "Telefon"), 75, &CollectionPoint::telefon},
    {QT_TRANSLATE_NOOP("TSbernaF", "Fax"), 75, &CollectionPoint::fax},
    {QT_TRANSLATE_NOOP("TSbernaF", "EMail"), 99, &CollectionPoint::email},
};
constexpr int kFindColumnCount = int(std::size(kFindColumns));

// The drop-down of the guide's point list shows name and street side by side.
constexpr int kSbernaPopupWidth = 400;

// Signals are blocked while the list is cleared and refilled. Each entry shows the place's name
// and carries its key as item data.
void fillPlaces(QComboBox *box, const QList<Place> &places)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const Place &p : places)
        box->addItem(p.nazev, p.klic);
}

// Returns the index of the first match, or -1; positionGuide takes -1 to mean that the key is not
// in the list.
int locate(const QList<Place> &places, const QString &key)
{
    // Keys compare without case, as the database compares them.
    for (int i = 0; i < places.size(); ++i)
        if (places.at(i).klic.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int locate(const QList<CollectionPoint> &points, const QString &code)
{
    for (int i = 0; i < points.size(); ++i)
        if (points.at(i).kooperant.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An empty list gives -1, so the cascade empties the lists below it instead of indexing into an
// empty list.
int firstRow(qsizetype count)
{
    return count > 0 ? 0 : -1;
}

} // namespace

// The search grid over the data module's last search, read-only.
class TSbernaF::FindModel : public QAbstractTableModel
{
public:
    // Holds a reference to the dialog's search rows and copies nothing. When those rows are
    // replaced, reload must be called before the view reads them again.
    FindModel(const QList<CollectionPoint> &rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : kFindColumnCount;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Display and tooltip return the same text, so a clipped cell can be read whole; the
        // member pointer in kFindColumns picks the field.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        return m_rows.at(index.row()).*kFindColumns[index.column()].field;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < kFindColumnCount)
            return TSbernaF::tr(kFindColumns[section].title);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // The rows have already changed through the reference; the empty reset only makes the views
    // re-read counts and data.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const QList<CollectionPoint> &m_rows;
};

TSbernaF::TSbernaF(TDM &dm, const QString &code, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_points(dm), m_search(CollectionPoints::lastSearch(dm))
{
    setObjectName(QStringLiteral("SbernaF"));
    setWindowTitle(tr("Výběr sběrny"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildPages();

    // The guide stands on the first region, its first district, its first
    // municipality and that one's first public point.
    m_idwebu = m_points.siteKey();
    m_kraje = m_points.regions(m_idwebu);
    fillPlaces(m_cbKraj, m_kraje);
    scrollKraje(firstRow(m_kraje.size()));
    // The lists are bound to no record, so none of them shows a choice yet.
    for (QComboBox *box : {m_cbKraj, m_cbOkres, m_cbObec, m_cbSberna})
        box->setCurrentIndex(-1);
    // Set only after the first cascade, so a point made current there does not write its number
    // into the number box. openSberna(code) then replaces it with the given code.
    m_created = true;

    openSberna(code);
    // An unknown code leaves no current point. The guide keeps its filled lists with none of them
    // showing a choice, and the number box stays empty.
    if (m_sberna) {
        positionGuide(CollectionPoint(*m_sberna));
        m_edCislo->setText(code);
    }

    resize(306, 346);
    // Centred on the screen the dialog is on, after its size is set.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

TSbernaF::~TSbernaF() = default;

void TSbernaF::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // Průvodce
    m_tsPruvodce = new QWidget;
    m_tsPruvodce->setObjectName(QStringLiteral("tsPruvodce"));
    auto *guide = new QGridLayout(m_tsPruvodce);
    m_cbKraj = new QComboBox;
    m_cbOkres = new QComboBox;
    m_cbObec = new QComboBox;
    m_cbSberna = new QComboBox;
    const std::pair<const char *, QComboBox *> rows[] = {{QT_TR_NOOP("Kraj"), m_cbKraj},
                                                         {QT_TR_NOOP("Okres"), m_cbOkres},
                                                         {QT_TR_NOOP("Obec"), m_cbObec},
                                                         {QT_TR_NOOP("Sběrna"), m_cbSberna}};
    int r = 0;
    for (const auto &[label, box] : rows) {
        // Sizing to the contents would measure every entry of a long list.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Each list keeps room for at least eight characters.
        box->setMinimumContentsLength(8);
        box->setMaxVisibleItems(16);
        // A maximised window has no use for lists 900 pixels wide.
        box->setMaximumWidth(kSbernaPopupWidth);
        guide->addWidget(new QLabel(tr(label)), r, 0);
        guide->addWidget(box, r, 1);
        ++r;
    }
    guide->setColumnStretch(1, 1);
    guide->setRowStretch(r, 1);
    m_cbKraj->setObjectName(QStringLiteral("cbKraj"));
    m_cbOkres->setObjectName(QStringLiteral("cbOkres"));
    m_cbObec->setObjectName(QStringLiteral("cbObec"));
    m_cbSberna->setObjectName(QStringLiteral("cbSberna"));

    // Two columns per point: the name, carrying the point's code under UserRole, and the street.
    // The closed box shows column 0 only, while the table popup shows both.
    m_sbernyModel = new QStandardItemModel(0, 2, this);
    m_cbSberna->setModel(m_sbernyModel);
    auto *popup = new QTableView;
    popup->setObjectName(QStringLiteral("cbSbernaList"));
    popup->horizontalHeader()->hide();
    popup->verticalHeader()->hide();
    popup->setShowGrid(false);
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popup->setWordWrap(false);
    m_cbSberna->setView(popup);
    // The name takes half of the popup and the street stretches over the rest.
    popup->setColumnWidth(0, kSbernaPopupWidth / 2);
    popup->horizontalHeader()->setStretchLastSection(true);
    popup->setMinimumWidth(kSbernaPopupWidth);
    m_cbSberna->setModelColumn(0);

    // activated is emitted only for the user's choices, so the cascade's own setCurrentIndex calls
    // do not re-enter these slots.
    connect(m_cbKraj, &QComboBox::activated, this, &TSbernaF::scrollKraje);
    connect(m_cbOkres, &QComboBox::activated, this, &TSbernaF::scrollOkresy);
    connect(m_cbObec, &QComboBox::activated, this, &TSbernaF::scrollObce);
    connect(m_cbSberna, &QComboBox::activated, this, &TSbernaF::scrollSberny);

    // Výběr
    m_tsVyber = new QWidget;
    m_tsVyber->setObjectName(QStringLiteral("tsVyber"));
    auto *pick = new QGridLayout(m_tsVyber);
    m_edCislo = new QLineEdit;
    m_edCislo->setObjectName(QStringLiteral("edCislo"));
    m_btHledej = new QPushButton(tr("Hledej"));
    m_btHledej->setObjectName(QStringLiteral("BitBtn3"));
    // Not auto-default, so focusing this button does not make it the dialog's default; Enter on it
    // is routed by eventFilter.
    m_btHledej->setAutoDefault(false);
    pick->addWidget(new QLabel(tr("Číslo sběrny")), 0, 0, 1, 2);
    pick->addWidget(m_edCislo, 1, 0);
    pick->addWidget(m_btHledej, 1, 1);
    pick->setColumnStretch(0, 1);
    pick->setRowStretch(2, 1);
    connect(m_btHledej, &QPushButton::clicked, this, &TSbernaF::BitBtn3Click);

    // Hledání
    m_tsHledani = new QWidget;
    m_tsHledani->setObjectName(QStringLiteral("tsHledani"));
    auto *search = new QGridLayout(m_tsHledani);
    m_edFind = new QLineEdit;
    m_edFind->setObjectName(QStringLiteral("edFind"));
    m_btFind = new QPushButton(tr("Hledej"));
    m_btFind->setObjectName(QStringLiteral("btFind"));
    m_btFind->setAutoDefault(false);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_findModel = new FindModel(m_search.rows, this);
    m_grid->setModel(m_findModel);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    // Viewport resizes reach eventFilter, which widens the last column to the new width.
    m_grid->viewport()->installEventFilter(this);
    fitGridColumns();
    // The previous search comes back with its cursor, without counting as a move.
    if (m_search.current >= 0 && m_search.current < m_search.rows.size())
        m_grid->selectRow(m_search.current);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { qrSbernaFindAfterScroll(current.row()); });
    search->addWidget(new QLabel(tr("Text :")), 0, 0);
    search->addWidget(m_edFind, 0, 1);
    search->addWidget(m_btFind, 0, 2);
    search->addWidget(m_grid, 1, 0, 1, 3);
    search->setColumnStretch(1, 1);
    search->setRowStretch(1, 1);
    connect(m_btFind, &QPushButton::clicked, this, &TSbernaF::btFindClick);

    m_pages->addTab(m_tsPruvodce, tr("Průvodce"));
    m_pages->addTab(m_tsVyber, tr("Výběr"));
    m_pages->addTab(m_tsHledani, tr("Hledání"));
    m_pages->setCurrentWidget(m_tsPruvodce);

    // Enter in either box, or on either "Hledej" button, means that "Hledej", never OK.
    for (QWidget *w : {static_cast<QWidget *>(m_edCislo), static_cast<QWidget *>(m_edFind),
                       static_cast<QWidget *>(m_btHledej), static_cast<QWidget *>(m_btFind)})
        w->installEventFilter(this);

    // Aktuální sběrna
    auto *group = new QGroupBox(tr("Aktuální sběrna"));
    group->setObjectName(QStringLiteral("gbSberna"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(2);
    m_lbNazev = new QLabel;
    m_lbNazev->setObjectName(QStringLiteral("lbNazev"));
    QFont bold = m_lbNazev->font();
    bold.setBold(true);
    m_lbNazev->setFont(bold);
    m_lbUlice = new QLabel;
    m_lbUlice->setObjectName(QStringLiteral("lbUlice"));
    m_lbMesto = new QLabel;
    m_lbMesto->setObjectName(QStringLiteral("lbMesto"));
    m_lbTelefon = new QLabel;
    m_lbTelefon->setObjectName(QStringLiteral("lbTelefon"));
    for (QLabel *l : {m_lbNazev, m_lbUlice, m_lbMesto, m_lbTelefon}) {
        l->setTextFormat(Qt::PlainText);
        // An empty group keeps its height, so the window does not jump.
        l->setMinimumHeight(l->fontMetrics().height());
        groupLayout->addWidget(l);
    }

    auto *buttons = new QDialogButtonBox;
    m_btOK = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    m_btOK->setObjectName(QStringLiteral("BitBtn1"));
    // As the default button, OK takes Enter from any widget that eventFilter does not intercept,
    // for example the guide's lists.
    m_btOK->setDefault(true);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setAutoDefault(false);
    // OK decides itself whether the dialog may close.
    connect(m_btOK, &QPushButton::clicked, this, &TSbernaF::BitBtn1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

QString TSbernaF::numberText() const
{
    return m_edCislo->text();
}

bool TSbernaF::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is consumed, so the dialog never sees it and the default OK button is not pressed.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_edCislo || watched == m_btHledej) {
                m_btHledej->click();
                return true;
            }
            if (watched == m_edFind || watched == m_btFind) {
                m_btFind->click();
                return true;
            }
        }
    }
    // Every other event, and Enter elsewhere, passes on to the base class.
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fillGridWidth();
    return QDialog::eventFilter(watched, event);
}

void TSbernaF::fitGridColumns()
{
    // Measures every cell of the current search result; each column is at least its designed
    // width.
    ColumnFit fit(m_grid, m_grid->horizontalHeader());
    for (const CollectionPoint &row : m_search.rows)
        for (int c = 0; c < kFindColumnCount; ++c)
            fit.add(c, row.*kFindColumns[c].field);
    for (int c = 0; c < kFindColumnCount; ++c)
        m_grid->setColumnWidth(c, fit.width(c, kFindColumns[c].width));
    // The fitted width of the last column becomes its floor when fillGridWidth stretches it.
    m_lastColumnMinimum = m_grid->columnWidth(kFindColumnCount - 1);
    fillGridWidth();
}

void TSbernaF::fillGridWidth()
{
    // The last column takes the room a wider window gives.
    m_grid->setColumnWidth(kFindColumnCount - 1,
                           ColumnFit::lastColumnWidth(m_grid->horizontalHeader(), m_grid->viewport()->width(),
                                                      m_lastColumnMinimum));
}

void TSbernaF::showCurrent()
{
    const CollectionPoint none;
    // Without a current point, the labels take the texts of a default-constructed point.
    const CollectionPoint &p = m_sberna ? *m_sberna : none;
    m_lbNazev->setText(p.nazev);
    m_lbUlice->setText(p.ulice);
    m_lbMesto->setText(p.mesto);
    m_lbTelefon->setText(p.telefon);
}

void TSbernaF::openSberna(const QString &code)
{
    // Labels are refreshed at once, also when the lookup leaves no current point.
    m_sberna = m_points.point(code);
    showCurrent();
}

void TSbernaF::scrollKraje(int row)
{
    // A row of -1 clears every list below this one. Otherwise each level refills the next one and
    // moves onto its first row. For example, a region with three districts fills the district list
    // and calls scrollOkresy(0), which in turn fills the municipalities.
    m_cbKraj->setCurrentIndex(row);
    m_okresy = row >= 0 ? m_points.districts(m_kraje.at(row).klic) : QList<Place>();
    fillPlaces(m_cbOkres, m_okresy);
    scrollOkresy(firstRow(m_okresy.size()));
}

void TSbernaF::scrollOkresy(int row)
{
    m_cbOkres->setCurrentIndex(row);
    m_obce = row >= 0 ? m_points.municipalities(m_okresy.at(row).klic) : QList<Place>();
    fillPlaces(m_cbObec, m_obce);
    scrollObce(firstRow(m_obce.size()));
}

void TSbernaF::scrollObce(int row)
{
    m_cbObec->setCurrentIndex(row);
    m_sberny = row >= 0 ? m_points.publicPoints(m_obce.at(row).klic) : QList<CollectionPoint>();
    {
        // Signals are blocked while the model's rows are replaced, because resetting the rows
        // moves the box's current index.
        const QSignalBlocker block(m_cbSberna);
        m_sbernyModel->setRowCount(0);
        m_sbernyModel->setRowCount(int(m_sberny.size()));
        for (int i = 0; i < m_sberny.size(); ++i) {
            const CollectionPoint &p = m_sberny.at(i);
            auto *name = new QStandardItem(p.nazev);
            name->setData(p.kooperant, Qt::UserRole);
            m_sbernyModel->setItem(i, 0, name);
            m_sbernyModel->setItem(i, 1, new QStandardItem(p.ulice));
        }
    }
    scrollSberny(firstRow(m_sberny.size()));
}

void TSbernaF::scrollSberny(int row)
{
    // The row is remembered for qrSbernyAfterScroll. A point becomes current only for a real row
    // and only while the guide is attached.
    m_sbernyRow = row;
    m_cbSberna->setCurrentIndex(row);
    if (row >= 0 && m_sbernyAfterScrollAttached)
        qrSbernyAfterScroll();
}

void TSbernaF::qrSbernyAfterScroll()
{
    // A municipality without public points has no row here and leaves the
    // current point as it was.
    const QString code = m_sberny.at(m_sbernyRow).kooperant;
    // An empty code opens nothing, so the current point stays as it was.
    if (code.isEmpty())
        return;
    openSberna(code);
    // During construction the number box is filled later from the code the dialog was given.
    if (m_created)
        m_edCislo->setText(code);
}

void TSbernaF::positionGuide(const CollectionPoint &point)
{
    // The lists follow the point without making their first points current on the way.
    struct Reattach {
        bool &attached;
        ~Reattach() { attached = true; }
    } reattach{m_sbernyAfterScrollAttached};
    // Reattach's destructor sets the flag back to true on every way out of this method, not to its
    // earlier value.
    m_sbernyAfterScrollAttached = false;

    // A key that is not in its list leaves that list where it was, showing nothing.
    if (const int row = locate(m_kraje, point.kraj); row >= 0)
        scrollKraje(row);
    else
        m_cbKraj->setCurrentIndex(-1);
    if (const int row = locate(m_okresy, point.okres); row >= 0)
        scrollOkresy(row);
    else
        m_cbOkres->setCurrentIndex(-1);
    if (const int row = locate(m_obce, point.obec); row >= 0)
        scrollObce(row);
    else
        m_cbObec->setCurrentIndex(-1);
    // A point that is not public is not in the guide's list.
    if (const int row = locate(m_sberny, point.kooperant); row >= 0)
        scrollSberny(row);
    else
        m_cbSberna->setCurrentIndex(-1);
}

void TSbernaF::BitBtn3Click()
{
    // The typed number is completed with the site key before it is looked up.
    m_edCislo->setText(CollectionPoints::completeCode(m_edCislo->text(), m_idwebu));
    openSberna(m_edCislo->text());
    if (m_pages->currentWidget() == m_tsHledani) {
        // The search grid's row wins; before any search there is no row to take.
        m_sberna.reset();
        if (!m_search.done) {
            showCurrent();
            return;
        }
        const int row = m_search.current;
        // A cursor outside the result, such as -1 when no row was selected, gives an empty code,
        // so no point becomes current.
        const QString code =
            row >= 0 && row < m_search.rows.size() ? m_search.rows.at(row).kooperant : QString();
        openSberna(code);
        m_edCislo->setText(code);
    }
    if (m_sberna)
        positionGuide(CollectionPoint(*m_sberna));
}

void TSbernaF::btFindClick()
{
    // The new rows replace the old ones that the model refers to. The cursor is -1 until a row is
    // selected.
    m_search.rows = m_points.find(m_edFind->text());
    m_search.done = true;
    m_search.current = -1;
    m_findModel->reload();
    fitGridColumns();
    // Opening a non-empty result moves onto its first row.
    if (!m_search.rows.isEmpty())
        m_grid->selectRow(0);
}

void TSbernaF::qrSbernaFindAfterScroll(int row)
{
    // Invalid rows are ignored, for example the -1 reported when a reset clears the selection.
    if (row < 0 || row >= m_search.rows.size())
        return;
    m_search.current = row;
    openSberna(m_search.rows.at(row).kooperant);
}

void TSbernaF::BitBtn1Click()
{
    // OK first runs the same lookup as "Hledej", so the typed number (or, on the search page, the
    // search row) decides. The dialog stays open when that finds no point.
    BitBtn3Click();
    if (m_sberna)
        accept();
}

QString ChooseCollectionPoint(TDM &dm, const QString &code, QWidget *parent)
{
    TSbernaF dialog(dm, code, parent);
    QString result = code;
    // Returns the given code unchanged after Cancel, after an unchanged number, or when no point
    // is current. The comparison is exact, so a number differing only in letter case counts as
    // changed and is written to the KOOPERANT configuration row.
    if (dialog.exec() == QDialog::Accepted && dialog.numberText() != code && dialog.currentPoint()) {
        result = dialog.numberText();
        dm.UpdateConfigRow(QStringLiteral("KOOPERANT"), result);
    }
    return result;
}
