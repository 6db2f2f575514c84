#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What a notification tells; the desktop shows each kind in its own way.
enum class NoticeKind
{
    Alert,        // an alarm or a warning that asks for attention
    Connected,    // a session began
    Disconnected, // a session ended
};

// Desktop notifications: a short message that the desktop shows even when the
// program's windows are hidden or behind others.
class Notifier
{
public:
    virtual ~Notifier() = default;
    // Posts a notification; never waits and never fails loudly.
    virtual void Notify(NoticeKind kind, const QString &title, const QString &message) = 0;
};

// Notifications through the desktop's notification service
// (org.freedesktop.Notifications) on a D-Bus connection, normally the
// session bus. The call is made asynchronously, so a desktop without the
// service shows nothing and nothing waits for it. An alert has critical
// urgency (servers keep it until it is dismissed); the connection's start
// and end have normal urgency, the categories network.connected and
// network.disconnected, and each replaces the one before it, whose id the
// service's answer gave, so they never pile up.
class DBusNotifier final : public Notifier
{
public:
    static constexpr const char *Service = "org.freedesktop.Notifications";
    static constexpr const char *Path = "/org/freedesktop/Notifications";
    static constexpr const char *Interface = "org.freedesktop.Notifications";

    explicit DBusNotifier(QDBusConnection connection = QDBusConnection::sessionBus(),
                          QString applicationName = QStringLiteral("Tollbeam"),
                          QString iconName = QStringLiteral(TOLLBEAM_APP_ID));

    void Notify(NoticeKind kind, const QString &title, const QString &message) override;

    // Whether the service is on the bus now (asks the bus and waits for the
    // answer; for diagnostics, not needed before Notify).
    bool ServiceAvailable() const;

private:
    QDBusConnection m_connection;
    QString m_applicationName;
    QString m_iconName;
    uint m_lastConnectionNotice = 0; // the service's id of the last one, 0: none
    QObject m_replies;               // holds the watchers of answers still to come
};

// Passes notifications on only while the user cannot see the main window
// (hidden in the tray or behind the small bar, or minimised): someone looking
// at the window already sees the message in it.
class UnseenWindowNotifier final : public Notifier
{
public:
    // `windowUnseen` says whether the main window is out of sight now.
    UnseenWindowNotifier(Notifier &target, std::function<bool()> windowUnseen);

    // Takes the window's state now for the next notification. An alarm
    // brings the window up before it posts its notification; the user did
    // not see it come, so the state from before counts.
    void Capture();
    void Notify(NoticeKind kind, const QString &title, const QString &message) override;

private:
    Notifier &m_target;
    std::function<bool()> m_windowUnseen;
    std::optional<bool> m_captured;
};
