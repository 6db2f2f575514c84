#pragma once

#include "base/core/datafiles.h" // SaveResult

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `content` as a whole (a crash or a full
// disk leaves the old file as it was); `ownerOnly` makes it readable by its
// owner alone. A failure names the file and the system's reason.
SaveResult WriteFileWhole(const QString &path, const QByteArray &content, bool ownerOnly);
