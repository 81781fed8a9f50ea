/*
 * Runs `TransferEngine` end to end against the real FTP server and the fixture's laboratory,
 * covering complete sends, resuming after partial or broken runs, malformed or refused laboratory
 * answers, missing files and folders, stop requests, proxy variables, the durable commit of a new
 * order number, a server killed mid-file, totals beyond 32 bits, and size answers carrying a line
 * break. Each test makes confirmed orders, may swap the laboratory handler, runs one or two
 * transfers and then checks the shown messages, the `zakazka` columns, the laboratory's request
 * log and the files the server stored.
 */
#include "TransferFixture.h"

#include "Text1250.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <sqlite3.h>

namespace {

using TransferRun = TransferFixture;

// A missing or unreadable file yields an empty array, so comparing it with real content fails.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// order.xml as confirmation wrote it, with the id the transfer puts first into line 3.
QByteArray withId(const QByteArray &xml, int id)
{
    QByteArray out = xml;
    // Seven is the length of "<order ", so the attribute lands right after the tag name; "<order
    // x" becomes `<order id="5001" x`.
    out.insert(out.indexOf("<order ") + 7, "id=\"" + QByteArray::number(id) + "\" ");
    return out;
}

TEST_F(TransferRun, SendsTwoOrdersCompletely)
{
    // As the first order, `a` gets 5001 from the default laboratory and `b` gets 5002.
    const int a = confirmedOrder(2);
    const int b = confirmedOrder(3, QStringLiteral("LUM-102"));
    const QByteArray xmlA = fileBytes(package(a) + QStringLiteral("order.xml"));
    ASSERT_TRUE(xmlA.contains("Nov\xe1kov\xe1 &amp; syn")); // Windows-1250
    // The bytes and total are captured beforehand because a successful run deletes the package
    // folder, as checked further down.
    QHash<QString, QByteArray> items;
    qint64 total = 0;
    for (int id : {a, b})
        for (const QString &name : itemFiles(id)) {
            items[name] = fileBytes(package(id) + name);
            total += items[name].size();
        }
    // Archive paths are also collected before the run, because the run removes those files.
    QStringList archive;
    for (int id : {a, b})
        for (int picture : archiveIds(id))
            archive << archiv.GetArchiveFile(picture);

    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::runSucceededText()});

    EXPECT_EQ(column(a, "IDCentra").toInt(), 5001);
    EXPECT_EQ(column(b, "IDCentra").toInt(), 5002);
    for (int id : {a, b}) {
        EXPECT_EQ(column(id, "Status").toInt(), 2);
        EXPECT_FALSE(column(id, "DatumOdeslani").isNull());
        EXPECT_FALSE(QFileInfo::exists(package(id))) << id;
        const QString dir = serverDir(column(id, "IDCentra").toInt());
        for (const QString &name : itemFiles(id))
            EXPECT_EQ(fileBytes(dir + name), items[name]) << name.toStdString();
    }
    // The rewrite changed nothing but the id: same code page, same line ends.
    EXPECT_EQ(fileBytes(serverDir(5001) + QStringLiteral("order.xml")), withId(xmlA, 5001));
    for (const QString &file : archive)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();

    // Each order follows the pattern new, one `test_file` per file (`order.xml` plus its
    // pictures), then finish: three checks for `a` with its two pictures and four for `b` with its
    // three.
    EXPECT_EQ(lab.paths(), (QList<QByteArray>{"offline/new", "offline/test_file", "offline/test_file", "offline/test_file",
                                              "offline/finish", "offline/new", "offline/test_file", "offline/test_file",
                                              "offline/test_file", "offline/test_file", "offline/finish"}));
    // Each number is asked for on a connection of its own, used for nothing else.
    const QList<LabStandIn::Request> requests = lab.requests();
    for (const LabStandIn::Request &r : requests) {
        if (r.path() != "offline/new")
            continue;
        for (const LabStandIn::Request &other : requests) {
            if (&other != &r) {
                EXPECT_NE(other.connection, r.connection);
            }
        }
    }
    // The other requests do share their connection.
    EXPECT_EQ(requests[1].connection, requests[4].connection);
    EXPECT_EQ(requests[1].query("soubor"), QStringLiteral("order.xml"));
    EXPECT_EQ(requests[1].query("zakazka"), QStringLiteral("5001"));
    // The first picture's check comes right after `order.xml`, so `order.xml` goes first.
    EXPECT_EQ(requests[2].query("soubor"), itemFiles(a)[0]);

    // Directories are entered, never made; the totals count the pictures only.
    const QStringList log = ftp.log();
    EXPECT_FALSE(log.filter(QStringLiteral("MKD")).size());
    // Seven uploads: five pictures plus one `order.xml` for each of the two orders.
    EXPECT_EQ(stored().size(), 7);
    EXPECT_EQ(observer.totalMaximum, total);
    EXPECT_EQ(observer.maxTotalDone, total);
    EXPECT_TRUE(observer.operations.contains(QStringLiteral("Uzavírám zakázku")));
}

