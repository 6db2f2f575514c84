#pragma once

#include "base/hotweb/hotwebimport.h"

// The folder of the profile Firefox starts with, from
// ~/.mozilla/firefox/profiles.ini under `home`; empty when there is none.
QString DefaultFirefoxProfile(const QString &home);

// Reads the bookmarks of a Firefox profile: `source` is its folder or its
// places.sqlite. The store is read from a copy (Firefox keeps it locked
// while it runs); the menu, toolbar, other and mobile roots become
// top-level folders. Folders get identifiers after `nextFolderId`.
HotWebImportResult ImportFirefoxPlaces(const QString &source, qint32 nextFolderId, double now);
