/*
 * Converts between Unix milliseconds and NTP time stamps, builds and checks 48-byte SNTP packets,
 * and runs one request at a time through SntpClient. Start resolves the host unless it is a
 * literal address. SendTo binds a UDP socket and sends a request stamped from the injected clock,
 * keeping that stamp in m_sent, and ReadDatagrams accepts only a reply that echoes it. Every
 * ending (reply, failure, timeout or Cancel) goes through Conclude, which tears down the socket
 * and lookup and emits Finished at most once per Start. The timer started in Start bounds the
 * whole exchange, lookup included.
 */
#include "base/nettools/sntp.h"

#include "base/platform/clock.h"
#include "base/platform/directsocket.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>

namespace {

// Seconds from 1900-01-01 to 1970-01-01.
constexpr qint64 NtpToUnix = 2208988800LL;
// One NTP era: 2^32 seconds, the range of the seconds field.
constexpr qint64 EraSeconds = qint64(1) << 32;
constexpr int PacketSize = 48;

// Reads the big-endian 64-bit stamp at byte offset `at`; callers check the packet size first.
quint64 StampAt(const QByteArray &packet, int at)
{
    return qFromBigEndian<quint64>(packet.constData() + at);
}

} // namespace

quint64 MSecsToNtp(qint64 msSinceEpoch)
{
    const qint64 seconds = msSinceEpoch / 1000 + NtpToUnix;
    const qint64 ms = msSinceEpoch % 1000;
    // Example: 1500 ms gives seconds 2208988801 and ms 500, so the fraction is (500 << 32) / 1000
    // = 0x80000000, half a second.
    const quint64 fraction = (quint64(ms) << 32) / 1000;
    // Seconds past the end of the era wrap modulo 2^32.
    return (quint64(seconds % EraSeconds) << 32) | fraction;
}

qint64 NtpToMSecs(quint64 ntp)
{
    qint64 seconds = qint64(ntp >> 32);
    // Era 0 ends in February 2036; a count below 2^31 (before 1968) is
    // taken for the next era.
    if (seconds < EraSeconds / 2)
        seconds += EraSeconds;
    // The fraction is rounded to whole milliseconds: 0x80000000 gives (2^31 * 1000 + 2^31) >> 32 =
    // 500.
    const qint64 ms = qint64(((ntp & 0xffffffffULL) * 1000 + (1ULL << 31)) >> 32);
    return (seconds - NtpToUnix) * 1000 + ms;
}

QByteArray MakeSntpRequest(quint64 transmit)
{
    QByteArray packet(PacketSize, '\0');
    packet[0] = char((0 << 6) | (4 << 3) | 3); // no leap warning, version 4, client
    // The transmit stamp at offset 40 is the only field filled besides the first byte.
    qToBigEndian<quint64>(transmit, packet.data() + 40);
    return packet;
}

std::optional<SntpTimes> ReadSntpReply(const QByteArray &reply, quint64 sent, qint64 receivedMs)
{
    if (reply.size() < PacketSize)
        return std::nullopt;
    const quint8 first = quint8(reply.at(0));
    // Leap indicator in the top two bits, mode in the low three.
    const int leap = first >> 6;
    const int mode = first & 7;
    const int stratum = quint8(reply.at(1));
    if (mode != 4 || leap == 3 || stratum == 0 || stratum > 15)
        return std::nullopt;
    // Originate at offset 24, receive at 32, transmit at 40, all big-endian.
    const quint64 originate = StampAt(reply, 24);
    const quint64 received = StampAt(reply, 32);
    const quint64 transmit = StampAt(reply, 40);
    if (originate != sent || transmit == 0 || received == 0)
        return std::nullopt;
    SntpTimes times;
    // T1 is our own stamp, equal to the echoed originate after the check above.
    times.T1 = NtpToMSecs(sent);
    times.T2 = NtpToMSecs(received);
    times.T3 = NtpToMSecs(transmit);
    times.T4 = receivedMs;
    return times;
}

SntpClient::SntpClient(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    // The timeout ends whichever stage is running, lookup or wait for a reply, as TimedOut.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        TimeReading reading;
        reading.Result = TimeReading::Outcome::TimedOut;
        Conclude(reading);
    });
}

