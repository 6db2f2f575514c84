/*
 * Sends ICMP echo requests over IPv4 and IPv6 and turns whatever comes back into an EchoStatus
 * with a round-trip time. Ping builds and sends one request on the channel for the resolved
 * address's family. On first use it opens a datagram socket, or a raw socket if that fails.
 * ReadAll is driven by each channel's QSocketNotifier: it drains the error queue and then the
 * data, and MatchIcmpReply or ReadErrorQueue decides whether a message answers the outstanding
 * request, which Finish then ends. Abort bumps m_generation, which silences the queued emissions
 * and lookup callbacks of earlier runs. Every EchoReplied goes through Later, so it is emitted
 * from the event loop and never from inside Ping or the read loop.
 */
#include "base/nettools/icmpechoprobe.h"

#include "base/nettools/echoresults.h"

#include <QHostInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint8 Icmp4EchoReply = 0;
constexpr quint8 Icmp4Unreachable = 3;
constexpr quint8 Icmp4EchoRequest = 8;
constexpr quint8 Icmp4TimeExceeded = 11;
constexpr quint8 Icmp6Unreachable = 1;
constexpr quint8 Icmp6PacketTooBig = 2;
constexpr quint8 Icmp6TimeExceeded = 3;
constexpr quint8 Icmp6EchoRequest = 128;
constexpr quint8 Icmp6EchoReply = 129;
constexpr int IcmpHeaderSize = 8;
// Payload cap, so that header plus data stay within 65507 bytes; Ping clamps Size to this.
constexpr int MaxEchoData = 65507 - IcmpHeaderSize;

// Big-endian 16-bit read: bytes 0x12 0x34 give 0x1234.
quint16 Read16(const unsigned char *p)
{
    return quint16(p[0] << 8 | p[1]);
}

// Internet checksum: big-endian 16-bit words are summed, and an odd last byte counts as the high
// byte of a word (0xAB adds 0xAB00). Carries are folded back in until the sum fits 16 bits, then
// the sum is complemented. For example, a sum of 0x1FFFE folds to 0xFFFF and yields 0. Ping
// computes it while the checksum field is still zero.
quint16 Checksum(const QByteArray &data)
{
    quint32 sum = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    qsizetype n = data.size();
    for (; n > 1; n -= 2, p += 2)
        sum += Read16(p);
    if (n == 1)
        sum += quint32(*p) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// Maps an ICMPv4 error type and code to a status. Every type other than time exceeded or
// unreachable, and every unlisted unreachable code, becomes OtherUnreachable.
EchoStatus FromIcmp4(quint8 type, quint8 code)
{
    if (type == Icmp4TimeExceeded)
        return EchoStatus::TtlExpired;
    if (type != Icmp4Unreachable)
        return EchoStatus::OtherUnreachable;
    switch (code) {
    case 0:
        return EchoStatus::NetUnreachable;
    case 1:
        return EchoStatus::HostUnreachable;
    case 2:
        return EchoStatus::ProtocolUnreachable;
    case 3:
        return EchoStatus::PortUnreachable;
    case 4:
        return EchoStatus::FragmentationNeeded;
    case 9:
    case 10:
    case 13:
        return EchoStatus::Prohibited;
    default:
        return EchoStatus::OtherUnreachable;
    }
}

// The ICMPv6 counterpart; packet too big becomes FragmentationNeeded, so both families report size
// problems as the same status.
EchoStatus FromIcmp6(quint8 type, quint8 code)
{
    if (type == Icmp6TimeExceeded)
        return EchoStatus::TtlExpired;
    if (type == Icmp6PacketTooBig)
        return EchoStatus::FragmentationNeeded;
    if (type != Icmp6Unreachable)
        return EchoStatus::OtherUnreachable;
    switch (code) {
    case 0:
        return EchoStatus::NetUnreachable;
    case 1:
    case 5:
    case 6:
        return EchoStatus::Prohibited;
    case 3:
        return EchoStatus::HostUnreachable;
    case 4:
        return EchoStatus::PortUnreachable;
    default:
        return EchoStatus::OtherUnreachable;
    }
}

// Maps the errno of a failed send, or of a local error from the error queue, to a status; anything
// unlisted is SendFailed.
EchoStatus FromErrno(int error)
{
    switch (error) {
    case ENETUNREACH:
        return EchoStatus::NetUnreachable;
    case EHOSTUNREACH:
        return EchoStatus::HostUnreachable;
    case EACCES:
    case EPERM:
        return EchoStatus::Prohibited;
    case EMSGSIZE:
        return EchoStatus::FragmentationNeeded;
    default:
        return EchoStatus::SendFailed;
    }
}

// A null pointer or any family other than IPv4 and IPv6 gives a null QHostAddress, which Finish
// passes on as the sender.
QHostAddress FromSockaddr(const sockaddr *sa)
{
    return sa && (sa->sa_family == AF_INET || sa->sa_family == AF_INET6) ? QHostAddress(sa)
                                                                         : QHostAddress();
}

// The kernel's receive time of a message (wall clock), or -1.
qint64 ReceiveTimeNs(msghdr &msg)
{
    // Takes the first SCM_TIMESTAMPNS message, which exists because Open sets SO_TIMESTAMPNS;
    // without one the result is -1, which Finish ignores.
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts;
            // Copied out rather than cast, since control data need not be aligned for timespec.
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        }
    }
    return -1;
}