TEST_F(TransferRun, NothingToSendSucceedsAtOnce)
{
    const int media = confirmedOrder(1);
    // An IDCentra of -1 keeps the order out of the run, so no request is made and its status and
    // package stay as they were.
    setColumn(media, "IDCentra", -1);
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::runSucceededText()});
    EXPECT_TRUE(lab.requests().isEmpty());
    EXPECT_EQ(column(media, "Status").toInt(), 1);
    EXPECT_TRUE(QFileInfo::exists(package(media)));
}

TEST_F(TransferRun, ResumeSendsOnlyWhatTheServerLacks)
{
    // An earlier run got number 7300 and one picture across, then broke off
    // before order.xml learnt its id.
    const int id = confirmedOrder(3);
    const QByteArray xml = fileBytes(package(id) + QStringLiteral("order.xml"));
    setColumn(id, "IDCentra", 7300);
    QDir().mkpath(serverDir(7300));
    const QStringList names = itemFiles(id);
    // With this copy already present, `test_file` reports the full size for `names[1]` and the
    // engine skips it; the others are uploaded.
    QFile::copy(package(id) + names[1], serverDir(7300) + names[1]);
    qint64 total = 0;
    for (const QString &name : names)
        total += QFileInfo(package(id) + name).size();

    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(count("offline/new"), 0);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("order.xml"), names[0], names[2]}));
    EXPECT_EQ(fileBytes(serverDir(7300) + QStringLiteral("order.xml")), withId(xml, 7300));
    EXPECT_EQ(observer.maxTotalDone, total); // the picture already there still counts
    EXPECT_EQ(column(id, "Status").toInt(), 2);
}

TEST_F(TransferRun, NumberInOrderXmlIsAdoptedInsteadOfASecondNew)
{
    // The number reached order.xml, but its commit did not survive.
    const int id = confirmedOrder(1);
    const QString xmlFile = package(id) + QStringLiteral("order.xml");
    // The id is written only into `order.xml` while IDCentra stays 0; the engine must read the
    // number from the file.
    const QByteArray xml = withId(fileBytes(xmlFile), 7400);
    {
        QFile f(xmlFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    // The folder is made by hand because no `offline/new` reaches the default handler to create
    // it.
    QDir().mkpath(serverDir(7400));
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(count("offline/new"), 0);
    EXPECT_EQ(column(id, "IDCentra").toInt(), 7400);
    EXPECT_EQ(fileBytes(serverDir(7400) + QStringLiteral("order.xml")), xml);
}

TEST_F(TransferRun, NewAnsweredWithoutANumberStopsTheRun)
{
    struct Case {
        int status;
        QByteArray body;
    } cases[] = {{200, "Zakázku nelze založit"}, {202, "12a"}, {202, " 12"}, {202, "12\r\n"}, {202, "0"},
                 {202, "-5"},                     {202, ""},     {202, "99999999999"}};
    const int id = confirmedOrder(1);
    const int second = confirmedOrder(1);
    const QByteArray xml = fileBytes(package(id) + QStringLiteral("order.xml"));
    // Every case answers `offline/new` with a status other than 202 or a body that is not a plain
    // positive number in range, and the same two orders are reused for each case.
    for (const Case &c : cases) {
        ui.clear();
        lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
            if (r.path() == "offline/new")
                return {c.status, c.body};
            return laboratory(r);
        });
        auto e = engine();
        EXPECT_EQ(e->run(), TransferEngine::RunResult::Stopped) << c.body.constData();
        // The failure text is followed by the laboratory's body exactly as it was sent.
        EXPECT_EQ(ui.texts(), (QStringList{TransferEngine::runFailedText(), QString::fromUtf8(c.body)})) << c.body.constData();
        EXPECT_EQ(column(id, "IDCentra").toInt(), 0);
        EXPECT_EQ(column(second, "IDCentra").toInt(), 0); // the next order was not begun
        EXPECT_EQ(fileBytes(package(id) + QStringLiteral("order.xml")), xml);
    }
    // Across all cases, no file was checked or uploaded.
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(count("offline/test_file"), 0);
}

