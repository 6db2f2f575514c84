#include "base/platform/volumemeter.h"

#include <QDir>
#include <QFile>

#include <limits>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One decimal counter file of sysfs ("1234\n"), read from its start.
std::optional<quint64> ReadCounter(int fd)
{
    char buffer[32];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return std::nullopt;
    bool ok = false;
    const quint64 value = QByteArray::fromRawData(buffer, n).trimmed().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

int OpenCounter(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
}

constexpr quint64 Wrap32 = quint64(1) << 32;

} // namespace

SysfsVolumeMeter::SysfsVolumeMeter(QString root) : m_root(std::move(root)) {}

SysfsVolumeMeter::~SysfsVolumeMeter()
{
    CloseCounters();
}

std::optional<ByteCounters> SysfsVolumeMeter::Read(const QString &interface)
{
    // An interface name never holds a slash; anything else is no interface
    // and must not lead the read elsewhere.
    if (interface.isEmpty() || interface.contains(u'/') || interface == u"." || interface == u"..")
        return std::nullopt;
    if (interface == m_interface && m_received >= 0) {
        if (const std::optional<ByteCounters> counters = ReadOpen())
            return counters;
    }
    // Another interface, or the open files no longer answer.
    if (!OpenCounters(interface))
        return std::nullopt;
    return ReadOpen();
}

bool SysfsVolumeMeter::OpenCounters(const QString &interface)
{
    CloseCounters();
    const QString statistics = m_root + u'/' + interface + QStringLiteral("/statistics/");
    m_received = OpenCounter(statistics + QStringLiteral("rx_bytes"));
    m_sent = OpenCounter(statistics + QStringLiteral("tx_bytes"));
    if (m_received < 0 || m_sent < 0) {
        CloseCounters();
        return false;
    }
    m_interface = interface;
    return true;
}

void SysfsVolumeMeter::CloseCounters()
{
    for (int *fd : {&m_received, &m_sent}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_interface.clear();
}

std::optional<ByteCounters> SysfsVolumeMeter::ReadOpen() const
{
    const std::optional<quint64> received = ReadCounter(m_received);
    const std::optional<quint64> sent = ReadCounter(m_sent);
    if (!received || !sent)
        return std::nullopt;
    return ByteCounters{*received, *sent};
}

namespace {

// The lines of a kernel table below /proc. Such files report a size of 0, so
// they are read to their end, never by their size; a table larger than any
// routing table is cut.
QList<QByteArray> KernelTableLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 Cap = 4 << 20;
    QByteArray all;
    while (all.size() < Cap) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        all += chunk;
    }
    return all.split('\n');
}

constexpr quint32 RouteUp = 0x1;
constexpr quint32 RouteReject = 0x200;

// /proc/net/route: Iface Destination Gateway Flags RefCnt Use Metric Mask ...
QString DefaultIpv4Route(const QString &table)
{
    QString best;
    quint64 bestMetric = std::numeric_limits<quint64>::max();
    const QList<QByteArray> lines = KernelTableLines(table);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 8)
            continue;
        bool ok = false;
        const quint32 destination = f[1].toUInt(&ok, 16);
        if (!ok || destination != 0)
            continue;
        const quint32 mask = f[7].toUInt(&ok, 16);
        if (!ok || mask != 0)
            continue;
        const quint32 flags = f[3].toUInt(&ok, 16);
        if (!ok || !(flags & RouteUp) || (flags & RouteReject))
            continue;
        const quint64 metric = f[6].toULongLong(&ok);
        if (!ok || metric >= bestMetric)
            continue;
        best = QString::fromLocal8Bit(f[0]);
        bestMetric = metric;
    }
    return best;
}

// /proc/net/ipv6_route, no header: destination, its prefix length, source,
// its prefix length, next hop, metric, reference count, use, flags, device.
QString DefaultIpv6Route(const QString &table)
{
    QString best;
    quint64 bestMetric = std::numeric_limits<quint64>::max();
    for (const QByteArray &line : KernelTableLines(table)) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 10 || f[0] != QByteArray(32, '0') || f[1] != "00")
            continue;
        bool ok = false;
        const quint32 flags = f[8].toUInt(&ok, 16);
        if (!ok || !(flags & RouteUp) || (flags & RouteReject) || f[9] == "lo")
            continue;
        const quint64 metric = f[5].toULongLong(&ok, 16);
        if (!ok || metric >= bestMetric)
            continue;
        best = QString::fromLocal8Bit(f[9]);
        bestMetric = metric;
    }
    return best;
}

} // namespace

QString DefaultRouteInterface(const QString &routeTable, const QString &ipv6RouteTable)
{
    const QString ipv4 = DefaultIpv4Route(routeTable);
    return ipv4.isEmpty() ? DefaultIpv6Route(ipv6RouteTable) : ipv4;
}

void SessionVolume::Start(const QString &interface, std::optional<ByteCounters> first)
{
    m_interface = interface;
    m_last = first;
    m_total = {};
}

void SessionVolume::Add(const QString &interface, std::optional<ByteCounters> reading)
{
    if (interface != m_interface) {
        // Another interface carries the session now: its counters so far are
        // none of this session's.
        m_interface = interface;
        m_last = reading;
        return;
    }
    if (!reading)
        return;
    if (!m_last) {
        // The first reading there is: the session counts from here.
        m_last = reading;
        return;
    }
    m_total.Received += Delta(m_last->Received, reading->Received);
    m_total.Sent += Delta(m_last->Sent, reading->Sent);
    m_last = reading;
}

quint64 SessionVolume::Delta(quint64 last, quint64 now)
{
    if (now >= last)
        return now - last;
    if (last < Wrap32 && last - now > Wrap32 / 2)
        return now + Wrap32 - last;
    return now;
}
