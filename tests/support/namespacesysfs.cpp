#include "namespacesysfs.h"

#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

NamespaceSysfs::NamespaceSysfs(const QString &netns)
{
    // This thread enters the namespace for the mount only: sysfs shows the
    // namespace of the task that mounts it.
    const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(QFile::encodeName(QStringLiteral("/run/netns/") + netns).constData(),
                              O_RDONLY | O_CLOEXEC);
    if (home >= 0 && target >= 0 && m_dir.isValid() && ::setns(target, CLONE_NEWNET) == 0) {
        m_mounted = ::mount("sysfs", QFile::encodeName(m_dir.path()).constData(), "sysfs",
                            MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
        ::setns(home, CLONE_NEWNET);
    }
    for (const int fd : {home, target}) {
        if (fd >= 0)
            ::close(fd);
    }
}

NamespaceSysfs::~NamespaceSysfs()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}
