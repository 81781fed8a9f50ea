/*
 * Builds the order editor's header block: a bold price row, the collection point's caption with
 * four lines of its details, and a tab widget. One tab holds the customer fields, two check boxes
 * and the work combo; the other holds a free-text note. The window fills and reads the public
 * widgets directly, while the point's labels are private and change only through showPoint. Each
 * of the six point labels gets a pointing cursor, a tooltip and this panel as its event filter,
 * which turns a left-button release on any of them into pointClicked.
 */
#include "OrderHeaderPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

OrderHeaderPanel::OrderHeaderPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnOrder"));
    // The block with the order's fields never shrinks to 273 pixels or less.
    setMinimumHeight(274);
    auto *upperLayout = new QVBoxLayout(this);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(2);

    // Copied from the panel's font at construction, then used for the price caption, the price
    // value, the point's name and, with an underline added, the point caption.
    QFont bold = font();
    bold.setBold(true);
    auto *priceRow = new QHBoxLayout;
    auto *lbCenaCaption = new QLabel(tr("Cena :"));
    lbCenaCaption->setFont(bold);
    lbCena = new QLabel;
    lbCena->setObjectName(QStringLiteral("lbCena"));
    lbCena->setFont(bold);
    priceRow->addWidget(lbCenaCaption);
    // Stretch 1 gives the price value all remaining width and leaves the caption at its natural
    // size.
    priceRow->addWidget(lbCena, 1);
    upperLayout->addLayout(priceRow);

    auto *pointRow = new QHBoxLayout;
    auto *lbSberna = new QLabel(tr("Cílová sběrna :"));
    lbSberna->setObjectName(QStringLiteral("lbSberna"));
    QFont boldUnderlined = bold;
    boldUnderlined.setUnderline(true);
    lbSberna->setFont(boldUnderlined);
    m_lbKooperant = new QLabel;
    m_lbKooperant->setObjectName(QStringLiteral("lbKooperant"));
    pointRow->addWidget(lbSberna);
    pointRow->addWidget(m_lbKooperant, 1);
    upperLayout->addLayout(pointRow);
    m_lbNazev = new QLabel;
    m_lbNazev->setObjectName(QStringLiteral("lbNazev"));
    m_lbNazev->setFont(bold);
    m_lbUlice = new QLabel;
    m_lbUlice->setObjectName(QStringLiteral("lbUlice"));
    m_lbMesto = new QLabel;
    m_lbMesto->setObjectName(QStringLiteral("lbMesto"));
    m_lbTelefon = new QLabel;
    m_lbTelefon->setObjectName(QStringLiteral("lbTelefon"));
    for (QLabel *label : {m_lbNazev, m_lbUlice, m_lbMesto, m_lbTelefon})
        upperLayout->addWidget(label);
    // The caption is included so that clicking it also asks for a point. eventFilter reacts only
    // to labels in this list.
    m_pointLabels = {lbSberna, m_lbKooperant, m_lbNazev, m_lbUlice, m_lbMesto, m_lbTelefon};
    for (QLabel *label : m_pointLabels) {
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(tr("Výběr sběrny"));
        label->installEventFilter(this);
    }

    pcOrder = new QTabWidget;
    pcOrder->setObjectName(QStringLiteral("PageControl1"));
    // Page captions are read whole: the column widens for them instead.
    pcOrder->setElideMode(Qt::ElideNone);
    pcOrder->setUsesScrollButtons(false);
    tsZakazka = new QWidget;
    tsZakazka->setObjectName(QStringLiteral("tsZakazka"));
    auto *form = new QFormLayout(tsZakazka);
    form->setContentsMargins(4, 4, 4, 4);
    edZakaznik = new QLineEdit;
    edZakaznik->setObjectName(QStringLiteral("edZakaznik"));
    // Typing is capped at 32 characters for the customer and 128 each for email and SMS.
    edZakaznik->setMaxLength(32);
    edEMail = new QLineEdit;
    edEMail->setObjectName(QStringLiteral("edEMail"));
    edEMail->setMaxLength(128);
    edSMS = new QLineEdit;
    edSMS->setObjectName(QStringLiteral("edSMS"));
    edSMS->setMaxLength(128);
    form->addRow(tr("Zákazník :"), edZakaznik);
    form->addRow(tr("EMail :"), edEMail);
    form->addRow(tr("SMS :"), edSMS);
    cbVypaleni = new QCheckBox(tr("Vypálení na CD"));
    cbVypaleni->setObjectName(QStringLiteral("cbVypaleni"));
    cbKalibrace = new QCheckBox(tr("Kalibrační snímek"));
    cbKalibrace->setObjectName(QStringLiteral("cbKalibrace"));
    cbKalibrace->setToolTip(tr("Vložit do zakázky kalibrační snímek"));
    form->addRow(cbVypaleni);
    form->addRow(cbKalibrace);
    lookPrace = new QComboBox;
    lookPrace->setObjectName(QStringLiteral("LookPrace"));
    lookPrace->setMaxVisibleItems(8);
    // With this policy the combo's width comes from the 8-character minimum rather than from the
    // longest work description, so long descriptions do not widen the form.
    lookPrace->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lookPrace->setMinimumContentsLength(8);
    auto *lbPrace = new QLabel(tr("&Práce :"));
    // The buddy makes the ampersand in the caption a shortcut that moves focus to the work combo.
    lbPrace->setBuddy(lookPrace);
    form->addRow(lbPrace, lookPrace);
    pcOrder->addTab(tsZakazka, tr("Zakázka"));

    tsPoznamka = new QWidget;
    tsPoznamka->setObjectName(QStringLiteral("tsPoznamka"));
    auto *noteLayout = new QVBoxLayout(tsPoznamka);
    noteLayout->setContentsMargins(2, 2, 2, 2);
    mePozn = new QPlainTextEdit;
    mePozn->setObjectName(QStringLiteral("mePozn"));
    noteLayout->addWidget(mePozn);
    pcOrder->addTab(tsPoznamka, tr("Poznámka pro laboratoř"));
    // Stretch 1 gives the tab pages all the height left after the price and point lines.
    upperLayout->addWidget(pcOrder, 1);
}

// Only the five text labels change, and the underlined caption stays. A code the catalogue lacks
// shows empty lines, as readPoint returns them.
void OrderHeaderPanel::showPoint(const EditorData::Point &point)
{
    m_lbKooperant->setText(point.code);
    m_lbNazev->setText(point.name);
    m_lbUlice->setText(point.street);
    m_lbMesto->setText(point.town);
    m_lbTelefon->setText(point.phone);
}

bool OrderHeaderPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, so only a real mouse release is ever treated as a
    // QMouseEvent.
    if (event->type() == QEvent::MouseButtonRelease && m_pointLabels.contains(watched) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        Q_EMIT pointClicked();
    // The click is never consumed, because the base filter's result is returned and the label
    // still gets the event.
    return QWidget::eventFilter(watched, event);
}