// Reads the same clock as the kernel's receive stamps, so Finish can subtract one from the other.
qint64 WallClockNs()
{
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

QString EchoStatusText(EchoStatus status)
{
    switch (status) {
    case EchoStatus::Success:
        return QObject::tr("Success");
    case EchoStatus::TtlExpired:
        return QObject::tr("TTL expired in transit");
    case EchoStatus::TimedOut:
        return QObject::tr("Request timed out");
    case EchoStatus::NetUnreachable:
        return QObject::tr("Destination net unreachable");
    case EchoStatus::HostUnreachable:
        return QObject::tr("Destination host unreachable");
    case EchoStatus::ProtocolUnreachable:
        return QObject::tr("Destination protocol unreachable");
    case EchoStatus::PortUnreachable:
        return QObject::tr("Destination port unreachable");
    case EchoStatus::FragmentationNeeded:
        return QObject::tr("Packet too big");
    case EchoStatus::Prohibited:
        return QObject::tr("Communication administratively prohibited");
    case EchoStatus::OtherUnreachable:
        return QObject::tr("Destination unreachable");
    case EchoStatus::NoPermission:
        return QObject::tr("ICMP echo is not permitted for this user. Allow it with "
                           "\"sysctl -w net.ipv4.ping_group_range='0 2147483647'\" "
                           "or give the program the right to raw sockets with "
                           "\"setcap cap_net_raw+ep\" on its executable");
    case EchoStatus::SendFailed:
        return QObject::tr("General failure");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::optional<EchoStatus> MatchIcmpReply(const unsigned char *data, qsizetype length, bool v6,
                                         bool raw, quint16 ident, quint16 sequence)
{
    const unsigned char *icmp = data;
    if (raw && !v6) {
        // Raw IPv4 sockets see the IP header too.
        if (length < 1)
            return std::nullopt;
        // The header length is the low nibble counted in 32-bit words: 0x45 gives 20 bytes, so the
        // ICMP header starts at offset 20.
        const int ihl = (data[0] & 0x0f) * 4;
        if (length < ihl + IcmpHeaderSize)
            return std::nullopt;
        icmp += ihl;
        length -= ihl;
    }
    if (length < IcmpHeaderSize)
        return std::nullopt;
    const quint8 type = icmp[0];
    const quint8 code = icmp[1];
    // Identifier at bytes 4-5 and sequence at bytes 6-7, both big-endian, as Ping writes them.
    if (type == (v6 ? Icmp6EchoReply : Icmp4EchoReply)) {
        // Datagram sockets only see replies with their own identifier.
        if ((raw && Read16(icmp + 4) != ident) || Read16(icmp + 6) != sequence)
            return std::nullopt;
        return EchoStatus::Success;
    }
    // Router errors on a datagram socket arrive on the error queue, which ReadErrorQueue reads, so
    // only raw sockets go on past here.
    if (!raw)
        return std::nullopt;
    const bool error =
        v6 ? (type == Icmp6Unreachable || type == Icmp6PacketTooBig || type == Icmp6TimeExceeded)
           : (type == Icmp4Unreachable || type == Icmp4TimeExceeded);
    if (!error)
        return std::nullopt;
    // The quoted request: its IP header, then its ICMP header.
    const unsigned char *inner = icmp + IcmpHeaderSize;
    const qsizetype innerLength = length - IcmpHeaderSize;
    // The quoted IPv6 header is taken as the fixed 40 bytes, while the quoted IPv4 one uses its
    // own length field. An empty quote gives 0, so the length test below rejects it.
    const int innerIp = v6 ? 40 : (innerLength > 0 ? (inner[0] & 0x0f) * 4 : 0);
    if (innerLength < innerIp + IcmpHeaderSize)
        return std::nullopt;
    inner += innerIp;
    // Only an error quoting our echo request with the current identifier and sequence counts;
    // errors about other traffic or older requests give nothing.
    if (inner[0] != (v6 ? Icmp6EchoRequest : Icmp4EchoRequest) || Read16(inner + 4) != ident ||
        Read16(inner + 6) != sequence)
        return std::nullopt;
    return v6 ? FromIcmp6(type, code) : FromIcmp4(type, code);
}

// The identifier is drawn from 1..65535 (bounded's upper end is exclusive), so it is never zero;
// raw-socket replies are matched against it.
IcmpEchoProbe::IcmpEchoProbe(QObject *parent)
    : EchoProbe(parent), m_ident(quint16(QRandomGenerator::global()->bounded(1, 0x10000)))
{
    m_timer.setSingleShot(true);
    // Single shot: each Ping restarts it with Timeout, and Finish stops it.
    connect(&m_timer, &QTimer::timeout, this, &IcmpEchoProbe::TimedOut);
}

IcmpEchoProbe::~IcmpEchoProbe()
{
    // Abort stops the timer and cancels pending lookups before both channels' notifiers and
    // descriptors are closed.
    Abort();
    Close(m_v4);
    Close(m_v6);
}

void IcmpEchoProbe::Later(std::function<void()> emitter)
{
    // Captured now and compared when the queued call runs; an Abort in between bumps m_generation
    // and the emission is dropped.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, emitter = std::move(emitter)] {
            if (generation == m_generation)
                emitter();
        },
        Qt::QueuedConnection);
}

void IcmpEchoProbe::LookupName(const QString &name)
{
    const quint64 generation = m_generation;
    const int id = QHostInfo::lookupHost(name, this, [this, generation](const QHostInfo &info) {
        // The id is removed before the generation check, so m_lookups only lists lookups still
        // running, whether or not the run is current.
        m_lookups.removeOne(info.lookupId());
        if (generation != m_generation)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            // A lookup with no error but no addresses is reported as HostNotFound; success is code
            // 0 together with the address text.
            Q_EMIT NameLookedUp(info.error() != QHostInfo::NoError ? int(info.error())
                                                                   : int(QHostInfo::HostNotFound),
                                {});
            return;
        }
        // IPv4 first, as the tools users know do; IPv6 when there is nothing else.
        QHostAddress chosen = info.addresses().constFirst();
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                chosen = a;
                break;
            }
        }
        Q_EMIT NameLookedUp(0, chosen.toString());
    });
    m_lookups.append(id);
}

