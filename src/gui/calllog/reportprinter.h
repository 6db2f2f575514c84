#pragma once

#include <QStringList>

class QPrinter;

// Prints plain text lines in the printer's default font, tabs expanded to
// fixed stops, starting a new page whenever a page is full. False when the
// printer cannot be opened or reports an error.
bool PrintReportLines(QPrinter &printer, const QStringList &lines);
