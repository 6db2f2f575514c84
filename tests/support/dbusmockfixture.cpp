/*
 * Runs a throwaway dbus-daemon from a generated config in a temporary folder, starts
 * python-dbusmock templates on it, and drives and inspects the mock through blocking D-Bus calls
 * on one named private connection. StartBus must come first, because it sets the address and
 * connection name that every later call uses. StartNetworkManager or StartTemplate then launches
 * the mock with that address exported as both the system and the session bus. The helpers wrap
 * NetworkManager calls and calls to dbusmock's Mock interface, and Ok records each failed reply
 * for LastError. Teardown stops the mock, then closes the connections, then stops the daemon.
 */
#include "support/dbusmockfixture.h"

#include "support/processes.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

const QString NmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString MainPath = QStringLiteral("/org/freedesktop");
const QString ManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString ManagerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString SettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString DeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString ActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString MockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// Shared by all fixtures so that every connection name in the process is unique, whether it is the
// fixture's own or one from Connect(). Qt looks named connections up by name.
int g_connectionCount = 0;

// Marks the text as D-Bus type o rather than a string, which ActivateConnection's arguments need.
QVariant Path(const QString &path)
{
    return QVariant::fromValue(QDBusObjectPath(path));
}

// Builds a real (uu) structure for a device's StateReason. A plain QVariantList would marshal as
// an array of variants instead.
QVariant UintPair(uint first, uint second)
{
    QDBusArgument pair;
    pair.beginStructure();
    pair << first << second;
    pair.endStructure();
    return QVariant::fromValue(pair);
}

} // namespace

DBusMockFixture::DBusMockFixture() = default;

DBusMockFixture::~DBusMockFixture()
{
    StopNetworkManager();
    StopBus();
}

// Tries /usr/bin/python3 first, then the python3 found on PATH, which may be the same file probed
// twice. The first one whose `import dbusmock` exits normally with code 0 within 20 s is returned.
QString DBusMockFixture::FindDBusMockPython(QString &why)
{
    QStringList candidates = {QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates.append(onPath);
    for (const QString &python : std::as_const(candidates)) {
        if (!QFile::exists(python))
            continue;
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return python;
    }
    why = QStringLiteral("no python3 here can import dbusmock (install python3-dbusmock)");
    return {};
}

bool DBusMockFixture::StartBus(QString &why)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        why = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    // The folder holds both the config file and the bus's unix socket, so resetting it in StopBus
    // removes both.
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        why = QStringLiteral("no temporary folder for the bus");
        return false;
    }
    const QString config = m_dir->filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    // A session-type bus that lets any client own any name and send anywhere, so dbusmock can take
    // the NetworkManager name here. %1 is the folder for the socket.
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:dir=%1</listen>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n")
                   .arg(m_dir->path())
                   .toUtf8());
    file.close();

    m_bus = std::make_unique<QProcess>();
    // --print-address writes the bus address as the first line of stdout. --nofork keeps the
    // daemon as this QProcess's own child, so Stop can end it.
    m_bus->start(daemon, {QStringLiteral("--config-file=") + config,
                          QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!m_bus->waitForStarted(10000)) {
        why = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
        Stop(m_bus);
        return false;
    }
    // Polls in 100 ms steps for up to 10 s until a whole line can be read, and stops early if the
    // daemon exits. An empty or missing line counts as failure.
    QDeadlineTimer deadline(10000);
    while (!m_bus->canReadLine() && !deadline.hasExpired() && m_bus->state() == QProcess::Running)
        m_bus->waitForReadyRead(100);
    m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
    if (m_address.isEmpty()) {
        why = QStringLiteral("dbus-daemon gave no address: ") +
              QString::fromUtf8(m_bus->readAllStandardError());
        Stop(m_bus);
        return false;
    }
    // Later helpers find this connection again by name through QDBusConnection(m_connectionName).
    m_connectionName = QStringLiteral("tollbeam-fixture-%1").arg(++g_connectionCount);
    const QDBusConnection own = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!own.isConnected()) {
        why = QStringLiteral("cannot connect to the private bus: ") + own.lastError().message();
        // StopBus also drops the named connection and the daemon, leaving nothing from this
        // attempt running.
        StopBus();
        return false;
    }
    RegisterNmDBusTypes();
    return true;
}

