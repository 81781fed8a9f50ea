#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

// Currency with four decimal places, kept as a 64-bit count of ten-thousandths.
// Products and quotients round to the nearest ten-thousandth, halves to even,
// so sums of prices are exact whatever the amounts.
class Money
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromCrowns(int64_t crowns) { return Money(crowns * Scale); }
    // Nearest ten-thousandth, halves to even.
    static Money fromDouble(double value);
    // Exact parse of "12", "-3.5", "1234.5678" (also with a decimal comma); false on anything else.
    static bool parse(const QString &text, Money *out);
    // A database value: NULL gives 0; text is parsed exactly; numbers are rounded to 1/10000.
    static Money fromVariant(const QVariant &value);

    constexpr int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    // "1234.5" style, no thousands separators: the form stored in the database.
    QString toString() const;
    QVariant toVariant() const { return toString(); }

    Money operator+(Money o) const { return Money(m_units + o.m_units); }
    Money operator-(Money o) const { return Money(m_units - o.m_units); }
    Money operator-() const { return Money(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    Money operator*(int64_t n) const { return Money(m_units * n); }
    // Money times a ratio, rounded half to even.
    Money multiplied(int64_t numerator, int64_t denominator) const;
    Money operator*(Money o) const; // currency × currency, rounded half to even

    auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(int64_t units) : m_units(units) {}
    int64_t m_units = 0;
};

// Divides with rounding to nearest, halves to even (denominator > 0).
int64_t divRoundHalfEven(__int128 numerator, int64_t denominator);
