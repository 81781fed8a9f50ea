#pragma once

#include "OrderEditorData.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// The order editor's block of the order's own fields: price, collection point and
// the pages "Zakázka" and "Poznámka pro laboratoř". It lays them out and reports a
// click on the collection point; reading and writing them is the window's business.
class OrderHeaderPanel : public QWidget
{
    Q_OBJECT
public:
    explicit OrderHeaderPanel(QWidget *parent = nullptr);

    void showPoint(const EditorData::Point &point);

    QLabel *lbCena = nullptr;
    QTabWidget *pcOrder = nullptr;
    QWidget *tsZakazka = nullptr;
    QWidget *tsPoznamka = nullptr;
    QLineEdit *edZakaznik = nullptr;
    QLineEdit *edEMail = nullptr;
    QLineEdit *edSMS = nullptr;
    QCheckBox *cbVypaleni = nullptr;
    QCheckBox *cbKalibrace = nullptr;
    QComboBox *lookPrace = nullptr;
    QPlainTextEdit *mePozn = nullptr;

Q_SIGNALS:
    // A left click on the point's caption or one of its lines.
    void pointClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_lbKooperant = nullptr;
    QLabel *m_lbNazev = nullptr;
    QLabel *m_lbUlice = nullptr;
    QLabel *m_lbMesto = nullptr;
    QLabel *m_lbTelefon = nullptr;
    QList<QLabel *> m_pointLabels;
};