bool DBusMockFixture::LaunchTemplate(const QString &templateName, QString &why)
{
    // m_address is set only by a successful StartBus, so this refuses to launch a mock before the
    // bus exists.
    if (m_address.isEmpty()) {
        why = QStringLiteral("the private bus is not running");
        return false;
    }
    const QString python = FindDBusMockPython(why);
    if (python.isEmpty())
        return false;
    // Pointing both bus variables at the private bus makes the template register there whichever
    // bus it targets, away from the machine's own buses.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_mock = std::make_unique<QProcess>();
    m_mock->setProcessEnvironment(environment);
    m_mock->start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                           QStringLiteral("--template"), templateName});
    // Returns as soon as start() is issued. Callers wait for startup and for the bus name
    // themselves.
    return true;
}

bool DBusMockFixture::StartNetworkManager(QString &why)
{
    if (!LaunchTemplate(QStringLiteral("networkmanager"), why))
        return false;
    if (!m_mock->waitForStarted(10000)) {
        why = QStringLiteral("dbusmock did not start: ") + m_mock->errorString();
        Stop(m_mock);
        return false;
    }
    // The mock counts as ready only when it is still running, owns the NetworkManager name, and
    // answers Settings.ListConnections. Until then it retries for up to 20 s.
    QDBusConnection bus = QDBusConnection(m_connectionName);
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (m_mock->state() != QProcess::Running) {
            why = QStringLiteral("dbusmock stopped: ") +
                  QString::fromUtf8(m_mock->readAllStandardError());
            Stop(m_mock);
            return false;
        }
        if (bus.interface()->isServiceRegistered(NmService).value()) {
            // The name comes before the template's objects; wait for those too.
            const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
                NmService, SettingsPath, QStringLiteral("org.freedesktop.NetworkManager.Settings"),
                QStringLiteral("ListConnections")));
            if (reply.type() == QDBusMessage::ReplyMessage) {
                // A fresh mock lacks the PrimaryConnectionType property, so
                // SetPrimaryConnectionType must add it again.
                m_primaryTypeAdded = false;
                return true;
            }
        }
        // waitForFinished(50) acts as a 50 ms pause that returns early if the mock exits, which
        // the next state check then reports.
        m_mock->waitForFinished(50);
    }
    why = QStringLiteral("dbusmock did not take the NetworkManager name in time");
    Stop(m_mock);
    return false;
}

bool DBusMockFixture::StartTemplate(const QString &templateName, const QString &busName,
                                    QString &why)
{
    if (!LaunchTemplate(templateName, why))
        return false;
    QDBusConnection bus = QDBusConnection(m_connectionName);
    QDeadlineTimer deadline(20000);
    // The loop ends when the process fails to start, exits, or 20 s pass. Each pass looks for
    // busName and then pauses 50 ms.
    while (m_mock->waitForStarted(10000) && !deadline.hasExpired() &&
           m_mock->state() == QProcess::Running) {
        if (bus.interface()->isServiceRegistered(busName).value())
            return true;
        m_mock->waitForFinished(50);
    }
    why = QStringLiteral("dbusmock's %1 template did not start: %2")
              .arg(templateName, QString::fromUtf8(m_mock->readAllStandardError()));
    Stop(m_mock);
    return false;
}

void DBusMockFixture::StopNetworkManager()
{
    // Stopping the mock also ends any other template started by StartTemplate, since both share
    // m_mock.
    Stop(m_mock);
}

void DBusMockFixture::StopBus()
{
    // The mock goes first while its bus still runs, and the connections close before the daemon
    // stops. The folder holding the socket is removed last.
    StopNetworkManager();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    // Connections made by Connect() are closed here too, and the list is emptied so a restarted
    // bus starts fresh.
    for (const QString &name : std::as_const(m_otherConnections))
        QDBusConnection::disconnectFromBus(name);
    m_otherConnections.clear();
    m_connectionName.clear();
    Stop(m_bus);
    m_address.clear();
    m_dir.reset();
}

