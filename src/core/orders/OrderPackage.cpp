/*
 * Builds and removes an order's transfer package: a folder in TransferPath named by the order id,
 * holding a copy of each item's picture as o<SouborID><extension> and an order.xml encoded in
 * windows-1250. Write assembles the XML lines from the order and its items. It fills a hidden
 * ".<id>.part" folder, removes any earlier package, and renames the work folder into place, so the
 * final name only ever holds a complete package. RemovePackage deletes a folder only when
 * IsOwnPackage recognises it, which it does by matching the exact form Write produces and the
 * listed files and sizes. A recognised folder is first renamed to ".<id>.deleted" and only then
 * deleted, and isWorkFolderName names both hidden forms.
 */
#include "OrderPackage.h"

#include "DM.h"
#include "Interaction.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "TArchiv.h"
#include "Text1250.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>

#include <filesystem>

namespace {

const QString qrZakazka = QStringLiteral("select * from zakazka where zakazkaID=:ZakazkaID");
// Items come in their `poradi` order, which is the order of the item elements in order.xml.
const QString qrSoubor = QStringLiteral("select soubor.*, Archiv.Velikost as VelArch, Archiv.Nazev, Archiv.Popis\n"
                                        "from\nsoubor\nleft join Archiv on archiv.ArchivID=Soubor.ArchivID\n"
                                        "where zakazkaID=:ZakazkaID\norder by poradi");

// IsOwnPackage compares a package's type attribute with this name, so Write and the check must
// keep using the same mapping.
QString typeName(int typ)
{
    switch (typ) {
    case 0: return QStringLiteral("NORMAL");
    case 1: return QStringLiteral("EXPRESS");
    case 2: return QStringLiteral("HOBBY");
    default: return QString::number(typ);
    }
}

// Values outside the named ones have no name at the laboratory; their number is written instead.
QString surfaceName(int v)
{
    static const char *names[] = {"MATTE", "GLOSSY"};
    return v < 2 ? QLatin1String(names[v]) : QString::number(v);
}
QString formatName(int v)
{
    static const char *names[] = {"PANORAMA", "CROP", "WHITE_BORDERS"};
    return v < 3 ? QLatin1String(names[v]) : QString::number(v);
}
QString hobbyName(int v)
{
    static const char *names[] = {"CUP_CENTER", "CUP_LEFT", "CUP_RIGHT"};
    return v < 3 ? QLatin1String(names[v]) : QString::number(v);
}

// The extension keeps its case and its dot: "x.JPG" gives ".JPG", and a name without a dot gives
// an empty text.
QString extensionOf(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot);
}

// A file or folder that leads elsewhere is never part of a package.
bool isLink(const QFileInfo &fi)
{
    return fi.isSymLink() || fi.isJunction();
}

// The highest number the database has given in a table (its AUTOINCREMENT counter).
qint64 highestIssued(const TDM &dm, const char *table)
{
    // The table name is compared in lower case against sqlite_sequence. When no row exists, the
    // invalid value converts to 0.
    return Sql::scalar(dm.userDb(), QStringLiteral("select seq from sqlite_sequence where lower(name)=:t"),
                       {{"t", QString::fromLatin1(table)}})
        .toLongLong();
}

} // namespace

