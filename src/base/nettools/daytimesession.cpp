#include "base/nettools/daytimesession.h"

#include "base/platform/clock.h"

#include <QPointer>

QString FormatSeconds(qint64 ms)
{
    const qint64 magnitude = ms < 0 ? -ms : ms;
    return QStringLiteral("%1.%2 s")
        .arg(magnitude / 1000)
        .arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
}

QString FormatOffsetSeconds(qint64 ms)
{
    return (ms < 0 ? QStringLiteral("-") : QStringLiteral("+")) + FormatSeconds(ms);
}

DaytimeSession::DaytimeSession(const Clock &clock, ClockSetter &setter, QObject *parent)
    : QObject(parent), m_clock(clock), m_setter(setter), m_daytime(clock), m_sntp(clock)
{
    connect(&m_daytime, &DaytimeClient::Finished, this, &DaytimeSession::Read);
    connect(&m_sntp, &SntpClient::Finished, this, &DaytimeSession::Read);
}

void DaytimeSession::SetTimeoutMs(int ms)
{
    m_timeoutMs = ms;
    m_daytime.SetTimeoutMs(ms);
    m_sntp.SetTimeoutMs(ms);
}

QString DaytimeSession::NotSetText()
{
    return tr("Couldn''t set any valid date and time from the requested server.");
}

bool DaytimeSession::Start(const QString &entry, TimeProtocol protocol)
{
    const TimeServer server = ParseTimeServer(entry, protocol);
    if (server.Host.isEmpty())
        return false;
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
    ++m_generation;
    m_daytime.Cancel();
    m_sntp.Cancel();
    Finish();
}

void DaytimeSession::Read(const TimeReading &reading)
{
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
    }
    // A daytime reply is the time itself (to the second); an SNTP offset is
    // applied to the clock as it is when the clock is set.
    const QDateTime target = m_protocol == TimeProtocol::Sntp
                                 ? m_clock.Now().toUTC().addMSecs(reading.OffsetMs)
                                 : reading.ServerTime;
    const int generation = m_generation;
    QPointer<DaytimeSession> self(this);
    m_setter.SetTime(target, [self, generation](const ClockSetResult &result) {
        if (self && self->m_generation == generation && self->m_busy)
            self->ClockSet(result);
    });
}

void DaytimeSession::ClockSet(const ClockSetResult &result)
{
    if (result.Ok()) {
        Q_EMIT Line(tr("Your computers date and time has now been updated."));
        Q_EMIT ClockUpdated();
    } else {
        Q_EMIT Line(NotSetText());
        Q_EMIT Line(DescribeClockSet(result));
    }
    Finish();
}

void DaytimeSession::Finish()
{
    if (!m_busy)
        return;
    m_busy = false;
    Q_EMIT BusyChanged(false);
}
