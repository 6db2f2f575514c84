#pragma once

#include "base/core/datafiles.h"
#include "base/hotweb/hotwebcollection.h"

// The collection as a Netscape bookmark file, the HTML form browsers import:
// folders in tree order, each folder's bookmarks in table order. Every
// character that could be read as markup is written as a numeric character
// reference, so names and addresses come back whole when read again.
QByteArray EncodeNetscapeFile(const HotWebCollection &c);
// Writes that file as a whole; a failure leaves an older file as it was.
SaveResult ExportNetscapeFile(const HotWebCollection &c, const QString &path);