void IcmpEchoProbe::DnsLookup(const QString &address)
{
    // Address first holds the text as given; a literal replaces it with its normalised form.
    Address = address;
    QHostAddress parsed;
    // A literal skips DNS, but its confirmation still goes through Later, so listeners hear it
    // only after this call returns.
    if (parsed.setAddress(address) && !parsed.isNull()) {
        m_resolved = parsed;
        Address = parsed.toString();
        Later([this] { Q_EMIT AddressConfirmed(0); });
        return;
    }
    // Cleared so that a Ping made before the lookup ends fails with SendFailed instead of reaching
    // the previous target.
    m_resolved.clear();
    const quint64 generation = m_generation;
    const int id = QHostInfo::lookupHost(address, this, [this, generation](const QHostInfo &info) {
        m_lookups.removeOne(info.lookupId());
        if (generation != m_generation)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            Q_EMIT AddressConfirmed(info.error() != QHostInfo::NoError
                                        ? int(info.error())
                                        : int(QHostInfo::HostNotFound));
            return;
        }
        // Takes the first address of any family, unlike LookupName, which prefers IPv4; Ping then
        // opens the channel of that family.
        m_resolved = info.addresses().constFirst();
        Q_EMIT AddressConfirmed(0);
    });
    m_lookups.append(id);
}

