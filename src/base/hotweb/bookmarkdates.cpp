/*
 * Converts between seconds since 1970 and serial date-times by caching each serial day's local
 * midnight in m_midnights and keeping the last local-minus-UTC offset in m_offset. Both directions
 * go through Midnight. When the next midnight is exactly 86400 seconds later, the conversion is
 * plain arithmetic; otherwise it goes through QDateTime for that single moment.
 */
#include "base/hotweb/bookmarkdates.h"

#include "base/core/dateserial.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr qint64 SecondsPerDay = 86400;
// Serial day of 1 January 1970.
constexpr qint64 UnixEpochDay = 25569;
// The last second of the year 9999.
constexpr double LastSecond = 253402300799.0;

qint64 FloorDiv(qint64 a, qint64 b)
{
    // Rounds toward negative infinity, so FloorDiv(-1, 86400) is -1 where plain division gives 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

std::optional<qint64> UnixDates::Midnight(qint64 day)
{
    // Only valid midnights are cached; an invalid day is converted again on every call.
    if (const auto found = m_midnights.constFind(day); found != m_midnights.cend())
        return *found;
    const QDateTime start = SerialToDateTime(double(day));
    if (!start.isValid())
        return std::nullopt;
    const qint64 seconds = start.toSecsSinceEpoch();
    m_midnights.insert(day, seconds);
    return seconds;
}

bool UnixDates::Plain(qint64 day, qint64 midnight)
{
    const std::optional<qint64> next = Midnight(day + 1);
    return next && *next - midnight == SecondsPerDay;
}

std::optional<qint64> UnixDates::SecondsOf(double serial)
{
    // Serial 0 means unknown, and the magnitude bound keeps the day within range of the qint64
    // conversion below.
    if (serial == 0 || !std::isfinite(serial) || std::fabs(serial) > 3e6)
        return std::nullopt;
    const double day = std::floor(serial);
    const std::optional<qint64> midnight = Midnight(qint64(day));
    if (!midnight)
        return std::nullopt;
    if (Plain(qint64(day), *midnight))
        return *midnight + qint64(std::llround((serial - day) * double(SecondsPerDay)));
    const QDateTime moment = SerialToDateTime(serial);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toSecsSinceEpoch();
}

double UnixDates::SerialOf(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > LastSecond)
        return 0;
    const qint64 whole = qint64(std::floor(seconds));
    const double part = seconds - double(whole);
    // Example: with m_offset 3600 and whole 86399, FloorDiv(89999, 86400) is 1, so the guess is
    // day 25570.
    qint64 day = UnixEpochDay + FloorDiv(whole + m_offset, SecondsPerDay);
    // The guess from the last offset is right but for a change of offset.
    for (int step = 0; step < 4; ++step) {
        const std::optional<qint64> midnight = Midnight(day);
        const std::optional<qint64> next = Midnight(day + 1);
        if (!midnight || !next)
            return 0;
        // Each step moves the guess by one day; if four steps do not settle it, the result is 0.
        if (whole < *midnight) {
            --day;
        } else if (whole >= *next) {
            ++day;
        } else if (*next - *midnight == SecondsPerDay) {
            // The offset found here seeds the next call's first guess.
            m_offset = (day - UnixEpochDay) * SecondsPerDay - *midnight;
            return double(day) + (double(whole - *midnight) + part) / double(SecondsPerDay);
        } else {
            // On a day with a clock change, milliseconds go through QDateTime for this one moment.
            const QDateTime moment =
                QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)));
            return DateTimeToSerial(moment);
        }
    }
    return 0;
}
