#pragma once

#include "base/calllog/calllogview.h"
#include "base/core/filewrite.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The call-log report: a header naming today and the range (and the provider
// and user when the view is filtered by them), the heading line, one line per
// entry that passes the view's filters in log order (fields joined by tabs),
// and the view's totals as they stand. The same lines are printed or written
// to a file.
QStringList LogReportLines(const CallLogView &view, QDate today,
                           const CallLogView::Progress &progress = {});

// The heading line for the view's filters.
QString LogReportHeading(bool byProvider, bool byUser);

// The lines as the text file holds them: UTF-8, each line ending in CR LF.
QByteArray LogReportText(const QStringList &lines);

// Writes the lines to a file through WriteFileWhole: replaced whole, left
// untouched when anything fails.
SaveResult WriteLogReportFile(const QString &fileName, const QStringList &lines);