void IcmpEchoProbe::ReverseLookup(const QHostAddress &address)
{
    const quint64 generation = m_generation;
    // Given address text, QHostInfo performs a reverse lookup; the address is captured by value
    // for the comparison below.
    const int id = QHostInfo::lookupHost(
        address.toString(), this, [this, generation, address](const QHostInfo &info) {
            m_lookups.removeOne(info.lookupId());
            if (generation != m_generation)
                return;
            // A failed lookup reports an empty name, not an error code.
            QString name = info.error() == QHostInfo::NoError ? info.hostName() : QString();
            // A name that is only the address again is no name.
            if (name == address.toString())
                name.clear();
            Q_EMIT ReverseLookedUp(name.left(MaxHostNameLength));
        });
    m_lookups.append(id);
}

void IcmpEchoProbe::Abort()
{
    // Invalidates every pending Later call and lookup callback of earlier runs, since each one
    // compares its captured generation.
    ++m_generation;
    // Sockets stay open for the next run; late replies that still arrive are read and discarded,
    // because nothing is outstanding.
    m_outstanding = false;
    m_timer.stop();
    for (int id : std::as_const(m_lookups))
        QHostInfo::abortHostLookup(id);
    m_lookups.clear();
}

IcmpEchoProbe::Channel &IcmpEchoProbe::ChannelFor(bool v6)
{
    return v6 ? m_v6 : m_v4;
}

bool IcmpEchoProbe::Open(Channel &channel, bool v6)
{
    // A channel is opened once and kept; later calls return true at once.
    if (channel.Fd >= 0)
        return true;
    const int family = v6 ? AF_INET6 : AF_INET;
    const int protocol = v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP);
    // Unprivileged datagram ICMP is tried first and the raw socket only when that fails; when both
    // fail, Ping reports NoPermission.
    int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    SocketKind kind = SocketKind::Datagram;
    if (fd < 0) {
        fd = ::socket(family, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
        kind = SocketKind::Raw;
    }
    if (fd < 0)
        return false;
    if (kind == SocketKind::Datagram) {
        // Routers' errors come on the error queue, with the router's address.
        const int on = 1;
        if (v6)
            ::setsockopt(fd, SOL_IPV6, IPV6_RECVERR, &on, sizeof on);
        else
            ::setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof on);
    }
    // The kernel's receive times leave out how long this thread took to wake.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    channel.Fd = fd;
    channel.Kind = kind;
    // The notifier is a child of this object; Close deletes it before the descriptor is closed.
    channel.Notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // Channels are the members m_v4 and m_v6, so the captured reference lives as long as this
    // connection.
    connect(channel.Notifier, &QSocketNotifier::activated, this,
            [this, &channel, v6] { ReadAll(channel, v6); });
    return true;
}

// Returns the channel to its unopened state. A channel already closed just has its fields reset,
// so the destructor may call this for both families.
void IcmpEchoProbe::Close(Channel &channel)
{
    delete channel.Notifier;
    channel.Notifier = nullptr;
    if (channel.Fd >= 0)
        ::close(channel.Fd);
    channel.Fd = -1;
    channel.Kind = SocketKind::None;
}