bool OrderPackage::IsOwnPackage(const TDM &dm, const QString &folderPath, int orderId)
{
    QString folder = folderPath;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    const QFileInfo folderInfo(folder);
    if (isLink(folderInfo) || !folderInfo.isDir())
        return false;
    const QFileInfo xmlInfo(folder + QStringLiteral("/order.xml"));
    // A package of 10,000 items has an order.xml of a few MB.
    if (isLink(xmlInfo) || !xmlInfo.isFile() || xmlInfo.size() > 64 * 1024 * 1024)
        return false;
    QFile xmlFile(xmlInfo.filePath());
    if (!xmlFile.open(QIODevice::ReadOnly))
        return false;
    // The file is decoded with the same code page Write encodes it in.
    const QString xml = Text1250::decode(xmlFile.readAll());

    // Exactly the lines Write produces; escaped values hold no "<", so a line of
    // the form cannot hide inside a value. The transfer may add the server's id.
    static const QRegularExpression form(QStringLiteral(
        "\\A<\\?xml version=\"1\\.0\" encoding=\"windows-1250\"\\?>\r\n"
        "<!DOCTYPE order SYSTEM \"order\\.dtd\">\r\n"
        "<order (?:id=\"[^\"\r\n]*\" )?source=\"[^\r\n]*\" created=\"([^\"\r\n]*)\" "
        "type=\"([^\"\r\n]*)\" special=\"-?\\d+\">\r\n"
        "  <customer>\r\n    <name>[^<]*</name>\r\n    <email>[^<]*</email>\r\n"
        "    <sms>[^<]*</sms>\r\n  </customer>\r\n  <center>[^<\r\n]*</center>\r\n"
        "  <notice>[^<]*</notice>\r\n  <items>\r\n"
        "((?:    <item id=\"o\\d+[^\"<>\r\n/\\\\]*\">\r\n      <file_name>[^<]*</file_name>\r\n"
        "      <quantity>-?\\d+</quantity>\r\n"
        "      <service surface=\"\\w*\" format=\"\\w*\" hobby=\"\\w*\">-?\\d+</service>\r\n"
        "      <size>-?\\d+</size>\r\n      <description>[^<]*</description>\r\n    </item>\r\n)*)"
        "  </items>\r\n</order>\r\n\\z"));
    // Capture 1 holds the created text, capture 2 the type, and capture 3 the whole block of item
    // lines.
    const QRegularExpressionMatch whole = form.match(xml);
    if (!whole.hasMatch())
        return false;
    // Each item yields its file id (capture 1), its SouborID (capture 2) and the size it lists
    // (capture 3).
    static const QRegularExpression itemForm(
        QStringLiteral("<item id=\"(o(\\d+)[^\"]*)\">\r\n[\\s\\S]*?\r\n      <size>(-?\\d+)</size>"));
    QHash<QString, qint64> listed;
    QList<qint64> itemNumbers;
    for (QRegularExpressionMatchIterator it = itemForm.globalMatch(whole.captured(3)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        listed.insert(m.captured(1), m.captured(3).toLongLong());
        itemNumbers << m.captured(2).toLongLong();
    }

    // Hidden and system entries are included, so every entry apart from order.xml must be a listed
    // regular file of exactly the listed size. A listed file may be absent, as an item with no
    // source is listed with size −1.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == QLatin1String("order.xml"))
            continue;
        const auto item = listed.constFind(entry.fileName());
        if (item == listed.cend() || isLink(entry) || !entry.isFile() || entry.size() != *item)
            return false;
    }

    QSqlQuery order =
        Sql::run(dm.userDb(), QStringLiteral("select DatumZalozeni, Typ from zakazka where zakazkaID=:Z"),
                 {{"Z", orderId}});
    // While the order still exists, the package must name its creation time (never an empty one)
    // and its type.
    if (order.next())
        return !whole.captured(1).isEmpty() &&
               whole.captured(1) == createdText(Sql::toText(order.value(0))) &&
               whole.captured(2) == typeName(Sql::toInt(order.value(1)));
    order.finish();
    // When the order row is gone, the folder still counts as the client's only if that order id
    // was issued and each item id was issued and no longer exists. For example, with 120 as the
    // highest issued order, order 130 is refused.
    if (orderId <= 0 || orderId > highestIssued(dm, "zakazka"))
        return false;
    const qint64 highestItem = highestIssued(dm, "soubor");
    for (qint64 item : itemNumbers) {
        if (item <= 0 || item > highestItem ||
            Sql::scalar(dm.userDb(), QStringLiteral("select count(*) from soubor where SouborID=:S"),
                        {{"S", item}})
                    .toInt() != 0)
            return false;
    }
    return true;
}

bool OrderPackage::isWorkFolderName(const QString &name)
{
    // ".57.part" and ".57.deleted" match, while "57" or ".57.part2" do not.
    static const QRegularExpression form(QStringLiteral("\\A\\.\\d+\\.(?:part|deleted)\\z"));
    return form.match(name).hasMatch();
}

OrderPackage::Removal OrderPackage::RemovePackage(const TDM &dm, int orderId, QString *problem)
{
    const QString folder = dm.TransferPath + QString::number(orderId);
    const QFileInfo info(folder);
    // Nothing at the path (not even a dangling link) already counts as removed.
    if (!info.exists() && !info.isSymLink())
        return Removal::Removed;
    // A link at the package's name is removed as a link and never followed.
    if (isLink(info))
        return RemoveTreeNoFollow(folder, problem) ? Removal::Removed : Removal::Failed;
    if (!IsOwnPackage(dm, folder, orderId)) {
        if (problem)
            *problem = QDir::toNativeSeparators(folder);
        return Removal::NotOwn;
    }
    // A leftover aside folder is cleared first so the rename can take its name. The rename then
    // removes the final name in one step before the slow deletion starts.
    const QString aside = dm.TransferPath + QStringLiteral(".%1.deleted").arg(orderId);
    if (!RemoveTreeNoFollow(aside, problem))
        return Removal::Failed;
    std::error_code ec;
    std::filesystem::rename(folder.toStdString(), aside.toStdString(), ec);
    if (ec) {
        if (problem)
            *problem = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), FileErrorReason(ec));
        return Removal::Failed;
    }
    TestKillPoint("package-moved-aside");
    return RemoveTreeNoFollow(aside, problem) ? Removal::Removed : Removal::Failed;
}