void DBusMockFixture::Stop(std::unique_ptr<QProcess> &process)
{
    StopProcess(process);
}

// Each call opens another named connection, a separate client on the bus, and remembers its name
// so StopBus can close it. Before StartBus the address is empty, so the connection cannot succeed.
QDBusConnection DBusMockFixture::Connect()
{
    const QString name = QStringLiteral("tollbeam-fixture-%1").arg(++g_connectionCount);
    m_otherConnections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

// Calls a method of dbusmock's control interface on an object of the NetworkManager mock and
// blocks until the reply arrives.
QDBusMessage DBusMockFixture::Mock(const QString &path, const QString &method,
                                   const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(NmService, path, MockInterface, method);
    message.setArguments(arguments);
    return QDBusConnection(m_connectionName).call(message);
}

// Keeps the error name and text of a failed reply. A success leaves the earlier error text in
// place.
bool DBusMockFixture::Ok(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_lastError = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        return false;
    }
    return true;
}

QString DBusMockFixture::AddProfile(const QString &id, const QString &type, const QString &uuid,
                                    const NmSettings &settings)
{
    // Works on a copy of the caller's settings. The "connection" group is created if absent, and
    // its id, type and uuid are always overwritten by the arguments.
    NmSettings all = settings;
    QVariantMap &connection = all[QStringLiteral("connection")];
    connection.insert(QStringLiteral("id"), id);
    connection.insert(QStringLiteral("type"), type);
    connection.insert(QStringLiteral("uuid"), uuid);
    QDBusMessage message = QDBusMessage::createMethodCall(
        NmService, SettingsPath, QStringLiteral("org.freedesktop.NetworkManager.Settings"),
        QStringLiteral("AddConnection"));
    message << QVariant::fromValue(all);
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(message);
    if (!Ok(reply))
        return {};
    // The reply's first argument is the new profile's object path.
    return qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
}

QString DBusMockFixture::AddEthernetDevice(const QString &name, uint state)
{
    const QDBusMessage reply =
        Mock(MainPath, QStringLiteral("AddEthernetDevice"), {name, name, int(state)});
    // Empty on a D-Bus error, with the text left in LastError().
    return Ok(reply) ? reply.arguments().value(0).toString() : QString();
}

QString DBusMockFixture::AddModemDevice(const QString &name, uint state)
{
    // The template has no modem device; an ethernet one of modem type does.
    const QString path = AddEthernetDevice(name, state);
    if (path.isEmpty())
        return {};
    // The value is sent as an unsigned int, so it marshals as D-Bus u.
    const QVariantMap properties = {{QStringLiteral("DeviceType"), QVariant::fromValue(8u)}};
    if (!Ok(Mock(path, QStringLiteral("UpdateProperties"), {DeviceInterface, properties})))
        return {};
    return path;
}

