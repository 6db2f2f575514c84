/*
 * Runs a real NetworkManager for tests, shut away in a network namespace of its own that holds a
 * veth pair, and answering on a private D-Bus system bus whose socket, configuration and logs live
 * in a temporary folder. Start does the setup in a fixed order: leftovers of dead runs are
 * removed, configuration files are written, the namespace is created, dbus-daemon is started and
 * connected to, then NetworkManager is launched and polled until it answers. m_dir, m_address and
 * m_namespace are shared by every later step; nmcli and ping run inside the namespace through Run,
 * which keeps the last failure in m_lastError. The destructor stops the daemon, drops the bus
 * connections, stops the bus and deletes the namespaces, in that order.
 */
#include "support/realnmfixture.h"

#include "support/processes.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString NmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString ManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString SettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
// Only this interface is left managed by NetworkManager (see unmanaged-devices below); every
// profile the fixture adds binds to it.
const QString Veth = QStringLiteral("tbveth0");
const QString VethPeer = QStringLiteral("tbveth1");
// Namespaces are named prefix + pid + counter; RemoveLeftovers parses the pid back out of that
// form.
const QString NamespacePrefix = QStringLiteral("tbnm-");
const QString NmStateFolder = QStringLiteral("/var/lib/NetworkManager");

// Makes namespace names unique when one process runs several fixtures.
int g_fixtureCount = 0;
// QDBusConnection names are process-wide, so every connection gets a fresh number to avoid reusing
// a name still registered.
int g_connectionCount = 0;

// A program on PATH or in the system folders root's PATH usually holds.
QString FindProgram(const QString &name)
{
    // The system folders are searched only when PATH lacks the program, since a test's PATH often
    // omits sbin, where ip and NetworkManager may live.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name,
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                               QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return path;
}

// Runs inside the namespace and a mount namespace of its own (unshare -m -u):
// $1 the folder bound over /var/lib/NetworkManager, $2 the bus address,
// $3 the NetworkManager program, $4 its configuration file, $5 an empty
// folder for the configuration snippets, $6 the folder bound over
// /run/NetworkManager: it outlives the daemon, as /run does on a machine, so a
// restarted daemon takes over the connections left up with their own
// profiles. ip netns exec has already mounted the
// namespace's sysfs; it is mounted again read-only, which tells NetworkManager
// that there is no udev to wait for.
const char *const DaemonScript = R"(set -e
mount --make-rprivate /
mount -t tmpfs -o mode=0755 tmpfs /run
mkdir -p /run/NetworkManager
mount --bind "$6" /run/NetworkManager
mount --bind "$1" /var/lib/NetworkManager
umount -l /sys 2>/dev/null || true
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs /sys || mount -o remount,ro /sys
export DBUS_SYSTEM_BUS_ADDRESS="$2"
exec "$3" --debug --log-level=INFO --config "$4" --config-dir "$5" --system-config-dir "$5"
)";

// nmcli -t escapes ':' and '\' in its fields.
QString Unescape(const QString &field)
{
    // A backslash is dropped and the character after it kept as it is. For example, a\:b becomes
    // a:b and a doubled backslash becomes one. A backslash at the very end has nothing after it
    // and is kept.
    QString plain;
    plain.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == u'\\' && i + 1 < field.size())
            ++i;
        plain.append(field.at(i));
    }
    return plain;
}

} // namespace

RealNetworkManagerFixture::RealNetworkManagerFixture() = default;

RealNetworkManagerFixture::~RealNetworkManagerFixture()
{
    // The daemon goes first, while its bus and namespace still exist.
    StopDaemon();
    // Connections are closed before the bus daemon stops under them.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    for (const QString &name : std::as_const(m_otherConnections))
        QDBusConnection::disconnectFromBus(name);
    Stop(m_bus);
    // Last, because NetworkManager ran inside the namespace; the temporary folder goes with m_dir
    // afterwards.
    DeleteNamespace();
}

