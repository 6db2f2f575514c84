#include "base/core/filewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("FileWrite", text);
}

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

WriteFaultHook &FaultHook()
{
    static WriteFaultHook hook;
    return hook;
}

WriteFault FaultAt(const QString &path, WriteStep step)
{
    const WriteFaultHook &hook = FaultHook();
    return hook ? hook(path, step) : WriteFault::None;
}

} // namespace

SaveResult WriteFailed(const QString &path, const QString &reason)
{
    return SaveResult{
        false, Translate("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason),
        path, reason};
}

void SetWriteFaultHookForTests(WriteFaultHook hook)
{
    FaultHook() = std::move(hook);
}

namespace {

// Whether `path` is something other than a file or a folder: a device, a
// pipe, a socket (also behind a link).
bool IsSpecialFile(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Writes to a device or a pipe as it is: there is no old file to keep.
SaveResult WriteInPlace(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return WriteFailed(path, file.errorString());
    errno = 0;
    if (file.write(content) != content.size()) {
        const int code = errno;
        return WriteFailed(path, code != 0 ? SystemReason(code) : file.errorString());
    }
    return {};
}

} // namespace

SaveResult WriteFileWhole(const QString &path, const QByteArray &content, bool ownerOnly)
{
    // /dev/null, /dev/stdout or a pipe is written to, never replaced: a
    // rename would put a plain file where the device was.
    if (IsSpecialFile(path))
        return WriteInPlace(path, content);

    const auto failure = [&path](const QString &reason) { return WriteFailed(path, reason); };
    // A step a test's hook fails or stops at reports like a real failure.
    const auto faultAt = [&path](WriteStep step) -> std::optional<QString> {
        switch (FaultAt(path, step)) {
        case WriteFault::None:
            return std::nullopt;
        case WriteFault::Fail:
            return SystemReason(ENOSPC);
        case WriteFault::Stop:
            return Translate("the write was stopped");
        }
        return std::nullopt;
    };

    // Unbuffered, so a failed write (a full disk) reports the system's own
    // reason rather than a later, vaguer one from flushing a buffer. There is
    // no writing in place: a folder that takes no new files fails the write.
    QSaveFile file(path);
    if (const auto fault = faultAt(WriteStep::Open))
        return failure(*fault);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // A folder that takes no files (missing, read-only, no permission)
        // says so in the system's words.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::access(folder.constData(), W_OK) != 0)
            return failure(SystemReason(errno));
        return failure(file.errorString());
    }
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return failure(file.errorString());
    }

    if (const auto fault = faultAt(WriteStep::Write)) {
        file.cancelWriting();
        return failure(*fault);
    }
    errno = 0;
    if (file.write(content) != content.size()) {
        // Qt does not always keep the system's reason (a full disk reads
        // "Unknown error"); errno still holds it.
        const int code = errno;
        const QString reason = code != 0 ? SystemReason(code) : file.errorString();
        file.cancelWriting();
        return failure(reason);
    }

    if (const auto fault = faultAt(WriteStep::Flush)) {
        file.cancelWriting();
        return failure(*fault);
    }
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(reason);
    }
    // The bytes reach the disk before the rename. QSaveFile syncs too, but
    // ignores a failure, and a file system that allocates late (or over a
    // network) reports a full disk only here; a file system that cannot
    // sync at all (EINVAL) has nothing to report.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        const QString reason = SystemReason(errno);
        file.cancelWriting();
        return failure(reason);
    }

    // The commit syncs the temporary file to disk and renames it over the
    // file; a failure leaves the old file.
    if (const auto fault = faultAt(WriteStep::Commit)) {
        file.cancelWriting();
        return failure(*fault);
    }
    if (!file.commit())
        return failure(file.errorString());

    if (const auto fault = faultAt(WriteStep::FolderSync))
        return failure(*fault);
    if (const int code = SyncFolder(QFileInfo(path).absolutePath()); code != 0)
        return failure(SystemReason(code));
    return {};
}

int SyncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

bool MakePrivateFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString LinkLeavesFolder(const QString &path, const QString &folder)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return QString();
    const QString target = info.canonicalFilePath();
    const QString home = QFileInfo(folder).canonicalFilePath();
    if (target.isEmpty() || home.isEmpty() || QFileInfo(target).absolutePath() != home)
        return Translate("it is a link to a file outside the data folder");
    return QString();
}
