// Filling the main window's order list from 10,000 orders, against the sqlite3
// command-line program reading the same rows.
#include "BenchSupport.h"

#include "DM.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TMainF.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    // Unless the caller has chosen a platform, the offscreen one is used so the bench runs without
    // a display. This has to happen before QApplication is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The first argument sets how many orders to insert, with 10000 as the default.
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    if (QProcess::execute(QStringLiteral(PIXLANE_SOURCE_DIR) + QStringLiteral("/scripts/make-home"), {home}) != 0)
        return 1;
    ScriptedInteraction ui;
    TDM dm(home, ui);
    dm.Start();
    {
        // All inserts share one transaction and are committed once after the loop.
        Sql::Transaction tx(dm.userDb());
        QSqlQuery q = Sql::prepare(dm.userDb(),
                                   QStringLiteral("insert into zakazka (Kooperant, Prace, Typ, Zakaznik, EMail, Cena, Velikost, "
                                                  "Souboru, Special, IDCentra, Pozn) values (:k, 102, :t, :z, 'a@b.cz', :c, :v, "
                                                  ":s, :sp, 0, :p)"));
        // The values cycle: Kooperant runs through LUM-101 to LUM-130, Typ through 0 to 2, and
        // Special through 0 to 3. Cena is text such as "12.5". The largest Velikost, at i = 9999,
        // is 10,369,563.
        for (int i = 0; i < count; ++i) {
            q.bindValue(QStringLiteral(":k"), QStringLiteral("LUM-%1").arg(101 + i % 30));
            q.bindValue(QStringLiteral(":t"), i % 3);
            q.bindValue(QStringLiteral(":z"), QStringLiteral("Zákazník %1").arg(i));
            q.bindValue(QStringLiteral(":c"), QString::number(i % 997) + QStringLiteral(".5"));
            q.bindValue(QStringLiteral(":v"), i * 1037);
            q.bindValue(QStringLiteral(":s"), i % 40);
            q.bindValue(QStringLiteral(":sp"), i % 4);
            q.bindValue(QStringLiteral(":p"), QStringLiteral("Poznámka k zakázce číslo %1").arg(i));
            Sql::exec(q);
        }
        tx.commit();
    }
    TMainF window;
    window.setDataModule(&dm);
    window.show();
    std::vector<double> ours;
    // Seven timed refreshes. Pending events are processed inside the timing, so queued work after
    // the refresh is counted too.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        window.RefreshOrderList();
        QCoreApplication::processEvents();
        ours.push_back(Bench::seconds(t));
    }
    // The rows actually shown are the top-level items of the LView tree.
    const int rows = window.findChild<QTreeWidget *>(QStringLiteral("LView"))->topLevelItemCount();
    std::vector<double> peer;
    for (int run = 0; run < 7; ++run)
        peer.push_back(Bench::timeShell(QStringLiteral("sqlite3 '%1/User.mdb' 'select * from zakazka where status=0' > /dev/null").arg(home)));
    std::printf("RefreshOrderList over %d orders (%d rows shown): %.3f s median (min %.3f, max %.3f; target < 0.3 s)\n", count,
                rows, Bench::median(ours), *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()));
    std::printf("ratio vs sqlite3 CLI reading the same rows: %.2f (peer median %.3f s)\n",
                Bench::median(ours) / Bench::median(peer), Bench::median(peer));
    // Exit 0 only when the median refresh is under 0.3 s.
    return Bench::median(ours) < 0.3 ? 0 : 1;
}
