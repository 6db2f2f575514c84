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

ClockSetResult TimedatedClockSetter::SetWithClockSettime(const QDateTime &utc)
{
    if (geteuid() != 0)
        return {ClockSetResult::Outcome::Unavailable, {}};
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000);
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) != 0)
        return {ClockSetResult::Outcome::Failed, QString::fromLocal8Bit(std::strerror(errno))};
    return {ClockSetResult::Outcome::Set, {}};
}

QString DescribeClockSet(const ClockSetResult &result)
{
    switch (result.Result) {
    case ClockSetResult::Outcome::Set:
        return Tr("The clock was set.");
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

TimedatedClockSetter::TimedatedClockSetter(QDBusConnection bus, DirectSetter direct,
                                           QObject *parent)
    : QObject(parent), m_bus(std::move(bus)),
      m_direct(direct ? std::move(direct) : DirectSetter(&SetWithClockSettime))
{
}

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
    const QDateTime target = utc.toUTC();
    if (!m_bus.isConnected()) {
        const ClockSetResult direct = m_direct(target);
        QTimer::singleShot(0, this, [done, direct] { done(direct); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, ObjectPath, Interface, QStringLiteral("SetTime"));
    call << qlonglong(target.toMSecsSinceEpoch() * 1000) << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done, target](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<> reply = *w;
                if (!reply.isError()) {
                    done({ClockSetResult::Outcome::Set, {}});
                    return;
                }
                const QDBusError error = reply.error();
                ClockSetResult result = FromDBusError(error.name(), error.message());
                // Without the service a privileged process sets the clock itself.
                if (result.Result == ClockSetResult::Outcome::Unavailable)
                    result = m_direct(target);
                done(result);
            });
}
