#pragma once

#include "base/core/datafiles.h"
#include "base/hotweb/hotwebcollection.h"

// The collection as a Netscape bookmark file, the HTML form browsers import:
// folders in tree order, each folder's bookmarks in table order with the
// date each was added. Every character that could be read as markup is
// written as the named reference browsers write (&amp; &lt; &gt; &quot;), so
// names and addresses come back whole when read again. A browser's own top
// folders go back to it: the toolbar and the other bookmarks as marked
// folders, the menu's content outside every folder.
QByteArray EncodeNetscapeFile(const HotWebCollection &c);
// Writes that file as a whole; a failure leaves an older file as it was.
SaveResult ExportNetscapeFile(const HotWebCollection &c, const QString &path);
