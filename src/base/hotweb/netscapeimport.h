#pragma once

#include "base/hotweb/hotwebimport.h"

// The text helpers of the bookmark file reader. Entities (&nbsp; &amp; &lt;
// &gt; &quot;, any letter case, in that order) are decoded before the tags
// are scanned, so a decoded "<" or ">" counts as a bracket.
QByteArray DecodeBookmarkEntities(QByteArray text);
// The decoded text with everything inside angle brackets removed.
QByteArray TextOutsideTags(const QByteArray &text);
// The decoded text keeping only what lies inside angle brackets.
QByteArray TextInsideTags(const QByteArray &text);
// The value of the attribute `name` in `text`, or empty: quoted up to the
// next quote of either kind, else the run of letters, digits and "-./:\_".
QByteArray ExtractAttribute(const QByteArray &name, const QByteArray &text);
// Numeric character references (&#39; &#x27;) decoded to UTF-8; applied to
// the finished name and address, after the tag scan, so such a reference
// never counts as a bracket or a quote.
QByteArray DecodeCharacterReferences(const QByteArray &text);

// Reads a Netscape bookmark file (the format browsers export bookmarks to
// as HTML). Folders get identifiers after `nextFolderId`.
HotWebImportResult ImportNetscapeFile(const QString &path, qint32 nextFolderId, double now);
