/*
 * Sets the system clock through systemd-timedated over D-Bus or, when that service is missing,
 * directly with clock_settime, and turns every outcome into a ClockSetResult and a log sentence.
 * SetTime converts the time to UTC. Without a bus connection it runs the direct setter at once and
 * posts the result to the event loop; otherwise it sends an asynchronous SetTime call and maps any
 * error through FromDBusError. An Unavailable answer from the service falls back to the direct
 * setter, which the constructor defaults to SetWithClockSettime. In both branches done runs from
 * the event loop, never inside SetTime itself.
 */
#include "base/platform/clocksetter.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString ObjectPath = QStringLiteral("/org/freedesktop/timedate1");
const QString Interface = QStringLiteral("org.freedesktop.timedate1");

QString Tr(const char *text)
{
    return QCoreApplication::translate("ClockSetter", text);
}

} // namespace

bool TimedatedClockSetter::MaySetClockItself()
{
    // Version 3 with pid 0 asks about the calling process and fills _LINUX_CAPABILITY_U32S_3 data
    // words, so the array must have exactly that size.
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // A failing capget counts as lacking the capability, so the caller reports Unavailable rather
    // than Failed.
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // CAP_TO_INDEX picks the 32-bit word and CAP_TO_MASK the bit within it; only the effective set
    // is checked.
    return (data[CAP_TO_INDEX(CAP_SYS_TIME)].effective & CAP_TO_MASK(CAP_SYS_TIME)) != 0;
}

ClockSetResult TimedatedClockSetter::SetWithClockSettime(const QDateTime &utc)
{
    if (!MaySetClockItself())
        return {ClockSetResult::Outcome::Unavailable, {}};
    // Milliseconds are split into seconds and nanoseconds: 1700000000123 ms gives tv_sec
    // 1700000000 and tv_nsec 123000000.
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    // The errno text becomes Detail, which DescribeClockSet appends after "The clock was not
    // changed:".
    if (clock_settime(CLOCK_REALTIME, &ts) != 0)
        return {ClockSetResult::Outcome::Failed, QString::fromLocal8Bit(std::strerror(errno))};
    return {ClockSetResult::Outcome::Set, {}};
}

// Failed leaves the switch and gets the generic sentence with Detail. A Set result names direct
// setting only for Way::Direct, so None and TimeService both read as the service.
QString DescribeClockSet(const ClockSetResult &result)
{
    switch (result.Result) {
    case ClockSetResult::Outcome::Set:
        if (result.SetBy == ClockSetResult::Way::Direct)
            return Tr("The clock was set directly by this program, as no date and time service "
                      "(systemd-timedated) is running.");
        return Tr("The clock was set through the system's date and time service "
                  "(systemd-timedated).");
    case ClockSetResult::Outcome::AutomaticSync:
        return Tr("The clock was not changed because automatic time synchronisation is "
                  "switched on. Switch it off in the system's date and time settings to set "
                  "the time from here.");
    case ClockSetResult::Outcome::NotAllowed:
        return Tr("The clock was not changed because permission to set the date and time was "
                  "not given.");
    case ClockSetResult::Outcome::Unavailable:
        return Tr("The clock was not changed: no date and time service (systemd-timedated) is "
                  "running and this program may not set the clock itself.");
    case ClockSetResult::Outcome::Failed:
        break;
    }
    return Tr("The clock was not changed: %1").arg(result.Detail);
}

// An empty DirectSetter is replaced by SetWithClockSettime, so m_direct is never empty when
// SetDirectly calls it.
TimedatedClockSetter::TimedatedClockSetter(QDBusConnection bus, DirectSetter direct,
                                           QObject *parent)
    : QObject(parent), m_bus(std::move(bus)),
      m_direct(direct ? std::move(direct) : DirectSetter(&SetWithClockSettime))
{
}

// Only a successful result is marked Direct; a refusal keeps whatever SetBy the setter returned,
// which is None for the default.
ClockSetResult TimedatedClockSetter::SetDirectly(const QDateTime &utc) const
{
    ClockSetResult result = m_direct(utc);
    if (result.Ok())
        result.SetBy = ClockSetResult::Way::Direct;
    return result;
}

// Errors are matched by their exact D-Bus name. The second group is what the bus and polkit send
// when authorisation is refused or cancelled, and the third means nothing answers for the service.
// An unknown name gives Failed with the message, or with the name itself when the message is
// empty.
ClockSetResult TimedatedClockSetter::FromDBusError(const QString &name, const QString &message)
{
    if (name == u"org.freedesktop.timedate1.AutomaticTimeSyncEnabled")
        return {ClockSetResult::Outcome::AutomaticSync, message};
    if (name == u"org.freedesktop.DBus.Error.AccessDenied" ||
        name == u"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired" ||
        name == u"org.freedesktop.PolicyKit1.Error.NotAuthorized" ||
        name == u"org.freedesktop.PolicyKit1.Error.Cancelled")
        return {ClockSetResult::Outcome::NotAllowed, message};
    if (name == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
        name == u"org.freedesktop.DBus.Error.NameHasNoOwner" ||
        name == u"org.freedesktop.DBus.Error.Disconnected" ||
        name == u"org.freedesktop.systemd1.NoSuchUnit")
        return {ClockSetResult::Outcome::Unavailable, message};
    return {ClockSetResult::Outcome::Failed, message.isEmpty() ? name : message};
}

void TimedatedClockSetter::SetTime(const QDateTime &utc, Done done)
{
    // Both branches take the same instant, whatever time spec the caller's value had.
    const QDateTime target = utc.toUTC();
    if (!m_bus.isConnected()) {
        const ClockSetResult direct = SetDirectly(target);
        // A zero timer keeps the offline branch asynchronous like the D-Bus one. The lambda holds
        // copies, and with this as context it is dropped if the setter is destroyed first.
        QTimer::singleShot(0, this, [done, direct] { done(direct); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("SetTime"));
    // The arguments are microseconds since the epoch, relative = false and interactive = true;
    // 1700000000123 ms becomes 1700000000123000 µs.
    call << qlonglong(target.toMSecsSinceEpoch() * 1000) << false << true;
    // This lets polkit prompt for a password, which is why the call timeout is two minutes.
    call.setInteractiveAuthorizationAllowed(true);
    // The watcher is a child of this, so destroying the setter before the answer deletes it, and
    // done is then never called.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done, target](QDBusPendingCallWatcher *w) {
                // deleteLater is used, not delete, because the watcher is still emitting finished.
                w->deleteLater();
                const QDBusPendingReply<> reply = *w;
                if (!reply.isError()) {
                    done({ClockSetResult::Outcome::Set, {}, ClockSetResult::Way::TimeService});
                    return;
                }
                const QDBusError error = reply.error();
                ClockSetResult result = FromDBusError(error.name(), error.message());
                // Without the service a process holding CAP_SYS_TIME sets the clock itself.
                if (result.Result == ClockSetResult::Outcome::Unavailable)
                    result = SetDirectly(target);
                done(result);
            });
}
