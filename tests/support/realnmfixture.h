#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real NetworkManager for tests, cut off from the machine's own networking:
//  - a network namespace of its own (tbnm-<pid>-<n>) holding a veth pair
//    tbveth0/tbveth1, both ends inside it;
//  - a private dbus-daemon (system-bus policy for root, listening on a socket
//    in the test's folder, nothing bus-activated);
//  - NetworkManager --debug inside the namespace and a private mount
//    namespace (unshare -m -u): a tmpfs on /run, /var/lib/NetworkManager
//    bound to a folder of the test, the namespace's /sys mounted read-only
//    (so it does not wait for udev), its own configuration: keyfile profiles
//    in the test's folder, every device but tbveth0 unmanaged, no DNS, no
//    hostname, no connectivity checks, no polkit. Its log goes to
//    NetworkManager.log in the test's folder.
// nmcli runs inside the namespace against the private bus. Every process it
// starts it stops again by its own QProcess (and they die with the test
// process); the destructor deletes the namespace with its veth pair.
// Needs root.
class RealNetworkManagerFixture
{
public:
    RealNetworkManagerFixture();
    ~RealNetworkManagerFixture();

    RealNetworkManagerFixture(const RealNetworkManagerFixture &) = delete;
    RealNetworkManagerFixture &operator=(const RealNetworkManagerFixture &) = delete;

    // Whether the fixture can run here (root, namespaces allowed, ip,
    // unshare, mount, dbus-daemon, NetworkManager and nmcli present); false
    // with the reason otherwise.
    static bool Available(QString &why);

    // The namespace, the veth pair, the bus and the daemon, waiting until the
    // daemon answers. False with `why` on any failure (what was started is
    // stopped again by the destructor).
    bool Start(QString &why);

    // Stops the daemon (SIGTERM, then waits for it to exit).
    void StopDaemon();
    // Starts it again with the same folders and profiles and returns at once,
    // before it answers (WaitUntilAnswering waits for that).
    bool StartDaemon(QString &why);
    bool DaemonRunning() const;
    // Waits until the daemon answers on the bus with its objects exported.
    bool WaitUntilAnswering(int timeoutMs = 15000);

    QString Namespace() const { return m_namespace; }
    QString Address() const { return m_address; }
    // A new connection of its own to the private bus.
    QDBusConnection Connect();

    // --- profiles, through nmcli; false with LastError() on failure

    // An ethernet profile on tbveth0: metered, a fixed TEST-NET address, no
    // IPv6, never started on its own.
    bool AddMeteredEthernetProfile(const QString &id);
    // The same with a default route through a gateway: the veth pair's other
    // end, moved to a namespace of its own (tbnmpeer-<pid>-<n>) with
    // 192.0.2.254. NetworkManager then reports the machine online while the
    // profile is up, as a real metered line with a gateway does.
    bool AddMeteredProfileWithGateway(const QString &id);
    // Echo requests of `payload` bytes from the namespace to the gateway.
    bool PingGateway(int count, int payload);
    bool Up(const QString &id);
    bool Down(const QString &id);
    bool Delete(const QString &id);
    // The profile names NetworkManager lists, all and active ones.
    QStringList Profiles();
    QStringList ActiveProfiles();

    QString LastError() const { return m_lastError; }
    // The end of NetworkManager's log, for diagnosing a failure.
    QString DaemonLogTail(int lines = 25) const;

private:
    bool Run(const QString &program, const QStringList &arguments, QString *output = nullptr,
             int timeoutMs = 20000);
    bool Nmcli(const QStringList &arguments, QString *output = nullptr);
    bool CreateNamespace(QString &why);
    void DeleteNamespace();
    bool StartBus(QString &why);
    bool WriteConfigurations(QString &why);
    QString Path(const QString &name) const;
    static void RemoveLeftovers();
    static void Stop(std::unique_ptr<QProcess> &process);
    static void DieWithParent(QProcess &process);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_daemon;
    QString m_namespace;
    QString m_peerNamespace;
    bool m_namespaceCreated = false;
    QString m_address;
    QString m_connectionName;
    QStringList m_otherConnections;
    QString m_lastError;
};
