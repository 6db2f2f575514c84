#pragma once

#include <QDateTime>
#include <QtGlobal>

// The program's source of time. Everything that reads the time of day or
// measures elapsed time goes through a Clock so tests can drive it.
class Clock
{
public:
    virtual ~Clock() = default;

    // The current local date and time.
    virtual QDateTime Now() const = 0;
    // A millisecond counter that wraps at 2^32, like a system tick count. It
    // never jumps when the wall clock is set; every duration is taken from it.
    virtual quint32 TickCount() const = 0;

    // Now() as a date serial.
    double NowSerial() const;
    QDate Today() const { return Now().date(); }
};

// The machine's clock: local time, and the time since boot (suspend
// included) in milliseconds.
class SystemClock final : public Clock
{
public:
    QDateTime Now() const override;
    quint32 TickCount() const override;
};