bool RealNetworkManagerFixture::Available(QString &why)
{
    // Namespaces, bind mounts and running NetworkManager all need root, so this check comes before
    // any other.
    if (::geteuid() != 0) {
        why = QStringLiteral("needs root (network namespaces, mounts and NetworkManager)");
        return false;
    }
    const QStringList programs = {
        QStringLiteral("ip"),          QStringLiteral("unshare"),        QStringLiteral("mount"),
        QStringLiteral("dbus-daemon"), QStringLiteral("NetworkManager"), QStringLiteral("nmcli")};
    QStringList missing;
    // Every missing program is collected, so one message names them all.
    for (const QString &program : programs) {
        if (FindProgram(program).isEmpty())
            missing.append(program);
    }
    if (!missing.isEmpty()) {
        why = QStringLiteral("missing programs: ") + missing.join(QStringLiteral(", ")) +
              QStringLiteral(" (packages network-manager, iproute2, util-linux, dbus-daemon)");
        return false;
    }
    // The daemon script binds a folder over this path, which fails when the mount point does not
    // exist.
    if (!QFileInfo(NmStateFolder).isDir()) {
        why = NmStateFolder + QStringLiteral(" does not exist (is network-manager installed?)");
        return false;
    }
    // Namespaces may be refused (for example in an unprivileged container);
    // trying one that vanishes at once changes nothing.
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // unshare -m -n -u true creates and immediately drops mount, network and UTS namespaces: a
    // cheap proof that the kernel and the container allow them.
    probe.start(
        FindProgram(QStringLiteral("unshare")),
        {QStringLiteral("-m"), QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        why = QStringLiteral("namespaces are not allowed here: ") +
              QString::fromLocal8Bit(probe.readAll()).trimmed();
        return false;
    }
    return true;
}

QString RealNetworkManagerFixture::Path(const QString &name) const
{
    // Needs m_dir, so it is valid only once Start has made the temporary folder.
    return m_dir->filePath(name);
}

bool RealNetworkManagerFixture::Start(QString &why)
{
    // Runs before the new folder exists, so the current run's folder can never be mistaken for a
    // leftover.
    RemoveLeftovers();
    // The pid in the name lets a later run's RemoveLeftovers tell that this folder's owner has
    // gone; QTemporaryDir replaces XXXXXX with random characters.
    m_dir = std::make_unique<QTemporaryDir>(
        QDir::tempPath() + QStringLiteral("/tollbeam-nm-%1-XXXXXX").arg(::getpid()));
    if (!m_dir->isValid()) {
        why = QStringLiteral("no temporary folder");
        return false;
    }
    // The order matters: bus.conf must exist before dbus-daemon starts, and the daemon needs both
    // the namespace and m_address. A failure stops the chain, and whatever was already made is
    // undone by the destructor.
    if (!WriteConfigurations(why) || !CreateNamespace(why) || !StartBus(why) || !StartDaemon(why))
        return false;
    if (!WaitUntilAnswering()) {
        why = QStringLiteral("NetworkManager did not answer on the private bus; its log:\n") +
              DaemonLogTail();
        return false;
    }
    return true;
}

bool RealNetworkManagerFixture::WriteConfigurations(QString &why)
{
    const QDir dir(m_dir->path());
    // These are, in order, the folders bound over /var/lib/NetworkManager and /run/NetworkManager
    // by the daemon script, the keyfile store for profiles, and the empty snippet folder passed as
    // --config-dir.
    for (const QString &folder :
         {QStringLiteral("var-lib-NetworkManager"), QStringLiteral("run-NetworkManager"),
          QStringLiteral("system-connections"), QStringLiteral("conf.d")}) {
        if (!dir.mkpath(folder)) {
            why = QStringLiteral("cannot create ") + Path(folder);
            return false;
        }
    }

    // A system-type bus listening on a socket in the temporary folder, whose policy allows every
    // name and message, so the daemon may own its name and tests may call it without further
    // rules.
    const QString busConfig =
        QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>system</type>\n"
            "  <listen>unix:path=%1</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n"
            "    <allow user=\"root\"/>\n"
            "    <allow own=\"*\"/>\n"
            "    <allow send_destination=\"*\"/>\n"
            "    <allow receive_sender=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n")
            .arg(Path(QStringLiteral("bus")));

    // Keyfiles go to the private system-connections folder, every device except the fixture's veth
    // is left unmanaged, no automatic wired profiles are made, and DNS, hostname, polkit and
    // connectivity checks are switched off so nothing reaches outside.
    const QString nmConfig = QStringLiteral("[main]\n"
                                            "plugins=keyfile\n"
                                            "no-auto-default=*\n"
                                            "dns=none\n"
                                            "rc-manager=unmanaged\n"
                                            "hostname-mode=none\n"
                                            "auth-polkit=false\n"
                                            "\n"
                                            "[keyfile]\n"
                                            "path=%1\n"
                                            "unmanaged-devices=except:interface-name:%2\n"
                                            "\n"
                                            "[connectivity]\n"
                                            "enabled=false\n"
                                            "\n"
                                            "[logging]\n"
                                            "level=INFO\n")
                                 .arg(Path(QStringLiteral("system-connections")), Veth);

    const std::pair<QString, QString> files[] = {
        {QStringLiteral("bus.conf"), busConfig},
        {QStringLiteral("NetworkManager.conf"), nmConfig},
    };
    for (const auto &[name, text] : files) {
        QFile file(Path(name));
        // Each QFile closes, and so flushes, at the end of its loop pass, before the bus or daemon
        // reads it.
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
            why = QStringLiteral("cannot write ") + Path(name);
            return false;
        }
    }
    return true;
}

