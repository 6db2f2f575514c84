#pragma once

#include "base/hotweb/hotwebimport.h"

// The text helpers of the bookmark file reader. Tags are found first: a
// quoted attribute value ends only at its own quote, so a "<" or ">" inside
// it (a data: address) is part of the value. References are decoded
// afterwards, in each value and each text on its own, so a decoded "<", ">"
// or quote never counts as markup.

// The named references &nbsp; &amp; &lt; &gt; &quot; (any letter case) and
// numeric ones (&#39; &#x27;, to UTF-8), decoded in one pass: "&amp;lt;"
// gives "&lt;". Anything else, a broken reference included, is kept.
QByteArray DecodeBookmarkEntities(const QByteArray &text);
// The decoded text of `text` with every tag removed.
QByteArray TextOutsideTags(const QByteArray &text);
// The decoded value of the attribute `name` (any letter case) in the text of
// one tag ("A HREF=... ADD_DATE=..."), or empty: quoted up to its own quote,
// else up to a blank.
QByteArray ExtractAttribute(const QByteArray &name, const QByteArray &tag);

// Reads a Netscape bookmark file (the format browsers export bookmarks to
// as HTML). Each <DL> opens the list of the folder named just before it and
// each </DL> closes the list opened last, so an entry lands in the folder
// whose list holds it. Folders get identifiers after `nextFolderId`; a
// folder the browser marks as its toolbar or its other bookmarks becomes that
// top folder, and bookmarks outside every folder of such a file go into its
// menu folder (elsewhere into "Unfiled"). Dates added and last visits are kept.
HotWebImportResult ImportNetscapeFile(const QString &path, qint32 nextFolderId, double now);
