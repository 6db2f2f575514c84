#pragma once

#include "base/hotweb/hotwebimport.h"

// The value of `key` in `section` of an INI-shaped file (section and key
// names compare without letter case), or nothing when either is missing.
std::optional<QByteArray> ReadIniValue(const QByteArray &content, QByteArrayView section,
                                       QByteArrayView key);

// ~/Favorites when it exists, else an empty text.
QString DefaultFavoritesFolder(const QString &home);

// Reads a folder of shortcut files: "*.url" files ([InternetShortcut] URL=)
// and link files ("*.desktop" with Type=Link and URL=), each sub-folder (not
// a hidden one, not a symbolic link) a folder. Folders are numbered from 1.
HotWebImportResult ImportFavoritesFolder(const QString &folder, double now);
