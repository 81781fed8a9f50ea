#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QPushButton;
class QTableView;
class MaskDownloadModel;
class TDM;

// "Stažení masek": the catalogue's masks in the running language with their
// installed flag; "&Stáhni" downloads the selected ones through the transfer
// window and then recomputes every installed flag. Created once at program
// start; the transfer window's "&Masky" shows it modally.
class TMaskaDownloadF : public QDialog
{
    Q_OBJECT
public:
    // The batch of the transfer window: downloads the masks of the given IDs,
    // reports its failures itself, returns the IDs that failed.
    using Downloader = std::function<QList<int>(const QList<int> &ids)>;

    TMaskaDownloadF(TDM &dm, Downloader download, QWidget *parent = nullptr);
    ~TMaskaDownloadF() override;

    // Reads the grid's query again (done each time the window is shown).
    void FormShow();
    // "&Stáhni": the selected rows in the grid's order, then the flags and the grid.
    void BitBtn1Click();
    // The IDs of the selected rows in the grid's order.
    QList<int> selectedIds() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDM &m_dm;
    Downloader m_download;
    MaskDownloadModel *m_model = nullptr;
    QTableView *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
};
