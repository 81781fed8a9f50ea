#include "DM.h"

#include "Interaction.h"
#include "PixlaneError.h"
#include "Sql.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>

namespace {

QAtomicInt connectionCounter;
constexpr int kBusyTimeoutMs = 5000;

const QString kGetConfig = QStringLiteral("select HODNOTA from KONFIGURACE where KOD=:KOD");
const QString kUpdateConfig = QStringLiteral("update konfigurace set HODNOTA=:HODNOTA where KOD=:KOD");
const QString kInsertConfig =
    QStringLiteral("insert into konfigurace (KOD, HODNOTA) select :KOD, :HODNOTA "
                   "where not exists (select 1 from konfigurace where KOD=:KOD)");

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw PixlaneError(QCoreApplication::translate("DM", "Nelze vytvořit složku %1")
                               .arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QDir::separator();
}

TDM::TDM(const QString &homeFolder, Interaction &ui)
    : m_home(withTrailingSeparator(homeFolder)), m_ui(ui), m_keys(ScramblerKeys::load(m_home))
{
}

TDM::~TDM()
{
    // The last connection to close copies the log into the file and removes the log
    // and its index; SQLite does that only when no other connection (a driver check
    // that opened the log read-only, say) is still open, which then leaves them for
    // the next client. The file stays in log mode: switching it back would need an
    // exclusive lock at every start, which a writer of another program refuses at once.
    m_user = QSqlDatabase();
    m_master = QSqlDatabase();
    for (const QString &name : {m_userName, m_masterName})
        if (!name.isEmpty() && QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
}

const QStringList &TDM::userTables()
{
    static const QStringList tables = {QStringLiteral("zakazka"), QStringLiteral("soubor"), QStringLiteral("archiv"),
                                       QStringLiteral("konfigurace")};
    return tables;
}

const QStringList &TDM::masterTables()
{
    static const QStringList tables = {
        QStringLiteral("prace"),       QStringLiteral("popis_prace"), QStringLiteral("prace_skupina"),
        QStringLiteral("cenik"),       QStringLiteral("kooperant"),   QStringLiteral("lokace"),
        QStringLiteral("maska"),       QStringLiteral("maska_preklad"), QStringLiteral("maska_okno"),
        QStringLiteral("konfigurace"),
    };
    return tables;
}

QString TDM::userDatabaseMissingMessage()
{
    return QCoreApplication::translate("TDM", "Chybí uživatelská databáze USER.MDB");
}
QString TDM::masterDatabaseMissingMessage()
{
    return QCoreApplication::translate("TDM", "Chybí master databáze MASTER.MDB");
}

const QStringList &TDM::seededKeys()
{
    static const QStringList keys = {
        QStringLiteral("LESK"), QStringLiteral("PRACE"), QStringLiteral("KOOPERANT"),
        QStringLiteral("ARCHIVPATH"), QStringLiteral("OUTPATH"), QStringLiteral("MOPPATH"),
        QStringLiteral("USERNAME"), QStringLiteral("PASSWORD"), QStringLiteral("HTTPUSEPROXY"),
        QStringLiteral("HTTPPROXYSERVER"), QStringLiteral("HTTPPROXYPORT"), QStringLiteral("HTTPPROXYUSER"),
        QStringLiteral("HTTPPROXYPASSWORD"), QStringLiteral("FTPTIMEOUT"), QStringLiteral("FTPCONNECTION"),
        QStringLiteral("FTPPROXYSERVER"), QStringLiteral("FTPSOCKSSERVER"), QStringLiteral("FTPSOCKSPORT"),
        QStringLiteral("FTPSOCKSUSER"), QStringLiteral("FTPSOCKSPASSWORD"), QStringLiteral("QUALITYWARNING"),
    };
    return keys;
}

QSqlDatabase TDM::open(const QString &file, const QString &connectionName, const QStringList &tables)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw PixlaneError(QCoreApplication::translate("TDM", "Chybí ovladač databáze SQLite (QSQLITE)."));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    // Long enough to ride out another program (the driver check) holding the file briefly.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open())
        Sql::fail(db, db.lastError());
    // A damaged or foreign file opens fine, and SQLite reads a damaged page only when
    // a statement meets it: the client would run on half its data. The quick check
    // reads every page (about 20 ms for 3,000 orders with 30,000 items), so it runs
    // at every start, before anything is written.
    Sql::checkDatabase(db, tables);
    Sql::run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    Sql::installCzechFolding(db);
    return db;
}

namespace {

// Entering log mode needs the file alone for a moment. SQLite does not wait for a
// writer of another program that holds the file in journal mode (it would deadlock
// with it), so the wait of the busy timeout is done here.
void useWriteAheadLog(const QSqlDatabase &db)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            const QString mode = Sql::toText(Sql::scalar(db, QStringLiteral("PRAGMA journal_mode")));
            if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
                return;
            Sql::run(db, QStringLiteral("PRAGMA journal_mode = WAL"));
            return;
        } catch (const Sql::DatabaseError &e) {
            if (e.fault() != Sql::Fault::Locked || waited.elapsed() > kBusyTimeoutMs)
                throw;
        }
        QThread::msleep(50);
    }
}

} // namespace

