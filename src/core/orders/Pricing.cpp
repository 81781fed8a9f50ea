#include "Pricing.h"

#include <QCoreApplication>
#include <optional>
#include <utility>

bool PictureTooSmall(int width, int height, int minX, int minY)
{
    if (minX > minY)
        std::swap(minX, minY);
    if (width > height)
        std::swap(width, height);
    return width < minX || height < minY;
}

QString ResolutionWarningText()
{
    return QCoreApplication::translate("Pricing", "Snímek nemá pro vybranou práci dostatečné rozlišení !");
}

namespace {

// Precision beyond what the currency can carry only adds zeros; the cap keeps
// a silly pattern from building huge texts.
constexpr int kMaxPrecision = 18;
constexpr int kMaxWidth = 1000;

struct Magnitude {
    bool negative = false;
    quint64 units = 0; // |amount| in ten-thousandths
};

Magnitude magnitude(Money amount)
{
    const qint64 u = amount.units();
    return {u < 0, u < 0 ? quint64(0) - quint64(u) : quint64(u)};
}

// Integer and fraction digits of |amount| rounded to `decimals` places, halves
// away from zero as the Delphi routine rounds for display.
std::pair<QString, QString> fixedDigits(quint64 units, int decimals)
{
    int scale = 4;
    if (decimals < scale) {
        quint64 div = 1;
        for (int i = decimals; i < scale; ++i)
            div *= 10;
        const quint64 rest = units % div;
        units = units / div + (rest * 2 >= div ? 1 : 0);
        scale = decimals;
    }
    QString digits = QString::number(units).rightJustified(scale + 1, QLatin1Char('0'));
    const QString whole = digits.left(digits.size() - scale);
    const QString fraction = digits.right(scale) + QString(decimals - scale, QLatin1Char('0'));
    return {whole, fraction};
}

QString grouped(const QString &whole, const QString &separator)
{
    QString out;
    const qsizetype n = whole.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += whole.at(i);
    }
    return out;
}

bool allZero(const QString &digits)
{
    for (QChar c : digits)
        if (c.unicode() >= '1' && c.unicode() <= '9')
            return false;
    return true;
}

// No sign on a value that rounded to zero.
QString joinNumber(bool negative, const QString &whole, const QString &fraction, const QString &point)
{
    QString out = (negative && !allZero(whole + fraction)) ? QStringLiteral("-") : QString();
    out += whole;
    if (!fraction.isEmpty())
        out += point + fraction;
    return out;
}

// Up to `precision` significant digits of |amount| (halves away from zero) and
// the exponent x with |amount| = 0.digits × 10^x. Zero gives no digits.
std::pair<QString, int> significantDigits(quint64 units, int precision)
{
    if (units == 0)
        return {QString(), 0};
    QString digits = QString::number(units);
    int exponent = int(digits.size()) - 4;
    if (digits.size() > precision) {
        const bool up = digits.at(precision) >= QLatin1Char('5');
        digits.truncate(precision);
        if (up) {
            int i = precision - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9'))
                digits[i--] = QLatin1Char('0');
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                digits.chop(1);
                ++exponent;
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            }
        }
    }
    return {digits, exponent};
}

QString exponentText(int exponent, bool plusSign)
{
    QString out = QStringLiteral("E");
    if (exponent < 0)
        out += QLatin1Char('-');
    else if (plusSign)
        out += QLatin1Char('+');
    return out + QString::number(qAbs(exponent)).rightJustified(3, QLatin1Char('0'));
}

// Scientific: d.ddd…E±xxx with `precision` digits in all.
QString scientific(Magnitude m, int precision, const QString &point)
{
    auto [digits, exponent] = significantDigits(m.units, precision);
    if (digits.isEmpty())
        exponent = 1;
    digits = digits.leftJustified(precision, QLatin1Char('0'));
    QString out = m.negative && m.units != 0 ? QStringLiteral("-") : QString();
    out += digits.at(0);
    if (digits.size() > 1)
        out += point + digits.mid(1);
    return out + exponentText(exponent - 1, true);
}

// The shortest text with at most `precision` significant digits: fixed unless
// the whole part has more digits than that.
QString general(Magnitude m, int precision, const QString &point)
{
    auto [digits, exponent] = significantDigits(m.units, precision);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.isEmpty())
        return QStringLiteral("0");
    QString out = m.negative ? QStringLiteral("-") : QString();
    if (exponent > precision) {
        out += digits.at(0);
        if (digits.size() > 1)
            out += point + digits.mid(1);
        return out + exponentText(exponent - 1, false);
    }
    if (exponent <= 0)
        return out + QLatin1Char('0') + point + QString(-exponent, QLatin1Char('0')) + digits;
    out += digits.left(exponent).leftJustified(exponent, QLatin1Char('0'));
    if (digits.size() > exponent)
        out += point + digits.mid(exponent);
    return out;
}

