#pragma once

#include "base/nettools/daytime.h"
#include "base/nettools/sntp.h"
#include "base/platform/clocksetter.h"

#include <QObject>
#include <QString>

class Clock;

// One "Get Time": asks the server (daytime or SNTP), checks the reply,
// shows the time read and how far this machine's clock is from it, and sets
// the clock through the ClockSetter only when the user says so
// (ConfirmationNeeded, then SetClock or KeepClock). Every step is a log
// line. A reply that is not valid, or more than a year away from the clock,
// never reaches the setter.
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

    // The user's answer to ConfirmationNeeded. The clock is set to this
    // machine's time at the answer plus the offset read, so the time the
    // question stood open is not lost.
    void SetClock();
    void KeepClock();
    bool AwaitingConfirmation() const { return m_awaiting; }

    static QString NotSetText();
    static QString KeptText();
    static QString TooFarText();

Q_SIGNALS:
    void Heading(const QString &text);
    void Line(const QString &text);
    void BusyChanged(bool busy);
    // A valid time was read: the question to ask before the clock is set
    // ("Set the clock 3 h 0 min 0 s back?").
    void ConfirmationNeeded(const QString &question);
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
    bool m_awaiting = false;
    // Bumped at every start, so a setter answering late for an earlier
    // question is not taken for the current one.
    int m_generation = 0;
};

// "+1.234 s" / "-0.020 s": a signed offset in seconds with milliseconds.
QString FormatOffsetSeconds(qint64 ms);
// "0.020 s": a length of time (its sign dropped).
QString FormatSeconds(qint64 ms);

// Whether a time `offsetMs` away from `now` may set the clock: no more than
// a year either way (a server's wrong century, a wrapped stamp).
bool WithinAYearOf(const QDateTime &now, qint64 offsetMs);
// The size of a change of the clock in words: "3 h 0 min 0 s",
// "2 d 0 h 5 min 0 s", "5 min 3 s", "0.250 s" (milliseconds only below a
// minute); the sign is dropped.
QString ClockChangeText(qint64 offsetMs);
// "Set the clock 3 h 0 min 0 s back?" ("forward" for a positive offset).
QString ClockChangeQuestion(qint64 offsetMs);
