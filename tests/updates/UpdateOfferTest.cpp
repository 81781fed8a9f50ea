#include "PackageSignature.h"
#include "UpdateSupport.h"

namespace {

struct BodyCase {
    const char *label;
    QString body, version, stamp;
};
void PrintTo(const BodyCase &c, std::ostream *os) { *os << c.label; }

class ParseBody : public ::testing::TestWithParam<BodyCase> {};

// Parses one body and compares both fields with the expected strings exactly.
TEST_P(ParseBody, VersionAndStamp)
{
    const ServerVersions v = ParseTestConnectionBody(GetParam().body);
    EXPECT_EQ(v.clientVersion, GetParam().version);
    EXPECT_EQ(v.masterStamp, GetParam().stamp);
}

// As these cases show, the version runs from after the first `=` (or from the start when there is
// none) to the `;`, and is empty when no `;` exists. The stamp is everything after the last `=`,
// or the whole body.
INSTANTIATE_TEST_SUITE_P(
    Updates, ParseBody,
    ::testing::Values(BodyCase{"plain", "a=2.0.2.13;b=2004-05-12", "2.0.2.13", "2004-05-12"},
                      BodyCase{"trailing line break kept", "a=1;b=2004\r\n", "1", "2004\r\n"},
                      BodyCase{"no semicolon: empty version", "a=2.0,b=2004", "", "2004"},
                      BodyCase{"one equals sign: stamp too", "a=2004", "", "2004"},
                      BodyCase{"names not examined", "x=1;=2", "1", "2"},
                      BodyCase{"no equals sign at all", "abc;def", "abc", "abc;def"}),
    [](const auto &info) { return std::to_string(info.index); });

using UpdateOffer = UpdateFixture;

// The questions of one test, in order.
QStringList questionsOf(ScriptedInteraction &ui)
{
    return ui.texts(QStringLiteral("yesno"));
}

// No answers are queued, so both questions go unanswered. The second round shows that declining
// does not stop the next connection test from asking again.
TEST_F(UpdateOffer, ClientFirstThenMasterAndDecliningAsksAgain)
{
    makePortable();
    testConnectionBody = "verze=9.9.9.9;datum=2030-01-01";
    auto e = updatingEngine();
    for (int round = 0; round < 2; ++round) {
        ui.clear();
        EXPECT_TRUE(e->testConnection());
        EXPECT_EQ(questionsOf(ui), (QStringList{Updates::clientQuestion(QStringLiteral("2.0.2.13"), QStringLiteral("9.9.9.9")),
                                               Updates::masterQuestion(QStringLiteral("2030-01-01"))}));
        EXPECT_TRUE(ui.texts(QStringLiteral("information")).contains(TransferEngine::testPassedText()));
    }
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")).first(),
              QStringLiteral("Verze vašeho klienta je 2.0.2.13 a aktuální je 9.9.9.9. Chcete klienta aktualizovat?"));
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")).last(),
              QStringLiteral("Existuje aktualnejsi verze master DB = 2030-01-01. Chcete ji aktualizovat?"));
    EXPECT_FALSE(e->clientMustEnd());
    // Declined offers download nothing.
    for (const QString &line : ftp.log())
        EXPECT_FALSE(line.startsWith(QLatin1String("RETR"))) << line.toStdString();
    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("DATUMDB")), QStringLiteral("2025-06-02"));
}

struct OfferCase {
    const char *label;
    QByteArray body;
    QStringList questions;
};
void PrintTo(const OfferCase &c, std::ostream *os) { *os << c.label; }

class OfferTable : public UpdateFixture, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTable, OnlyWhatDiffersIsOffered)
{
    makePortable();
    testConnectionBody = GetParam().body;
    auto e = updatingEngine();
    EXPECT_TRUE(e->testConnection());
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")), GetParam().questions);
}

// Values are compared for difference, not order. An older server version, a trailing CRLF, or an
// extra character each trigger a question.
INSTANTIATE_TEST_SUITE_P(
    Updates, OfferTable,
    ::testing::Values(
        OfferCase{"both current", "v=2.0.2.13;d=2025-06-02", {}},
        OfferCase{"stamp with a line break", "v=2.0.2.13;d=2025-06-02\r\n",
                  {Updates::masterQuestion(QStringLiteral("2025-06-02\r\n"))}},
        OfferCase{"older version offered too", "v=2.0.2.12;d=2025-06-02",
                  {Updates::clientQuestion(QStringLiteral("2.0.2.13"), QStringLiteral("2.0.2.12"))}},
        OfferCase{"any difference counts", "v=2.0.2.13;d=2025-06-02x", {Updates::masterQuestion(QStringLiteral("2025-06-02x"))}},
        OfferCase{"no semicolon: empty version", "d=2025-06-02",
                  {Updates::clientQuestion(QStringLiteral("2.0.2.13"), QString())}}),
    [](const auto &info) { return std::to_string(info.index); });

