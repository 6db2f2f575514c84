#include "base/platform/notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

DBusNotifier::DBusNotifier(QDBusConnection connection, QString applicationName, QString iconName)
    : m_connection(std::move(connection)), m_applicationName(std::move(applicationName)),
      m_iconName(std::move(iconName))
{
}

void DBusNotifier::Notify(const QString &title, const QString &message)
{
    if (!m_connection.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                       QLatin1String(Interface), QStringLiteral("Notify"));
    // An alarm asks for attention: critical urgency, which servers keep on
    // screen until it is dismissed.
    constexpr uchar CriticalUrgency = 2;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(CriticalUrgency));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(TOLLBEAM_APP_ID));
    hints.insert(QStringLiteral("category"), QStringLiteral("device"));
    constexpr int ServerDefaultTimeout = -1;
    // The body may be read as markup by the server; it is plain text here.
    call << m_applicationName << uint(0) << m_iconName << title << message.toHtmlEscaped()
         << QStringList() << hints << ServerDefaultTimeout;
    // A service the bus can start on demand is started; without one the call
    // fails on its own and nothing is shown.
    m_connection.asyncCall(call);
}

bool DBusNotifier::ServiceAvailable() const
{
    if (!m_connection.isConnected() || !m_connection.interface())
        return false;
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

void UnseenWindowNotifier::Notify(const QString &title, const QString &message)
{
    const bool unseen = m_captured.has_value() ? *m_captured : m_windowUnseen();
    m_captured.reset();
    if (unseen)
        m_target.Notify(title, message);
}
