#include "base/core/dateserial.h"

#include <QTimeZone>

#include <cmath>

namespace {
constexpr qint64 MsPerDay = 86400000;

// Splits a serial into whole days and milliseconds of the day, rounding to
// the millisecond and carrying a full day over.
bool SplitSerial(double serial, qint64 &days, qint64 &ms)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return false;
    const double whole = std::trunc(serial);
    days = qint64(whole);
    ms = qint64(std::llround(std::fabs(serial - whole) * double(MsPerDay)));
    if (ms >= MsPerDay) {
        ms -= MsPerDay;
        days += serial < 0 ? -1 : 1;
    }
    return true;
}
} // namespace

QDate SerialEpoch()
{
    return QDate(1899, 12, 30);
}

double DateToSerial(QDate date)
{
    if (!date.isValid())
        return 0.0;
    return double(SerialEpoch().daysTo(date));
}

double DateTimeToSerial(const QDateTime &moment)
{
    if (!moment.isValid())
        return 0.0;
    const QDateTime local = moment.toLocalTime();
    const double days = DateToSerial(local.date());
    const double frac = double(local.time().msecsSinceStartOfDay()) / double(MsPerDay);
    // Before the epoch the fraction still counts forward into the day.
    return days >= 0 ? days + frac : days - frac;
}

QDate SerialToDate(double serial)
{
    qint64 days = 0, ms = 0;
    if (!SplitSerial(serial, days, ms))
        return {};
    return SerialEpoch().addDays(days);
}

QDateTime SerialToDateTime(double serial)
{
    qint64 days = 0, ms = 0;
    if (!SplitSerial(serial, days, ms))
        return {};
    return QDateTime(SerialEpoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

int SerialSecondsOfDay(double serial)
{
    qint64 days = 0, ms = 0;
    if (!SplitSerial(serial, days, ms))
        return 0;
    return int(ms / 1000);
}