bool DBusMockFixture::UseStagedActivation(const QString &devicePath)
{
    // Python that becomes the body of ActivateConnection, where args[0] is the profile path. Each
    // call numbers its object from staged_count (staged0, staged1, …) and creates it in State 1
    // with the profile's id, uuid and type. It makes it the device's ActiveConnection, appends it
    // to the manager's ActiveConnections and returns its path, without emitting StateChanged.
    const QString code =
        QStringLiteral(
            "n = getattr(self, 'staged_count', 0)\n"
            "self.staged_count = n + 1\n"
            "path = '/org/freedesktop/NetworkManager/ActiveConnection/staged%d' % n\n"
            "conn = objects[args[0]].settings['connection']\n"
            "dev = dbus.ObjectPath('%1')\n"
            "self.AddObject(path, 'org.freedesktop.NetworkManager.Connection.Active', {\n"
            "    'Devices': dbus.Array([dev], signature='o'),\n"
            "    'Connection': dbus.ObjectPath(args[0]),\n"
            "    'SpecificObject': dbus.ObjectPath('/'),\n"
            "    'Master': dbus.ObjectPath('/'),\n"
            "    'State': dbus.UInt32(1),\n"
            "    'Id': conn['id'], 'Uuid': conn['uuid'], 'Type': conn['type'],\n"
            "    'Default': False, 'Default6': False, 'Vpn': False}, [])\n"
            "objects['%1'].Set('org.freedesktop.NetworkManager.Device', 'ActiveConnection',\n"
            "                  dbus.ObjectPath(path))\n"
            "active = self.Get('org.freedesktop.NetworkManager', 'ActiveConnections')\n"
            "active.append(dbus.ObjectPath(path))\n"
            "self.UpdateProperties('org.freedesktop.NetworkManager', {'ActiveConnections': "
            "active})\n"
            "ret = dbus.ObjectPath(path)\n")
            .arg(devicePath);
    // AddMethod with in-signature ooo and out-signature o replaces ActivateConnection for every
    // later call on this mock.
    return Ok(Mock(ManagerPath, QStringLiteral("AddMethod"),
                   {ManagerInterface, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"),
                    QStringLiteral("o"), code}));
}

bool DBusMockFixture::FailActivation(const QString &errorName)
{
    // The replaced method raises a D-Bus exception named errorName, so callers get an error reply
    // of that name.
    const QString code =
        QStringLiteral("raise dbus.exceptions.DBusException('refused', name='%1')").arg(errorName);
    return Ok(Mock(ManagerPath, QStringLiteral("AddMethod"),
                   {ManagerInterface, QStringLiteral("ActivateConnection"), QStringLiteral("ooo"),
                    QStringLiteral("o"), code}));
}

QString DBusMockFixture::ActivateFromOutside(const QString &profilePath)
{
    QDBusMessage message = QDBusMessage::createMethodCall(NmService, ManagerPath, ManagerInterface,
                                                          QStringLiteral("ActivateConnection"));
    // The profile path plus "/" for both device and specific object, making up the three o
    // arguments.
    message << Path(profilePath) << Path(QStringLiteral("/")) << Path(QStringLiteral("/"));
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(message);
    if (!Ok(reply))
        return {};
    return qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
}

bool DBusMockFixture::DeactivateFromOutside(const QString &activePath)
{
    QDBusMessage message = QDBusMessage::createMethodCall(NmService, ManagerPath, ManagerInterface,
                                                          QStringLiteral("DeactivateConnection"));
    message << Path(activePath);
    return Ok(QDBusConnection(m_connectionName).call(message));
}

bool DBusMockFixture::SetDeviceIpInterface(const QString &devicePath, const QString &name)
{
    const QVariantMap properties = {{QStringLiteral("IpInterface"), name}};
    return Ok(Mock(devicePath, QStringLiteral("UpdateProperties"), {DeviceInterface, properties}));
}

