/*
 * Opens the file without blocking, refuses anything fstat does not report as a regular file, then
 * clears the non-blocking flag and reads in 64 KB chunks until end of file. It fails as soon as
 * the bytes read exceed the cap. Every failure returns a FileRead built by Failure, with an
 * outcome and a text for the user; only a read that reaches end of file sets Read.
 */
#include "base/core/fileread.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("FileRead", text);
}

FileRead Failure(FileRead::Outcome outcome, const QString &error)
{
    FileRead r;
    r.Result = outcome;
    r.Error = error;
    return r;
}

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

FileRead ReadRegularFile(const QString &path, qint64 cap)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        // Only a missing entry (ENOENT) is told apart; a refused permission and every other open
        // error become Failed, carrying the system's own text.
        return Failure(code == ENOENT ? FileRead::Outcome::Missing : FileRead::Outcome::Failed,
                       SystemError(code));
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // When fstat itself fails, info is still the zeroed struct from its braces, so the test is
        // false and the message falls to "not a regular file".
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return Failure(FileRead::Outcome::NotAFile,
                       folder ? Translate("it is a folder")
                              : Translate("it is not a regular file (a device, a pipe or a "
                                          "socket)"));
    }
    // A regular file: reads block again as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FileRead r;
    // The size fstat reports is trusted only up to the cap, plus one byte; a file that grows or
    // reports a wrong size is still stopped by the check in the loop.
    r.Bytes.reserve(qsizetype(std::clamp(qint64(info.st_size), qint64(0), cap) + 1));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            return Failure(FileRead::Outcome::Failed, SystemError(code));
        }
        if (got == 0)
            break;
        // Checked before appending, so a file of exactly cap bytes is read whole: with a cap of
        // 100, reads totalling 100 pass and a 101st byte fails.
        if (r.Bytes.size() + got > cap) {
            ::close(fd);
            return Failure(FileRead::Outcome::TooLarge,
                           cap >= 1024 * 1024
                               ? Translate("it is larger than %1 MB").arg(cap / (1024 * 1024))
                               : Translate("it is larger than %1 KB").arg(cap / 1024));
        }
        r.Bytes.append(buffer, got);
    }
    ::close(fd);
    r.Result = FileRead::Outcome::Read;
    return r;
}
