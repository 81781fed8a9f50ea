#pragma once

#include <QSpinBox>

// The order editor's quantity box: anything may be typed, and what was typed is
// read as the quantity the items get. A negative number counts by its absolute
// value, a number above the maximum as the maximum, and a text that is no whole
// number as 0; the box shows the value it took once it is left.
class QuantitySpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit QuantitySpinBox(QWidget *parent = nullptr);

    // The value a typed text stands for.
    static int quantityOf(const QString &text);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
};
