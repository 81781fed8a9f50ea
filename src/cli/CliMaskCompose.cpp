/*
 * Composes a mask's windows with pictures given as WINDOW=FILE, then either writes the composition
 * to --out or adds it to an order, alone or as a series. Options are checked before the database
 * is touched. The mask definition is then read, window numbers are mapped to definition indexes
 * and the pictures are placed in a MaskComposer. Each result goes to a file or through
 * Orders::AddPicture, and the order's price is recomputed afterwards.
 */
#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "DM.h"
#include "MaskComposition.h"
#include "OrderEdit.h"
#include "Orders.h"
#include "PictureEdit.h"
#include "PictureSave.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>

#include <limits>

// pixlane-cli mask compose: what F9 does in the composition window, without it.

namespace
{

const QString qrOrder = QStringLiteral("select Prace, Kooperant from zakazka where zakazkaID=:ZakazkaID");

struct Text {
    Q_DECLARE_TR_FUNCTIONS(CliMaskCompose)
};

int parsePositive(const QString &text, const QString &what)
{
    bool ok = false;
    // The text is parsed as 64 bits, so a value above the int range, such as 3000000000, is
    // refused rather than wrapped; surrounding spaces are allowed.
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n <= 0 || n > std::numeric_limits<int>::max())
        throw CliUsageError(Text::tr("%1 musí být kladné celé číslo: %2").arg(what, text));
    return int(n);
}

struct Placement {
    int window = -1; // index in the definition
    QString file;
};

QList<Placement> parsePlacements(const MaskDefinition &mask, const QStringList &args)
{
    QList<Placement> placements;
    for (const QString &arg : args) {
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // An eq of 0 means there is no window number, and an eq on the last character means there
        // is no file, so "=a.jpg" and "3=" are both refused.
        if (eq <= 0 || eq == arg.size() - 1)
            throw CliUsageError(Text::tr("Snímek do okna se zadává jako OKNO=SOUBOR, ne %1.").arg(arg));
        const int poradi = parsePositive(arg.left(eq), Text::tr("Číslo okna"));
        int index = -1;
        // Windows are matched by their poradi, not by position: if a mask's windows are numbered 2
        // and 5, then 5=x.jpg is stored with index 1.
        for (int i = 0; i < mask.windows.size(); ++i)
            if (mask.windows.at(i).poradi == poradi) {
                index = i;
                break;
            }
        if (index < 0)
            throw PixlaneError(Text::tr("Maska %1 nemá okno %2.").arg(mask.id).arg(poradi));
        placements.append({index, arg.mid(eq + 1)});
    }
    return placements;
}

// The format of --out's name; a name without an extension gets the editor's JPEG.
PictureEdit::SaveFormat outputFormat(const QString &out)
{
    // For example, "out" gives JPEG, while "out.xyz" is refused unless saveFormatForName knows the
    // extension.
    if (QFileInfo(out).suffix().isEmpty())
        return PictureEdit::SaveFormat::Jpeg;
    const std::optional<PictureEdit::SaveFormat> format = PictureEdit::saveFormatForName(out);
    if (!format)
        throw CliUsageError(
            Text::tr("Do formátu souboru %1 neumím zapisovat (JPG, GIF, TIF, PCX, PNG, BMP).").arg(out));
    return *format;
}

} // namespace

int cliMaskCompose(CliContext &ctx, const QStringList &args)
{
    const int maskId = parsePositive(args.at(0), Text::tr("Číslo masky"));
    const std::optional<QString> orderArg = ctx.option("order");
    const std::optional<QString> out = ctx.option("out");
    const QStringList series = ctx.optionValues("series");
    // --order and --out exclude each other, and one of them is required; an empty --out counts as
    // missing.
    if (orderArg && out)
        throw CliUsageError(Text::tr("Volby --order a --out nelze použít zároveň."));
    if (!orderArg && (!out || out->isEmpty()))
        throw CliUsageError(Text::tr("Bez --order je třeba výsledek uložit volbou --out SOUBOR."));
    const int orderId = orderArg ? parsePositive(*orderArg, Text::tr("Číslo zakázky")) : 0;
    const PictureEdit::SaveFormat format = out ? outputFormat(*out) : PictureEdit::SaveFormat::Jpeg;

    TDM &dm = ctx.dm();
    const MaskDefinition mask = readMaskDefinition(dm, maskId);
    for (const QString &problem : mask.problems)
        ctx.ui().warning(problem);
    // Placements are parsed only after the mask is read, because window numbers need its
    // definition; the mask's problems are therefore warned before any placement error.
    const QList<Placement> placements = parsePlacements(mask, args.mid(1));

    int work = 0;
    QString point;
    if (orderArg) {
        ctx.orders(); // a start of the client: leftovers of an interrupted confirmation go first
        OrderEdit::ensureEditable(dm, orderId);
        QSqlQuery q = Sql::run(dm.userDb(), qrOrder, {{"ZakazkaID", orderId}});
        if (!q.next())
            throw PixlaneError(Text::tr("Zakázka %1 neexistuje.").arg(orderId));
        work = Sql::toInt(q.value(0));
        point = Sql::toText(q.value(1));
        // A Prace of 0 means the order has no work chosen, and an item cannot be added without
        // one.
        if (work == 0)
            throw PixlaneError(Text::tr("Nemáte vybranou práci pro vložení snímku !"));
    }

    MaskComposer composer;
    composer.load(mask);
    for (const Placement &p : placements)
        composer.placePicture(p.window, p.file);

    if (!orderArg) {
        // As from the main window: one composition, the series is not used.
        if (!series.isEmpty())
            ctx.ui().warning(Text::tr("Série snímků se použije jen s volbou --order."));
        PictureSave::replaceFile(
            *out, PictureSave::encode(composer.composition(), format, PictureEdit::JpegSettings{}));
        return CliExit::Ok;
    }

    Orders &orders = ctx.orders();
    // Every composed item gets the modifier for all three choices at 0 and a quantity of 1.
    const int modifier = Orders::modifier(0, 0, 0);
    const auto addItem = [&](const QString &file) {
        // A picture the archive refuses has had its message already.
        const int item = orders.AddPicture(orderId, file, 0, work, 1, modifier);
        // A negative number means AddPicture refused the picture; otherwise the new item's number
        // is printed on stdout.
        if (item < 0)
            throw PixlaneError(Text::tr("Složený snímek nebyl do zakázky přidán."));
        cliOut(QString::number(item));
        return item;
    };
    const auto recalcPrice = [&] {
        const int group = orders.BusinessGroup(point);
        orders.RecalcPrice(orderId, group, orders.CDPrice(group));
    };

    if (series.isEmpty()) {
        addItem(composer.writeSingleResult());
        recalcPrice();
        return CliExit::Ok;
    }
    // Each picture of the series goes through addItem. The price is recomputed even when the
    // series stopped early, so items already added are priced.
    const MaskSeriesOutcome outcome = composer.composeSeries(series, addItem);
    recalcPrice();
    if (!outcome.complete) {
        ctx.ui().error(outcome.error);
        return CliExit::Error;
    }
    return CliExit::Ok;
}
