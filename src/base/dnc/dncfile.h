#pragma once

#include "base/core/datafiles.h" // SaveResult
#include "base/dnc/domainlist.h"

#include <QByteArray>
#include <QString>

// The domain-list file (.dnc): CR LF lines, "TBM2:DNC1", the custom top-level
// domain, one record per named row, "DNC1". Lines holding only the byte 5
// start a record; the bytes 1 to 4 start the four whois texts.
inline const QByteArray DncSignature = QByteArrayLiteral("TBM2:DNC1");
inline const QByteArray DncEndLine = QByteArrayLiteral("DNC1");

QByteArray DncFileBytes(const DomainList &list);

struct DncReadResult
{
    bool Ok = false; // the file was read (it has the signature)
    QString Error;   // it could not be read at all: the system's text
    int Records = 0; // records taken into the table
    int LeftOut = 0; // records past the last row, not read
};

// Reads the bytes into the list: on a good signature the rows are emptied
// first, then filled from the first row on; the custom top-level domain
// follows the file. Without the signature nothing changes.
DncReadResult ReadDncBytes(const QByteArray &bytes, DomainList &list);
// The same from a file; on success the file becomes the list's file name.
DncReadResult ReadDncFile(const QString &path, DomainList &list);

// Writes the list; on success the file becomes the file name, its folder the
// last folder, and the modified flag is cleared. A failure changes nothing.
// Both writes replace the file whole; on failure Error is the system's reason
// alone, for the caller names the file.
SaveResult WriteDncFile(const QString &path, DomainList &list);

// The report of the selected columns of the ticked rows; `availableOnly`
// keeps only the pairs found available.
QByteArray SelectedDomainsReport(const DomainList &list, bool availableOnly);
SaveResult WriteSelectedDomainsReport(const QString &path, const DomainList &list,
                                      bool availableOnly);
