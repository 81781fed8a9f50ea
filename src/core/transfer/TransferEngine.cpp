/*
 * Sends the orders confirmed in the user database to the laboratory. Each order gets a server
 * number over HTTP, its order.xml and picture files go by FTP into a directory of that number, and
 * a finish request leads to MarkOrderSent, which marks it sent and removes its local package. run
 * walks the orders through createServerOrder, enterOrderDirectory, sendOrderXml, sendOrderItem and
 * finishServerOrder; a failing step clears m_active, and run checks that flag between steps to
 * leave off. The FTP and HTTP sessions are made from m_settings on first use and dropped by
 * loadSettings.
 */
#include "TransferEngine.h"

#include "DM.h"
#include "Interaction.h"
#include "LabNet.h"
#include "Orders.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "TArchiv.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {

const QString qrZakazka = QStringLiteral("select * from zakazka where status=1 order by zakazkaID");
const QString qrSoubor = QStringLiteral("select soubor.*, archiv.Nazev, archiv.Velikost, archiv.Pripona "
                                        "from soubor left join archiv on archiv.archivid=soubor.archivid "
                                        "where zakazkaid=:zakazkaid order by poradi");

// The laboratory's order number: a positive decimal number in its plain form,
// since it names a directory on the server and a row here.
std::optional<int> orderNumber(const QByteArray &text)
{
    // The pattern refuses leading zeros, signs and spaces, and toInt catches ten digits that
    // overflow int: "0123" and "+5" give nothing, "4000000000" matches but fails toInt, and
    // "81234" gives 81234.
    static const QRegularExpression plain(QStringLiteral("^[1-9][0-9]{0,9}$"));
    const QString s = QString::fromLatin1(text);
    if (!plain.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Line 3 of order.xml (index 2) as bytes, with its position; the lines end with CRLF.
struct XmlLine {
    QByteArray all;
    qsizetype start = -1, end = -1;
    QByteArray line() const { return all.mid(start, end - start); }
};

XmlLine readOrderXml(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw PixlaneError(QCoreApplication::translate("TransferEngine", "Soubor %1 nelze přečíst: %2")
                               .arg(QDir::toNativeSeparators(file), f.errorString()));
    XmlLine x;
    x.all = f.readAll();
    qsizetype pos = 0;
    // Skips two line breaks; pos becomes -1 as soon as one is missing, which ends the loop.
    for (int i = 0; i < 2 && pos >= 0; ++i) {
        pos = x.all.indexOf('\n', pos);
        if (pos >= 0)
            ++pos;
    }
    if (pos < 0)
        return x;
    x.start = pos;
    x.end = x.all.indexOf('\n', pos);
    // A last line without a break runs to the end of the file; a CR before the LF is dropped, and
    // end > pos keeps an empty line from putting end before start.
    if (x.end < 0)
        x.end = x.all.size();
    else if (x.end > pos && x.all[x.end - 1] == '\r')
        --x.end;
    return x;
}

// The id the transfer put into line 3, or nothing when there is none.
std::optional<QByteArray> idOfLine(const QByteArray &line)
{
    // Only an id attribute that comes first in the order tag counts; id="" still gives an empty
    // value, which orderNumber later refuses.
    static const QRegularExpression id(QStringLiteral("^\\s*<order id=\"([^\"]*)\""));
    const QRegularExpressionMatch m = id.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLatin1();
}

QString sizeText(qint64 size) { return FormatSize64(size); }

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A commit that must survive a power cut, not just a crash of the program.
void durableCommit(QSqlDatabase db, const std::function<void()> &work)
{
    const QVariant previous = Sql::scalar(db, QStringLiteral("PRAGMA synchronous"));
    Sql::run(db, QStringLiteral("PRAGMA synchronous = FULL"));
    auto restore = [&] {
        Sql::run(db, QStringLiteral("PRAGMA synchronous = %1").arg(previous.isValid() ? previous.toInt() : 2));
    };
    try {
        Sql::Transaction tx(db);
        work();
        tx.commit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace

// With no observer given, the engine reports to its own m_silent, so m_observer is never null.
TransferEngine::TransferEngine(TDM &dm, TArchiv &archiv, TransferObserver *observer)
    : m_dm(dm), m_archiv(archiv), m_observer(observer ? observer : &m_silent)
{
}

TransferEngine::~TransferEngine() = default;

QString TransferEngine::pointRefusedText(const QString &point)
{
    return QCoreApplication::translate(
               "TransferEngine",
               "Vámi vybraná sběrna %1 již byla zakázaná, prosím zaktualizujte si databázi ! ")
        .arg(point);
}

QString TransferEngine::speedText(double kilobytesPerSecond)
{
    return QLocale().toString(kilobytesPerSecond, 'f', 2) + QStringLiteral(" KB/s");
}

void TransferEngine::loadSettings()
{
    // Aborting first ends a transfer still running on the old session before that session is
    // destroyed.
    if (m_ftp)
        m_ftp->abort();
    m_settings = LoadConnectionSettings(m_dm, m_settings);
    // The next operation logs in anew with what was read.
    m_ftpForStop = nullptr;
    m_ftp.reset();
    m_http.reset();
}

LabFtp &TransferEngine::ftp()
{
    if (!m_ftp) {
        m_ftp = std::make_unique<LabFtp>(m_settings);
        // Speed is bytes done over the time since upload started m_transferStart; callbacks within
        // the first millisecond keep the last speed. Example: 2097152 bytes after 4 s give 512
        // KB/s. The overall figure adds m_completed, the sizes of files already finished.
        m_ftp->setProgress([this](qint64 done, qint64) {
            const double elapsed = m_transferStart.elapsed() / 1000.0;
            if (elapsed > 0)
                m_lastSpeed = double(done) / 1024.0 / elapsed;
            m_observer->transferProgress(done, m_fileSize, done + m_completed, m_total, m_lastSpeed);
        });
        // Published for requestStop, which reads this pointer instead of m_ftp.
        m_ftpForStop = m_ftp.get();
    }
    return *m_ftp;
}

LabHttp &TransferEngine::http()
{
    if (!m_http)
        m_http = std::make_unique<LabHttp>(m_settings);
    return *m_http;
}

void TransferEngine::requestStop(bool abortTransfer)
{
    // run reads the flag between orders; abortTransfer also interrupts the FTP transfer and the
    // update check in progress.
    m_stopRequested = true;
    if (LabFtp *session = m_ftpForStop.load(); abortTransfer && session)
        session->abort();
    if (Updates *updates = m_updatesForStop.load(); abortTransfer && updates)
        updates->abort();
}

// The lambda sends the body of a 200 test reply to the update check; until this is called,
// testHttp has no check to run.
Updates &TransferEngine::enableUpdates(const Updates::Options &options)
{
    m_updates = std::make_unique<Updates>(m_dm, m_settings, m_observer, options);
    m_updatesForStop = m_updates.get();
    m_updateCheck = [this](const QString &body) { m_updates->check(body); };
    return *m_updates;
}

// A status outside 2xx is an error of the request (406 only where allowed); the body is returned.
QByteArray TransferEngine::request(const QString &path, const QList<QPair<QString, QString>> &query, long *status,
                                   bool freshConnection, bool allow406)
{
    const LabHttp::Reply reply = http().get(path, query, freshConnection);
    *status = reply.status;
    // With allow406, a 406 is returned like a success, which testHttp needs to learn that a
    // collection point was refused.
    if (!reply.success() && !(allow406 && reply.status == 406)) {
        // The test shows what the service said about a failed check first.
        if (path == QLatin1String("offline/test_connection") && !reply.body.trimmed().isEmpty())
            m_dm.ui().information(reply.text());
        throw LabNetError(QCoreApplication::translate(
                              "TransferEngine", "Požadavek %1 se nezdařil: server odpověděl stavem HTTP %2.")
                              .arg(path)
                              .arg(reply.status));
    }
    return reply.body;
}

// ---------------------------------------------------------------------------
// Connection test

bool TransferEngine::testFtp()
{
    m_observer->operation(QCoreApplication::translate("TransferEngine", "Testuji připojeni FTP"));
    try {
        // Any exception counts as failure; the reason is dropped, and testConnection shows its own
        // text instead.
        ftp().connect(true);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TransferEngine::testHttp()
{
    m_observer->operation(QCoreApplication::translate("TransferEngine", "Testuji připojeni HTTP"));
    long status = 0;
    // request throws on any status outside 2xx, so the else branch below only sees 2xx codes other
    // than 200.
    const QByteArray body = request(QStringLiteral("offline/test_connection"), {}, &status);
    const LabHttp::Reply reply{status, body};
    if (status == 200) {
        if (m_updateCheck)
            m_updateCheck(reply.text());
    } else {
        m_dm.ui().information(reply.text());
        return false;
    }
    bool passed = true;
    // Every confirmed order's collection point is asked about, and each refused one is warned
    // about before the result is returned.
    for (const Order &order : confirmedOrders()) {
        request(QStringLiteral("offline/test_center"), {{QStringLiteral("center"), order.point}}, &status, false, true);
        if (status == 406) {
            m_dm.ui().warning(pointRefusedText(order.point));
            passed = false;
        }
    }
    return passed;
}

bool TransferEngine::testConnection()
{
    bool passed = false;
    try {
        // HTTP is tested only after FTP passes, and the user sees the outcome either way, a caught
        // error included.
        if (!testFtp()) {
            m_dm.ui().error(ftpTestFailedText());
        } else {
            passed = testHttp();
            if (passed)
                m_dm.ui().information(testPassedText());
            else
                m_dm.ui().error(httpTestFailedText());
        }
    } catch (const LabNetError &e) {
        m_dm.ui().error(e.message());
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
    }
    // The observer is cleared whatever the result, also after a caught error.
    m_observer->operation(QString());
    m_observer->object(QString());
    m_observer->fileProgress(0, 0);
    m_observer->totalProgress(0, 0);
    return passed;
}

// ---------------------------------------------------------------------------
// The run

QList<TransferEngine::Order> TransferEngine::confirmedOrders() const
{
    QList<Order> out;
    // Status 1 is the confirmed state; ordering by id also fixes the order in which run sends
    // them.
    QSqlQuery q = Sql::run(m_dm.userDb(), qrZakazka);
    while (q.next())
        out.append({Sql::toInt(q.value(QStringLiteral("ZakazkaID"))), Sql::toInt(q.value(QStringLiteral("IDCentra"))),
                    Sql::toText(q.value(QStringLiteral("Kooperant")))});
    return out;
}

QList<TransferEngine::Item> TransferEngine::orderItems(int orderId) const
{
    QList<Item> out;
    // The left join keeps a file row that has no archive row, whose archive columns are then null;
    // rows come in poradi order.
    QSqlQuery q = Sql::run(m_dm.userDb(), qrSoubor, {{"zakazkaid", orderId}});
    while (q.next())
        out.append({Sql::toInt(q.value(QStringLiteral("SouborID"))), Sql::toInt(q.value(QStringLiteral("ArchivID"))),
                    Sql::toText(q.value(QStringLiteral("Nazev"))), Sql::toText(q.value(QStringLiteral("Pripona")))});
    return out;
}

QString TransferEngine::orderFolder(int orderId) const
{
    // TransferPath is joined as it is, so it has to end with a separator.
    return m_dm.TransferPath + QString::number(orderId) + QDir::separator();
}

TransferEngine::RunResult TransferEngine::run()
{
    // A stop asked for before this run is forgotten.
    m_stopRequested = false;
    try {
        // The login comes before m_active is set, so a failed login returns Error without telling
        // the observer that a run began.
        ftp().connect(true);
    } catch (const LabNetError &e) {
        m_dm.ui().error(e.message());
        return RunResult::Error;
    }
    m_active = true;
    m_observer->runActive(true);
    QList<int> runOrders;
    try {
        const QList<Order> orders = confirmedOrders();
        m_total = 0;
        for (const Order &o : orders) {
            // An IDCentra of -1 leaves an order out of both the total and the sending loop, and
            // out of the final check.
            if (o.idCentra == -1)
                continue;
            runOrders << o.id;
            const QVariant sum = Sql::scalar(
                m_dm.userDb(),
                QStringLiteral("select sum(archiv.Velikost) from soubor left join archiv on archiv.archivid=soubor.archivid "
                               "where zakazkaid=:z"),
                {{"z", o.id}});
            // A null sum, for an order without files, counts as 0.
            m_total += sum.isNull() ? 0 : sum.toLongLong();
        }
        m_completed = 0;
        m_observer->totalProgress(0, m_total);

        // A copy, so createServerOrder can write the new IDCentra into it for the steps that
        // follow.
        for (Order order : orders) {
            if (order.idCentra == -1)
                continue;
            // A stop asked for meanwhile takes effect here, between orders.
            if (m_stopRequested)
                stop();
            if (!m_active)
                break;
            m_currentOrder = order.id;
            // A failed step calls stop, which clears m_active; the check after it keeps this order
            // from going further.
            createServerOrder(order);
            if (!m_active)
                break;
            enterOrderDirectory(order);
            sendOrderXml(order);
            for (const Item &item : orderItems(order.id)) {
                if (!m_active)
                    break;
                sendOrderItem(order, item);
            }
            if (!m_active)
                break;
            finishServerOrder(order);
        }
        // A step that failed also clears m_active, so such a run returns Stopped here after
        // failStep has already told the user.
        if (!m_active)
            return RunResult::Stopped;

        // Success is read from the database: an order counts only when finishServerOrder got 202
        // and MarkOrderSent set it to Sent.
        bool allSent = true;
        for (int id : runOrders)
            if (Sql::toInt(Sql::scalar(m_dm.userDb(), QStringLiteral("select Status from zakazka where ZakazkaID=:z"),
                                       {{"z", id}})) != Orders::Sent)
                allSent = false;
        stop();
        m_observer->operation(QString());
        m_dm.ui().information(allSent ? runSucceededText() : runFailedText());
        return allSent ? RunResult::Succeeded : RunResult::Failed;
    } catch (const LabNetError &e) {
        // An aborted network call is not shown as an error and ends as Stopped.
        if (!e.aborted())
            m_dm.ui().error(e.message());
        stop();
        return e.aborted() ? RunResult::Stopped : RunResult::Error;
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
        stop();
        return RunResult::Error;
    }
}

void TransferEngine::stop()
{
    // Clearing m_active is what makes run and the send steps leave off; the observer is reset and
    // told that the run ended.
    m_active = false;
    m_observer->operation(QCoreApplication::translate("TransferEngine", "Operace přerušena"));
    m_observer->object(QString());
    m_observer->fileProgress(0, 0);
    m_observer->totalProgress(0, 0);
    m_observer->transferEnded();
    m_observer->runActive(false);
}

void TransferEngine::failStep(const std::optional<QString> &body)
{
    // The run failure text comes first, then the server's body when the step passes one.
    m_dm.ui().information(runFailedText());
    if (body)
        m_dm.ui().information(*body);
    stop();
}

void TransferEngine::storeIdCentraDurably(int orderId, int idCentra)
{
    durableCommit(m_dm.userDb(), [&] {
        Sql::run(m_dm.userDb(), QStringLiteral("update zakazka set IDCentra=:id where ZakazkaID=:z"),
                 {{"id", idCentra}, {"z", orderId}});
    });
}

void TransferEngine::insertIdIntoOrderXml(const QString &file, int idCentra)
{
    // A link in place of order.xml is refused instead of being read and rewritten.
    if (QFileInfo(file).isSymLink())
        throw PixlaneError(QCoreApplication::translate("TransferEngine", "Soubor %1 není soubor zakázky.")
                               .arg(QDir::toNativeSeparators(file)));
    XmlLine x = readOrderXml(file);
    const qsizetype source = x.start < 0 ? -1 : x.line().indexOf("source");
    if (source < 0)
        throw PixlaneError(QCoreApplication::translate("TransferEngine", "Soubor %1 nemá očekávaný tvar.")
                               .arg(QDir::toNativeSeparators(file)));
    // Only ASCII goes in; every other byte of the file stays as it was.
    x.all.insert(x.start + source, "id=\"" + QByteArray::number(idCentra) + "\" ");
    QSaveFile out(file);
    // Without the direct-write fallback, the file is replaced whole through a temporary file or
    // not at all, so a failure leaves the old order.xml.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly) || out.write(x.all) != x.all.size() || !out.commit())
        throw PixlaneError(QCoreApplication::translate("TransferEngine", "Nelze zapsat %1: %2")
                               .arg(QDir::toNativeSeparators(file), out.errorString()));
}

void TransferEngine::createServerOrder(Order &order)
{
    m_observer->operation(QCoreApplication::translate("TransferEngine", "Zakládám na serveru novou zakázku"));
    m_observer->object(QString());
    const QString xml = orderFolder(order.id) + QStringLiteral("order.xml");
    // readOrderXml throws when order.xml cannot be read, and run then ends with Error.
    const XmlLine x = readOrderXml(xml);
    const std::optional<QByteArray> idInXml = x.start < 0 ? std::nullopt : idOfLine(x.line());

    // Three cases follow: the database already has a number, only order.xml has one, or neither
    // has one and the server is asked for it.
    if (order.idCentra != 0) {
        // Created in an earlier run. Its order.xml must name the same number.
        if (!idInXml)
            insertIdIntoOrderXml(xml, order.idCentra);
        else if (*idInXml != QByteArray::number(order.idCentra))
            throw PixlaneError(
                QCoreApplication::translate("TransferEngine",
                                            "Soubor %1 nese jiné číslo zakázky (%2) než databáze (%3).")
                    .arg(QDir::toNativeSeparators(xml), QString::fromLatin1(*idInXml))
                    .arg(order.idCentra));
        return;
    }
    if (idInXml) {
        // The number came, but its commit did not survive: the server has the order already.
        const std::optional<int> adopted = orderNumber(*idInXml);
        if (!adopted)
            throw PixlaneError(
                QCoreApplication::translate("TransferEngine", "Soubor %1 nese neplatné číslo zakázky \"%2\".")
                    .arg(QDir::toNativeSeparators(xml), QString::fromLatin1(*idInXml)));
        storeIdCentraDurably(order.id, *adopted);
        order.idCentra = *adopted;
        return;
    }
    long status = 0;
    // Uses a fresh connection. Only 202 with a plain positive number as the body is accepted;
    // anything else fails the step and so ends the run.
    const QByteArray body = request(QStringLiteral("offline/new"), {}, &status, true);
    const LabHttp::Reply reply{status, body};
    if (status != 202) {
        failStep(std::optional<QString>(reply.text()));
        return;
    }
    const std::optional<int> number = orderNumber(body);
    if (!number) {
        failStep(std::optional<QString>(reply.text()));
        return;
    }
    // The number is safe in the database before anything else happens, so a
    // rerun after any interruption never asks for a second one.
    storeIdCentraDurably(order.id, *number);
    order.idCentra = *number;
    // order.xml gets the number only once the database holds it.
    insertIdIntoOrderXml(xml, *number);
}

void TransferEngine::enterOrderDirectory(const Order &order)
{
    m_observer->operation(QCoreApplication::translate("TransferEngine", "Nastavuji vzdálený FTP adresář"));
    m_observer->object(QString::number(order.idCentra));
    // Goes to the configured base directory first, then into the order's directory, so the result
    // does not depend on where the session was left.
    ftp().changeDir(m_settings.ftpDir);
    ftp().changeDir(QString::number(order.idCentra));
}

void TransferEngine::upload(const QString &localFile, const QString &name, qint64 size)
{
    // m_fileSize and m_transferStart feed the progress callback set up in ftp().
    m_fileSize = size;
    m_transferStart.start();
    try {
        ftp().store(localFile, name);
    } catch (...) {
        m_observer->transferEnded();
        throw;
    }
    m_observer->transferEnded();
}

void TransferEngine::sendOrderXml(const Order &order)
{
    if (!m_active)
        return;
    const QString file = orderFolder(order.id) + QStringLiteral("order.xml");
    const qint64 size = QFileInfo(file).size();
    m_observer->operation(QCoreApplication::translate("TransferEngine", "Odesílám soubor"));
    m_observer->fileProgress(0, size);
    m_observer->object(QStringLiteral("order.xml ( ") + sizeText(size) + QStringLiteral(" )"));
    long status = 0;
    // The body is compared with the local size written as a decimal number; when they are equal
    // the upload is skipped, so a rerun does not send the file again. Example: "2048" for a
    // 2048-byte file skips it, while "0" or "1024" uploads it whole.
    const QByteArray body =
        request(QStringLiteral("offline/test_file"),
                {{QStringLiteral("zakazka"), QString::number(order.idCentra)}, {QStringLiteral("soubor"), QStringLiteral("order.xml")}},
                &status);
    if (status != 202) {
        failStep();
        return;
    }
    if (body != QByteArray::number(size))
        upload(file, QStringLiteral("order.xml"), size);
    m_observer->fileProgress(0, size);
    m_observer->operation(QString());
    m_observer->object(QString());
}

void TransferEngine::sendOrderItem(const Order &order, const Item &item)
{
    // Package and server use the same name: SouborID 57 with the extension ".jpg" gives "o57.jpg".
    const QString name = QLatin1Char('o') + QString::number(item.souborId) + item.extension;
    const QString file = orderFolder(order.id) + name;
    const QFileInfo info(file);
    // A missing or non-regular file throws, which ends the whole run with Error instead of failing
    // only this order.
    if (!info.isFile())
        throw PixlaneError(
            QCoreApplication::translate("TransferEngine", "Soubor %1 v balíčku zakázky %2 chybí.")
                .arg(QDir::toNativeSeparators(file))
                .arg(order.id));
    const qint64 size = info.size();
    m_observer->operation(QCoreApplication::translate("TransferEngine", "Odesílám soubor"));
    m_observer->fileProgress(0, size);
    m_observer->object(item.name + QStringLiteral(" ( ") + sizeText(size) + QStringLiteral(" )"));
    long status = 0;
    const QByteArray body = request(
        QStringLiteral("offline/test_file"),
        {{QStringLiteral("zakazka"), QString::number(order.idCentra)}, {QStringLiteral("soubor"), name}}, &status);
    if (status != 202) {
        failStep();
        return;
    }
    if (body != QByteArray::number(size))
        upload(file, name, size);
    // A skipped file counts toward the total as if it had been sent.
    m_completed += size;
    m_observer->fileProgress(0, size);
    m_observer->totalProgress(m_completed, m_total);
    m_observer->operation(QString());
    m_observer->object(QString());
}

void TransferEngine::finishServerOrder(const Order &order)
{
    // Leaves the order's directory; the next order's enterOrderDirectory starts from the base
    // directory anyway.
    ftp().changeDir(QStringLiteral(".."));
    m_observer->fileProgress(0, 0);
    m_observer->object(QString());
    m_observer->operation(QCoreApplication::translate("TransferEngine", "Uzavírám zakázku"));
    long status = 0;
    request(QStringLiteral("offline/finish"), {{QStringLiteral("zakazka"), QString::number(order.idCentra)}}, &status);
    // Anything but 202 leaves the order confirmed for the next run.
    if (status == 202)
        MarkOrderSent();
    m_observer->fileProgress(0, 0);
    m_observer->operation(QString());
    m_observer->object(QString());
}

bool TransferEngine::MarkOrderSent(std::optional<int> orderId)
{
    // Only an order still confirmed is handled; an unknown id or a second call returns false and
    // changes nothing.
    const int id = orderId ? *orderId : m_currentOrder;
    const QVariant status =
        Sql::scalar(m_dm.userDb(), QStringLiteral("select Status from zakazka where ZakazkaID=:z"), {{"z", id}});
    if (!status.isValid() || Sql::toInt(status) != Orders::Confirmed)
        return false;
    // The file list is taken before anything changes and used after the package is gone.
    const QList<Item> items = orderItems(id);

    // The status first, for good; only then are the files gone.
    durableCommit(m_dm.userDb(), [&] {
        Sql::run(m_dm.userDb(),
                 QStringLiteral("update zakazka set Status=2, DatumOdeslani=:d where ZakazkaID=:z and Status=1"),
                 {{"d", nowText()}, {"z", id}});
    });

    // The package goes only when it is provably the client's own, never through a link.
    Orders orders(m_dm, m_archiv);
    QString problem;
    // A package that cannot be removed gives only a warning; the order stays sent.
    if (!orders.removePackage(id, &problem))
        m_dm.ui().warning(
            QCoreApplication::translate("TransferEngine", "Složku zakázky se nepodařilo smazat:\n%1")
                .arg(problem));

    for (const Item &item : items) {
        // A picture that an order not yet sent still uses keeps its file.
        const int users = Sql::toInt(Sql::scalar(
            m_dm.userDb(),
            QStringLiteral("select count(*) from soubor s join zakazka z on z.ZakazkaID=s.ZakazkaID "
                           "where s.ArchivID=:a and z.Status<>2"),
            {{"a", item.archivId}}));
        if (users > 0)
            continue;
        const QString file = m_archiv.GetArchiveFile(item.archivId);
        // An archive id with no file gives an empty name and is skipped.
        if (!file.isEmpty())
            RemoveFileNoFollow(file);
    }
    return true;
}