bool RealNetworkManagerFixture::CreateNamespace(QString &why)
{
    // Example: pid 4242 and the first fixture give "tbnm-4242-1".
    m_namespace = NamespacePrefix + QStringLiteral("%1-%2").arg(::getpid()).arg(++g_fixtureCount);
    const QString ip = FindProgram(QStringLiteral("ip"));
    if (!Run(ip, {QStringLiteral("netns"), QStringLiteral("add"), m_namespace})) {
        why = QStringLiteral("cannot create the network namespace: ") + m_lastError;
        return false;
    }
    // Set right after the add so DeleteNamespace removes the namespace even if a veth step below
    // fails.
    m_namespaceCreated = true;
    // Both ends are created inside the namespace: nothing appears on the host.
    const QList<QStringList> steps = {
        {QStringLiteral("link"), QStringLiteral("add"), Veth, QStringLiteral("type"),
         QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), VethPeer},
        {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")},
        {QStringLiteral("link"), QStringLiteral("set"), Veth, QStringLiteral("up")},
        {QStringLiteral("link"), QStringLiteral("set"), VethPeer, QStringLiteral("up")},
    };
    for (const QStringList &step : steps) {
        // ip -n runs the command inside the named namespace, so the veth pair is created and
        // brought up there.
        if (!Run(ip, QStringList{QStringLiteral("-n"), m_namespace} + step)) {
            why = QStringLiteral("cannot set up the veth pair: ") + m_lastError;
            return false;
        }
    }
    return true;
}

void RealNetworkManagerFixture::DeleteNamespace()
{
    // A fixture whose Start never got this far has nothing to delete.
    if (!m_namespaceCreated)
        return;
    const QString ip = FindProgram(QStringLiteral("ip"));
    // Deleting one end of the pair deletes both; the namespace would take
    // them along anyway.
    Run(ip,
        {QStringLiteral("-n"), m_namespace, QStringLiteral("link"), QStringLiteral("del"), Veth});
    // Failures are ignored: teardown goes on regardless.
    Run(ip, {QStringLiteral("netns"), QStringLiteral("del"), m_namespace});
    // The peer namespace exists only after AddMeteredProfileWithGateway and is deleted with the
    // main one.
    if (!m_peerNamespace.isEmpty())
        Run(ip, {QStringLiteral("netns"), QStringLiteral("del"), m_peerNamespace});
    m_peerNamespace.clear();
    m_namespaceCreated = false;
}

void RealNetworkManagerFixture::RemoveLeftovers()
{
    // What a test process that was killed left behind: namespaces and
    // folders named after a process that is gone; a namespace only when no
    // process is left inside.
    static const QRegularExpression namespaceName(QStringLiteral("^tbnm(?:peer)?-(\\d+)-\\d+$"));
    static const QRegularExpression folderName(QStringLiteral("^tollbeam-nm-(\\d+)-"));
    // A name counts as gone when it matches the pattern and no /proc entry exists for its pid. For
    // example, "tbnm-4242-1" with no /proc/4242 qualifies.
    const auto gone = [](const QRegularExpressionMatch &match) {
        return match.hasMatch() && !QFileInfo::exists(QStringLiteral("/proc/") + match.captured(1));
    };
    const QString ip = FindProgram(QStringLiteral("ip"));
    // ip netns add keeps one file per namespace under /run/netns, so the directory listing
    // enumerates them.
    const QStringList names = QDir(QStringLiteral("/run/netns")).entryList(QDir::Files);
    for (const QString &name : names) {
        if (!gone(namespaceName.match(name)))
            continue;
        QProcess pids;
        pids.start(ip, {QStringLiteral("netns"), QStringLiteral("pids"), name});
        // A namespace with processes still inside, or whose pid query timed out, is kept.
        if (!pids.waitForFinished(10000) || !pids.readAllStandardOutput().trimmed().isEmpty())
            continue;
        QProcess remove;
        remove.start(ip, {QStringLiteral("netns"), QStringLiteral("del"), name});
        remove.waitForFinished(10000);
    }
    const QDir temp(QDir::tempPath());
    // Folders are matched on the pid that Start put in their names.
    for (const QString &name : temp.entryList({QStringLiteral("tollbeam-nm-*")}, QDir::Dirs)) {
        if (gone(folderName.match(name)))
            QDir(temp.filePath(name)).removeRecursively();
    }
}

