#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

// Desktop notifications: a short message that the desktop shows even when the
// program's windows are hidden or behind others.
class Notifier
{
public:
    virtual ~Notifier() = default;
    // Posts a notification; never waits and never fails loudly.
    virtual void Notify(const QString &title, const QString &message) = 0;
};

// Notifications through the desktop's notification service
// (org.freedesktop.Notifications) on a D-Bus connection, normally the
// session bus. The call is made asynchronously and its answer ignored, so a
// desktop without the service shows nothing and nothing waits for it.
class DBusNotifier final : public Notifier
{
public:
    static constexpr const char *Service = "org.freedesktop.Notifications";
    static constexpr const char *Path = "/org/freedesktop/Notifications";
    static constexpr const char *Interface = "org.freedesktop.Notifications";

    explicit DBusNotifier(QDBusConnection connection = QDBusConnection::sessionBus(),
                          QString applicationName = QStringLiteral("Tollbeam"),
                          QString iconName = QStringLiteral(TOLLBEAM_APP_ID));

    void Notify(const QString &title, const QString &message) override;

    // Whether the service is on the bus now (asks the bus and waits for the
    // answer; for diagnostics, not needed before Notify).
    bool ServiceAvailable() const;

private:
    QDBusConnection m_connection;
    QString m_applicationName;
    QString m_iconName;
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
    void Notify(const QString &title, const QString &message) override;

private:
    Notifier &m_target;
    std::function<bool()> m_windowUnseen;
    std::optional<bool> m_captured;
};
