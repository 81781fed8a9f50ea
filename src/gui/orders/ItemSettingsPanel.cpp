/*
 * Builds a grid of value boxes for one order item and reports, through two signals, when the user
 * changed a value or left the description. The caller fills the boxes with showItem and
 * enableOptionBoxes, reads them back through the getters, and writes any changes itself. None of
 * the setters here block signals, except for normaliseQuantity. So filling the boxes can raise
 * valueChanged, and the caller has to tell those changes apart from the user's.
 */
#include "ItemSettingsPanel.h"

#include "Orders.h"
#include "QuantitySpinBox.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace
{

// A cup seen from the side with the picture in the middle, left or right of the handle.
QIcon cupIcon(int placement)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 10, 11));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 6, 6, 6), -90 * 16, 180 * 16);
    // placement 0 puts the picture at x 4.5, in the middle of the cup; 1 puts it at 2.5, on the
    // left; and anything else puts it at 7.0, on the right.
    const qreal x = placement == 0 ? 4.5 : placement == 1 ? 2.5 : 7.0;
    p.fillRect(QRectF(x, 6.5, 4, 5), QColor(0x2a, 0x6f, 0xc9));
    return QIcon(pixmap);
}

void setComboIndex(QComboBox *box, int index)
{
    // An index the box does not have clears it to -1. The getters then read this as 0, the first
    // entry.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

} // namespace

ItemSettingsPanel::ItemSettingsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnNastaveni"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);

    m_edMnozstvi = new QuantitySpinBox;
    m_edMnozstvi->setObjectName(QStringLiteral("edMnozstvi"));
    m_lookPraceSoubor = new QComboBox;
    m_lookPraceSoubor->setObjectName(QStringLiteral("LookPraceSoubor"));
    m_lookPraceSoubor->setMaxVisibleItems(8);
    m_lookPraceSoubor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_lookPraceSoubor->setMinimumContentsLength(12);
    m_cbPovrch = new QComboBox;
    m_cbPovrch->setObjectName(QStringLiteral("cbPovrch"));
    m_cbPovrch->addItems({tr("Mat"), tr("Lesk")});
    m_cbFormat = new QComboBox;
    m_cbFormat->setObjectName(QStringLiteral("cbFormat"));
    m_cbFormat->addItems({tr("Panoráma"), tr("Ořez"), tr("Bílé okraje")});
    m_cbHobby = new QComboBox;
    m_cbHobby->setObjectName(QStringLiteral("cbHobby"));
    m_cbHobby->setIconSize(QSize(16, 16));
    const QString placements[] = {tr("Obr. uprostřed"), tr("Obr. vlevo ucha"), tr("Obr. vpravo ucha")};
    for (int i = 0; i < 3; ++i)
        m_cbHobby->addItem(cupIcon(i), placements[i]);
    // The option boxes stay disabled until enableOptionBoxes is given a work that has the matching
    // option.
    for (QComboBox *box : {m_cbPovrch, m_cbFormat, m_cbHobby})
        box->setEnabled(false);
    m_edPopis = new QLineEdit;
    m_edPopis->setObjectName(QStringLiteral("edPopis"));
    // Applying the panel is driven by the boxes' own events; the button stays out of sight.
    m_btSet = new QPushButton(tr("Nastavit"));
    m_btSet->setObjectName(QStringLiteral("btSet"));
    m_btSet->setVisible(false);

    auto label = [](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(tr("&Množství"), m_edMnozstvi), 0, 0);
    grid->addWidget(m_edMnozstvi, 0, 1);
    grid->addWidget(label(tr("&Práce :"), m_lookPraceSoubor), 0, 2);
    // The work box spans columns 3 to 5, and the description spans columns 1 to 6.
    grid->addWidget(m_lookPraceSoubor, 0, 3, 1, 3);
    grid->addWidget(label(tr("Povrch"), m_cbPovrch), 1, 0);
    grid->addWidget(m_cbPovrch, 1, 1);
    grid->addWidget(label(tr("Formát"), m_cbFormat), 1, 2);
    grid->addWidget(m_cbFormat, 1, 3);
    grid->addWidget(label(tr("Hobby"), m_cbHobby), 1, 4);
    grid->addWidget(m_cbHobby, 1, 5);
    grid->addWidget(label(tr("Popis :"), m_edPopis), 2, 0);
    grid->addWidget(m_edPopis, 2, 1, 1, 6);
    grid->addWidget(m_btSet, 3, 0);
    // A wide window widens the description, not the boxes.
    grid->setColumnStretch(6, 1);

    // Each box reports itself as the sender, so a single slot can tell which value changed.
    connect(m_edMnozstvi, &QSpinBox::valueChanged, this, [this] { Q_EMIT valueChanged(m_edMnozstvi); });
    for (QComboBox *box : {m_cbPovrch, m_cbFormat, m_cbHobby})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box] { Q_EMIT valueChanged(box); });
    connect(m_btSet, &QPushButton::clicked, this, [this] { Q_EMIT valueChanged(m_btSet); });
    m_edPopis->installEventFilter(this);
}