void RealNetworkManagerFixture::DieWithParent(QProcess &process)
{
    // A test process killed by its time-out must not leave a daemon behind.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool RealNetworkManagerFixture::StartBus(QString &why)
{
    const QString daemon = FindProgram(QStringLiteral("dbus-daemon"));
    m_bus = std::make_unique<QProcess>();
    DieWithParent(*m_bus);
    // stderr goes to a log file, while stdout is kept for reading the printed address below.
    m_bus->setStandardErrorFile(Path(QStringLiteral("dbus-daemon.log")));
    m_bus->start(daemon, {QStringLiteral("--config-file=") + Path(QStringLiteral("bus.conf")),
                          QStringLiteral("--print-address"), QStringLiteral("--nofork")});
    if (!m_bus->waitForStarted(10000)) {
        why = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
        Stop(m_bus);
        return false;
    }
    QDeadlineTimer deadline(10000);
    // Waits up to 10 seconds, in 100 ms slices, for the first full line, and stops early if
    // dbus-daemon exits.
    while (!m_bus->canReadLine() && !deadline.hasExpired() && m_bus->state() == QProcess::Running)
        m_bus->waitForReadyRead(100);
    const QString printed = QString::fromUtf8(m_bus->readLine()).trimmed();
    // An empty line means the bus never came up: a daemon that is running prints its address once
    // it is listening.
    if (printed.isEmpty()) {
        why = QStringLiteral("dbus-daemon gave no address");
        Stop(m_bus);
        return false;
    }
    // Without the guid: the address as a client writes it.
    m_address = QStringLiteral("unix:path=") + Path(QStringLiteral("bus"));
    // This connection is the one WaitUntilAnswering uses; Connect hands out further ones.
    m_connectionName = QStringLiteral("tollbeam-realnm-%1").arg(++g_connectionCount);
    // Failure returns false with m_bus still running, and the destructor stops it.
    const QDBusConnection own = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!own.isConnected()) {
        why = QStringLiteral("cannot connect to the private bus: ") + own.lastError().message();
        return false;
    }
    return true;
}

bool RealNetworkManagerFixture::StartDaemon(QString &why)
{
    // Lets a test restart the daemon after StopDaemon while a running one is left alone.
    if (DaemonRunning())
        return true;
    m_daemon = std::make_unique<QProcess>();
    DieWithParent(*m_daemon);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    m_daemon->setProcessEnvironment(environment);
    // Both streams go to one file in append mode, so a restarted daemon's log follows the previous
    // one and DaemonLogTail sees both.
    m_daemon->setStandardOutputFile(Path(QStringLiteral("NetworkManager.log")), QIODevice::Append);
    m_daemon->setStandardErrorFile(Path(QStringLiteral("NetworkManager.log")), QIODevice::Append);
    // ip netns exec, unshare and sh each replace themselves with the next, so
    // the process started here is NetworkManager itself.
    m_daemon->start(
        FindProgram(QStringLiteral("ip")),
        {QStringLiteral("netns"), QStringLiteral("exec"), m_namespace,
         FindProgram(QStringLiteral("unshare")), QStringLiteral("-m"), QStringLiteral("-u"),
         QStringLiteral("sh"), QStringLiteral("-c"), QString::fromUtf8(DaemonScript),
         QStringLiteral("sh"), Path(QStringLiteral("var-lib-NetworkManager")), m_address,
         FindProgram(QStringLiteral("NetworkManager")), Path(QStringLiteral("NetworkManager.conf")),
         Path(QStringLiteral("conf.d")), Path(QStringLiteral("run-NetworkManager"))});
    if (!m_daemon->waitForStarted(10000)) {
        why = QStringLiteral("NetworkManager did not start: ") + m_daemon->errorString();
        Stop(m_daemon);
        return false;
    }
    return true;
}

void RealNetworkManagerFixture::StopDaemon()
{
    Stop(m_daemon);
}

bool RealNetworkManagerFixture::DaemonRunning() const
{
    // False before the first start, after StopDaemon, and once the daemon has exited on its own.
    return m_daemon && m_daemon->state() == QProcess::Running;
}

