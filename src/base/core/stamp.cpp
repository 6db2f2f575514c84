/*
 * Converts between moments and the six-byte call-log stamp, going through local time.
 */
#include "base/core/stamp.h"

CallStamp CallStamp::FromDateTime(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    CallStamp s;
    // The double modulo keeps the year byte within 0..99 even for negative years; 2024 is stored
    // as 24.
    s.Bytes = {quint8(d.day()),   quint8(d.month()),  quint8(((d.year() % 100) + 100) % 100),
               quint8(t.hour()),  quint8(t.minute()), quint8(t.second())};
    return s;
}

QDate CallStamp::Date() const
{
    return QDate(2000 + Year2(), Month(), Day());
}

QTime CallStamp::Time() const
{
    return QTime(Hour(), Minute(), Second());
}
