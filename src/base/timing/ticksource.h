#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>

class QTimer;
class SteppedClock;

// What drives the timer's second. The desktop program's engine runs on a
// real one-second timer; a simulated session (tollbeam-cli simulate, the
// benchmarks) steps a clock and ticks as fast as it can.
class TickSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;

Q_SIGNALS:
    // One second has passed (or one step of a stepped clock).
    void Ticked();
};

// A second of the machine's clock, from the event loop.
class SecondTimer final : public TickSource
{
    Q_OBJECT

public:
    explicit SecondTimer(QObject *parent = nullptr);

    void Start() override;
    void Stop() override;
    bool IsRunning() const override;

private:
    QTimer *m_timer;
};

// Steps a clock by a fixed amount and ticks after each step, without an
// event loop.
class SteppedTicks final : public TickSource
{
    Q_OBJECT

public:
    SteppedTicks(SteppedClock &clock, qint64 stepMs, QObject *parent = nullptr);

    void Start() override { m_running = true; }
    void Stop() override { m_running = false; }
    bool IsRunning() const override { return m_running; }

    // Steps and ticks until totalMs have passed (the last step shorter when
    // it does not divide), `done` answers true after a tick, or Stop() is
    // called; returns the milliseconds stepped.
    qint64 RunFor(qint64 totalMs, const std::function<bool()> &done = {});

private:
    SteppedClock &m_clock;
    qint64 m_stepMs;
    bool m_running = false;
};