void IcmpEchoProbe::Ping()
{
    // Any earlier request stops counting here, so a late reply to it cannot end this one.
    m_timer.stop();
    m_outstanding = false;
    // No target, either because DnsLookup failed or because a lookup is still running: the
    // SendFailed result is delivered later.
    if (m_resolved.isNull()) {
        m_lastStatus = EchoStatus::SendFailed;
        Later([this] { Q_EMIT EchoReplied(EchoReply{EchoStatus::SendFailed, {}, 0}); });
        return;
    }
    const bool v6 = m_resolved.protocol() == QAbstractSocket::IPv6Protocol;
    Channel &channel = ChannelFor(v6);
    if (!Open(channel, v6)) {
        m_lastStatus = EchoStatus::NoPermission;
        m_lastKind = SocketKind::None;
        Later([this] { Q_EMIT EchoReplied(EchoReply{EchoStatus::NoPermission, {}, 0}); });
        return;
    }
    m_lastKind = channel.Kind;

    // The TTL is clamped to 1..255 and set before every request, since it may change between
    // requests; the setsockopt result is not checked.
    const int ttl = qBound(1, TTL, 255);
    if (v6)
        ::setsockopt(channel.Fd, SOL_IPV6, IPV6_UNICAST_HOPS, &ttl, sizeof ttl);
    else
        ::setsockopt(channel.Fd, SOL_IP, IP_TTL, &ttl, sizeof ttl);

    // As a quint16 this wraps from 65535 to 0. Each request gets a new sequence, so replies to
    // older ones no longer match.
    ++m_sequence;
    const int size = qBound(0, Size, MaxEchoData);
    QByteArray packet(IcmpHeaderSize + size, '\0');
    auto *p = reinterpret_cast<unsigned char *>(packet.data());
    // Layout: type, then code 0, checksum at bytes 2-3, identifier at 4-5 and sequence at 6-7, all
    // big-endian, followed by the data.
    p[0] = v6 ? Icmp6EchoRequest : Icmp4EchoRequest;
    p[4] = quint8(m_ident >> 8);
    p[5] = quint8(m_ident);
    p[6] = quint8(m_sequence >> 8);
    p[7] = quint8(m_sequence);
    // The data cycles through the letters 'a' to 'w' (i % 23), so index 23 is 'a' again.
    for (int i = 0; i < size; ++i)
        p[IcmpHeaderSize + i] = quint8('a' + i % 23);
    // Only IPv4 requests get a checksum here; the ICMPv6 checksum covers a pseudo-header with both
    // addresses and is left to the kernel.
    if (!v6) {
        const quint16 sum = Checksum(packet);
        p[2] = quint8(sum >> 8);
        p[3] = quint8(sum);
    }

    sockaddr_storage to{};
    socklen_t toLength = 0;
    if (v6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&to);
        a->sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = m_resolved.toIPv6Address();
        std::memcpy(&a->sin6_addr, bytes.c, 16);
        // The scope id is read as a number; a textual scope gives 0.
        a->sin6_scope_id = m_resolved.scopeId().toUInt();
        toLength = sizeof(sockaddr_in6);
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&to);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(m_resolved.toIPv4Address());
        toLength = sizeof(sockaddr_in);
    }
    // Stale replies and errors of an earlier request are dropped first.
    ReadAll(channel, v6);
    // Set only after the drain above and just before sendto, so only a reply to the request about
    // to be sent can end it.
    m_outstanding = true;
    // Both clocks are read right before sending. The monotonic one is the measure, and the wall
    // one pairs with the kernel's receive stamps in Finish.
    m_sent.start();
    m_sentWallNs = WallClockNs();
    if (::sendto(channel.Fd, packet.constData(), size_t(packet.size()), 0,
                 reinterpret_cast<sockaddr *>(&to), toLength) < 0) {
        const EchoStatus status = FromErrno(errno);
        m_outstanding = false;
        m_lastStatus = status;
        Later([this, status] { Q_EMIT EchoReplied(EchoReply{status, {}, 0}); });
        return;
    }
    // At least 1 ms, so a zero or negative Timeout still ends the request with TimedOut.
    m_timer.start(qMax(1, Timeout));
}

void IcmpEchoProbe::TimedOut()
{
    // A timeout already queued when Finish ran finds nothing outstanding and is ignored.
    if (m_outstanding)
        Finish(EchoStatus::TimedOut, {});
}

