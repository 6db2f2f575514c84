#pragma once

#include <QString>
#include <QTemporaryDir>

// A sysfs mounted from inside a network namespace (one of /run/netns, made
// with "ip netns add") shows that namespace's interfaces wherever it is read:
// the byte counters of a link for a program that runs outside the namespace.
// Unmounted when it goes. Needs root.
class NamespaceSysfs
{
public:
    explicit NamespaceSysfs(const QString &netns);
    ~NamespaceSysfs();
    NamespaceSysfs(const NamespaceSysfs &) = delete;
    NamespaceSysfs &operator=(const NamespaceSysfs &) = delete;

    bool Mounted() const { return m_mounted; }
    // The folder that holds one folder per interface, as /sys/class/net.
    QString NetRoot() const { return m_dir.path() + QStringLiteral("/class/net"); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