OrderPackage::OrderPackage(TDM &dm, TArchiv &archiv) : m_dm(dm), m_archiv(archiv) {}

QString OrderPackage::createdText(const QString &stored)
{
    // The stored form is tried first, then ISO. Output uses day, month and hour without leading
    // zeros. A text neither form reads gives an empty result, which IsOwnPackage never accepts.
    QDateTime t = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime::fromString(stored, Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("d.M.yyyy H:mm:ss")) : QString();
}

QString OrderPackage::escapedValue(const QString &text)
{
    // XML escaping comes first, so the numeric references added afterwards are not escaped again.
    // A character windows-1250 cannot hold, such as U+4E2D, becomes "&#20013;".
    const QString escaped = XmlEscape(text);
    QString out;
    out.reserve(escaped.size());
    for (char32_t cp : escaped.toUcs4()) {
        if (Text1250::canEncode(cp))
            out += QString::fromUcs4(&cp, 1);
        else
            out += QStringLiteral("&#%1;").arg(uint(cp));
    }
    return out;
}

QByteArray OrderPackage::encodeLines(const QStringList &lines)
{
    QByteArray out;
    // Every line, including the last, ends with CR LF, as IsOwnPackage's pattern requires.
    for (const QString &line : lines) {
        out += Text1250::encode(line);
        out += "\r\n";
    }
    return out;
}

