/*
 * Implements two picture commands for the command line: one applies a chain of editor operations
 * to an image file and saves the result, the other prints the initial selection for a given
 * picture size. Each edit argument is turned by parseOp into a closure from QImage to QImage. All
 * of them are built before any file is touched, then run in argument order on the loaded picture.
 * Size and ratio text is parsed into QSize and a height-over-width number. Bad input throws
 * CliUsageError, which the runner reports as a usage message.
 */
#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"

#include "PictureEdit.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace
{

using Op = std::function<QImage(QImage)>;

// Throws CliUsageError naming the whole command op when the trimmed text is not an integer; for
// example "12 " gives 12 and "1.5" throws.
int parseInt(const QString &text, const QString &op)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw CliUsageError(QStringLiteral("Příkaz %1: \"%2\" není celé číslo.").arg(op, text));
    return value;
}

// One editor command of the command line, in the window's terms.
Op parseOp(const QString &op)
{
    using namespace PictureEdit;
    // The name is the part before the first colon and the value is everything after it:
    // "crop:1,2,3,4" gives "crop" and "1,2,3,4". hasValue tells "crop:" (empty value) apart from a
    // bare "crop".
    const QString name = op.section(QLatin1Char(':'), 0, 0).toLower();
    const QString value = op.section(QLatin1Char(':'), 1);
    const bool hasValue = op.contains(QLatin1Char(':'));
    if (name == QLatin1String("crop") && hasValue) {
        const QStringList parts = value.split(QLatin1Char(','));
        if (parts.size() != 4)
            throw CliUsageError(QStringLiteral("Ořez se zadává crop:X1,Y1,X2,Y2."));
        const int x1 = parseInt(parts[0], op), y1 = parseInt(parts[1], op);
        const int x2 = parseInt(parts[2], op), y2 = parseInt(parts[3], op);
        // Captures the four coordinates by value so the closure stays usable after parseOp
        // returns; the picture is moved through crop.
        return [=](QImage p) { return crop(std::move(p), x1, y1, x2, y2); };
    }
    if (name == QLatin1String("rotate") && hasValue) {
        const int degrees = parseInt(value, op);
        if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)
            throw CliUsageError(QStringLiteral("Otočit lze jen o 0, 90, 180 nebo 270 stupňů."));
        return [=](QImage p) { return rotate(std::move(p), degrees); };
    }
    // Only crop and rotate take a value, so any other name with a colon is unknown; this also
    // rejects "grey:1".
    if (hasValue)
        throw CliUsageError(QStringLiteral("Neznámý příkaz úpravy: %1").arg(op));
    static const QList<std::pair<QString, QImage (*)(QImage)>> simple = {
        {QStringLiteral("mirror-v"), mirrorVertical}, {QStringLiteral("mirror-h"), mirrorHorizontal},
        {QStringLiteral("negative"), negative},       {QStringLiteral("grey"), greyScale},
        {QStringLiteral("mono"), toBlackAndWhite},    {QStringLiteral("truecolor"), toTrueColour},
        {QStringLiteral("clear"), clear},
    };
    // Plain function pointers convert to Op. Names are compared lowercased, so "GREY" matches. A
    // bare "rotate" or "crop" finds no entry and ends at the error that lists the accepted forms.
    for (const auto &[word, fn] : simple)
        if (name == word)
            return fn;
    throw CliUsageError(QStringLiteral("Neznámý příkaz úpravy: %1 (crop:X1,Y1,X2,Y2, rotate:0|90|180|270, mirror-v, "
                                       "mirror-h, negative, grey, mono, truecolor, clear)")
                            .arg(op));
}

