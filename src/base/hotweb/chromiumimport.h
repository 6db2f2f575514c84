#pragma once

#include "base/hotweb/hotwebimport.h"

// The default profile folder of Chromium, else of Google Chrome, under
// `home`; empty when neither has one.
QString DefaultChromiumProfile(const QString &home);

// Reads a Chromium or Chrome "Bookmarks" file: `source` is the profile
// folder or the file. Its roots (bookmarks bar, other, mobile) become
// top-level folders. Folders get identifiers after `nextFolderId`.
HotWebImportResult ImportChromiumBookmarks(const QString &source, qint32 nextFolderId, double now);