TEST_F(TransferRun, FinishRefusedForOneOfThreeIsFinishedByTheRerun)
{
    const int a = confirmedOrder(1), b = confirmedOrder(2), c = confirmedOrder(1);
    std::atomic<bool> refuse{true};
    lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
        // Only order `b`, which received the second number, is refused at finish; `a` and `c`
        // still complete in the same run.
        if (r.path() == "offline/finish" && r.query("zakazka") == QLatin1String("5002") && refuse)
            return {200, "ne"};
        return laboratory(r);
    });
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Failed);
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::runFailedText()});
    EXPECT_EQ(column(a, "Status").toInt(), 2);
    EXPECT_EQ(column(b, "Status").toInt(), 1);
    EXPECT_EQ(column(b, "IDCentra").toInt(), 5002);
    EXPECT_TRUE(QFileInfo::exists(package(b) + QStringLiteral("order.xml")));
    EXPECT_EQ(column(c, "Status").toInt(), 2);

    // On the rerun, `b` keeps 5002 (no new number is requested) and every file checks as complete,
    // so nothing is uploaded again.
    refuse = false;
    ui.clear();
    const int storedBefore = int(stored().size());
    const int newBefore = count("offline/new");
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::runSucceededText()});
    EXPECT_EQ(count("offline/new"), newBefore);
    EXPECT_EQ(int(stored().size()), storedBefore); // everything was there already
    EXPECT_EQ(column(b, "Status").toInt(), 2);
}

TEST_F(TransferRun, MissingItemFileIsNamedAndNothingIsMarkedSent)
{
    const int id = confirmedOrder(2);
    const QString missing = package(id) + itemFiles(id)[1];
    // The second item is removed after confirmation; `order.xml` and the first item remain.
    ASSERT_TRUE(QFile::remove(missing));
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Error);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(ui.shown[0].text.contains(QDir::toNativeSeparators(missing))) << ui.shown[0].text.toStdString();
    EXPECT_EQ(column(id, "Status").toInt(), 1);
    // The number was taken before the missing file was noticed, so it stays recorded for a later
    // run.
    EXPECT_EQ(column(id, "IDCentra").toInt(), 5001);
    EXPECT_EQ(count("offline/finish"), 0);
    EXPECT_EQ(observer.operations.last(), QStringLiteral("Operace přerušena"));
}

