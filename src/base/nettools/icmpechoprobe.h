#pragma once

#include "base/nettools/echoprobe.h"

#include <QElapsedTimer>
#include <QTimer>

#include <optional>

class QSocketNotifier;

// What one ICMP message read from a socket means for the outstanding request
// with identifier `ident` and sequence `sequence`: an echo reply, or a
// router's error that quotes the request; nothing for anything else. `raw`
// sockets see every message (IPv4 ones with the IP header in front);
// datagram sockets only their own replies.
std::optional<EchoStatus> MatchIcmpReply(const unsigned char *data, qsizetype length, bool v6,
                                         bool raw, quint16 ident, quint16 sequence);

// ICMP echo over the kernel's unprivileged datagram sockets (IPv4 and IPv6):
// routers' time-exceeded and unreachable messages arrive on the socket's
// error queue. Where the kernel keeps datagram ICMP closed to this user
// (net.ipv4.ping_group_range), a raw socket is used when the program may
// (CAP_NET_RAW); otherwise every request ends with NoPermission, whose text
// says what to change. Replies are read through QSocketNotifier on the
// caller's thread; one request is outstanding at a time and only its reply
// (same identifier and sequence) ends it. Round-trip times come from the
// monotonic clock, narrowed by the kernel's receive stamp.
class IcmpEchoProbe final : public EchoProbe
{
    Q_OBJECT

public:
    enum class SocketKind
    {
        None,
        Datagram,
        Raw,
    };

    explicit IcmpEchoProbe(QObject *parent = nullptr);
    ~IcmpEchoProbe() override;

    void LookupName(const QString &name) override;
    void DnsLookup(const QString &address) override;
    void Ping() override;
    void ReverseLookup(const QHostAddress &address) override;
    void Abort() override;
    QHostAddress ResolvedAddress() const override { return m_resolved; }
    QString ErrorStatusText() const override { return EchoStatusText(m_lastStatus); }

    // The kind of socket the last request went out on.
    SocketKind LastSocketKind() const { return m_lastKind; }

private:
    struct Channel
    {
        int Fd = -1;
        SocketKind Kind = SocketKind::None;
        QSocketNotifier *Notifier = nullptr;
    };

    Channel &ChannelFor(bool v6);
    bool Open(Channel &channel, bool v6);
    void Close(Channel &channel);
    void ReadAll(Channel &channel, bool v6);
    bool ReadErrorQueue(Channel &channel, bool v6);
    void Finish(EchoStatus status, const QHostAddress &from, qint64 receivedWallNs = -1);
    // Emits later, unless the probe was aborted in the meantime.
    void Later(std::function<void()> emitter);
    void TimedOut();

    Channel m_v4;
    Channel m_v6;
    QHostAddress m_resolved;
    EchoStatus m_lastStatus = EchoStatus::TimedOut;
    SocketKind m_lastKind = SocketKind::None;
    quint16 m_ident = 0; // the identifier of raw-socket requests
    quint16 m_sequence = 0;
    bool m_outstanding = false;
    quint64 m_generation = 0; // grows at every Abort
    QList<int> m_lookups;
    QElapsedTimer m_sent;
    qint64 m_sentWallNs = 0;
    QTimer m_timer;
};
