/*
 * Turns every failure of Qt SQL or the SQLite C API into a DatabaseError. The SQLite code is
 * recovered (extended where the connection still holds it), mapped by faultOf, refined by looking
 * at the file and the disk, and thrown with a Czech message. A process-wide log hook counts damage
 * reports, so Transaction::commit can refuse after a read that ended early. The same code
 * registers Unicode-folding like, upper and lower on a connection. It also provides the query
 * helpers, which all throw through failQuery.
 */
#include "Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QStorageInfo>

#include <sqlite3.h>

#include <atomic>

namespace Sql {

namespace {

// Counts the CORRUPT and NOTADB reports from SQLite's log across all connections and threads. Only
// its growth matters, so relaxed ordering is enough.
std::atomic<int> damageSeen{0};

// SQLite reports every statement that aborts, and every damaged page it meets, to
// its error log, also where the caller's loop only sees next() turn false.
void logHook(void *, int code, const char *)
{
    // The low byte of an extended code is its primary code, so extended damage codes are counted
    // too.
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        damageSeen.fetch_add(1, std::memory_order_relaxed);
}

// The log must be set before SQLite initialises, which the first connection does.
const bool logHookInstalled = sqlite3_config(SQLITE_CONFIG_LOG, logHook, nullptr) == SQLITE_OK;

// The QSQLITE driver exposes its connection as a QVariant holding a sqlite3 pointer. Any other
// type name means another driver, and the pointer is read from the variant's storage.
sqlite3 *handleOf(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant h = driver->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.data());
}

QString fileOf(sqlite3 *h)
{
    const char *name = h ? sqlite3_db_filename(h, "main") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

// Qt keeps SQLite's primary code as text; the connection still holds the extended
// one (which tells a read-only folder or a full disk apart) unless another call
// has replaced it since.
int codeOf(const QSqlError &e, sqlite3 *h)
{
    // A driver code that is not a number gives -1, which raise turns into Fault::Other. Example:
    // Qt reports SQLITE_IOERR while the handle holds SQLITE_IOERR_WRITE, whose low byte is the
    // same, so the extended code is returned.
    bool ok = false;
    const int primary = e.nativeErrorCode().toInt(&ok);
    if (!ok)
        return -1;
    if (h) {
        const int extended = sqlite3_extended_errcode(h);
        if ((extended & 0xff) == (primary & 0xff))
            return extended;
    }
    return primary;
}

QString driverText(const QSqlError &e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    return text;
}

bool writable(const QString &path)
{
    return QFileInfo(path).isWritable();
}

// What the code alone cannot tell: whether an open failure is a read-only place,
// whether a disk error is a full disk.
Fault refine(Fault fault, const QString &file)
{
    if (file.isEmpty())
        return fault;
    const QFileInfo info(file);
    // A missing file stays CannotOpen. An existing one whose file or folder is not writable
    // becomes ReadOnly.
    if (fault == Fault::CannotOpen && info.exists() && (!writable(file) || !writable(info.absolutePath())))
        return Fault::ReadOnly;
    if (fault == Fault::DiskError) {
        const QStorageInfo storage(info.absolutePath());
        // Below one page of the database's size nothing more can be committed.
        if (storage.isValid() && storage.bytesAvailable() < 64 * 1024)
            return Fault::DiskFull;
    }
    return fault;
}

[[noreturn]] void raise(int code, const QString &file, const QString &text)
{
    // Code -1 skips the file checks and always gives Fault::Other.
    const Fault fault = code < 0 ? Fault::Other : refine(faultOf(code), file);
    throw DatabaseError(fault, file, code, text);
}

[[noreturn]] void failQuery(const QSqlQuery &query)
{
    sqlite3 *h = handleOf(query.driver());
    raise(codeOf(query.lastError(), h), fileOf(h), driverText(query.lastError()));
}

} // namespace

Fault faultOf(int code)
{
    // Only the low byte selects the case, so primary and extended codes map alike.
    // SQLITE_IOERR_NOMEM reports a lack of memory, not a disk failure.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Fault::Locked;
    case SQLITE_READONLY:
        return Fault::ReadOnly;
    case SQLITE_FULL:
        return Fault::DiskFull;
    case SQLITE_IOERR:
        return code == SQLITE_IOERR_NOMEM ? Fault::Other : Fault::DiskError;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Fault::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return Fault::CannotOpen;
    default:
        return Fault::Other;
    }
}

