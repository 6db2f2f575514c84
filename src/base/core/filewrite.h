#pragma once

#include "base/core/datafiles.h" // SaveResult

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `content` as a whole (a crash or a full
// disk leaves the old file as it was); `ownerOnly` makes it readable by its
// owner alone. A failure names the file and the system's reason.
SaveResult WriteFileWhole(const QString &path, const QByteArray &content, bool ownerOnly);

// After a file in `folder` was renamed into place: flushes the folder's entry
// to disk, so a power cut leaves the old file or the new one, never none.
void SyncFolder(const QString &folder);

// Makes `folder` (and the folders above it) when missing; a folder made here
// is readable by its owner alone. False when it does not exist afterwards.
bool MakePrivateFolder(const QString &folder);

// When `path` is a symbolic link that leads out of `folder` (or nowhere), the
// reason not to read or write through it; otherwise an empty text.
QString LinkLeavesFolder(const QString &path, const QString &folder);
