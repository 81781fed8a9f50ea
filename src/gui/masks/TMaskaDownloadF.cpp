/*
 * A dialog listing the mask catalogue for the current language in a read-only table fed by a query
 * model. The installed column shows one of two translated words, and the size column is
 * right-aligned. The query runs again on every show, and all of its rows are fetched at once. The
 * download button passes the IDs of the selected rows, sorted by row, to the injected Downloader.
 * It then recomputes the installed flags with CheckInstalledMasks and reruns the query, with the
 * dialog disabled meanwhile.
 */
#include "TMaskaDownloadF.h"

#include "DM.h"
#include "Interaction.h"
#include "LanguageCode.h"
#include "MaskInstall.h"
#include "PixlaneError.h"
#include "Sql.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The columns of qrMasky as the grid reads them; ID only identifies the row.
const QString kMasky =
    QStringLiteral("select maska.ID, maska.INSTALOVANO, maska.JAZYK_MASKY, maska.PODKLAD_VELIKOST, "
                   "maska_preklad.NAZEV, maska_preklad.POPIS "
                   "from maska "
                   "left join maska_preklad on maska_preklad.ID_MASKA=MASKA.ID "
                   "where  JAZYK=:JAZYK "
                   "order by maska.ID");

// These values index the select list above, so their order must follow its columns.
enum Column { ColId, ColInstalled, ColLanguage, ColSize, ColName, ColDescription };

} // namespace

// Read-only rows of qrMasky; the installed flag reads "Ano" or "Ne".
class MaskDownloadModel : public QSqlQueryModel
{
public:
    using QSqlQueryModel::QSqlQueryModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == ColInstalled && role == Qt::DisplayRole)
            return Sql::toInt(QSqlQueryModel::data(index, role)) != 0 ? TMaskaDownloadF::tr("Ano")
                                                                      : TMaskaDownloadF::tr("Ne");
        if (index.column() == ColSize && role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QSqlQueryModel::data(index, role);
    }
};

TMaskaDownloadF::TMaskaDownloadF(TDM &dm, Downloader download, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_download(std::move(download))
{
    setObjectName(QStringLiteral("MaskaDownloadF"));
    setWindowTitle(tr("Stažení masek"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_model = new MaskDownloadModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumSize(640, 260);

    BitBtn1 = new QPushButton(tr("&Stáhni"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(tr("Zavři"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Only the download button answers Enter.
    BitBtn2->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TMaskaDownloadF::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMaskaDownloadF::reject);
}

TMaskaDownloadF::~TMaskaDownloadF() = default;

void TMaskaDownloadF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TMaskaDownloadF::FormShow()
{
    try {
        // Not forward-only: the model moves freely over its rows.
        QSqlQuery q(m_dm.masterDb());
        // A failure in prepare or exec is handed to Sql::fail; a PixlaneError from this block
        // empties the model and is shown through the interface.
        if (!q.prepare(kMasky))
            Sql::fail(m_dm.masterDb(), q.lastError());
        q.bindValue(QStringLiteral(":JAZYK"), languageCode());
        if (!q.exec())
            Sql::fail(m_dm.masterDb(), q.lastError());
        m_model->setQuery(std::move(q));
        // The model reads its rows on demand; the grid shows them all.
        while (m_model->canFetchMore())
            m_model->fetchMore();
    } catch (const PixlaneError &e) {
        m_model->clear();
        m_dm.ui().error(e.message());
    }
    // Headers and column widths are applied after the query, also when it failed and the model was
    // cleared.
    const std::pair<Column, QString> titles[] = {
        {ColInstalled, tr("Instalováno")}, {ColLanguage, tr("Jazyk")},
        {ColSize, tr("Velikost")},         {ColName, tr("Název")},
        {ColDescription, tr("Popis")},
    };
    for (const auto &[column, title] : titles)
        m_model->setHeaderData(column, Qt::Horizontal, title);
    // The ID column stays in the model for selectedIds but is never shown.
    DBGrid1->setColumnHidden(ColId, true);
    // The description takes what the others leave.
    for (const Column column : {ColInstalled, ColLanguage, ColSize, ColName})
        DBGrid1->resizeColumnToContents(column);
}

QList<int> TMaskaDownloadF::selectedIds() const
{
    QList<int> rows;
    for (const QModelIndex &index : DBGrid1->selectionModel()->selectedRows())
        rows << index.row();
    // Sorting the row numbers puts the IDs in grid order, whatever order the rows were selected
    // in; selecting rows 5 then 2 yields the IDs of rows 2 and 5.
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    for (const int row : rows)
        ids << Sql::toInt(m_model->data(m_model->index(row, ColId), Qt::DisplayRole));
    return ids;
}

void TMaskaDownloadF::BitBtn1Click()
{
    const QList<int> ids = selectedIds();
    // The whole dialog is disabled while the download and the rescan run, so a second click cannot
    // start another.
    setEnabled(false);
    // With nothing selected, or no downloader, the download step is skipped.
    if (!ids.isEmpty() && m_download)
        m_download(ids);
    // Every flag follows the masks folder again, also with nothing selected.
    try {
        CheckInstalledMasks(m_dm);
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
    }
    FormShow();
    setEnabled(true);
    // After the download the dialog is brought back to the front and given focus.
    raise();
    activateWindow();
}
