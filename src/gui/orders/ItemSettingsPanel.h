#pragma once

#include "OrderEditorData.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QuantitySpinBox;

// The order editor's panel above the item list: quantity, item work, surface,
// format, hobby placement and description of the selected items. It shows one
// item and says when the user changed a value; writing is the caller's business.
class ItemSettingsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ItemSettingsPanel(QWidget *parent = nullptr);

    QuantitySpinBox *quantityBox() const { return m_edMnozstvi; }
    QComboBox *workBox() const { return m_lookPraceSoubor; }
    QLineEdit *descriptionBox() const { return m_edPopis; }

    // The three option boxes at their first entries.
    void resetOptions();
    void enableOptionBoxes(const EditorData::Work *work);
    // The item's values into the boxes (the work box is the caller's).
    void showItem(const EditorData::Item &item);

    int quantity() const;
    // A negative quantity is turned positive, as the box shows it.
    void normaliseQuantity();
    int surface() const;
    int format() const;
    int placement() const;
    // Every box counts, enabled or not; an unset box counts as its first entry.
    int modifier() const;
    QString description() const;
    // The keyboard focus is in the quantity or one of the option boxes.
    bool hasValueFocus() const;

Q_SIGNALS:
    // A value box changed (quantity, an option or the hidden button); the sender tells which.
    void valueChanged(QObject *sender);
    // The description box was left for another control of the window.
    void descriptionLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QuantitySpinBox *m_edMnozstvi = nullptr;
    QComboBox *m_lookPraceSoubor = nullptr;
    QComboBox *m_cbPovrch = nullptr;
    QComboBox *m_cbFormat = nullptr;
    QComboBox *m_cbHobby = nullptr;
    QLineEdit *m_edPopis = nullptr;
    QPushButton *m_btSet = nullptr;
};
