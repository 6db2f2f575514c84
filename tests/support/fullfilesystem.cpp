/*
 * Mounts a small tmpfs on a temporary folder and fills it to the last byte, so a test can watch
 * writes fail as they would on a full disk. The destructor unmounts only what Mount managed to
 * mount.
 */
#include "fullfilesystem.h"

#include <QFile>
#include <QProcess>

FullFileSystem::~FullFileSystem()
{
    // Unmounts only after a successful Mount. The exit code of umount is not checked.
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_point.path()});
}

QString FullFileSystem::Mount(int kilobytes)
{
    if (!m_point.isValid())
        return QStringLiteral("no temporary folder to mount on");
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"),
                           m_point.path()}) != 0)
        return QStringLiteral("a small full file system needs root (mount -t tmpfs)");
    m_mounted = true;
    return {};
}

void FullFileSystem::Fill()
{
    QFile filler(m_point.filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::Append))
        return;
    // Flushing each 4096-byte block makes it reach the file system at once, so the loop stops at
    // the first block that no longer fits rather than at close.
    while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
    }
    // The last partial block too.
    while (filler.write(QByteArray(1, 'x')) > 0 && filler.flush()) {
    }
}