TEST_F(TransferRun, FileCheckRefusedOrFailingStopsTheRun)
{
    const int id = confirmedOrder(1);
    const int second = confirmedOrder(1);
    // A refusing status (200) stops the run quietly, while a server error (500) is reported as an
    // error; both leave the order unsent.
    for (int status : {200, 500}) {
        ui.clear();
        lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
            if (r.path() == "offline/test_file")
                return {status, "x"};
            return laboratory(r);
        });
        auto e = engine();
        EXPECT_EQ(e->run(), status == 200 ? TransferEngine::RunResult::Stopped : TransferEngine::RunResult::Error);
        if (status == 200) {
            EXPECT_EQ(ui.texts(), QStringList{TransferEngine::runFailedText()});
        } else {
            EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
        }
    }
    EXPECT_EQ(column(id, "Status").toInt(), 1);
    EXPECT_EQ(column(id, "IDCentra").toInt(), 5001);
    EXPECT_EQ(column(second, "IDCentra").toInt(), 0);
    // One number in total means the second run reused 5001 rather than asking again.
    EXPECT_EQ(count("offline/new"), 1); // the rerun resumed the order
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(TransferRun, MissingServerDirectoryIsAnErrorAndNeverMade)
{
    const int id = confirmedOrder(1);
    lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
        if (r.path() == "offline/new")
            return {202, "6100"}; // no directory made for it
        return laboratory(r);
    });
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Error);
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    // The engine reports the missing folder instead of creating it over FTP.
    EXPECT_FALSE(QFileInfo::exists(serverDir(6100)));
    EXPECT_EQ(column(id, "IDCentra").toInt(), 6100);
    EXPECT_EQ(column(id, "Status").toInt(), 1);
}

TEST_F(TransferRun, StopTakesEffectBeforeTheNextOrder)
{
    const int a = confirmedOrder(1), b = confirmedOrder(1);
    std::unique_ptr<TransferEngine> e = engine();
    lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
        // The stop is requested while order `a` finishes, so `a` is completed and `b` is never
        // begun.
        if (r.path() == "offline/finish")
            e->requestStop();
        return laboratory(r);
    });
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Stopped);
    EXPECT_TRUE(ui.texts().isEmpty()); // no closing message
    EXPECT_EQ(column(a, "Status").toInt(), 2);
    EXPECT_EQ(column(b, "Status").toInt(), 1);
    EXPECT_EQ(column(b, "IDCentra").toInt(), 0);
}

TEST_F(TransferRun, EnvironmentProxiesDoNotApply)
{
    const int id = confirmedOrder(1);
    const char *names[] = {"http_proxy", "ALL_PROXY", "all_proxy", "ftp_proxy"};
    for (const char *name : names)
        qputenv(name, "socks5://127.0.0.1:9");
    auto e = engine();
    const TransferEngine::RunResult result = e->run();
    // The variables are cleared before any assertion can end the test, so they do not reach later
    // tests.
    for (const char *name : names)
        qunsetenv(name);
    EXPECT_EQ(result, TransferEngine::RunResult::Succeeded) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column(id, "Status").toInt(), 2);
}

TEST_F(TransferRun, MarkOrderSentByNumberOnlyForConfirmedOrders)
{
    const int id = confirmedOrder(1);
    const int inProgress = orders.CreateOrder(Orders::Normal, {});
    auto e = engine();
    // Returns false for an order that is not confirmed, for an id that does not exist and, further
    // down, for an order already sent.
    EXPECT_FALSE(e->MarkOrderSent(inProgress));
    EXPECT_FALSE(e->MarkOrderSent(99999));
    EXPECT_EQ(column(inProgress, "Status").toInt(), 0);
    EXPECT_TRUE(e->MarkOrderSent(id));
    EXPECT_EQ(column(id, "Status").toInt(), 2);
    EXPECT_FALSE(QFileInfo::exists(package(id)));
    EXPECT_FALSE(e->MarkOrderSent(id));
}

