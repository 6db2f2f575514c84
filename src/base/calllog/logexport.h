#pragma once

#include "base/calllog/calllogview.h"

#include <QByteArray>

// The entries a view's filters pass, in log order, for spreadsheets and
// scripts. Dates and times are ISO 8601 local times ("2026-03-02T10:15:00"),
// or the stamp's own bytes ("31_02_26 10:15:00") when they are no date;
// durations are whole seconds; money has four decimals and a '.'.
//
// CSV: a header row, then one row per entry; fields quoted when they hold a
// comma, a quote or a line break; lines end in CR LF.
QByteArray LogEntriesCsv(const CallLogView &view);
// JSON: an array of objects, one per entry.
QByteArray LogEntriesJson(const CallLogView &view);

// The stamp as ISO 8601 local date and time, or its bytes as above.
QString StampIsoText(const CallStamp &stamp);
