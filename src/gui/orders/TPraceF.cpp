/*
 * Shows the work price list read-only in a dialog. The constructor builds the grid, its headers
 * and its placement once. ShowModal calls FormShow and then exec. FormShow reads the rows from the
 * master database in the running language code, reads the money pattern from the master
 * configuration and refills the model. A hide that the code requests saves the placement and
 * empties the model, so the rows exist only while the window is shown.
 */
#include "TPraceF.h"

#include "DM.h"
#include "LanguageCode.h"
#include "PriceList.h"
#include "Pricing.h"
#include "WaitCursor.h"
#include "WindowPlacement.h"

#include <QHeaderView>
#include <QHideEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// An absent amount leaves its cell empty. Otherwise the pattern is used, and when it yields no
// text the amount falls back to two decimals in the locale: 12.5 becomes "12.50" in an English
// locale or "12,50" in a Czech one.
QString moneyText(const std::optional<Money> &amount, const QString &pattern, const QLocale &locale)
{
    if (!amount)
        return {};
    // The service's money pattern where it has one, as the order's price is shown.
    const QString text = FormatMoneyPattern(pattern, *amount, locale);
    return text.isEmpty() ? locale.toString(amount->toDouble(), 'f', 2) : text;
}

} // namespace

TPraceF::TPraceF(TDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_grid(new QTableView(this)),
      m_model(new QStandardItemModel(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("PraceF"));
    setWindowTitle(tr("Ceník prací"));

    m_model->setHorizontalHeaderLabels({tr("Prace", "price list column: the work's code"), tr("Popis"),
                                        tr("Cena"), tr("Režie", "price list column: the handling charge"),
                                        tr("Termín", "price list column: the production time")});
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    // The master database is the service's: nothing typed here could be kept.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSortingEnabled(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    // Rows as tight as a data grid's: one line of text each.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    // Six pixels of padding over the font height; the minimum section size of 1 lets rows be
    // shorter than the style's default.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Only the code and description columns get designed widths; the other columns keep the
    // header's default.
    m_grid->setColumnWidth(ColPrace, 50);
    m_grid->setColumnWidth(ColPopis, 226);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    resize(620, 400);
    WindowPlacement::restore(this);
}

TPraceF::~TPraceF() = default;

void TPraceF::ShowModal()
{
    FormShow();
    exec();
}

void TPraceF::FormShow()
{
    WaitCursor wait;
    const QList<PriceListRow> rows = PriceList::Read(m_dm.masterDb(), languageCode());
    const QString pattern = m_dm.GetMasterConfig(QStringLiteral("FORMATMENY"));

    // Every row is removed before the new count is set, so no item from an earlier read survives
    // in rows that are kept.
    m_model->removeRows(0, m_model->rowCount());
    m_model->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const PriceListRow &row = rows.at(r);
        // Captures the row by value and stores a non-editable item in that row; numbers and money
        // are aligned to the right.
        const auto cell = [this, r](int column, const QString &text, bool right = false) {
            auto *item = new QStandardItem(text);
            item->setEditable(false);
            if (right)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_model->setItem(r, column, item);
        };
        cell(ColPrace, QString::number(row.prace), true);
        cell(ColPopis, row.popis);
        cell(ColCena, moneyText(row.cena, pattern, locale()), true);
        cell(ColRezie, moneyText(row.rezie, pattern, locale()), true);
        cell(ColVyhotoveni, row.vyhotoveni);
    }
}

void TPraceF::hideEvent(QHideEvent *event)
{
    // Spontaneous hides come from the window system, for example when the window is minimised;
    // only a hide the program asks for saves the placement and drops the rows.
    if (!event->spontaneous()) {
        WindowPlacement::save(this);
        // Nothing of the catalogue is kept between showings.
        m_model->removeRows(0, m_model->rowCount());
    }
    QDialog::hideEvent(event);
}