TEST_F(TransferRun, PictureSharedWithAnOrderNotSentKeepsItsFile)
{
    const int id = confirmedOrder(1);
    const int picture = archiveIds(id)[0];
    const int other = orders.CreateOrder(Orders::Normal, {});
    // A second order now refers to the same archive picture, so sending the first must not delete
    // the file.
    ASSERT_GT(insertRow(dm->userDb(), QStringLiteral("soubor"),
                        {{QStringLiteral("ZakazkaID"), other}, {QStringLiteral("Poradi"), 1},
                         {QStringLiteral("Mnozstvi"), 1}, {QStringLiteral("ArchivID"), picture}}),
              0);
    const QString file = archiv.GetArchiveFile(picture);
    auto e = engine();
    EXPECT_TRUE(e->MarkOrderSent(id));
    EXPECT_TRUE(QFileInfo::exists(file));
}

} // namespace

namespace {

// Callback for `SQLITE_TRACE_STMT`: the last argument is the statement's SQL text, which is
// appended to the list passed as context. It must return 0.
int traceStatement(unsigned, void *context, void *, void *sql)
{
    static_cast<QStringList *>(context)->append(QString::fromUtf8(static_cast<const char *>(sql)));
    return 0;
}

TEST_F(TransferRun, NumberIsCommittedDurablyBeforeAnyFileStep)
{
    const int id = confirmedOrder(1);
    // Qt's SQLite driver keeps the `sqlite3*` inside the handle variant, so the data is read as a
    // pointer to that pointer.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(dm->userDb().driver()->handle().constData());
    QStringList statements;
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traceStatement, &statements);
    // Another connection sees only what was committed.
    std::atomic<int> committed{-1};
    const QByteArray userDb = (home.path() + QStringLiteral("User.mdb")).toUtf8();
    lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
        if (r.path() == "offline/test_file" && committed < 0) {
            sqlite3 *other = nullptr;
            // A separate read-only connection sees only committed rows, so reading 5001 proves the
            // number was committed before the first file check.
            sqlite3_open_v2(userDb.constData(), &other, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt *q = nullptr;
            sqlite3_prepare_v2(other, QStringLiteral("select IDCentra from zakazka where ZakazkaID=%1").arg(id).toUtf8().constData(),
                               -1, &q, nullptr);
            committed = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : 0;
            sqlite3_finalize(q);
            sqlite3_close(other);
        }
        return laboratory(r);
    });
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    EXPECT_EQ(committed, 5001);

    const qsizetype update = statements.indexOf(QRegularExpression(QStringLiteral("update zakazka set IDCentra.*")));
    ASSERT_GE(update, 1);
    const qsizetype full = statements.lastIndexOf(QStringLiteral("PRAGMA synchronous = FULL"), update);
    const qsizetype commit = statements.indexOf(QRegularExpression(QStringLiteral("COMMIT.*")), update);
    const qsizetype restored = statements.indexOf(QRegularExpression(QStringLiteral("PRAGMA synchronous = \\d")), update);
    EXPECT_GE(full, 0);
    EXPECT_GT(commit, update);
    EXPECT_GT(restored, commit);
    EXPECT_EQ(Sql::scalar(dm->userDb(), QStringLiteral("PRAGMA synchronous")).toInt(), 1); // NORMAL again
}

} // namespace

namespace {

TEST_F(TransferRun, ServerKilledInTheMiddleOfAFileIsResumedByTheRerun)
{
    const int id = confirmedOrder(3);
    const QStringList names = itemFiles(id);
    // A picture big enough to be cut off half way.
    const QString big = package(id) + names[1];
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Six MiB of filler replaces the second item so its upload lasts long enough to be cut off
        // after 1 MiB.
        f.write(QByteArray(6 * 1024 * 1024, 'p'));
    }
    bool killed = false;
    observer.onFileProgress = [&](qint64 done) {
        // The kill fires once, only while the observer's current object starts with "foto".
        if (!killed && done > 1024 * 1024 && observer.objects.last().startsWith(QStringLiteral("foto"))) {
            killed = true;
            ftp.kill();
        }
    };
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Error);
    ASSERT_TRUE(killed);
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(column(id, "Status").toInt(), 1);
    EXPECT_EQ(column(id, "IDCentra").toInt(), 5001);
    // The server kept a partial copy, shorter than the local file.
    EXPECT_NE(QFileInfo(serverDir(5001) + names[1]).size(), QFileInfo(big).size());

    // The laboratory is back: no second number, only what is missing or cut off.
    observer.onFileProgress = {};
    // The restart brings a new port, so `FTPPORT` is rewritten and the engine's settings are
    // reloaded.
    ftp.restart();
    master(QStringLiteral("FTPPORT"), QString::number(ftp.port()));
    e->loadSettings();
    ui.clear();
    const int storedBefore = int(stored().size());
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count("offline/new"), 1);
    // Only the cut-off file and the one after it are uploaded; `order.xml` and the first picture
    // already match.
    EXPECT_EQ(stored().mid(storedBefore), (QStringList{names[1], names[2]}));
    EXPECT_EQ(QFileInfo(serverDir(5001) + names[1]).size(), 6 * 1024 * 1024);
    EXPECT_EQ(column(id, "Status").toInt(), 2);
}

