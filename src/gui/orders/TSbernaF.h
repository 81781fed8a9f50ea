#pragma once

#include "CollectionPoints.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TDM;

// "Výběr sběrny": the collection-point chooser. Three ways to a point: the guide
// (region, district, municipality, point), the point's number, a text search.
// The guide lists are not bound to any record: they move their lists, and the
// point list's move makes its point the current one.
class TSbernaF : public QDialog
{
    Q_OBJECT
public:
    // Opens the guide on its first entries and then, when the code names an
    // enabled point, positions everything on that point.
    TSbernaF(TDM &dm, const QString &code, QWidget *parent = nullptr);
    ~TSbernaF() override;

    // The number box: the code OK takes.
    QString numberText() const;
    // The point shown under "Aktuální sběrna", if any.
    const std::optional<CollectionPoint> &currentPoint() const { return m_sberna; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    // The search grid's columns as wide as their header and texts, the designed widths
    // being minimums; the last one fills the rest.
    void fitGridColumns();
    void fillGridWidth();
    void showCurrent();
    void openSberna(const QString &code);

    // The guide's lists; each move re-reads the lists below it on their first rows.
    void scrollKraje(int row);
    void scrollOkresy(int row);
    void scrollObce(int row);
    void scrollSberny(int row);
    void qrSbernyAfterScroll();
    void positionGuide(const CollectionPoint &point);

    void BitBtn3Click();
    void btFindClick();
    void BitBtn1Click();
    void qrSbernaFindAfterScroll(int row);

    TDM &m_dm;
    CollectionPoints m_points;
    PointSearch &m_search;
    QString m_idwebu;

    QList<Place> m_kraje, m_okresy, m_obce;
    QList<CollectionPoint> m_sberny;
    int m_sbernyRow = -1;
    bool m_sbernyAfterScrollAttached = true;
    bool m_created = false;
    int m_lastColumnMinimum = 0;
    std::optional<CollectionPoint> m_sberna;

    QTabWidget *m_pages = nullptr;
    QWidget *m_tsPruvodce = nullptr;
    QWidget *m_tsVyber = nullptr;
    QWidget *m_tsHledani = nullptr;
    QComboBox *m_cbKraj = nullptr;
    QComboBox *m_cbOkres = nullptr;
    QComboBox *m_cbObec = nullptr;
    QComboBox *m_cbSberna = nullptr;
    QStandardItemModel *m_sbernyModel = nullptr;
    QLineEdit *m_edCislo = nullptr;
    QPushButton *m_btHledej = nullptr;
    QLineEdit *m_edFind = nullptr;
    QPushButton *m_btFind = nullptr;
    QTableView *m_grid = nullptr;
    class FindModel;
    FindModel *m_findModel = nullptr;
    QLabel *m_lbNazev = nullptr;
    QLabel *m_lbUlice = nullptr;
    QLabel *m_lbMesto = nullptr;
    QLabel *m_lbTelefon = nullptr;
    QPushButton *m_btOK = nullptr;
};

// Lets the user choose a collection point, starting from `code`. Returns the
// chosen code, or `code` itself when the dialog is cancelled or nothing else was
// chosen. A newly chosen point also becomes the default for new orders (KOOPERANT).
QString ChooseCollectionPoint(TDM &dm, const QString &code, QWidget *parent = nullptr);
