/*
 * Implements the fixed-point arithmetic and conversions declared for Money, where every amount is
 * an int64 count of ten-thousandths. Rounding to the nearest unit, halves to even, happens in one
 * place: divRoundHalfEven. It takes a 128-bit numerator, so the product of two 64-bit amounts fits
 * before it is divided. multiplied, operator*, and parse with more than four decimals all go
 * through it.
 */
#include "Money.h"

#include <cmath>

// Truncating division, then one step away from zero when the remainder is more than half of d, or
// exactly half with an odd quotient. Example: 35/10 gives q=3 and r=5, twice equals d and 3 is
// odd, so 4. 25/10 stays 2. -35/10 gives q=-3 and ends at -4.
int64_t divRoundHalfEven(__int128 n, int64_t d)
{
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0) {
        r = -r;
    }
    const __int128 twice = r * 2;
    const bool negative = n < 0;
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return int64_t(q);
}

Money Money::fromDouble(double value)
{
    // nearbyint follows the default rounding mode, which is to nearest, ties to even.
    return Money(int64_t(std::nearbyint(value * Scale)));
}

bool Money::parse(const QString &input, Money *out)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    for (QChar c : whole + frac)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    // Fourteen digits times Scale stays below the int64 limit. The sign is applied only after
    // rounding, so the rounding works on the magnitude.
    if (whole.size() > 14)
        return false;
    __int128 units = whole.isEmpty() ? 0 : whole.toLongLong();
    units *= Scale;
    // Digits beyond the fourth decimal are rounded half to even.
    if (frac.size() > 4) {
        const QString rest = frac.mid(4, 12);
        frac = frac.left(4);
        units += frac.leftJustified(4, QLatin1Char('0')).toLongLong();
        int64_t pow = 1;
        for (int i = 0; i < rest.size(); ++i)
            pow *= 10;
        const int64_t r = rest.toLongLong();
        __int128 scaled = units * pow + r;
        // Example: "1,23456" has units 12345 after four decimals, rest "6", pow 10 and scaled
        // 123456, which rounds to 12346.
        units = divRoundHalfEven(scaled, pow);
    } else {
        units += frac.leftJustified(4, QLatin1Char('0')).toLongLong();
    }
    *out = Money(int64_t(negative ? -units : units));
    return true;
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money(value.toLongLong() * Scale);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    default: {
        Money m;
        if (parse(value.toString(), &m))
            return m;
        return Money();
    }
    }
}

QString Money::toString() const
{
    const int64_t abs = m_units < 0 ? -m_units : m_units;
    QString s = QString::number(abs / Scale);
    const int64_t frac = abs % Scale;
    if (frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return m_units < 0 ? QLatin1Char('-') + s : s;
}

Money Money::multiplied(int64_t numerator, int64_t denominator) const
{
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return Money(divRoundHalfEven(__int128(m_units) * numerator, denominator));
}

Money Money::operator*(Money o) const
{
    return Money(divRoundHalfEven(__int128(m_units) * o.m_units, Scale));
}