bool ItemSettingsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edPopis && event->type() == QEvent::FocusOut) {
        // Leaving the box for another control counts; the whole window losing focus does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to another window or to a popup, such as a combo's list, does not count as
        // leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Q_EMIT descriptionLeft();
    }
    // The event is only watched, never eaten, so the line edit still handles its focus change.
    return QWidget::eventFilter(watched, event);
}

void ItemSettingsPanel::resetOptions()
{
    // The boxes' signals are not blocked here, so any box whose index actually moves emits
    // valueChanged.
    for (QComboBox *box : {m_cbPovrch, m_cbFormat, m_cbHobby})
        box->setCurrentIndex(0);
}

void ItemSettingsPanel::enableOptionBoxes(const EditorData::Work *w)
{
    m_cbPovrch->setEnabled(w && w->hasSurface());
    m_cbFormat->setEnabled(w && w->hasFormat());
    m_cbHobby->setEnabled(w && w->hasPlacement());
}

void ItemSettingsPanel::showItem(const EditorData::Item &item)
{
    // The quantity box and the three combo boxes emit their change signals when showItem moves
    // their value.
    m_edMnozstvi->setValue(item.quantity);
    setComboIndex(m_cbPovrch, item.surface());
    setComboIndex(m_cbFormat, item.format());
    setComboIndex(m_cbHobby, item.placement());
    m_edPopis->setText(item.description);
}

int ItemSettingsPanel::quantity() const
{
    return m_edMnozstvi->value();
}

void ItemSettingsPanel::normaliseQuantity()
{
    if (m_edMnozstvi->value() < 0) {
        // Blocked so that this correction is not reported as a user change. For example, -3
        // becomes 3 without emitting valueChanged.
        const QSignalBlocker quiet(m_edMnozstvi);
        m_edMnozstvi->setValue(-m_edMnozstvi->value());
    }
}

int ItemSettingsPanel::surface() const
{
    // An unset box, at index -1, reads as 0. The same holds for format and placement.
    return qMax(0, m_cbPovrch->currentIndex());
}

int ItemSettingsPanel::format() const
{
    return qMax(0, m_cbFormat->currentIndex());
}

int ItemSettingsPanel::placement() const
{
    return qMax(0, m_cbHobby->currentIndex());
}

int ItemSettingsPanel::modifier() const
{
    return Orders::modifier(surface(), format(), placement());
}

QString ItemSettingsPanel::description() const
{
    return m_edPopis->text();
}

bool ItemSettingsPanel::hasValueFocus() const
{
    const QWidget *focus = window()->focusWidget();
    // The spin box's own editor widget can hold the focus, so any child of the box counts as well
    // as the box itself.
    return focus && (focus == m_edMnozstvi || m_edMnozstvi->isAncestorOf(focus) || focus == m_cbPovrch ||
                     focus == m_cbFormat || focus == m_cbHobby);
}
