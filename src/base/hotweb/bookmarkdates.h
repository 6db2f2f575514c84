#pragma once

#include <QHash>
#include <QtGlobal>

#include <optional>

// Dates as browsers keep them (seconds since 1970) and as the collection
// keeps them (serial date-times in local time). The local midnight of each
// day is looked up once, so thousands of bookmarks cost a few look-ups of
// the time zone; a day on which the clocks change is converted moment by
// moment. A date written and read back is the same date.
class UnixDates
{
public:
    // Seconds since 1970 of a serial date-time; nullopt for 0 (unknown) and
    // for a date no serial holds.
    std::optional<qint64> SecondsOf(double serial);
    // The serial date-time of seconds since 1970; 0 (unknown) for none, 0,
    // or a moment after the year 9999.
    double SerialOf(double seconds);

private:
    // Seconds since 1970 of the local midnight starting serial day `day`.
    std::optional<qint64> Midnight(qint64 day);

    // Whether serial day `day` has 24 hours (no change of the clocks).
    bool Plain(qint64 day, qint64 midnight);

    QHash<qint64, qint64> m_midnights;
    qint64 m_offset = 0; // local minus UTC, as last found
};