bool RealNetworkManagerFixture::WaitUntilAnswering(int timeoutMs)
{
    const QDBusConnection bus(m_connectionName);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A daemon that exited will never answer, so waiting stops at once.
        if (!DaemonRunning())
            return false;
        // The name comes before the objects: ask the manager and the settings.
        QDBusMessage version = QDBusMessage::createMethodCall(
            NmService, ManagerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        // Asks for the Version property of the manager interface, whose name is the same as the
        // service name.
        version << NmService << QStringLiteral("Version");
        const QDBusMessage list = QDBusMessage::createMethodCall(
            NmService, SettingsPath, QStringLiteral("org.freedesktop.NetworkManager.Settings"),
            QStringLiteral("ListConnections"));
        // Each call blocks for up to 2 seconds; both objects must reply before the daemon counts
        // as ready.
        if (bus.call(version, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage &&
            bus.call(list, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage)
            return true;
        // Short pause so a daemon still starting is not flooded with calls.
        QThread::msleep(50);
    }
    return false;
}

QDBusConnection RealNetworkManagerFixture::Connect()
{
    const QString name = QStringLiteral("tollbeam-realnm-%1").arg(++g_connectionCount);
    // Recorded so the destructor disconnects it before the bus stops.
    m_otherConnections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

bool RealNetworkManagerFixture::Run(const QString &program, const QStringList &arguments,
                                    QString *output, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Once the bus exists, every command run (nmcli above all) talks to the private bus instead of
    // the host's.
    if (!m_address.isEmpty())
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    process.setProcessEnvironment(environment);
    // With an output pointer, stdout goes to the caller and stderr to the error text; without one,
    // both streams merge into the error text.
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::MergedChannels);
    process.start(program, arguments);
    const QString line = program + u' ' + arguments.join(u' ');
    if (!process.waitForFinished(timeoutMs)) {
        // m_lastError starts with the whole command line, for example "ip netns add tbnm-4242-1:
        // ...", so a failing step can be identified.
        m_lastError = line + QStringLiteral(": did not finish: ") + process.errorString();
        // A command that hangs is killed so it cannot outlive the test.
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    // Output is handed over even when the exit code is non-zero.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_lastError = line + QStringLiteral(": ") +
                      QString::fromUtf8(output ? process.readAllStandardError() : process.readAll())
                          .trimmed();
        return false;
    }
    return true;
}

bool RealNetworkManagerFixture::Nmcli(const QStringList &arguments, QString *output)
{
    // nmcli runs inside the namespace through ip netns exec; --wait 15 gives nmcli up to 15
    // seconds for each operation.
    return Run(FindProgram(QStringLiteral("ip")),
               QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_namespace,
                           FindProgram(QStringLiteral("nmcli")), QStringLiteral("--wait"),
                           QStringLiteral("15")} +
                   arguments,
               output);
}

bool RealNetworkManagerFixture::AddMeteredEthernetProfile(const QString &id)
{
    return Nmcli({QStringLiteral("connection"), QStringLiteral("add"), QStringLiteral("type"),
                  QStringLiteral("ethernet"), QStringLiteral("ifname"), Veth,
                  QStringLiteral("con-name"), id, QStringLiteral("connection.metered"),
                  QStringLiteral("yes"), QStringLiteral("ipv4.method"), QStringLiteral("manual"),
                  QStringLiteral("ipv4.addresses"), QStringLiteral("192.0.2.1/24"),
                  QStringLiteral("ipv6.method"), QStringLiteral("disabled"),
                  QStringLiteral("connection.autoconnect"), QStringLiteral("no")});
}

bool RealNetworkManagerFixture::AddMeteredProfileWithGateway(const QString &id)
{
    // The other end of the pair goes to a namespace of its own, so traffic
    // to the gateway crosses the link (and its counters).
    if (m_peerNamespace.isEmpty()) {
        const QString ip = FindProgram(QStringLiteral("ip"));
        // Example: "tbnm-4242-1" becomes "tbnmpeer-4242-1", which RemoveLeftovers' pattern also
        // matches.
        const QString peer =
            QString(m_namespace).replace(QStringLiteral("tbnm-"), QStringLiteral("tbnmpeer-"));
        if (!Run(ip, {QStringLiteral("netns"), QStringLiteral("add"), peer}))
            return false;
        // Set right after the add so DeleteNamespace removes it even if a later step fails.
        m_peerNamespace = peer;
        const QList<QStringList> steps = {
            {QStringLiteral("-n"), m_namespace, QStringLiteral("link"), QStringLiteral("set"),
             VethPeer, QStringLiteral("netns"), peer},
            {QStringLiteral("-n"), peer, QStringLiteral("addr"), QStringLiteral("add"),
             QStringLiteral("192.0.2.254/24"), QStringLiteral("dev"), VethPeer},
            {QStringLiteral("-n"), peer, QStringLiteral("link"), QStringLiteral("set"), VethPeer,
             QStringLiteral("up")},
        };
        for (const QStringList &step : steps) {
            if (!Run(ip, step))
                return false;
        }
    }
    // Same as AddMeteredEthernetProfile plus a gateway at the peer's address, so traffic to it
    // leaves through the veth.
    return Nmcli({QStringLiteral("connection"),
                  QStringLiteral("add"),
                  QStringLiteral("type"),
                  QStringLiteral("ethernet"),
                  QStringLiteral("ifname"),
                  Veth,
                  QStringLiteral("con-name"),
                  id,
                  QStringLiteral("connection.metered"),
                  QStringLiteral("yes"),
                  QStringLiteral("ipv4.method"),
                  QStringLiteral("manual"),
                  QStringLiteral("ipv4.addresses"),
                  QStringLiteral("192.0.2.1/24"),
                  QStringLiteral("ipv4.gateway"),
                  QStringLiteral("192.0.2.254"),
                  QStringLiteral("ipv6.method"),
                  QStringLiteral("disabled"),
                  QStringLiteral("connection.autoconnect"),
                  QStringLiteral("no")});
}

bool RealNetworkManagerFixture::PingGateway(int count, int payload)
{
    // Pings the gateway from inside the namespace every 50 ms, waiting up to 5 seconds for each
    // reply; success means ping exited with 0.
    return Run(FindProgram(QStringLiteral("ip")),
               {QStringLiteral("netns"), QStringLiteral("exec"), m_namespace,
                FindProgram(QStringLiteral("ping")), QStringLiteral("-q"), QStringLiteral("-c"),
                QString::number(count), QStringLiteral("-i"), QStringLiteral("0.05"),
                QStringLiteral("-s"), QString::number(payload), QStringLiteral("-W"),
                QStringLiteral("5"), QStringLiteral("192.0.2.254")});
}

bool RealNetworkManagerFixture::Up(const QString &id)
{
    // Profiles are addressed by name ("id"), as given to the Add methods.
    return Nmcli({QStringLiteral("connection"), QStringLiteral("up"), QStringLiteral("id"), id});
}

bool RealNetworkManagerFixture::Down(const QString &id)
{
    return Nmcli({QStringLiteral("connection"), QStringLiteral("down"), QStringLiteral("id"), id});
}

bool RealNetworkManagerFixture::Delete(const QString &id)
{
    return Nmcli(
        {QStringLiteral("connection"), QStringLiteral("delete"), QStringLiteral("id"), id});
}

QStringList RealNetworkManagerFixture::Profiles()
{
    QString output;
    // -t gives terse output, one name per line with ':' and '\' escaped, which Unescape undoes.
    if (!Nmcli({QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("NAME"),
                QStringLiteral("connection"), QStringLiteral("show")},
               &output))
        return {};
    QStringList names;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts))
        names.append(Unescape(line));
    return names;
}

QStringList RealNetworkManagerFixture::ActiveProfiles()
{
    QString output;
    // --active limits the list to profiles currently up.
    if (!Nmcli({QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("NAME"),
                QStringLiteral("connection"), QStringLiteral("show"), QStringLiteral("--active")},
               &output))
        return {};
    QStringList names;
    for (const QString &line : output.split(u'\n', Qt::SkipEmptyParts))
        names.append(Unescape(line));
    return names;
}

QString RealNetworkManagerFixture::DaemonLogTail(int lines) const
{
    // Before Start has made the folder there is no log to read.
    if (!m_dir)
        return {};
    QFile file(Path(QStringLiteral("NetworkManager.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n');
    // Example: 10 pieces and lines = 3 give mid(7), the last three; with fewer pieces than
    // requested, qMax keeps the start at 0 and all of them come back.
    return all.mid(qMax(qsizetype(0), all.size() - lines)).join(u'\n');
}

void RealNetworkManagerFixture::Stop(std::unique_ptr<QProcess> &process)
{
    // Shared by the daemon and the bus, with 10 seconds allowed for each.
    StopProcess(process, 10000);
}
