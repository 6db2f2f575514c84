#pragma once

#include "base/core/saturating.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// Money is a signed 64-bit count of ten-thousandths (four decimal places).
// All arithmetic on it is exact integer arithmetic; only displays divide.
// Sums grow through SaturatingAdd (saturating.h): past the range they stay
// at its end instead of turning negative.
using Money = qint64;

inline constexpr Money MoneyScale = 10000;

// The largest amount a price can be: what the editors' money fields take
// (99999999999). A tariff import refuses anything dearer.
inline constexpr Money MaxPriceAmount = Money(99999999999) * MoneyScale;

// Rounds a value given in ten-thousandths times 10^extra to whole
// ten-thousandths, half to even.
Money RoundHalfEven(qint64 numerator, qint64 denominator);

// Parses a typed decimal number ("12", "-0.15", "3,25" with ',' as the
// separator) into money. Digits past the fourth decimal are rounded half to
// even. Surrounding blanks are ignored; anything else makes it fail.
std::optional<Money> ParseMoney(QStringView text, QChar decimalSeparator = u'.');

// The nearest money value to a floating amount, half to even.
Money MoneyFromDouble(double amount);

inline double MoneyToDouble(Money m)
{
    return double(m) / double(MoneyScale);
}

// Plain fixed-point text with '.' and exactly `decimals` (0..4) decimals,
// rounded half to even when fewer than four: MoneyToFixed(1500) == "0.1500".
QString MoneyToFixed(Money m, int decimals = 4);