TEST_F(TransferRun, TotalsUseSixtyFourBits)
{
    const int a = confirmedOrder(2), b = confirmedOrder(1);
    // 300 pictures of 8 MB are beyond 2 GB; three of 2 GB stand in for them.
    for (int id : {a, b})
        for (int picture : archiveIds(id))
            Sql::run(dm->userDb(), QStringLiteral("update archiv set Velikost=2000000000 where ArchivID=:a"), {{"a", picture}});
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(observer.totalMaximum, Q_INT64_C(6000000000));
}

} // namespace

namespace {

TEST_F(TransferRun, StopWithAbortLeavesTheOrderToResume)
{
    const int id = confirmedOrder(2);
    const QString big = package(id) + itemFiles(id)[0];
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(6 * 1024 * 1024, 'q'));
    }
    std::unique_ptr<TransferEngine> e = engine();
    observer.onFileProgress = [&](qint64 done) {
        // Passing true aborts the file under way instead of waiting for it to finish.
        if (done > 1024 * 1024)
            e->requestStop(true);
    };
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Stopped);
    EXPECT_TRUE(ui.texts().isEmpty()); // an abandoned file is no error, and there is no closing message
    EXPECT_EQ(observer.operations.last(), QStringLiteral("Operace přerušena"));
    EXPECT_EQ(column(id, "Status").toInt(), 1);
    EXPECT_EQ(column(id, "IDCentra").toInt(), 5001);

    observer.onFileProgress = {};
    // The same engine resumes with 5001 and completes the large file.
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(count("offline/new"), 1);
    EXPECT_EQ(Pictures::read(serverDir(5001) + itemFiles(id)[0]).size(), 6 * 1024 * 1024);
}

} // namespace

namespace {

TEST_F(TransferRun, SizeWithALineBreakDoesNotMatchAndArchiveFilesAreNotNeeded)
{
    const int id = confirmedOrder(2);
    // The archive pictures are gone; the package holds its own copies.
    for (int picture : archiveIds(id))
        ASSERT_TRUE(QFile::remove(archiv.GetArchiveFile(picture)));
    lab.setHandler([this](const LabStandIn::Request &r) -> LabStandIn::Reply {
        LabStandIn::Reply reply = laboratory(r);
        if (r.path() == "offline/test_file") {
            // The server holds every file already, but says so with a line break.
            const QString name = r.query("soubor");
            // `package(1)` is this order's folder, as the assertion below requires the order id to
            // be 1.
            const QFileInfo local(package(1) + name);
            QDir().mkpath(serverDir(r.query("zakazka").toInt()));
            QFile::copy(local.filePath(), serverDir(r.query("zakazka").toInt()) + name);
            // The size is correct, but the trailing "\r\n" must make the engine treat it as a
            // mismatch and upload every file anyway.
            reply.body = QByteArray::number(QFileInfo(serverDir(r.query("zakazka").toInt()) + name).size()) + "\r\n";
        }
        return reply;
    });
    ASSERT_EQ(id, 1);
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("order.xml")} + itemFiles(id)));
}

} // namespace
