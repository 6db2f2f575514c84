#include "base/core/stampkey.h"

namespace {

QString Digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString StampKeyText(const CallStamp &stamp)
{
    const QString time = Digits(stamp.Hour(), 2) + u':' + Digits(stamp.Minute(), 2) + u':' +
                         Digits(stamp.Second(), 2);
    const QDate date = stamp.Date();
    if (!date.isValid())
        return Digits(stamp.Day(), 2) + u'_' + Digits(stamp.Month(), 2) + u'_' +
               Digits(stamp.Year2(), 2) + u' ' + time;
    return Digits(date.year(), 4) + u'-' + Digits(date.month(), 2) + u'-' + Digits(date.day(), 2) +
           u'T' + time;
}
