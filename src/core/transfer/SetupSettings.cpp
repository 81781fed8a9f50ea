#include "SetupSettings.h"

#include "Crypt32.h"
#include "DM.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "Text1250.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace
{

const QString kConfirmedOrders =
    QStringLiteral("select zakazkaID from zakazka where Status=:Status order by zakazkaID");
constexpr int kConfirmed = 1;
// The message names this many orders at most.
constexpr int kNamedOrders = 10;

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// The form in which passwords are stored; LoadConnectionSettings reads the same form.
bool isByteList(const QString &stored)
{
    static const QRegularExpression form(QStringLiteral("^(\\s*\\d{1,3}\\s*;)+$"));
    return form.match(stored).hasMatch();
}

// Characters no one typed into a password field: control characters and the
// positions the code page leaves undefined. They come from a damaged value or
// one scrambled with other constants.
bool isTypedText(const QString &text)
{
    for (QChar ch : text)
        if (ch.category() == QChar::Other_Control || ch == QChar(0xFFFD))
            return false;
    return true;
}

// A value in the stored form goes back as it is unless the user types a new
// password, so that confirming the window never changes it. When it cannot be
// shown the field stays empty. A value not in that form is, for the SOCKS
// password, the password itself (stored scrambled at the next OK); for the
// proxy password it cannot be shown either.
SetupPassword loadPassword(const TDM &dm, const QString &stored, bool plainIsPassword)
{
    SetupPassword p;
    if (stored.isEmpty())
        return p;
    if (!isByteList(stored)) {
        if (plainIsPassword)
            p.text = stored;
        else
            p.keptStored = stored;
        return p;
    }
    p.keptStored = stored;
    const ScramblerKeys &k = dm.scramblerKeys();
    const QString text = Text1250::decode(Decrypt(ByteListToStr(stored), k.startKey, k.multiplier, k.addend));
    if (isTypedText(text))
        p.text = text;
    return p;
}

QString storedPassword(const TDM &dm, const SetupPassword &p)
{
    return p.keptStored ? *p.keptStored : ScramblePassword(p.text, dm.scramblerKeys());
}

// The transfer folder CheckPaths will make of the stored value.
QString effectiveTransferFolder(const TDM &dm, const QString &stored)
{
    return withTrailingSeparator(
        stored.isEmpty() ? QDir::toNativeSeparators(dm.homeFolder() + QStringLiteral("TRANSFER")) : stored);
}

bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QDir(a).canonicalPath();
    const QString cb = QDir(b).canonicalPath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

// The packages of confirmed orders stay where they were written; a transfer
// folder set elsewhere would leave them behind, and the run would find every
// such order without its files. Moving them along is for the user (or the run)
// to do, so the change is refused while any waits there.
void refuseStrandedPackages(const TDM &dm, const QString &newTransferFolder)
{
    if (dm.TransferPath.isEmpty() ||
        sameFolder(dm.TransferPath, effectiveTransferFolder(dm, newTransferFolder)))
        return;
    const QList<int> waiting = SetupSettings::packagesInTransferFolder(dm);
    if (waiting.isEmpty())
        return;
    QStringList numbers;
    for (int id : waiting.mid(0, kNamedOrders))
        numbers << QString::number(id);
    if (waiting.size() > kNamedOrders)
        numbers << QStringLiteral("…");
    throw PixlaneError(
        QCoreApplication::translate(
            "SetupSettings",
            "Složku pro přenos nelze změnit: ve složce %1 čekají balíčky potvrzených zakázek (%2), "
            "které by v nové složce chyběly. Zakázky nejdříve odešlete (přenos na médiu potvrďte) "
            "nebo je vraťte mezi rozpracované, případně jejich složky přesuňte do nové složky sami.")
            .arg(QDir::toNativeSeparators(dm.TransferPath), numbers.join(QStringLiteral(", "))));
}

} // namespace

