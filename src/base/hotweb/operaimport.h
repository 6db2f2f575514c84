#pragma once

#include "base/hotweb/hotwebimport.h"

// Reads an Opera hotlist (.adr). Folders get identifiers after
// `nextFolderId`; an entry is imported only when it has a short-name line.
HotWebImportResult ImportOperaHotlist(const QString &path, qint32 nextFolderId, double now);
