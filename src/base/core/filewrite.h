#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What a write of a file came to. A failure names the file and the system's
// reason.
struct SaveResult
{
    bool Ok = true;
    QString Error;       // the whole message, naming the file and the reason
    QString Path = {};   // the file that was not written, when one is known
    QString Reason = {}; // the reason alone (the system's text)
    explicit operator bool() const { return Ok; }
};

// A failed write of `path` for `reason`, with the whole message made.
SaveResult WriteFailed(const QString &path, const QString &reason);

// Replaces the file at `path` with `content` as a whole: the bytes go to a
// temporary file beside it, which is flushed and then renamed over the file,
// and the folder is flushed after the rename. Every step is checked; until
// the rename the old file stays as it was (a crash, a full disk, a folder
// that takes no files). `ownerOnly` makes the file readable by its owner
// alone; otherwise a replaced file keeps its permissions. A device or a pipe
// (/dev/null, a FIFO) is written to as it is, never replaced.
SaveResult WriteFileWhole(const QString &path, const QByteArray &content, bool ownerOnly);

// After a file in `folder` was renamed into place or removed: flushes the
// folder's entry to disk, so a power cut leaves the old file or the new one,
// never none. Returns 0, or the system's error number.
int SyncFolder(const QString &folder);

// Makes `folder` (and the folders above it) when missing; a folder made here
// is readable by its owner alone. False when it does not exist afterwards.
bool MakePrivateFolder(const QString &folder);

// When `path` is a symbolic link that leads out of `folder` (or nowhere), the
// reason not to read or write through it; otherwise an empty text.
QString LinkLeavesFolder(const QString &path, const QString &folder);

// The steps of WriteFileWhole, in their order.
enum class WriteStep
{
    Open,
    Write,
    Flush,
    Commit,
    FolderSync
};

// What a step of a write does under a test's hook: it proceeds, fails as on a
// full disk (the system's "No space left on device"), or the write stops just
// before it as if the program had ended there (what was done stays done; a
// temporary file not yet renamed is dropped, as the next start would drop
// it). Both Fail and Stop make the write report a failure.
enum class WriteFault
{
    None,
    Fail,
    Stop
};

// For tests: WriteFileWhole asks `hook` before each step of every write (the
// file and the step), so a test can fail a chosen write at a chosen step or
// see the order in which files are written. An empty hook, the default,
// lets every step proceed. Set and cleared on the thread that writes.
using WriteFaultHook = std::function<WriteFault(const QString &path, WriteStep step)>;
void SetWriteFaultHookForTests(WriteFaultHook hook);