const QStringList &SetupSettings::keys()
{
    static const QStringList k = {
        QStringLiteral("ARCHIVPATH"),        QStringLiteral("OUTPATH"),
        QStringLiteral("MOPPATH"),           QStringLiteral("QUALITYWARNING"),
        QStringLiteral("HTTPUSEPROXY"),      QStringLiteral("HTTPPROXYSERVER"),
        QStringLiteral("HTTPPROXYPORT"),     QStringLiteral("HTTPPROXYUSER"),
        QStringLiteral("HTTPPROXYPASSWORD"), QStringLiteral("FTPCONNECTION"),
        QStringLiteral("FTPSOCKSSERVER"),    QStringLiteral("FTPSOCKSPORT"),
        QStringLiteral("FTPSOCKSUSER"),      QStringLiteral("FTPSOCKSPASSWORD"),
    };
    return k;
}

const QStringList &SetupSettings::connectionTypes()
{
    static const QStringList types = {QCoreApplication::translate("SetupSettings", "Přímé spojení"),
                                      QStringLiteral("Socks 4"), QStringLiteral("Socks 4a"),
                                      QStringLiteral("Socks 5")};
    return types;
}

QString SetupSettings::folderText(const QString &folder)
{
    return withTrailingSeparator(folder);
}

QList<int> SetupSettings::packagesInTransferFolder(const TDM &dm)
{
    QList<int> found;
    if (dm.TransferPath.isEmpty())
        return found;
    QSqlQuery q = Sql::run(dm.userDb(), kConfirmedOrders, {{"Status", kConfirmed}});
    while (q.next()) {
        const int id = Sql::toInt(q.value(0));
        const QFileInfo package(dm.TransferPath + QString::number(id));
        if (package.exists() || package.isSymLink())
            found << id;
    }
    Sql::checkFinished(q);
    return found;
}

SetupSettings SetupSettings::load(const TDM &dm)
{
    auto get = [&](const char *key) { return dm.GetConfig(QLatin1String(key)); };
    SetupSettings s;
    s.archivePath = get("ARCHIVPATH");
    s.transferPath = get("OUTPATH");
    s.mediaPath = get("MOPPATH");
    s.qualityWarning = dm.QualityWarning;

    s.httpUseProxy = get("HTTPUSEPROXY") == kTrue;
    s.httpProxyServer = get("HTTPPROXYSERVER");
    s.httpProxyPort = get("HTTPPROXYPORT");
    s.httpProxyUser = get("HTTPPROXYUSER");
    s.httpProxyPassword = loadPassword(dm, get("HTTPPROXYPASSWORD"), false);

    // The transfer takes a value it does not know for a direct connection too.
    bool ok = false;
    const int type = get("FTPCONNECTION").trimmed().toInt(&ok);
    s.ftpConnection = ok && type >= 0 && type < connectionTypes().size() ? type : 0;
    s.ftpSocksServer = get("FTPSOCKSSERVER");
    s.ftpSocksPort = get("FTPSOCKSPORT");
    s.ftpSocksUser = get("FTPSOCKSUSER");
    s.ftpSocksPassword = loadPassword(dm, get("FTPSOCKSPASSWORD"), true);
    return s;
}

void SetupSettings::save(TDM &dm, SetupSettings &v)
{
    v.archivePath = folderText(v.archivePath);
    v.transferPath = folderText(v.transferPath);
    v.mediaPath = folderText(v.mediaPath);
    refuseStrandedPackages(dm, v.transferPath);

    const QStringList values = {
        v.archivePath,
        v.transferPath,
        v.mediaPath,
        v.qualityWarning ? QStringLiteral("ANO") : QStringLiteral("NE"),
        v.httpUseProxy ? kTrue : kFalse,
        v.httpProxyServer,
        v.httpProxyPort,
        v.httpProxyUser,
        storedPassword(dm, v.httpProxyPassword),
        QString::number(v.ftpConnection),
        v.ftpSocksServer,
        v.ftpSocksPort,
        v.ftpSocksUser,
        storedPassword(dm, v.ftpSocksPassword),
    };
    Q_ASSERT(values.size() == keys().size());
    Sql::Transaction tx(dm.userDb());
    for (qsizetype i = 0; i < values.size(); ++i)
        dm.SetConfig(keys().at(i), values.at(i));
    tx.commit();
}
