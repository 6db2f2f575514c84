/*
 * Posts desktop notifications through the freedesktop Notify method on D-Bus, and wraps another
 * notifier so messages pass only while the main window is out of sight. DBusNotifier sends every
 * call asynchronously. For connection notices it keeps the id the service returns and passes it as
 * the replaced id next time, so a new Connected or Disconnected notice takes the last one's place.
 * UnseenWindowNotifier decides each message from the state Capture stored, or else from its
 * callback at the moment of Notify.
 */
#include "base/platform/notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

DBusNotifier::DBusNotifier(QDBusConnection connection, QString applicationName, QString iconName)
    : m_connection(std::move(connection)), m_applicationName(std::move(applicationName)),
      m_iconName(std::move(iconName))
{
}

void DBusNotifier::Notify(NoticeKind kind, const QString &title, const QString &message)
{
    if (!m_connection.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                       QLatin1String(Interface), QStringLiteral("Notify"));
    // The urgency hint must be a byte, so these are uchar and fromValue keeps that type.
    constexpr uchar NormalUrgency = 1;
    constexpr uchar CriticalUrgency = 2;
    // True for Connected and Disconnected, the kinds that replace each other.
    const bool connection = kind != NoticeKind::Alert;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(connection ? NormalUrgency : CriticalUrgency));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(TOLLBEAM_APP_ID));
    hints.insert(QStringLiteral("category"),
                 kind == NoticeKind::Connected      ? QStringLiteral("network.connected")
                 : kind == NoticeKind::Disconnected ? QStringLiteral("network.disconnected")
                                                    : QStringLiteral("device"));
    constexpr int ServerDefaultTimeout = -1;
    // Alerts pass 0 and so always appear as new notices; before any reply arrives, the stored id
    // is also 0.
    const uint replaces = connection ? m_lastConnectionNotice : 0;
    // The body may be read as markup by the server; it is plain text here.
    call << m_applicationName << replaces << m_iconName << title << message.toHtmlEscaped()
         << QStringList() << hints << ServerDefaultTimeout;
    // A service the bus can start on demand is started; without one the call
    // fails on its own and nothing is shown.
    const QDBusPendingCall pending = m_connection.asyncCall(call);
    // Only connection notices need the reply's id, so alerts get no watcher.
    if (!connection)
        return;
    // Watchers are children of the member m_replies, so they die with the notifier and the lambda
    // never runs on a destroyed this.
    auto *watcher = new QDBusPendingCallWatcher(pending, &m_replies);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_replies,
                     [this](QDBusPendingCallWatcher *done) {
                         const QDBusPendingReply<uint> reply = *done;
                         // If two connection notices go out before either answer, both replace the
                         // same old id, and the answer that arrives last is kept.
                         if (!reply.isError())
                             m_lastConnectionNotice = reply.value();
                         done->deleteLater();
                     });
}

bool DBusNotifier::ServiceAvailable() const
{
    if (!m_connection.isConnected() || !m_connection.interface())
        return false;
    // This waits for the bus's answer synchronously.
    return m_connection.interface()->isServiceRegistered(QLatin1String(Service)).value();
}

UnseenWindowNotifier::UnseenWindowNotifier(Notifier &target, std::function<bool()> windowUnseen)
    : m_target(target), m_windowUnseen(std::move(windowUnseen))
{
}

void UnseenWindowNotifier::Capture()
{
    m_captured = m_windowUnseen();
}

void UnseenWindowNotifier::Notify(NoticeKind kind, const QString &title, const QString &message)
{
    // A captured state serves one notification only and is then cleared, so later ones ask the
    // callback again.
    const bool unseen = m_captured.has_value() ? *m_captured : m_windowUnseen();
    m_captured.reset();
    if (unseen)
        m_target.Notify(kind, title, message);
}
