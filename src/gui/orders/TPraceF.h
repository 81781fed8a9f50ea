#pragma once

#include <QDialog>

class QStandardItemModel;
class QTableView;
class TDM;

// "Ceník prací": the catalogue of print products with their prices in the running
// language, for business group 1. Made once at start; every showing reads the
// catalogue afresh, so a master database replaced meanwhile is shown as it is now.
class TPraceF : public QDialog
{
    Q_OBJECT
public:
    enum Column { ColPrace, ColPopis, ColCena, ColRezie, ColVyhotoveni, ColumnCount };

    explicit TPraceF(TDM &dm, QWidget *parent = nullptr);
    ~TPraceF() override;

    // Reads the catalogue and shows the window modally. A failed read throws and
    // shows nothing.
    void ShowModal();
    // Reads the catalogue into the grid (what every showing does first).
    void FormShow();

    QTableView *grid() const { return m_grid; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    TDM &m_dm;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};
