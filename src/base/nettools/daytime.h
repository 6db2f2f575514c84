#pragma once

#include "base/nettools/daytimereading.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

class Clock;
class QTcpSocket;

// The time a daytime reply tells, in UTC. First the layout of the time
// servers of the list: a line feed, a five-digit day number, a space,
// "YY-MM-DD", a space and "HH:MM:SS" (then anything), read by position
// (the year is 2000 + YY). A reply in another layout is read as free text
// (ParseDaytimeText). Values that are no real date and time give nothing.
std::optional<QDateTime> ParseDaytimeReply(const QByteArray &reply);

// The usual free-text daytime forms, one line (the first that is not
// blank), always with a time zone, since the time has to be known in UTC:
//   "Thursday, December 17, 2026 07:40:32-UTC"   (weekday, month day, year)
//   "17 DEC 26 07:40:32 GMT", "Thu, 17 Dec 2026 07:40:32 +0000"
//   "Thu Dec 17 07:40:32 UTC 2026", "Thu Dec 17 07:40:32 2026 UTC"
//   "2026-12-17T07:40:32Z", "2026-12-17 07:40:32.25 +01:00"
// Zones: UTC, GMT, UT, Z, +HH[:]MM / -HH[:]MM and the North American
// EST/EDT/CST/CDT/MST/MDT/PST/PDT; any other zone, or none, gives nothing.
// Month and weekday names are English, in any letter case; a two-digit
// year is 2000 + YY, as in the fixed layout.
std::optional<QDateTime> ParseDaytimeText(const QByteArray &reply);

// The reply as shown in the log: up to the first zero byte, as UTF-8.
QString DaytimeReplyText(const QByteArray &reply);

// Asks a daytime server (RFC 867) for the time: connects over TCP, gathers
// the reply until the server closes the connection (or the time-out) and
// reads it once. Everything happens on the event loop; Cancel stops it.
class DaytimeClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 15000;
    static constexpr qsizetype MaxReplyBytes = 1024 * 1024;

    explicit DaytimeClient(const Clock &clock, QObject *parent = nullptr);
    ~DaytimeClient() override;

    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }
    bool Busy() const { return m_socket != nullptr; }

    // Starts a question; an earlier one still running is cancelled first.
    void Start(const QString &host, quint16 port = 13);
    // Stops the question at once and reports it Cancelled.
    void Cancel();

Q_SIGNALS:
    // The connection stands.
    void Connected();
    // Some bytes arrived (the reply so far, for a progress display).
    void DataArrived(qsizetype total);
    // The question is over, in whichever way.
    void Finished(const TimeReading &reading);

private:
    void ReadAvailable();
    void Conclude(TimeReading::Outcome why, const QString &error = {});
    void Close();

    const Clock &m_clock;
    QTcpSocket *m_socket = nullptr;
    QTimer m_timer;
    QByteArray m_reply;
    int m_timeoutMs = DefaultTimeoutMs;
};