void OrderPackage::Write(int orderId)
{
    Interaction &ui = m_dm.ui();
    QSqlQuery order = Sql::run(m_dm.userDb(), qrZakazka, {{"ZakazkaID", orderId}});
    if (!order.next())
        throw PixlaneError(
            QCoreApplication::translate("OrderPackage", "Zakázka %1 neexistuje.").arg(orderId));
    auto text = [&](const char *column) { return Sql::toText(order.value(QLatin1String(column))); };
    auto number = [&](const char *column) { return Sql::toInt(order.value(QLatin1String(column))); };

    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>")
          << QStringLiteral("<!DOCTYPE order SYSTEM \"order.dtd\">")
          << QStringLiteral("<order source=\"%1\" created=\"%2\" type=\"%3\" special=\"%4\">")
                 .arg(m_dm.GetMasterConfig(QStringLiteral("ZDROJ")), createdText(text("DatumZalozeni")),
                      typeName(number("Typ")), QString::number(number("Special")))
          << QStringLiteral("  <customer>")
          << QStringLiteral("    <name>%1</name>").arg(escapedValue(text("Zakaznik")))
          << QStringLiteral("    <email>%1</email>").arg(escapedValue(text("EMail")))
          << QStringLiteral("    <sms>%1</sms>").arg(escapedValue(text("SMS")))
          << QStringLiteral("  </customer>")
          << QStringLiteral("  <center>%1</center>").arg(text("Kooperant"))
          << QStringLiteral("  <notice>%1</notice>").arg(escapedValue(text("Pozn")))
          << QStringLiteral("  <items>");
    // All order fields are in the lines by now, so the query is finished before the items are
    // read.
    order.finish();

    const QString finalDir = m_dm.TransferPath + QString::number(orderId);
    // Everything is written into this hidden folder first; the final name appears only through the
    // last rename.
    const QString workDir = m_dm.TransferPath + QLatin1Char('.') + QString::number(orderId) + QStringLiteral(".part");
    QString problem;
    // The hidden work folder is the client's own; a link there goes as a link.
    if (!RemoveTreeNoFollow(workDir, &problem))
        throw PixlaneError(
            QCoreApplication::translate("OrderPackage", "Nelze smazat složku %1").arg(problem));
    if (!QDir().mkpath(workDir))
        throw PixlaneError(QCoreApplication::translate("OrderPackage", "Nelze vytvořit složku %1")
                               .arg(QDir::toNativeSeparators(workDir)));
    const QString work = withTrailingSeparator(workDir);

    struct Item {
        int souborId, archivId, quantity, work, modifier;
        QString name, description;
    };
    QList<Item> items;
    {
        QSqlQuery q = Sql::run(m_dm.userDb(), qrSoubor, {{"ZakazkaID", orderId}});
        while (q.next())
            items.append({Sql::toInt(q.value(QStringLiteral("SouborID"))), Sql::toInt(q.value(QStringLiteral("ArchivID"))),
                          Sql::toInt(q.value(QStringLiteral("Mnozstvi"))), Sql::toInt(q.value(QStringLiteral("Prace"))),
                          Sql::toInt(q.value(QStringLiteral("Modifikator"))), Sql::toText(q.value(QStringLiteral("Nazev"))),
                          Sql::toText(q.value(QStringLiteral("Popis")))});
        // A list cut short by a damaged page would make a package without some pictures.
        Sql::checkFinished(q);
    }

    // Hides the progress display, deletes the partial work folder and throws, so a failure never
    // leaves a half-built package behind.
    auto fail = [&](const QString &message) {
        ui.progressHide();
        RemoveTreeNoFollow(workDir);
        throw PixlaneError(message);
    };

    ui.progressShow(int(items.size()));
    int index = 0;
    for (const Item &item : items) {
        const QString source = m_archiv.GetArchiveFile(item.archivId);
        ui.progressValue(++index);
        ui.progressText(item.name, QCoreApplication::translate("OrderPackage", "Načítám obrázek"));
        m_archiv.UpdatePictureInfo(item.archivId);
        // For example, SouborID 42 with source "x.jpg" gives "o42.jpg", which is both the file's
        // name and the item's id in the XML.
        const QString fileId = QLatin1Char('o') + QString::number(item.souborId) + extensionOf(source);
        // An item with no archive file is still listed, with size −1 and no file copied.
        qint64 size = -1;
        if (!source.isEmpty()) {
            const int r = ShellCopyFiles(source, work + fileId, true, false, &ui);
            // A picture that cannot be copied means an incomplete package: nothing is confirmed.
            if (r != ShellOk)
                fail(QCoreApplication::translate("OrderPackage",
                                                 "Soubor %1 nelze zkopírovat do balíčku zakázky.")
                         .arg(QDir::toNativeSeparators(source)));
            // The size recorded is that of the copy, which IsOwnPackage later compares with the
            // file on disk.
            size = QFileInfo(work + fileId).size();
        }
        // The modifier packs surface into bits 0–2, format into bits 3–4 and hobby into bits 5–6.
        // For example, 41 gives GLOSSY, CROP and CUP_LEFT.
        const int m = item.modifier;
        lines << QStringLiteral("    <item id=\"%1\">").arg(fileId)
              << QStringLiteral("      <file_name>%1</file_name>").arg(escapedValue(item.name))
              << QStringLiteral("      <quantity>%1</quantity>").arg(item.quantity)
              << QStringLiteral("      <service surface=\"%1\" format=\"%2\" hobby=\"%3\">%4</service>")
                     .arg(surfaceName(m & 7), formatName((m >> 3) & 3), hobbyName((m >> 5) & 3))
                     .arg(item.work)
              << QStringLiteral("      <size>%1</size>").arg(size)
              << QStringLiteral("      <description>%1</description>").arg(escapedValue(item.description))
              << QStringLiteral("    </item>");
    }
    lines << QStringLiteral("  </items>") << QStringLiteral("</order>");

    // QSaveFile writes to a temporary file and only replaces order.xml on commit, so a failed
    // write leaves no partial file.
    QSaveFile xml(work + QStringLiteral("order.xml"));
    if (!xml.open(QIODevice::WriteOnly) || xml.write(encodeLines(lines)) < 0 || !xml.commit())
        fail(QCoreApplication::translate("OrderPackage", "Nelze zapsat %1: %2")
                 .arg(QDir::toNativeSeparators(work + QStringLiteral("order.xml")), xml.errorString()));

    // A package left over from before is replaced by the complete new one; a
    // folder of that name the client did not write is never removed.
    switch (RemovePackage(m_dm, orderId, &problem)) {
    case Removal::Removed:
        break;
    case Removal::NotOwn:
        fail(QCoreApplication::translate(
                 "OrderPackage",
                 "Složka %1 nebyla vytvořena programem, proto do ní nelze zapsat balíček zakázky. "
                 "Přesuňte ji jinam.")
                 .arg(problem));
        break;
    case Removal::Failed:
        fail(QCoreApplication::translate("OrderPackage", "Nelze smazat složku %1").arg(problem));
        break;
    }
    // This rename is the last step, so the package folder exists under its final name only once it
    // is complete.
    if (!QDir().rename(workDir, finalDir))
        fail(QCoreApplication::translate("OrderPackage", "Nelze vytvořit složku %1")
                 .arg(QDir::toNativeSeparators(finalDir)));
    ui.progressHide();
}
