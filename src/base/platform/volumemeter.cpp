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

QString DefaultRouteInterface(const QString &routeTable)
{
    QFile file(routeTable);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    constexpr quint32 RouteUp = 0x1;
    QString best;
    quint64 bestMetric = std::numeric_limits<quint64>::max();
    bool header = true;
    // A routing table is a few lines; a file that goes on is no routing table.
    for (int lines = 0; lines < 4096 && !file.atEnd(); ++lines) {
        const QByteArray line = file.readLine(4096);
        if (header) {
            header = false;
            continue;
        }
        const QList<QByteArray> f = line.simplified().split(' ');
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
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
        if (!ok || !(flags & RouteUp))
            continue;
        const quint64 metric = f[6].toULongLong(&ok);
        if (!ok || metric >= bestMetric)
            continue;
        best = QString::fromLocal8Bit(f[0]);
        bestMetric = metric;
    }
    return best;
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
