#pragma once

#include "base/nettools/daytime.h"
#include "base/nettools/sntp.h"
#include "base/platform/clocksetter.h"

#include <QObject>
#include <QString>

class Clock;

// One "Get Time": asks the server (daytime or SNTP), checks the reply,
// sets the clock through the ClockSetter and tells every step as a log
// line. The clock is set only from a valid reply.
class DaytimeSession : public QObject
{
    Q_OBJECT

public:
    DaytimeSession(const Clock &clock, ClockSetter &setter, QObject *parent = nullptr);

    // For tests: shorter waits than the real ones.
    void SetTimeoutMs(int ms);
    bool Busy() const { return m_busy; }
    // The last reading, valid or not.
    const TimeReading &LastReading() const { return m_reading; }

    // Asks the server of the entry ("HOST[:PORT]" or "ntp://HOST[:PORT]");
    // `protocol` is used when the entry names none. False, and nothing
    // started, when the entry holds no host.
    bool Start(const QString &entry, TimeProtocol protocol);
    void Cancel();

    static QString NotSetText();

Q_SIGNALS:
    void Heading(const QString &text);
    void Line(const QString &text);
    void BusyChanged(bool busy);
    // The clock was set: the computer's time shown should be read again.
    void ClockUpdated();

private:
    void Read(const TimeReading &reading);
    void ClockSet(const ClockSetResult &result);
    void Finish();

    const Clock &m_clock;
    ClockSetter &m_setter;
    DaytimeClient m_daytime;
    SntpClient m_sntp;
    TimeReading m_reading;
    TimeProtocol m_protocol = TimeProtocol::Daytime;
    int m_timeoutMs = DaytimeClient::DefaultTimeoutMs;
    bool m_busy = false;
    // Bumped at every start, so a setter answering late for an earlier
    // question is not taken for the current one.
    int m_generation = 0;
};

// "+1.234 s" / "-0.020 s": a signed offset in seconds with milliseconds.
QString FormatOffsetSeconds(qint64 ms);
// "0.020 s": a length of time (its sign dropped).
QString FormatSeconds(qint64 ms);
