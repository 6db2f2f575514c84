#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <array>

// A call-log stamp: day, month, year - 2000, hour, minute, second.
struct CallStamp
{
    std::array<quint8, 6> Bytes{};

    quint8 Day() const { return Bytes[0]; }
    quint8 Month() const { return Bytes[1]; }
    quint8 Year2() const { return Bytes[2]; }
    quint8 Hour() const { return Bytes[3]; }
    quint8 Minute() const { return Bytes[4]; }
    quint8 Second() const { return Bytes[5]; }

    // The stamp of a local moment; the year is kept as its last two digits.
    static CallStamp FromDateTime(const QDateTime &moment);
    // The date it names (year + 2000), invalid when the bytes are no date.
    QDate Date() const;
    // Its time of day, invalid when the bytes are no time.
    QTime Time() const;

    bool operator==(const CallStamp &) const = default;
};
