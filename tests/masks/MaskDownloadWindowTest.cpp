/*
 * Drives the transfer window TPrenosF and the mask window TMaskaDownloadF together. The mask
 * window is given a callback that records each batch of IDs and forwards it to
 * prenos.DownloadMasks, and it is given prenos as its parent. Tests click buttons with QTest and
 * read the grid through its model. passTest runs the connection test and waits for its result.
 */
#include "MaskInstallFixture.h"
#include "TMaskaDownloadF.h"
#include "TPrenosF.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace
{

class MaskWindow : public MaskFixture
{
protected:
    // Members are constructed in declaration order, so prenos exists before masky takes &prenos
    // and captures this.
    TPrenosF prenos{*dm};
    TMaskaDownloadF masky{*dm,
                          [this](const QList<int> &ids) {
                              // batches collects every call, so an empty list proves the window
                              // never asked for a download.
                              batches << ids;
                              return prenos.DownloadMasks(ids);
                          },
                          &prenos};
    QList<QList<int>> batches;

    QPushButton *button(QWidget &w, const char *name)
    {
        return w.findChild<QPushButton *>(QLatin1String(name));
    }
    QTableView *grid() { return masky.findChild<QTableView *>(QStringLiteral("DBGrid1")); }
    // Returns the display text of a model cell.
    QString cell(int row, int column) { return grid()->model()->index(row, column).data().toString(); }
    // The grid's rows as "Instalováno Jazyk Velikost Název".
    QStringList rows()
    {
        QStringList out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << QStringList{cell(r, 1), cell(r, 2), cell(r, 3), cell(r, 4)}.join(QLatin1Char(' '));
        return out;
    }
    void selectRows(const QList<int> &rows)
    {
        // The old selection is cleared first. Selecting column 1 with Rows marks the whole row.
        grid()->clearSelection();
        for (const int r : rows)
            grid()->selectionModel()->select(grid()->model()->index(r, 1),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    qint64 catalogueSize(int id)
    {
        return Sql::scalar(dm->masterDb(), QStringLiteral("select PODKLAD_VELIKOST from maska where ID=:id"),
                           {{"id", id}})
            .toLongLong();
    }
    bool passTest()
    {
        QSignalSpy finished(&prenos, &TPrenosF::testFinished);
        QTest::mouseClick(button(prenos, "btTest"), Qt::LeftButton);
        // Waits up to 20 s. && skips reading the spy when wait timed out. first().first() is the
        // bool argument of the first emission.
        return finished.wait(20000) && finished.first().first().toBool();
    }
};

TEST_F(MaskWindow, MaskyOpensTheWindowOnceATestHasPassed)
{
    int opened = 0;
    QWidget *parent = nullptr;
    // Stands in for the dialog, counting calls and recording the parent it is given.
    prenos.setMaskDownloadDialog([&](QWidget *p) {
        ++opened;
        parent = p;
    });
    prenos.show();
    // Masky stays disabled until a connection test has passed.
    EXPECT_FALSE(button(prenos, "btMasky")->isEnabled());
    ASSERT_TRUE(passTest()) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(button(prenos, "btMasky")->isEnabled());
    QTest::mouseClick(button(prenos, "btMasky"), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(parent, &prenos);

    // Not while a test uses the connection; afterwards again.
    QSignalSpy finished(&prenos, &TPrenosF::testFinished);
    QTest::mouseClick(button(prenos, "btTest"), Qt::LeftButton);
    // While the second test is running, Masky is disabled again. Once testFinished arrives, it
    // comes back.
    EXPECT_FALSE(button(prenos, "btMasky")->isEnabled());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(button(prenos, "btMasky")->isEnabled());
}

TEST_F(MaskWindow, TheGridListsTheMasksOfTheRunningLanguage)
{
    masky.show();
    EXPECT_EQ(masky.windowTitle(), QStringLiteral("Stažení masek"));
    EXPECT_EQ(button(masky, "BitBtn1")->text(), QStringLiteral("&Stáhni"));
    EXPECT_TRUE(button(masky, "BitBtn1")->isDefault());
    EXPECT_EQ(button(masky, "BitBtn2")->text(), QStringLiteral("Zavři"));
    QStringList titles;
    for (int c = 0; c < grid()->model()->columnCount(); ++c)
        if (!grid()->isColumnHidden(c))
            titles << grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Instalováno"), QStringLiteral("Jazyk"), QStringLiteral("Velikost"),
                           QStringLiteral("Název"), QStringLiteral("Popis")}));
    EXPECT_EQ(grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    // Any mode other than single selection, so several masks can be chosen at once.
    EXPECT_NE(grid()->selectionMode(), QAbstractItemView::SingleSelection);
    // Mask 4 has only an English name: not listed in the Czech client.
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("Ne CZ 108039 Vánoční přání"),
                           QStringLiteral("Ne CZ 77618 Pozdrav z dovolené"),
                           QStringLiteral("Ne CZ 0 Koláž 2×2"), QStringLiteral("Ne CZ 245760 Kalendář")}));
}

TEST_F(MaskWindow, StahniWithoutSelectionDownloadsNothingAndRecomputesTheFlags)
{
    // The upper-case name with the catalogue size should count as installed.
    write(maskFolder(2) + QStringLiteral("/DOVOLENA.JPG"), bytes(catalogueSize(2)));
    masky.show();
    QTest::mouseClick(button(masky, "BitBtn1"), Qt::LeftButton);
    // With no selection the callback is never called and no login happens. The flags are still
    // recomputed: mask 2 becomes Ano, and mask 3 is Ano because it has no background file.
    EXPECT_TRUE(batches.isEmpty());
    EXPECT_TRUE(commands({QStringLiteral("USER")}).isEmpty());
    EXPECT_EQ(cell(0, 1), QStringLiteral("Ne"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Ano"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("Ano")); // no background
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MaskWindow, StahniDownloadsTheSelectedMasksThroughTheTransferWindow)
{
    write(serverFile(1, QStringLiteral("vanoce.png")), bytes(catalogueSize(1)));
    prenos.show();
    masky.show();
    // Rows are selected in reverse. The batch below still follows the grid.
    selectRows({3, 0}); // Kalendář, whose file the laboratory lacks, and Vánoční přání
    QTest::mouseClick(button(masky, "BitBtn1"), Qt::LeftButton);

    EXPECT_EQ(batches, (QList<QList<int>>{{1, 5}})); // in the grid's order
    EXPECT_EQ(read(maskFolder(1) + QStringLiteral("/vanoce.png")), bytes(catalogueSize(1)));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Ano"));
    // Kalendář stays Ne because mask 5 is not on the server. Its failure is the single message
    // shown.
    EXPECT_EQ(cell(3, 1), QStringLiteral("Ne"));
    ASSERT_EQ(ui.shown.size(), 1) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.shown.first().text.contains(QStringLiteral("maska 5 „Kalendář“")));
    EXPECT_TRUE(masky.isEnabled());
    // The transfer window is as it was and has forgotten the download's texts.
    EXPECT_FALSE(prenos.isWorking());
    EXPECT_TRUE(button(prenos, "btTest")->isEnabled());
    EXPECT_TRUE(button(prenos, "btClose")->isEnabled());
    EXPECT_EQ(prenos.findChild<QLabel *>(QStringLiteral("lbOperace"))->text(), QString());
}

} // namespace
