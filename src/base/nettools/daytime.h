#pragma once

#include "base/nettools/daytimereading.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

class Clock;
class QTcpSocket;

// The time a daytime reply tells, in UTC. The reply must have the layout
// of the time servers: a line feed, a five-digit day number, a space,
// "YY-MM-DD", a space and "HH:MM:SS" (then anything). The year is 2000 +
// YY. Nothing is searched for: a reply with another layout, or values that
// are no real date and time, gives nothing.
std::optional<QDateTime> ParseDaytimeReply(const QByteArray &reply);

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