void TDM::OpenDatabases()
{
    const QString userFile = m_home + QStringLiteral("User.mdb");
    const QString masterFile = m_home + QStringLiteral("Master.mdb");
    if (!QFileInfo::exists(userFile))
        throw PixlaneError(userDatabaseMissingMessage());
    if (!QFileInfo::exists(masterFile))
        throw PixlaneError(masterDatabaseMissingMessage());
    const int n = connectionCounter.fetchAndAddRelaxed(1);
    m_userName = QStringLiteral("pixlane-user-%1").arg(n);
    m_masterName = QStringLiteral("pixlane-master-%1").arg(n);
    m_user = open(userFile, m_userName, userTables());
    // The user's file is written all the time: a write-ahead log keeps every commit
    // safe from a crash of the program without a disk flush per commit, which
    // would otherwise also flush every picture just copied into the archive.
    useWriteAheadLog(m_user);
    Sql::run(m_user, QStringLiteral("PRAGMA synchronous = NORMAL"));
    m_master = open(masterFile, m_masterName, masterTables());
}

void TDM::CloseMaster()
{
    if (m_master.isValid())
        m_master.close();
}

void TDM::ReopenMaster()
{
    if (!m_master.isValid())
        throw PixlaneError(masterDatabaseMissingMessage());
    m_master.close();
    if (!m_master.open())
        Sql::fail(m_master, m_master.lastError());
    Sql::checkDatabase(m_master, masterTables());
    Sql::run(m_master, QStringLiteral("PRAGMA foreign_keys = ON"));
    Sql::installCzechFolding(m_master);
}

void TDM::SeedConfig()
{
    Sql::Transaction tx(m_user);
    for (const QString &key : seededKeys()) {
        QString value;
        if (key == QLatin1String("LESK"))
            value = QStringLiteral("True");
        else if (key == QLatin1String("HTTPUSEPROXY"))
            value = QStringLiteral("False");
        else if (key == QLatin1String("FTPTIMEOUT"))
            value = QStringLiteral("15");
        else if (key == QLatin1String("FTPCONNECTION"))
            value = QStringLiteral("0");
        else if (key == QLatin1String("QUALITYWARNING"))
            value = QStringLiteral("ANO");
        InitConfig(key, value);
    }
    tx.commit();
}

void TDM::Start()
{
    OpenDatabases();
    SeedConfig();
    CheckPaths();
}

QString TDM::damagedDatabase() const
{
    const std::pair<QSqlDatabase, const QStringList *> files[] = {{m_user, &userTables()},
                                                                  {m_master, &masterTables()}};
    for (const auto &[db, tables] : files) {
        if (!db.isOpen())
            continue;
        try {
            Sql::checkDatabase(db, *tables);
        } catch (const Sql::DatabaseError &e) {
            if (e.fault() == Sql::Fault::Damaged)
                return e.file();
        }
    }
    return {};
}

QString TDM::GetConfig(const QString &key) const
{
    return Sql::toText(Sql::scalar(m_user, kGetConfig, {{"KOD", key.toUpper()}}));
}

void TDM::SetConfig(const QString &key, const QString &value)
{
    const QString k = key.toUpper();
    QSqlQuery q = Sql::run(m_user, kUpdateConfig, {{"HODNOTA", value}, {"KOD", k}});
    if (q.numRowsAffected() == 0)
        InitConfig(k, value);
}

void TDM::InitConfig(const QString &key, const QString &defaultValue)
{
    Sql::run(m_user, kInsertConfig, {{"KOD", key.toUpper()}, {"HODNOTA", defaultValue}});
}

QString TDM::GetMasterConfig(const QString &key) const
{
    return Sql::toText(Sql::scalar(m_master, kGetConfig, {{"KOD", key}}));
}

void TDM::UpdateConfigRow(const QString &key, const QVariant &value)
{
    const QVariant stored = value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : value;
    Sql::run(m_user, kUpdateConfig, {{"HODNOTA", stored}, {"KOD", key.toUpper()}});
}

void TDM::CheckPaths()
{
    QString archive = GetConfig(QStringLiteral("ARCHIVPATH"));
    if (archive.isEmpty())
        archive = QDir::toNativeSeparators(m_home + QStringLiteral("ARCHIVE"));
    archive = withTrailingSeparator(archive);
    SetConfig(QStringLiteral("ARCHIVPATH"), archive);
    makeFolder(archive);
    ArchivePath = archive;

    QString transfer = GetConfig(QStringLiteral("OUTPATH"));
    if (transfer.isEmpty())
        transfer = QDir::toNativeSeparators(m_home + QStringLiteral("TRANSFER"));

    // An empty medium means "none chosen" here; there is no drive A: to fall back to.
    MediaPath = GetConfig(QStringLiteral("MOPPATH"));
#ifdef Q_OS_WIN
    if (MediaPath.isEmpty())
        MediaPath = QStringLiteral("A:\\");
#endif

    QString quality = GetConfig(QStringLiteral("QUALITYWARNING"));
    if (quality.isEmpty())
        quality = QStringLiteral("ANO");
    QualityWarning = quality == QLatin1String("ANO");

    transfer = withTrailingSeparator(transfer);
    SetConfig(QStringLiteral("OUTPATH"), transfer);
    makeFolder(transfer);
    TransferPath = transfer;
}
