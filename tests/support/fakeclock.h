#pragma once

#include "base/platform/clock.h"

// A clock the test sets and advances. Advancing moves the local time and the
// millisecond counter together; the counter wraps at 2^32 like the real one.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0)),
                       quint32 tick = 0)
        : m_now(std::move(now)), m_tick(tick)
    {
    }

    QDateTime Now() const override { return m_now; }
    quint32 TickCount() const override { return m_tick; }

    void Set(const QDateTime &now) { m_now = now; }
    void SetTick(quint32 tick) { m_tick = tick; }
    void AdvanceMs(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_tick = quint32(m_tick + quint64(ms));
    }
    void AdvanceSeconds(int seconds) { AdvanceMs(qint64(seconds) * 1000); }

private:
    QDateTime m_now;
    quint32 m_tick;
};