// "6000x4000" (also with "×" or "X").
QSize parseSize(const QString &text, const QString &what)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(-?\\d+)\\s*[xX×]\\s*(-?\\d+)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    bool ok1 = false, ok2 = false;
    const int w = m.hasMatch() ? m.captured(1).toInt(&ok1) : 0;
    const int h = m.hasMatch() ? m.captured(2).toInt(&ok2) : 0;
    // Without a match both ok flags stay false, so this one check covers a wrong shape as well as
    // a number too large for int.
    if (!ok1 || !ok2)
        throw CliUsageError(QStringLiteral("%1 se zadává jako ŠÍŘKAxVÝŠKA, ne \"%2\".").arg(what, text));
    return QSize(w, h);
}

// "2/3" (height / width) or a plain number; no preset ratio (0) for a zero or negative side.
double parseRatio(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    bool ok1 = false, ok2 = true;
    const double h = parts.value(0).trimmed().toDouble(&ok1);
    // A single number counts as already divided by 1: "1.5" gives h 1.5 and w 1.0, and "2/3" gives
    // about 0.667.
    const double w = parts.size() == 2 ? parts.value(1).trimmed().toDouble(&ok2) : 1.0;
    if (parts.size() > 2 || !ok1 || !ok2)
        throw CliUsageError(QStringLiteral("Poměr se zadává jako VÝŠKA/ŠÍŘKA, ne \"%1\".").arg(text));
    // A zero or negative side gives 0, meaning no preset ratio, instead of an error; for example
    // "0/3" returns 0.
    if (!(h > 0) || !(w > 0))
        return 0;
    return h / w;
}

} // namespace

int cliPictureEdit(CliContext &ctx, const QStringList &args)
{
    using namespace PictureEdit;
    const QString in = args.at(0);
    // Only the output path is made absolute; its extension chooses the save format below.
    const QString out = QFileInfo(args.at(1)).absoluteFilePath();
    // Every command is checked before the picture is read or anything is written.
    QList<Op> ops;
    // Every argument after the input and output is an edit command, applied in this order.
    for (const QString &op : args.mid(2))
        ops << parseOp(op);
    std::optional<SaveFormat> format = saveFormatForName(out);
    // --os2 only switches a BMP target to the OS/2 variant. With any other extension, or an
    // unknown one, it is a usage error, and this is checked before the unsupported-format error.
    if (ctx.option("os2")) {
        if (format != SaveFormat::WindowsBmp)
            throw CliUsageError(QStringLiteral("Volba --os2 platí jen pro soubor s příponou BMP."));
        format = SaveFormat::Os2Bmp;
    }
    if (!format)
        throw PixlaneError(QStringLiteral("Do formátu podle přípony souboru %1 nelze obrázek uložit; "
                                          "použijte JPG, GIF, TIF, PCX, PNG nebo BMP.")
                               .arg(args.at(1)));
    // The picture is read only after all commands and the format are validated, so a usage error
    // leaves no output written.
    QImage picture = loadPicture(in);
    for (const Op &op : ops)
        picture = op(std::move(picture));
    savePicture(picture, out, *format);
    return CliExit::Ok;
}

int cliPictureSelect(CliContext &ctx, const QStringList &args)
{
    using namespace PictureEdit;
    const QSize picture = parseSize(args.at(0), QStringLiteral("Velikost snímku"));
    const std::optional<QString> product = ctx.option("product");
    const std::optional<QString> ratioText = ctx.option("ratio");
    // Equal has_value means both options or neither were given; exactly one of --product and
    // --ratio is required.
    if (product.has_value() == ratioText.has_value())
        throw CliUsageError(QStringLiteral("Zadejte právě jednu z voleb --product SIRKAxVYSKA a --ratio V/Š."));
    double ratio = 0;
    if (product) {
        const QSize size = parseSize(*product, QStringLiteral("Rozměr produktu"));
        // The product's width and height, together with the picture size, give the preset ratio.
        ratio = presetRatioForProduct(size.width(), size.height(), picture);
    } else {
        ratio = parseRatio(*ratioText);
    }
    // When initialSelection yields nothing, nothing is printed and the exit code is still Ok.
    if (const std::optional<Selection> selection = initialSelection(picture, ratio))
        cliOut(selectionStatusText(*selection));
    return CliExit::Ok;
}