bool DBusMockFixture::SetDeviceState(const QString &devicePath, uint state, uint reason)
{
    // The old State is read first because StateChanged carries new, old and reason. If the read
    // fails, old becomes 0 and LastError is set, but the method goes on.
    const uint old = Property(devicePath, DeviceInterface, QStringLiteral("State")).toUInt();
    // UpdateProperties cannot take the (uu) StateReason (dbusmock 0.28 fails
    // to wrap a struct), so that one goes through Properties.Set first.
    QDBusMessage set = QDBusMessage::createMethodCall(
        NmService, devicePath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Set"));
    // Wrapping in QDBusVariant makes Set's third argument a variant that holds the (uu) struct.
    set << DeviceInterface << QStringLiteral("StateReason")
        << QVariant::fromValue(QDBusVariant(UintPair(state, reason)));
    if (!Ok(QDBusConnection(m_connectionName).call(set)))
        return false;
    // Then State is updated and StateChanged is emitted as (uuu). For example, going from 3 to 5
    // with reason 2 sends (5, 3, 2). Each step stops at the first error reply.
    const QVariantMap properties = {{QStringLiteral("State"), QVariant::fromValue(state)}};
    if (!Ok(Mock(devicePath, QStringLiteral("UpdateProperties"), {DeviceInterface, properties})))
        return false;
    const QVariantList arguments = {QVariant::fromValue(state), QVariant::fromValue(old),
                                    QVariant::fromValue(reason)};
    return Ok(Mock(devicePath, QStringLiteral("EmitSignal"),
                   {DeviceInterface, QStringLiteral("StateChanged"), QStringLiteral("uuu"),
                    QVariant::fromValue(arguments)}));
}

bool DBusMockFixture::SetActiveState(const QString &activePath, uint state, uint reason)
{
    // The same two steps for an active connection, whose StateChanged carries only the new state
    // and the reason (uu).
    const QVariantMap properties = {{QStringLiteral("State"), QVariant::fromValue(state)}};
    if (!Ok(Mock(activePath, QStringLiteral("UpdateProperties"), {ActiveInterface, properties})))
        return false;
    const QVariantList arguments = {QVariant::fromValue(state), QVariant::fromValue(reason)};
    return Ok(Mock(activePath, QStringLiteral("EmitSignal"),
                   {ActiveInterface, QStringLiteral("StateChanged"), QStringLiteral("uu"),
                    QVariant::fromValue(arguments)}));
}

bool DBusMockFixture::SetManagerState(uint state)
{
    // Goes to the template's main object, not the manager path.
    return Ok(
        Mock(MainPath, QStringLiteral("SetGlobalConnectionState"), {QVariant::fromValue(state)}));
}

bool DBusMockFixture::SetPrimaryConnectionType(const QString &type)
{
    // Adds the property once per mock, empty at first, and then only updates it.
    // StartNetworkManager clears the flag for each new mock.
    if (!m_primaryTypeAdded) {
        if (!Ok(Mock(ManagerPath, QStringLiteral("AddProperty"),
                     {ManagerInterface, QStringLiteral("PrimaryConnectionType"),
                      QVariant::fromValue(QDBusVariant(QString()))})))
            return false;
        m_primaryTypeAdded = true;
    }
    const QVariantMap properties = {{QStringLiteral("PrimaryConnectionType"), type}};
    return Ok(
        Mock(ManagerPath, QStringLiteral("UpdateProperties"), {ManagerInterface, properties}));
}

bool DBusMockFixture::DeleteProfile(const QString &profilePath)
{
    // Deleting is a call on the profile's own Settings.Connection object, whose path AddProfile
    // returned.
    const QDBusMessage message = QDBusMessage::createMethodCall(
        NmService, profilePath,
        QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
        QStringLiteral("Delete"));
    return Ok(QDBusConnection(m_connectionName).call(message));
}

// Reads the manager's ActiveConnections property and returns each object path as text.
QStringList DBusMockFixture::ActiveConnectionPaths()
{
    QStringList paths;
    for (const QDBusObjectPath &path :
         NmPathList(Property(ManagerPath, ManagerInterface, QStringLiteral("ActiveConnections"))))
        paths.append(path.path());
    return paths;
}

QVariant DBusMockFixture::Property(const QString &path, const QString &interface,
                                   const QString &name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        NmService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << interface << name;
    const QDBusMessage reply = QDBusConnection(m_connectionName).call(message);
    if (!Ok(reply))
        return {};
    // Properties.Get wraps the value in a variant, and this unwraps it. An error reply instead
    // gives an invalid QVariant and sets LastError().
    return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
}

QList<QVariantList> DBusMockFixture::MethodCalls(const QString &path, const QString &method)
{
    QList<QVariantList> calls;
    const QDBusMessage reply = Mock(path, QStringLiteral("GetMethodCalls"), {method});
    if (!Ok(reply))
        return calls;
    // GetMethodCalls replies with an array of (timestamp, arguments) structures. Each timestamp is
    // read and dropped, keeping the argument lists in the order of the reply.
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        qulonglong time = 0;
        QVariantList arguments;
        list.beginStructure();
        list >> time >> arguments;
        list.endStructure();
        calls.append(arguments);
    }
    list.endArray();
    return calls;
}