// The updater is present but the portable marker is not. The client question becomes an
// information text, while the master question is still asked.
TEST_F(UpdateOffer, AClientOfThePackageManagerIsToldWhereItsUpdatesComeFrom)
{
    // No marker: not a portable folder.
    writeAll(programFolder + Updates::updaterName(), "#!/bin/sh\n", true);
    testConnectionBody = "v=9.9.9.9;d=2030-01-01";
    auto e = updatingEngine();
    EXPECT_TRUE(e->testConnection());
    EXPECT_TRUE(ui.texts(QStringLiteral("information"))
                    .contains(Updates::systemInstallText(QStringLiteral("2.0.2.13"), QStringLiteral("9.9.9.9"))));
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")), QStringList{Updates::masterQuestion(QStringLiteral("2030-01-01"))});
}

TEST_F(UpdateOffer, AcceptingTheClientUpdateStartsTheUpdaterAndEndsTheClient)
{
    makePortable();
    publishClientPackage({{QStringLiteral("Pixlane"), "#!/bin/sh\necho nový\n"}});
    testConnectionBody = "v=9.9.9.9;d=2030-01-01";
    ui.queue(Interaction::Answer::Yes);
    // Only one question is asked, because accepting the client update ends the client first.
    ui.queue(Interaction::Answer::Yes); // would accept the master too, were it asked
    auto e = updatingEngine();
    EXPECT_TRUE(e->testConnection());
    EXPECT_TRUE(e->clientMustEnd());
    // The master question counts as declined; the catalogue stays.
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")).size(), 1);
    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("DATUMDB")), QStringLiteral("2025-06-02"));
    // Started in the program folder (a blank in its path) with an argument list.
    const QStringList args = updaterArguments();
    // The updater script writes its working folder and each argument on its own line, so three
    // lines mean the folder plus two arguments.
    ASSERT_EQ(args.size(), 3) << args.join(QLatin1Char('|')).toStdString();
    // Both sides are canonicalised, since `pwd` and the fixture's path may spell the same folder
    // differently.
    EXPECT_EQ(QDir(args[0]).canonicalPath(), QDir(programFolder).canonicalPath());
    EXPECT_EQ(args[1], QStringLiteral("Pixlane.zip"));
    EXPECT_EQ(args[2], QStringLiteral("Pixlane"));
    EXPECT_EQ(readAll(programFolder + QStringLiteral("Pixlane.zip")),
              readAll(downloadDir() + Updates::serverPackageName()));
    EXPECT_TRUE(QFileInfo::exists(programFolder + QStringLiteral("Pixlane.zip.sig")));
    // Anonymous, with the fixed password, passive.
    const QStringList log = ftp.log();
    EXPECT_TRUE(log.contains(QStringLiteral("USER Anonymous")));
    EXPECT_TRUE(log.contains(QStringLiteral("PASS ") + Updates::anonymousPassword()));
    for (const QString &line : log) {
        EXPECT_FALSE(line.startsWith(QLatin1String("PORT")) || line.startsWith(QLatin1String("EPRT"))) << line.toStdString();
        // No log line may contain `kFtpPassword`.
        EXPECT_FALSE(line.contains(QLatin1String(kFtpPassword)));
    }
}

struct RefusedCase {
    const char *label;
    // `tamper` flips a byte after signing, `signature` publishes a `.sig`, and `foreignKey` trusts
    // an unrelated key in the home folder.
    bool tamper, signature, foreignKey;
};
void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.label; }

class RefusedPackage : public UpdateFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPackage, IsDeletedAndNeverHandedToTheUpdater)
{
    makePortable();
    // Overwrites the home folder's trusted key with a fresh one, so the fixture's signature no
    // longer verifies.
    if (GetParam().foreignKey)
        TestKeys::generate().trustIn(home.path());
    publishClientPackage({{QStringLiteral("Pixlane"), "#!/bin/sh\necho cizí\n"}}, GetParam().tamper, GetParam().signature);
    testConnectionBody = "v=9.9.9.9;d=2025-06-02";
    ui.queue(Interaction::Answer::Yes);
    auto e = updatingEngine();
    EXPECT_TRUE(e->testConnection());
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).contains(PackageSignature::refusalText()));
    EXPECT_FALSE(e->clientMustEnd());
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("Pixlane.zip")));
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("Pixlane.zip.sig")));
    // Waits up to 700 ms for the updater's argument file; a refused package must never start it.
    EXPECT_TRUE(updaterArguments(700).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Updates, RefusedPackage,
                         ::testing::Values(RefusedCase{"tampered after signing", true, true, false},
                                           RefusedCase{"no signature on the server", false, false, false},
                                           RefusedCase{"signed with another key", false, true, true}),
                         [](const auto &info) { return std::to_string(info.index); });

} // namespace