// The locale's currency layout (symbol before or after, spacing, negative form)
// taken from its own text for one unit, with our digits put in place of the "1".
QString currency(Magnitude m, int decimals, const QLocale &locale)
{
    auto [whole, fraction] = fixedDigits(m.units, decimals);
    const QString number = joinNumber(false, grouped(whole, locale.groupSeparator()), fraction, locale.decimalPoint());
    const bool negative = m.negative && !allZero(whole + fraction);
    const QString layout = locale.toCurrencyString(qlonglong(negative ? -1 : 1));
    const QString one = locale.toString(1);
    const qsizetype at = layout.indexOf(one);
    if (at < 0) {
        const QString symbol = locale.currencySymbol();
        return (negative ? QStringLiteral("-") : QString()) + number + (symbol.isEmpty() ? QString() : QLatin1Char(' ') + symbol);
    }
    return QString(layout).replace(at, one.size(), number);
}

struct Placeholder {
    bool leftAlign = false;
    int width = -1;
    int precision = -1;
    QChar type;
};

// Reads a decimal count; nullopt when too large to be meant.
std::optional<int> readCount(const QString &p, qsizetype &i)
{
    int value = 0;
    while (i < p.size() && p.at(i).isDigit() && p.at(i).unicode() <= '9') {
        value = value * 10 + (p.at(i).unicode() - '0');
        if (value > kMaxWidth)
            return std::nullopt;
        ++i;
    }
    return value;
}

// One placeholder from just after its '%'; nullopt when Delphi would refuse it
// for a single currency argument.
std::optional<Placeholder> readPlaceholder(const QString &p, qsizetype &i, int &nextArgument)
{
    Placeholder s;
    int argument = nextArgument;
    // "%0:" names the argument; a number before ':' is an index, otherwise a width.
    qsizetype start = i;
    if (i < p.size() && p.at(i).isDigit()) {
        auto n = readCount(p, i);
        if (!n)
            return std::nullopt;
        if (i < p.size() && p.at(i) == QLatin1Char(':')) {
            argument = *n;
            ++i;
        } else {
            i = start;
        }
    }
    if (i < p.size() && p.at(i) == QLatin1Char('-')) {
        s.leftAlign = true;
        ++i;
    }
    if (i < p.size() && p.at(i).isDigit()) {
        auto n = readCount(p, i);
        if (!n)
            return std::nullopt;
        s.width = *n;
    }
    if (i < p.size() && p.at(i) == QLatin1Char('.')) {
        ++i;
        auto n = readCount(p, i);
        if (!n)
            return std::nullopt;
        s.precision = *n;
    }
    if (i >= p.size() || argument != 0)
        return std::nullopt; // '*' and any index but the amount's land here too
    s.type = p.at(i).toLower();
    ++i;
    nextArgument = argument + 1;
    return s;
}

QString formatOne(const Placeholder &s, Money amount, const QLocale &locale, bool *ok)
{
    const Magnitude m = magnitude(amount);
    const QString point = locale.decimalPoint();
    const int decimals = s.precision < 0 ? 2 : qMin(s.precision, kMaxPrecision);
    const int significant = s.precision < 0 ? 15 : qBound(1, s.precision, kMaxPrecision);
    QString text;
    switch (s.type.unicode()) {
    case 'f': {
        auto [whole, fraction] = fixedDigits(m.units, decimals);
        text = joinNumber(m.negative, whole, fraction, point);
        break;
    }
    case 'n': {
        auto [whole, fraction] = fixedDigits(m.units, decimals);
        text = joinNumber(m.negative, grouped(whole, locale.groupSeparator()), fraction, point);
        break;
    }
    case 'm':
        text = currency(m, decimals, locale);
        break;
    case 'e':
        text = scientific(m, significant, point);
        break;
    case 'g':
        text = general(m, significant, point);
        break;
    case 's':
        // The amount as its plain number; the precision cuts the text as it cuts strings.
        text = general(m, 15, point);
        if (s.precision >= 0)
            text.truncate(s.precision);
        break;
    default:
        *ok = false;
        return QString();
    }
    if (s.width > text.size())
        text = s.leftAlign ? text.leftJustified(s.width) : text.rightJustified(s.width);
    return text;
}

QString twoDecimals(Money amount, const QLocale &locale)
{
    const Magnitude m = magnitude(amount);
    auto [whole, fraction] = fixedDigits(m.units, 2);
    return joinNumber(m.negative, whole, fraction, locale.decimalPoint());
}

} // namespace

QString FormatMoneyPattern(const QString &pattern, Money amount, const QLocale &locale)
{
    QString out;
    int nextArgument = 0;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i++);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i < pattern.size() && pattern.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        const std::optional<Placeholder> placeholder = readPlaceholder(pattern, i, nextArgument);
        bool ok = placeholder.has_value();
        const QString piece = ok ? formatOne(*placeholder, amount, locale, &ok) : QString();
        if (!ok)
            return twoDecimals(amount, locale);
        out += piece;
    }
    return out;
}

QString CDCheckBoxCaption(const QString &caption, const QString &pattern, Money cdPrice, const QLocale &locale)
{
    return caption + QStringLiteral(" (") + FormatMoneyPattern(pattern, cdPrice, locale) + QLatin1Char(')');
}
