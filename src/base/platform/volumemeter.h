#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Bytes received and sent through a network interface.
struct ByteCounters
{
    quint64 Received = 0;
    quint64 Sent = 0;

    // Adds `more`, each counter held at its largest value instead of wrapping.
    void Add(const ByteCounters &more)
    {
        if (__builtin_add_overflow(Received, more.Received, &Received))
            Received = ~quint64(0);
        if (__builtin_add_overflow(Sent, more.Sent, &Sent))
            Sent = ~quint64(0);
    }

    bool operator==(const ByteCounters &) const = default;
};

// Received and sent together, held at the largest value.
inline quint64 SaturatingSum(const ByteCounters &bytes)
{
    quint64 sum = 0;
    return __builtin_add_overflow(bytes.Received, bytes.Sent, &sum) ? ~quint64(0) : sum;
}

// Reads the byte counters of a network interface. Injected, so tests feed
// their own readings.
class VolumeMeter
{
public:
    virtual ~VolumeMeter() = default;

    // The counters of `interface` now, or nothing when it does not exist or
    // cannot be read.
    virtual std::optional<ByteCounters> Read(const QString &interface) = 0;
};

// The kernel's counters: `ROOT/IFACE/statistics/rx_bytes` and `tx_bytes`
// (ROOT is /sys/class/net). The two files of the interface last read stay
// open and are read again from their start each tick: two small reads, no
// D-Bus round trip, no path walk. A read that fails (the interface was made
// anew) opens them again once.
class SysfsVolumeMeter final : public VolumeMeter
{
public:
    explicit SysfsVolumeMeter(QString root = QStringLiteral("/sys/class/net"));
    ~SysfsVolumeMeter() override;
    SysfsVolumeMeter(const SysfsVolumeMeter &) = delete;
    SysfsVolumeMeter &operator=(const SysfsVolumeMeter &) = delete;

    std::optional<ByteCounters> Read(const QString &interface) override;

private:
    bool OpenCounters(const QString &interface);
    void CloseCounters();
    std::optional<ByteCounters> ReadOpen() const;

    QString m_root;
    QString m_interface; // whose files are open
    int m_received = -1;
    int m_sent = -1;
};

// The interface of the default route in the kernel's routing tables: of the
// routes to 0.0.0.0/0 that are up (/proc/net/route), the one with the lowest
// metric; without one, the same of the routes to ::/0 (/proc/net/ipv6_route),
// for an IPv6-only line. Empty when there is none.
QString
DefaultRouteInterface(const QString &routeTable = QStringLiteral("/proc/net/route"),
                      const QString &ipv6RouteTable = QStringLiteral("/proc/net/ipv6_route"));

// A session's volume, summed from successive readings of its interface's
// counters. It never goes backwards and never jumps:
// - a counter that falls from above 2^31 to a small value within 32 bits has
//   wrapped (32-bit counters of some drivers), and the wrap is counted;
// - a counter that falls otherwise was reset (the interface was made anew):
//   what it shows now has gone through since;
// - a reading that fails (the interface is gone for a moment) adds nothing;
//   the next one counts from the last good reading, or from zero when the
//   interface came back anew;
// - a change of interface, or a start without a reading, counts from the
//   next reading there is.
class SessionVolume
{
public:
    // Starts at zero on `interface`, `first` being its reading now (nothing
    // when it is not up yet).
    void Start(const QString &interface, std::optional<ByteCounters> first);
    // Adds what went through `interface` since the last reading.
    void Add(const QString &interface, std::optional<ByteCounters> reading);

    ByteCounters Total() const { return m_total; }
    QString Interface() const { return m_interface; }

private:
    static quint64 Delta(quint64 last, quint64 now);

    QString m_interface;
    std::optional<ByteCounters> m_last;
    ByteCounters m_total;
};
