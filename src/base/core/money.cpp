#include "base/core/money.h"

#include <cmath>
#include <limits>

Money RoundHalfEven(qint64 numerator, qint64 denominator)
{
    Q_ASSERT(denominator > 0);
    qint64 q = numerator / denominator;
    qint64 r = numerator % denominator;
    if (r < 0) {
        r += denominator;
        --q;
    }
    // q is now the floor; r in [0, denominator).
    const qint64 twice = 2 * r;
    if (twice > denominator || (twice == denominator && (q % 2 != 0)))
        ++q;
    return q;
}

std::optional<Money> ParseMoney(QStringView text, QChar decimalSeparator)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    qint64 whole = 0;
    qint64 fraction = 0; // scaled to `fractionScale`
    qint64 fractionScale = 1;
    bool seenSeparator = false;
    bool seenDigit = false;
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / (10 * MoneyScale);
    for (QChar c : text) {
        if (c == decimalSeparator || (c == u'.' && decimalSeparator == u'.')) {
            if (seenSeparator)
                return std::nullopt;
            seenSeparator = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenSeparator) {
            if (whole > limit)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fractionScale < 1000000000000LL) {
            fraction = fraction * 10 + d;
            fractionScale *= 10;
        } else if (d != 0 && fractionScale == 1000000000000LL) {
            // Beyond twelve decimals only "is there anything left" matters for
            // breaking a tie; a nonzero digit pushes the fraction off the half.
            fraction = fraction * 10 + 1;
            fractionScale *= 10;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    // A number too large for money fails here rather than wrapping round to
    // a negative amount.
    Money m = 0;
    const Money part = fractionScale <= MoneyScale
                           ? fraction * (MoneyScale / fractionScale)
                           : RoundHalfEven(fraction, fractionScale / MoneyScale);
    if (__builtin_mul_overflow(whole, MoneyScale, &m) || __builtin_add_overflow(m, part, &m))
        return std::nullopt;
    return negative ? -m : m;
}

Money MoneyFromDouble(double amount)
{
    const double scaled = amount * double(MoneyScale);
    return qint64(std::nearbyint(scaled)); // default rounding mode is to nearest even
}

QString MoneyToFixed(Money m, int decimals)
{
    decimals = qBound(0, decimals, 4);
    qint64 divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    const qint64 v = RoundHalfEven(m, divisor);
    const bool negative = v < 0;
    // Work on the magnitude as unsigned so the most negative value survives.
    quint64 mag = negative ? quint64(0) - quint64(v) : quint64(v);
    quint64 unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    QString text = QString::number(mag / unit);
    if (decimals > 0)
        text += u'.' + QString::number(mag % unit).rightJustified(decimals, u'0');
    return negative ? u'-' + text : text;
}