SntpClient::~SntpClient()
{
    // The socket is a child of this object and goes with it; only a pending lookup needs aborting.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

void SntpClient::Start(const QString &host, quint16 port)
{
    // A request still running ends first, with a Cancelled Finished.
    if (m_busy)
        Cancel();
    m_busy = true;
    m_port = port;
    // Started before any lookup, so DNS time counts against the timeout.
    m_timer.start(m_timeoutMs);
    const QHostAddress address(host);
    if (!address.isNull()) {
        // A literal sends at once, so Sent, or Finished on a bind or send failure, may be emitted
        // inside Start.
        SendTo(address);
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
        m_lookupId = -1;
        // A callback arriving after Conclude, such as after a timeout, finds m_busy false and does
        // nothing.
        if (!m_busy)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            TimeReading reading;
            reading.Result = TimeReading::Outcome::ConnectionFailed;
            reading.Error = info.errorString();
            Conclude(reading);
            return;
        }
        // Takes the first address of any family; SendTo binds a socket of that same family.
        SendTo(info.addresses().constFirst());
    });
}

void SntpClient::Cancel()
{
    if (!m_busy)
        return;
    TimeReading reading;
    reading.Result = TimeReading::Outcome::Cancelled;
    Conclude(reading);
}

void SntpClient::SendTo(const QHostAddress &address)
{
    m_socket = new QUdpSocket(this);
    UseNoProxy(*m_socket);
    connect(m_socket, &QUdpSocket::readyRead, this, &SntpClient::ReadDatagrams);
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    // Port 0 lets the system pick a free local port.
    if (!m_socket->bind(v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0)) {
        TimeReading reading;
        reading.Result = TimeReading::Outcome::ConnectionFailed;
        reading.Error = m_socket->errorString();
        Conclude(reading);
        return;
    }
    m_sent = MSecsToNtp(m_clock.Now().toMSecsSinceEpoch());
    // Anything short of a full 48-byte write counts as a failure.
    if (m_socket->writeDatagram(MakeSntpRequest(m_sent), address, m_port) != PacketSize) {
        TimeReading reading;
        reading.Result = TimeReading::Outcome::ConnectionFailed;
        reading.Error = m_socket->errorString();
        Conclude(reading);
        return;
    }
    Q_EMIT Sent(address);
}

void SntpClient::ReadDatagrams()
{
    // m_socket is rechecked each round; Conclude nulls it, so the loop stops after the first
    // conclusion.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(1024);
        // The arrival time, read right after the datagram, becomes T4; only the sender's port is
        // compared below, not its address.
        const qint64 now = m_clock.Now().toMSecsSinceEpoch();
        // Only a reply to our own request counts; strays are ignored.
        if (datagram.senderPort() != m_port)
            continue;
        const QByteArray data = datagram.data();
        const auto times = ReadSntpReply(data, m_sent, now);
        TimeReading reading;
        reading.Reply = data;
        if (!times) {
            // A datagram that echoes our stamp but is unusable ends the
            // question; anything else may be a stray.
            if (data.size() >= PacketSize && StampAt(data, 24) == m_sent) {
                reading.Result = TimeReading::Outcome::BadReply;
                Conclude(reading);
            }
            continue;
        }
        reading.Result = TimeReading::Outcome::TimeRead;
        reading.OffsetMs = times->OffsetMs();
        reading.DelayMs = times->DelayMs();
        // Server time is our arrival time shifted by the offset.
        reading.ServerTime = QDateTime::fromMSecsSinceEpoch(times->T4 + reading.OffsetMs, Qt::UTC);
        Conclude(reading);
    }
}

void SntpClient::Conclude(TimeReading reading)
{
    m_timer.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    if (m_socket) {
        // Disconnected before deleteLater, so no further readyRead reaches ReadDatagrams after the
        // ending.
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Cleanup always runs, but Finished is emitted only while a request is running, so at most
    // once per Start.
    if (!m_busy)
        return;
    m_busy = false;
    Q_EMIT Finished(reading);
}