QString faultMessage(Fault fault, const QString &file, const QString &driverText)
{
    const QString name = QDir::toNativeSeparators(file);
    switch (fault) {
    case Fault::Locked:
        return QCoreApplication::translate("Sql",
                                           "Databázi %1 právě používá jiný program. Zkuste to prosím znovu.")
            .arg(name);
    case Fault::ReadOnly:
        return QCoreApplication::translate(
                   "Sql", "Do databáze %1 nelze zapisovat: soubor nebo jeho složka jsou jen pro čtení. "
                          "Povolte zápis a zkuste to znovu.")
            .arg(name);
    case Fault::DiskFull:
        return QCoreApplication::translate("Sql", "Databázi %1 nelze uložit: na disku není volné místo. "
                                                  "Uvolněte místo a zkuste to znovu.")
            .arg(name);
    case Fault::DiskError:
        return QCoreApplication::translate("Sql", "Při čtení nebo zápisu databáze %1 selhal disk. "
                                                  "Zkontrolujte disk a volné místo na něm a zkuste to znovu.")
            .arg(name);
    case Fault::Damaged:
        return QCoreApplication::translate("Sql", "Databáze %1 je poškozená nebo to není databáze programu. "
                                                  "Program ji nemůže použít: obnovte ji ze zálohy.")
            .arg(name);
    case Fault::CannotOpen:
        return QCoreApplication::translate(
                   "Sql", "Databázi %1 nelze otevřít: soubor chybí nebo k němu program nemá přístup.")
            .arg(name);
    case Fault::Other:
        break;
    }
    return QCoreApplication::translate("Sql", "Chyba databáze %1: %2").arg(name, driverText);
}

sqlite3 *handle(const QSqlDatabase &db)
{
    return db.isValid() ? handleOf(db.driver()) : nullptr;
}

void fail(const QSqlDatabase &db, const QSqlError &error)
{
    sqlite3 *h = handle(db);
    // When there is no handle, or it reports no file name, the connection's configured database
    // name is used instead.
    const QString file = h ? fileOf(h) : QString();
    raise(codeOf(error, h), file.isEmpty() ? db.databaseName() : file, driverText(error));
}

void fail(sqlite3 *h, int rc)
{
    // Prefers the connection's extended code when its low byte agrees with rc, as codeOf does.
    // Otherwise it uses rc itself.
    const int code = sqlite3_extended_errcode(h);
    raise((code & 0xff) == (rc & 0xff) ? code : rc, fileOf(h), QString::fromUtf8(sqlite3_errmsg(h)));
}

int damageCount()
{
    // Naming logHookInstalled here keeps the compiler from reporting it as unused. The hook itself
    // is installed by that variable's initialiser.
    Q_UNUSED(logHookInstalled)
    return damageSeen.load(std::memory_order_relaxed);
}

void checkFinished(const QSqlQuery &query)
{
    // Throws through failQuery whenever the query holds an error, with the code and file taken
    // from its connection.
    if (query.lastError().isValid())
        failQuery(query);
}

void checkDatabase(const QSqlDatabase &db, const QStringList &tables)
{
    const QString file = fileOf(handle(db));
    QStringList problems;
    {
        // quick_check gives the single row "ok" for a sound file and otherwise one row per
        // problem. No rows at all also counts as damaged.
        QSqlQuery q = run(db, QStringLiteral("PRAGMA quick_check"));
        while (q.next())
            problems << q.value(0).toString();
        checkFinished(q);
    }
    if (problems != QStringList{QStringLiteral("ok")})
        throw DatabaseError(Fault::Damaged, file, SQLITE_CORRUPT, problems.join(QLatin1Char('\n')));
    // An empty file is a valid empty database to SQLite: the tables tell.
    for (const QString &table : tables) {
        // A missing table makes the file foreign to the client. It is reported as SQLITE_NOTADB
        // before any select on that name runs.
        if (!scalar(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=:n collate nocase"),
                    {{"n", table}})
                 .isValid())
            throw DatabaseError(Fault::Damaged, file, SQLITE_NOTADB);
        // Reading one row touches the table's first page, so damage there surfaces as an error
        // that checkFinished throws.
        QSqlQuery q = run(db, QStringLiteral("select * from %1 limit 1").arg(table));
        q.next();
        checkFinished(q);
    }
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    // Forward-only lets the driver drop rows once they are read, since callers walk results once
    // with next().
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        failQuery(q);
    return q;
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        failQuery(query);
}

