#pragma once

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

// How an attempt to set the machine's clock ended.
struct ClockSetResult
{
    enum class Outcome
    {
        Set,
        AutomaticSync, // the time service refuses: network time sync is on
        NotAllowed,    // the user was not allowed (or declined) to set it
        Unavailable,   // no time service, and the program has no right itself
        Failed,        // anything else; Detail holds the system's words
    };
    // Which way the clock was set (or would have been).
    enum class Way
    {
        None,
        TimeService, // systemd-timedated over D-Bus
        Direct,      // clock_settime, the service being absent
    };
    Outcome Result = Outcome::Failed;
    QString Detail;
    Way SetBy = Way::None;

    bool Ok() const { return Result == Outcome::Set; }
};

// The log line for a result, in plain words.
QString DescribeClockSet(const ClockSetResult &result);

// Sets the machine's clock. Asynchronous: `done` runs on the event loop when
// the clock was set or refused (possibly after the user answered a
// permission prompt).
class ClockSetter
{
public:
    using Done = std::function<void(const ClockSetResult &)>;
    virtual ~ClockSetter() = default;
    virtual void SetTime(const QDateTime &utc, Done done) = 0;
};

// systemd-timedated over D-Bus (SetTime with the time in microseconds UTC,
// absolute, interactive so that polkit may ask the user). Only when the
// service is absent and the process holds CAP_SYS_TIME, clock_settime.
class TimedatedClockSetter final : public QObject, public ClockSetter
{
    Q_OBJECT

public:
    static constexpr int CallTimeoutMs = 120000; // the user may be typing a password

    // Sets the clock without the service; the default is clock_settime for a
    // process holding CAP_SYS_TIME (Unavailable otherwise).
    using DirectSetter = std::function<ClockSetResult(const QDateTime &utc)>;

    explicit TimedatedClockSetter(QDBusConnection bus, DirectSetter direct = {},
                                  QObject *parent = nullptr);
    static ClockSetResult SetWithClockSettime(const QDateTime &utc);
    // Whether this process may set the clock itself (CAP_SYS_TIME in effect).
    static bool MaySetClockItself();

    void SetTime(const QDateTime &utc, Done done) override;

    // The result of a D-Bus error from timedated; ServiceUnknown-like errors
    // give Unavailable.
    static ClockSetResult FromDBusError(const QString &name, const QString &message);

private:
    ClockSetResult SetDirectly(const QDateTime &utc) const;

    QDBusConnection m_bus;
    DirectSetter m_direct;
};
