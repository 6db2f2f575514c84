#pragma once

#include "base/hotweb/hotwebimport.h"

#include <QStringList>

// The folders that hold Firefox's profiles.ini under `home`, in the order
// they are read: the XDG one (~/.config/mozilla/firefox, or below
// $XDG_CONFIG_HOME for the user's own home), then ~/.mozilla/firefox.
QStringList FirefoxProfileRoots(const QString &home);
// The folder of the profile Firefox starts with: the first root that names
// one, through installs.ini's Default= first, then profiles.ini; empty when
// there is none.
QString DefaultFirefoxProfile(const QString &home);

// Reads the bookmarks of a Firefox profile: `source` is its folder or its
// places.sqlite. The store is read from a copy (Firefox keeps it locked
// while it runs); the menu, toolbar, other and mobile roots become
// top-level folders. Folders get identifiers after `nextFolderId`.
HotWebImportResult ImportFirefoxPlaces(const QString &source, qint32 nextFolderId, double now);
