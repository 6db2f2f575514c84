/*
 * Carries one time question from its start to the user's choice about the clock. Start picks
 * DaytimeClient or SntpClient, and both report to Read. Read logs the reply, refuses invalid or
 * far-off times and emits ConfirmationNeeded. SetClock then hands the target time to the
 * ClockSetter, whose answer reaches ClockSet only while m_generation and m_busy are unchanged.
 * Finish ends every path and emits BusyChanged(false) once.
 */
#include "base/nettools/daytimesession.h"

#include "base/platform/clock.h"

#include <QCoreApplication>
#include <QPointer>

QString FormatSeconds(qint64 ms)
{
    // The sign is dropped: -1234 gives "1.234 s", and 20 gives "0.020 s".
    const qint64 magnitude = ms < 0 ? -ms : ms;
    return QStringLiteral("%1.%2 s")
        .arg(magnitude / 1000)
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

QString FormatOffsetSeconds(qint64 ms)
{
    return (ms < 0 ? QStringLiteral("-") : QStringLiteral("+")) + FormatSeconds(ms);
}

bool WithinAYearOf(const QDateTime &now, qint64 offsetMs)
{
    // The range is measured in calendar years, so its length follows leap years.
    const QDateTime read = now.addMSecs(offsetMs);
    return read >= now.addYears(-1) && read <= now.addYears(1);
}

QString ClockChangeText(qint64 offsetMs)
{
    const qint64 ms = offsetMs < 0 ? -offsetMs : offsetMs;
    // Below a minute the milliseconds stay: 250 gives "0.250 s".
    if (ms < 60'000)
        return FormatSeconds(ms);
    // Whole seconds from a minute on, rounded.
    const qint64 total = (ms + 500) / 1000;
    // For 10,800,000 ms the total is 10800 s, which splits into 0 d, 3 h, 0 min and 0 s, giving "3
    // h 0 min 0 s". 90,600 ms rounds to 91 s, giving "1 min 31 s".
    const qint64 days = total / 86'400;
    const qint64 hours = total / 3600 % 24;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    if (days > 0)
        return QCoreApplication::translate("DaytimeSession", "%1 d %2 h %3 min %4 s")
            .arg(days)
            .arg(hours)
            .arg(minutes)
            .arg(seconds);
    if (hours > 0)
        return QCoreApplication::translate("DaytimeSession", "%1 h %2 min %3 s")
            .arg(hours)
            .arg(minutes)
            .arg(seconds);
    return QCoreApplication::translate("DaytimeSession", "%1 min %2 s").arg(minutes).arg(seconds);
}

QString ClockChangeQuestion(qint64 offsetMs)
{
    // An offset of zero reads as forward.
    return offsetMs < 0 ? QCoreApplication::translate("DaytimeSession", "Set the clock %1 back?")
                              .arg(ClockChangeText(offsetMs))
                        : QCoreApplication::translate("DaytimeSession", "Set the clock %1 forward?")
                              .arg(ClockChangeText(offsetMs));
}

DaytimeSession::DaytimeSession(const Clock &clock, ClockSetter &setter, QObject *parent)
    : QObject(parent), m_clock(clock), m_setter(setter), m_daytime(clock), m_sntp(clock)
{
    // Both clients end in Read; m_protocol tells which one ran.
    connect(&m_daytime, &DaytimeClient::Finished, this, &DaytimeSession::Read);
    connect(&m_sntp, &SntpClient::Finished, this, &DaytimeSession::Read);
}

void DaytimeSession::SetTimeoutMs(int ms)
{
    // The stored value also sets the seconds shown in the time-out message.
    m_timeoutMs = ms;
    m_daytime.SetTimeoutMs(ms);
    m_sntp.SetTimeoutMs(ms);
}

QString DaytimeSession::NotSetText()
{
    return tr("Couldn''t set any valid date and time from the requested server.");
}

QString DaytimeSession::KeptText()
{
    return tr("The clock was left as it is.");
}

QString DaytimeSession::TooFarText()
{
    return tr("The time read is more than a year away from this computer's clock, so the clock "
              "is not set from it. Please try a different server.");
}

bool DaytimeSession::Start(const QString &entry, TimeProtocol protocol)
{
    const TimeServer server = ParseTimeServer(entry, protocol);
    // An entry with no usable host returns here, before any cancel or signal.
    if (server.Host.isEmpty())
        return false;
    // A running question is cancelled first. m_generation then moves on, so a late setter answer
    // for it is dropped.
    Cancel();
    ++m_generation;
    m_busy = true;
    m_protocol = server.Protocol;
    Q_EMIT BusyChanged(true);
    Q_EMIT Heading(tr("Date and Time"));
    Q_EMIT Line(tr("Attempting to connect.."));
    if (server.Protocol == TimeProtocol::Sntp)
        m_sntp.Start(server.Host, server.Port);
    else
        m_daytime.Start(server.Host, server.Port);
    return true;
}

void DaytimeSession::Cancel()
{
    if (!m_busy)
        return;
    // Moving the generation also voids a clock setting already handed to the setter.
    ++m_generation;
    m_daytime.Cancel();
    m_sntp.Cancel();
    // When a client has reported Cancelled straight away, Read has already finished, and this call
    // only clears m_awaiting.
    Finish();
}

void DaytimeSession::Read(const TimeReading &reading)
{
    // The reading is stored for every outcome, so LastReading shows failures too.
    m_reading = reading;
    using Outcome = TimeReading::Outcome;
    switch (reading.Result) {
    case Outcome::Cancelled:
        Finish();
        return;
    case Outcome::ConnectionFailed:
        Q_EMIT Line(tr("There was a problem with the connection. Please try a different server "
                       "or try later when the server is'nt so busy."));
        Finish();
        return;
    case Outcome::TimedOut:
        Q_EMIT Line(tr("The server did not answer within %1 seconds. Please try a different "
                       "server or try later.")
                        .arg(m_timeoutMs / 1000.0));
        Finish();
        return;
    case Outcome::BadReply:
    case Outcome::TimeRead:
        break;
    }
    // A daytime reply is shown as its text. An SNTP packet is binary, so only its time or its size
    // is shown.
    if (m_protocol == TimeProtocol::Daytime) {
        Q_EMIT Line(tr("Data returned: ") + DaytimeReplyText(reading.Reply));
    } else if (reading.Ok()) {
        Q_EMIT Line(tr("Data returned: ") +
                    reading.ServerTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                    QStringLiteral(" UTC"));
    } else {
        Q_EMIT Line(tr("Data returned: %n byte(s) that are no valid time answer", nullptr,
                       int(reading.Reply.size())));
    }
    if (!reading.Ok()) {
        Q_EMIT Line(NotSetText());
        Finish();
        return;
    }
    if (m_protocol == TimeProtocol::Sntp) {
        Q_EMIT Line(
            tr("Offset from this computer: %1, round-trip delay: %2")
                .arg(FormatOffsetSeconds(reading.OffsetMs), FormatSeconds(reading.DelayMs)));
    } else {
        Q_EMIT Line(tr("Time read: %1 UTC")
                        .arg(reading.ServerTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        Q_EMIT Line(tr("Offset from this computer: %1").arg(FormatOffsetSeconds(reading.OffsetMs)));
    }
    // The check uses the clock now, not the moment the reply came; a time that fails it never
    // reaches the setter.
    if (!WithinAYearOf(m_clock.Now(), reading.OffsetMs)) {
        Q_EMIT Line(TooFarText());
        Finish();
        return;
    }
    m_awaiting = true;
    Q_EMIT ConfirmationNeeded(ClockChangeQuestion(reading.OffsetMs));
}

void DaytimeSession::SetClock()
{
    if (!m_awaiting)
        return;
    m_awaiting = false;
    // The offset was measured when the reply came; it still holds now.
    const QDateTime target = m_clock.Now().toUTC().addMSecs(m_reading.OffsetMs);
    // The QPointer and the generation make the callback do nothing once the session is gone,
    // cancelled or restarted. m_busy stays true while the setter works.
    const int generation = m_generation;
    QPointer<DaytimeSession> self(this);
    m_setter.SetTime(target, [self, generation](const ClockSetResult &result) {
        if (self && self->m_generation == generation && self->m_busy)
            self->ClockSet(result);
    });
}

void DaytimeSession::KeepClock()
{
    if (!m_awaiting)
        return;
    m_awaiting = false;
    Q_EMIT Line(KeptText());
    Finish();
}

void DaytimeSession::ClockSet(const ClockSetResult &result)
{
    // DescribeClockSet's text is logged in both cases.
    if (result.Ok()) {
        Q_EMIT Line(tr("Your computers date and time has now been updated."));
        Q_EMIT Line(DescribeClockSet(result));
        Q_EMIT ClockUpdated();
    } else {
        Q_EMIT Line(NotSetText());
        Q_EMIT Line(DescribeClockSet(result));
    }
    Finish();
}

void DaytimeSession::Finish()
{
    // m_awaiting is cleared on every call, but BusyChanged is emitted only on the change from
    // busy.
    m_awaiting = false;
    if (!m_busy)
        return;
    m_busy = false;
    Q_EMIT BusyChanged(false);
}
