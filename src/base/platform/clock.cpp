#include "base/platform/clock.h"

#include "base/core/dateserial.h"

#include <time.h>

double Clock::NowSerial() const
{
    return DateTimeToSerial(Now());
}

QDateTime SystemClock::Now() const
{
    return QDateTime::currentDateTime();
}

quint32 SystemClock::TickCount() const
{
    // The boot-time clock never steps with the wall clock and keeps counting
    // while the machine sleeps, so a session whose link stayed up through a
    // suspend is timed for all of it.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        clock_gettime(CLOCK_MONOTONIC, &ts);
    const quint64 ms = quint64(ts.tv_sec) * 1000u + quint64(ts.tv_nsec) / 1000000u;
    return quint32(ms & 0xFFFFFFFFu);
}
