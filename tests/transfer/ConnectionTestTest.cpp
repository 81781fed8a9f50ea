/*
 * Drives TransferEngine::testConnection against the LabStandIn HTTP server and the fixture's FTP
 * server. It checks the messages shown through ui, the requests the laboratory recorded, and the
 * bodies passed to the update-check callback. The tests show the order of checks: the FTP login
 * comes first, and a failure there stops before any HTTP request. Next comes
 * offline/test_connection, whose only accepted reply lets one offline/test_center request go out
 * per confirmed order. Errors are shown as texts, and testConnection returns false.
 */
#include "TransferFixture.h"

namespace {

using ConnectionTest = TransferFixture;

TEST_F(ConnectionTest, PassesAndAsksForEveryConfirmedOrdersPoint)
{
    const int a = confirmedOrder(1, QStringLiteral("LUM-101"));
    const int media = confirmedOrder(1, QStringLiteral("LUM-102"));
    const int b = confirmedOrder(1, QStringLiteral("LUM-101"));
    // The second order is turned into a media order with IDCentra -1. It must still get its own
    // point request.
    setColumn(media, "IDCentra", -1);
    Q_UNUSED(a) Q_UNUSED(b)
    QStringList offered;
    auto e = engine();
    // The callback records every body offered for the update check. Exactly one is expected, the
    // body of the connection check.
    e->setUpdateCheck([&](const QString &body) { offered << body; });

    EXPECT_TRUE(e->testConnection());
    EXPECT_EQ(offered, QStringList{QStringLiteral("verze=2.0.2.13;datum=2004-05-12")});
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::testPassedText()});
    const QList<LabStandIn::Request> requests = lab.requests();
    // Four requests: one connection check, then one point check for each of the three orders.
    // LUM-101 is asked twice because two orders use it.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].target, "offline/test_connection");
    // One request per order, media orders included, in order of their numbers.
    EXPECT_EQ(requests[1].query("center"), QStringLiteral("LUM-101"));
    EXPECT_EQ(requests[2].query("center"), QStringLiteral("LUM-102"));
    EXPECT_EQ(requests[3].query("center"), QStringLiteral("LUM-101"));
    for (const LabStandIn::Request &r : requests) {
        EXPECT_EQ(r.accept, "text/html, */*");
        EXPECT_EQ(r.userAgent, "Mozilla/3.0 (compatible; Indy Library)");
        // Every request carries the same Accept and User-Agent headers and Basic authentication.
        // The token is the base64 of "user:password" taken from the fixture's HTTP login.
        EXPECT_EQ(r.authorization, "Basic " + QByteArray("klient:http heslo&1").toBase64());
    }
    // The FTP login was the laboratory's.
    EXPECT_TRUE(ftp.log().contains(QStringLiteral("USER laborator")));
}

TEST_F(ConnectionTest, WrongFtpPasswordSendsNoHttpRequest)
{
    confirmedOrder(1);
    master(QStringLiteral("FTPPASSWORD"), scrambled(QStringLiteral("spatne")));
    auto e = engine();
    EXPECT_FALSE(e->testConnection());
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::ftpTestFailedText()});
    EXPECT_TRUE(lab.requests().isEmpty());
}

TEST_F(ConnectionTest, RefusedPointIsNamedOncePerOrderAndTheOthersAreStillAsked)
{
    confirmedOrder(1, QStringLiteral("LUM-103"));
    confirmedOrder(1, QStringLiteral("LUM-101"));
    confirmedOrder(1, QStringLiteral("LUM-103"));
    // Only LUM-103 is refused, with 406. Both orders using it show the refusal text, then the
    // overall HTTP failure text follows, and all three point requests are still sent.
    lab.setHandler([this](const LabStandIn::Request &r) -> LabStandIn::Reply {
        if (r.path() == "offline/test_center" && r.query("center") == QLatin1String("LUM-103"))
            return {406, "zakazano"};
        return laboratory(r);
    });
    auto e = engine();
    EXPECT_FALSE(e->testConnection());
    const QString refused = TransferEngine::pointRefusedText(QStringLiteral("LUM-103"));
    EXPECT_EQ(refused, QStringLiteral("Vámi vybraná sběrna LUM-103 již byla zakázaná, prosím zaktualizujte si databázi ! "));
    EXPECT_EQ(ui.texts(), (QStringList{refused, refused, TransferEngine::httpTestFailedText()}));
    EXPECT_EQ(count("offline/test_center"), 3);
}

TEST_F(ConnectionTest, PointCodeWithBlankAndAmpersandArrivesIntact)
{
    const int id = confirmedOrder(1);
    setColumn(id, "Kooperant", QStringLiteral("LUM 1&center=x+y%"));
    auto e = engine();
    EXPECT_TRUE(e->testConnection());
    ASSERT_EQ(lab.requests().size(), 2);
    EXPECT_EQ(lab.requests()[1].query("center"), QStringLiteral("LUM 1&center=x+y%"));
}

TEST_F(ConnectionTest, OtherSuccessOfTheConnectionCheckShowsItsBody)
{
    confirmedOrder(1);
    // Every request is answered with 202 and a text body. This is neither a pass nor an error
    // status, so the body is shown, the HTTP test fails, no update check is offered and no point
    // is asked.
    lab.setHandler([](const LabStandIn::Request &) -> LabStandIn::Reply { return {202, "Služba je v údržbě"}; });
    bool offered = false;
    auto e = engine();
    e->setUpdateCheck([&](const QString &) { offered = true; });
    EXPECT_FALSE(e->testConnection());
    EXPECT_FALSE(offered);
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Služba je v údržbě"), TransferEngine::httpTestFailedText()}));
    EXPECT_EQ(count("offline/test_center"), 0);
}

TEST_F(ConnectionTest, ErrorStatusAndRedirectAreErrorsAndNotFollowed)
{
    // The handler captures status by reference. That works because each engine runs inside its own
    // loop iteration. ui.clear() keeps the two iterations' messages apart.
    for (int status : {500, 302}) {
        ui.clear();
        lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
            if (r.path() == "offline/test_connection")
                return {status, "porucha", status == 302 ? QByteArray("/lab/offline/jinam") : QByteArray()};
            return laboratory(r);
        });
        auto e = engine();
        EXPECT_FALSE(e->testConnection()) << status;
        ASSERT_EQ(ui.shown.size(), 2) << status;
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("porucha"));
        EXPECT_EQ(ui.shown[1].kind, QStringLiteral("error"));
        // For both 500 and 302 the body is shown first, then an error naming the status. The
        // redirect's Location is not followed, as the zero count of offline/jinam below confirms.
        EXPECT_TRUE(ui.shown[1].text.contains(QString::number(status))) << ui.shown[1].text.toStdString();
    }
    EXPECT_EQ(count("offline/jinam"), 0);
}

TEST_F(ConnectionTest, EnvironmentProxiesDoNotApply)
{
    confirmedOrder(1);
    // Every common proxy variable points at port 9 on the local host, where the unreachable-server
    // test in LabNetTest also expects no listener. A client that honoured them would fail the
    // test.
    const char *names[] = {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy", "ftp_proxy", "FTP_PROXY"};
    for (const char *name : names)
        qputenv(name, "http://127.0.0.1:9");
    qputenv("NO_PROXY", "");
    auto e = engine();
    const bool passed = e->testConnection();
    // The variables are cleared before the expectation, so they are removed even when the test
    // fails.
    for (const char *name : names)
        qunsetenv(name);
    qunsetenv("NO_PROXY");
    EXPECT_TRUE(passed) << ui.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