void IcmpEchoProbe::Finish(EchoStatus status, const QHostAddress &from, qint64 receivedWallNs)
{
    // The monotonic clock is the measure; the kernel's receive stamp only
    // takes out the wake-up delay, and only when it is consistent with it
    // (a wall clock stepped meanwhile is ignored).
    qint64 ns = m_sent.nsecsElapsed();
    const qint64 stamped = receivedWallNs - m_sentWallNs;
    // Example: 12.4 ms have elapsed and the stamp lies 11.9 ms after sending, so 11.9 ms is used.
    // A stamp of -1, a negative span, or a span longer than the elapsed time keeps the monotonic
    // value.
    if (receivedWallNs > 0 && stamped >= 0 && stamped <= ns)
        ns = stamped;
    m_outstanding = false;
    m_timer.stop();
    m_lastStatus = status;
    EchoReply reply;
    reply.Status = status;
    reply.From = from;
    // Rounded to the nearest millisecond: 11.9 ms gives (11900000 + 500000) / 1000000 = 12.
    // Statuses that IsUsableReply rejects get 0.
    reply.RoundTripMs = IsUsableReply(status) ? int((ns + 500000) / 1000000) : 0;
    // Delivered from the event loop, so a listener may send the next request
    // without re-entering the read loop.
    Later([this, reply] { Q_EMIT EchoReplied(reply); });
}

// Reads one message from the error queue. It returns false only when recvmsg fails, which includes
// an empty queue, so ReadAll loops until then.
bool IcmpEchoProbe::ReadErrorQueue(Channel &channel, bool v6)
{
    // As the check below reads it, the data starts with the ICMP header of the request the error
    // refers to, so its sequence is at bytes 6-7.
    unsigned char data[576];
    char control[512];
    sockaddr_storage name{};
    iovec iov{data, sizeof data};
    msghdr msg{};
    msg.msg_name = &name;
    msg.msg_namelen = sizeof name;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(channel.Fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (n < 0)
        return false;
    const sock_extended_err *ee = nullptr;
    // When several extended-error messages are present, the last one wins.
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if ((c->cmsg_level == SOL_IP && c->cmsg_type == IP_RECVERR) ||
            (c->cmsg_level == SOL_IPV6 && c->cmsg_type == IPV6_RECVERR))
            ee = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(c));
    }
    // The queued message carries the request it answers: ours, the one waited for?
    if (!ee || !m_outstanding || n < IcmpHeaderSize || Read16(data + 6) != m_sequence)
        return true;
    // Router errors finish with the router's address and the kernel's receive time. Errors raised
    // on this host map through their errno and have no sender. Other origins are consumed without
    // effect.
    if (ee->ee_origin == SO_EE_ORIGIN_ICMP || ee->ee_origin == SO_EE_ORIGIN_ICMP6) {
        const EchoStatus status =
            v6 ? FromIcmp6(ee->ee_type, ee->ee_code) : FromIcmp4(ee->ee_type, ee->ee_code);
        Finish(status, FromSockaddr(SO_EE_OFFENDER(ee)), ReceiveTimeNs(msg));
    } else if (ee->ee_origin == SO_EE_ORIGIN_LOCAL) {
        Finish(FromErrno(int(ee->ee_errno)), {});
    }
    return true;
}

void IcmpEchoProbe::ReadAll(Channel &channel, bool v6)
{
    // An unopened channel has nothing to read.
    if (channel.Fd < 0)
        return;
    if (channel.Kind == SocketKind::Datagram) {
        // The error queue is read first, so a router's answer on a datagram socket is handled
        // before the data below.
        while (ReadErrorQueue(channel, v6)) {
        }
    }
    for (;;) {
        // Large enough for any datagram, including the IP header that raw IPv4 sockets deliver.
        unsigned char data[65536];
        char control[256];
        sockaddr_storage from{};
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(channel.Fd, &msg, MSG_DONTWAIT);
        // Any failure ends the drain, usually EAGAIN once the socket is empty; the notifier calls
        // again when more arrives.
        if (n < 0)
            return;
        const qint64 received = ReceiveTimeNs(msg);
        // Messages read while nothing is outstanding are discarded, including the rest of the
        // batch after a Finish, which keeps the socket empty.
        if (!m_outstanding)
            continue;
        const std::optional<EchoStatus> status =
            MatchIcmpReply(data, n, v6, channel.Kind == SocketKind::Raw, m_ident, m_sequence);
        if (status)
            Finish(*status, FromSockaddr(reinterpret_cast<sockaddr *>(&from)), received);
    }
}