QSqlQuery run(const QSqlDatabase &db, const QString &statement,
              std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QSqlQuery q = prepare(db, statement);
    // Names are given without the colon, which is added here: "n" binds :n.
    for (const auto &[name, value] : values)
        q.bindValue(QLatin1Char(':') + QLatin1String(name), value);
    exec(q);
    return q;
}

QVariant scalar(const QSqlDatabase &db, const QString &statement,
                std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QSqlQuery q = run(db, statement, values);
    // A false next() may be an error rather than an empty result. checkFinished throws for the
    // error, so the invalid QVariant is returned only when there truly is no row.
    if (q.next())
        return q.value(0);
    checkFinished(q);
    return QVariant();
}

namespace {

QString argText(sqlite3_value *v)
{
    // The text is fetched before its byte count, the order in which the count describes that UTF-8
    // text. A NULL value gives a null QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// LIKE with % and _ (and an optional escape character), comparing case-folded text.
bool likeMatch(const QString &pattern, const QString &text, QChar escape)
{
    // Greedy matching with one backtrack point: starP is the last % seen, and starT is how far
    // that % currently reaches into the text. On a mismatch the % absorbs one more character and
    // matching resumes after it. Example: for pattern "a%c" on "abc", a matches and % records
    // starP=1. Then c fails on b, so t moves to 2 and c matches, and p reaches the end, giving
    // true.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            QChar pc = pattern.at(p);
            // An escape followed by a character matches that character literally, so an escaped %
            // or _ matches only itself. A mismatch falls through to the backtrack.
            if (!escape.isNull() && pc == escape && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == QLatin1Char('%')) {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == QLatin1Char('_') || pc == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    // Trailing % signs match the empty rest of the text.
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite calls like(pattern, text[, escape]).
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        // A NULL pattern or text gives NULL, as SQL's LIKE does.
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = argText(argv[0]).toCaseFolded();
    const QString text = argText(argv[1]).toCaseFolded();
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        // An escape argument that is not exactly one character makes the statement fail, rather
        // than giving a false match.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        // Folded like the pattern and the text, so an escape letter still matches after folding.
        escape = e.at(0).toCaseFolded();
    }
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape) ? 1 : 0);
}

void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since out is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context *c, int n, sqlite3_value **v) { caseFunction(c, n, v, true); }
void lowerFunction(sqlite3_context *c, int n, sqlite3_value **v) { caseFunction(c, n, v, false); }

} // namespace

bool installCzechFolding(const QSqlDatabase &db)
{
    sqlite3 *handle = Sql::handle(db);
    if (!handle)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Registering like with two and with three arguments replaces SQLite's LIKE, with and without
    // ESCAPE, on this connection only. The chain stops at the first registration that fails and
    // returns false.
    return sqlite3_create_function(handle, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(handle, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr) == SQLITE_OK;
}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db)), m_damageAtStart(damageCount())
{
    sqlite3 *h = handle(m_db);
    // sqlite3_get_autocommit returns zero while a transaction is already open on the connection,
    // so this one nests as a savepoint. The process-wide counter keeps savepoint names distinct.
    if (h && !sqlite3_get_autocommit(h)) {
        static std::atomic<int> counter{0};
        m_savepoint = QStringLiteral("pixlane_%1").arg(counter.fetch_add(1));
        execute(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // Set only after the statement succeeded. A throwing constructor leaves no object and runs no
    // destructor.
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    // Results go unchecked, since a destructor must not throw.
    QSqlQuery q(m_db);
    if (m_savepoint.isEmpty()) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the savepoint's work but leaves it on the stack; RELEASE then removes
        // it.
        q.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

void Transaction::execute(const QString &statement)
{
    QSqlQuery q(m_db);
    if (!q.exec(statement))
        fail(m_db, q.lastError());
}

void Transaction::commit()
{
    // A read that met a damaged page may have ended early without an error reaching
    // its caller: what was computed from it must not be stored.
    if (damageCount() != m_damageAtStart)
        throw DatabaseError(Fault::Damaged, fileOf(handle(m_db)), SQLITE_CORRUPT);
    // A failed COMMIT leaves the transaction open; the destructor rolls it back.
    execute(m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint);
    m_open = false;
}

} // namespace Sql
