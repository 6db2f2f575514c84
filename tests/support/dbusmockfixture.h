#pragma once

#include "base/dialup/nmdbustypes.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// A private dbus-daemon and python-dbusmock's "networkmanager" template on
// it, for testing the NetworkManager dial-up backend without touching the
// machine's own NetworkManager. Every process it starts it stops again (by
// its own QProcess) when stopped or destroyed.
//
// The template of dbusmock 0.28 lacks a few things the backend relies on;
// the helpers below fill them in:
//  - ActivateConnection creates the active connection already ACTIVATED and
//    sends no StateChanged: UseStagedActivation() makes it start ACTIVATING on
//    a given device, and SetDeviceState / SetActiveState move it on with
//    UpdateProperties + EmitSignal, as NetworkManager does.
//  - Manager.PrimaryConnectionType is missing: SetPrimaryConnectionType adds it.
//  - DeactivateConnection only removes the connection when a device exists:
//    add one (AddEthernetDevice or AddModemDevice) first.
//  - UpdateProperties cannot carry a struct such as a device's StateReason:
//    SetDeviceState sets that one with Properties.Set.
//  - There is no modem device: AddModemDevice retypes an ethernet one.
class DBusMockFixture
{
public:
    DBusMockFixture();
    ~DBusMockFixture();

    DBusMockFixture(const DBusMockFixture &) = delete;
    DBusMockFixture &operator=(const DBusMockFixture &) = delete;

    // An interpreter that can import dbusmock (the system's python3 first);
    // empty with `why` when there is none.
    static QString FindDBusMockPython(QString &why);

    // Starts the private bus. False with `why` when dbus-daemon is missing or
    // does not start.
    bool StartBus(QString &why);
    // Starts the NetworkManager mock on the bus and waits until it answers.
    bool StartNetworkManager(QString &why);
    void StopNetworkManager();
    // Starts another python-dbusmock template (for example "timedated") on
    // the bus and waits until it owns `busName`. Stopped with the bus.
    bool StartTemplate(const QString &templateName, const QString &busName, QString &why);
    void StopBus();

    QString Address() const { return m_address; }
    // A new connection of its own to the private bus.
    QDBusConnection Connect();

    // The text of the last failed helper call.
    QString LastError() const { return m_lastError; }

    // --- filling the mock; each returns the new object path, empty on failure

    // A connection profile through Settings.AddConnection. `settings` may
    // hold more settings (for example "gsm" with "username"); "connection"
    // keys given there are merged in.
    QString AddProfile(const QString &id, const QString &type, const QString &uuid,
                       const NmSettings &settings = {});
    QString AddEthernetDevice(const QString &name, uint state);
    // A modem device (DeviceType 8) such as a mobile broadband stick.
    QString AddModemDevice(const QString &name, uint state);

    // --- driving it

    // Makes ActivateConnection create the active connection in state
    // ACTIVATING on `devicePath`, with no state change of its own.
    bool UseStagedActivation(const QString &devicePath);
    // Makes ActivateConnection fail with the D-Bus error `errorName`.
    bool FailActivation(const QString &errorName);
    // Activates a profile as another program would (the template's own way:
    // at once ACTIVATED). Returns the active connection's path.
    QString ActivateFromOutside(const QString &profilePath);
    bool DeactivateFromOutside(const QString &activePath);
    bool SetDeviceState(const QString &devicePath, uint state, uint reason);
    // The interface that carries a device's traffic once it is up (ppp0 for
    // a modem), as NetworkManager announces it.
    bool SetDeviceIpInterface(const QString &devicePath, const QString &name);
    bool SetActiveState(const QString &activePath, uint state, uint reason);
    bool SetManagerState(uint state);
    bool SetPrimaryConnectionType(const QString &type);
    bool DeleteProfile(const QString &profilePath);

    // --- looking at it

    QStringList ActiveConnectionPaths();
    QVariant Property(const QString &path, const QString &interface, const QString &name);
    // The argument lists of the mock's recorded calls of `method` on `path`.
    QList<QVariantList> MethodCalls(const QString &path, const QString &method);

private:
    // Starts dbusmock with a template on the private bus (as both system and
    // session bus); false, with why, when it cannot be started.
    bool LaunchTemplate(const QString &templateName, QString &why);
    QDBusMessage Mock(const QString &path, const QString &method, const QVariantList &arguments);
    bool Ok(const QDBusMessage &reply);
    static void Stop(std::unique_ptr<QProcess> &process);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_mock;
    QString m_address;
    QString m_connectionName;
    QStringList m_otherConnections;
    QString m_lastError;
    bool m_primaryTypeAdded = false;
};
