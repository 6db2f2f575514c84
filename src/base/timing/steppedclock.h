#pragma once

#include "base/platform/clock.h"

// A clock that only moves when told to: a simulated session (tollbeam-cli
// simulate, benchmarks) sets the start moment and the millisecond counter and
// steps both together; the counter wraps at 2^32 like the system's.
class SteppedClock final : public Clock
{
public:
    SteppedClock(QDateTime now, quint32 tick) : m_now(std::move(now)), m_tick(tick) {}

    QDateTime Now() const override { return m_now; }
    quint32 TickCount() const override { return m_tick; }

    void AdvanceMs(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_tick = quint32(m_tick + quint64(ms));
    }

private:
    QDateTime m_now;
    quint32 m_tick;
};
