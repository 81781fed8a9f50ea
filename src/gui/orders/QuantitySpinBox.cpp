#include "QuantitySpinBox.h"

#include "OrderEdit.h"

QuantitySpinBox::QuantitySpinBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(0, OrderEdit::MaxQuantity);
    setValue(1);
}

int QuantitySpinBox::quantityOf(const QString &text)
{
    bool ok = false;
    const qint64 typed = text.trimmed().toLongLong(&ok);
    return ok ? OrderEdit::clampQuantity(typed) : 0;
}

QValidator::State QuantitySpinBox::validate(QString &, int &) const
{
    // Every text stands for some quantity, so none is refused while typing.
    return QValidator::Acceptable;
}

int QuantitySpinBox::valueFromText(const QString &text) const
{
    return quantityOf(text);
}
