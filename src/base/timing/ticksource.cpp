/*
 * Provides two tick sources: SecondTimer forwards a precise one-second QTimer's timeout as Ticked,
 * and SteppedTicks advances a SteppedClock and ticks in a plain loop. RunFor ticks nothing unless
 * Start was called first.
 */
#include "base/timing/ticksource.h"

#include "base/timing/steppedclock.h"

#include <QTimer>

SecondTimer::SecondTimer(QObject *parent) : TickSource(parent), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("SecondsTimer"));
    m_timer->setInterval(1000);
    // A coarse timer fires up to 5 % early; the second is what is charged.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TickSource::Ticked);
}

void SecondTimer::Start()
{
    m_timer->start();
}

void SecondTimer::Stop()
{
    m_timer->stop();
}

bool SecondTimer::IsRunning() const
{
    return m_timer->isActive();
}

// A step below 1 becomes 1, so RunFor always moves on.
SteppedTicks::SteppedTicks(SteppedClock &clock, qint64 stepMs, QObject *parent)
    : TickSource(parent), m_clock(clock), m_stepMs(qMax<qint64>(1, stepMs))
{
}

qint64 SteppedTicks::RunFor(qint64 totalMs, const std::function<bool()> &done)
{
    qint64 elapsed = 0;
    while (m_running && elapsed < totalMs) {
        // The last step is cut short: 2500 ms in 1000 ms steps gives 1000, 1000, 500.
        const qint64 step = qMin(m_stepMs, totalMs - elapsed);
        m_clock.AdvanceMs(step);
        elapsed += step;
        Q_EMIT Ticked();
        if (done && done())
            break;
    }
    return elapsed;
}
