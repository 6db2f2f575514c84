#pragma once

#include "base/nettools/daytimereading.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <optional>

class Clock;
class QUdpSocket;

// NTP time stamps: seconds since 1900 in the high 32 bits, fraction in the
// low 32. Times from February 2036 on fall in the next era and wrap; stamps
// are read as times from 1968 to 2104.
quint64 MSecsToNtp(qint64 msSinceEpoch);
qint64 NtpToMSecs(quint64 ntp);

// One SNTP client request (version 4, mode 3) whose transmit time stamp is
// `transmit`; the server echoes it as the originate stamp.
QByteArray MakeSntpRequest(quint64 transmit);

// The four times of one exchange in ms since the epoch: the request sent
// (T1), received by the server (T2), the reply sent by the server (T3) and
// received here (T4).
struct SntpTimes
{
    qint64 T1 = 0, T2 = 0, T3 = 0, T4 = 0;
    // The server's clock minus ours: ((T2 - T1) + (T3 - T4)) / 2.
    qint64 OffsetMs() const { return ((T2 - T1) + (T3 - T4)) / 2; }
    // The network round trip: (T4 - T1) - (T3 - T2), never below 0.
    qint64 DelayMs() const { return qMax<qint64>(0, (T4 - T1) - (T3 - T2)); }
};

// Reads a server reply to the request whose transmit stamp was `sent`,
// received at `receivedMs`. Nothing when it is no server reply (mode 4),
// does not echo `sent`, comes from an unsynchronised server (stratum 0,
// a "kiss-o'-death", or leap indicator 3) or carries no transmit time.
std::optional<SntpTimes> ReadSntpReply(const QByteArray &reply, quint64 sent, qint64 receivedMs);

// Asks an NTP server for its time with one SNTP request over UDP. The
// offset compensates the round trip.
class SntpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 15000;

    explicit SntpClient(const Clock &clock, QObject *parent = nullptr);
    ~SntpClient() override;

    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }
    bool Busy() const { return m_busy; }

    void Start(const QString &host, quint16 port = 123);
    void Cancel();

Q_SIGNALS:
    // The request went out to this address.
    void Sent(const QHostAddress &address);
    void Finished(const TimeReading &reading);

private:
    void SendTo(const QHostAddress &address);
    void ReadDatagrams();
    void Conclude(TimeReading reading);

    const Clock &m_clock;
    QUdpSocket *m_socket = nullptr;
    QTimer m_timer;
    quint16 m_port = 123;
    quint64 m_sent = 0;
    int m_lookupId = -1;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_busy = false;
};
