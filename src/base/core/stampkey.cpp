/*
 * Builds the text and the numeric forms of the key under which call stamps are stored, and reads
 * the numeric form back from key text.
 */
#include "base/core/stampkey.h"

namespace {

QString Digits(int value, int width)
{
    // Zero-pads to the width: Digits(7, 2) is "07". A value with more digits than the width is
    // kept whole.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString StampKeyText(const CallStamp &stamp)
{
    const QString time = Digits(stamp.Hour(), 2) + u':' + Digits(stamp.Minute(), 2) + u':' +
                         Digits(stamp.Second(), 2);
    const QDate date = stamp.Date();
    // Bytes that are no date, such as day 31 of month 2, keep their raw fields, giving "31_02_24
    // 09:05:00".
    if (!date.isValid())
        return Digits(stamp.Day(), 2) + u'_' + Digits(stamp.Month(), 2) + u'_' +
               Digits(stamp.Year2(), 2) + u' ' + time;
    return Digits(date.year(), 4) + u'-' + Digits(date.month(), 2) + u'-' + Digits(date.day(), 2) +
           u'T' + time;
}

namespace {

// Each field takes two decimal places above the next: 2024, 3, 7, 9, 5, 0 gives 20240307090500,
// which needs 64 bits.
constexpr qint64 KeyNumber(int year, int month, int day, int hour, int minute, int second)
{
    return ((((qint64(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 +
           second;
}

} // namespace

qint64 StampKeyNumber(const CallStamp &stamp)
{
    const QDate date = stamp.Date();
    if (!date.isValid())
        return -1;
    // For a stamp whose time fields are below 100, this equals the number parsed back from
    // StampKeyText's text.
    return KeyNumber(date.year(), date.month(), date.day(), stamp.Hour(), stamp.Minute(),
                     stamp.Second());
}

qint64 StampKeyNumber(QStringView text)
{
    // "YYYY-MM-DDTHH:MM:SS"
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':')
        return -1;
    // Returns -1 for any non-digit, so a sign or space makes the whole text no key. The values are
    // not checked against calendar ranges, only for digits.
    const auto field = [&text](qsizetype at, qsizetype width) {
        int value = 0;
        for (qsizetype i = at; i < at + width; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int parts[] = {field(0, 4),  field(5, 2),  field(8, 2),
                         field(11, 2), field(14, 2), field(17, 2)};
    for (int part : parts) {
        if (part < 0)
            return -1;
    }
    return KeyNumber(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}
