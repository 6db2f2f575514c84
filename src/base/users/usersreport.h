#pragma once

#include "base/core/datafiles.h"

#include <QDate>
#include <QString>

class DisplayFormats;

// The users report: a title with today's date, the column names, one line
// per user in table order and the number of users; every line ends with CR
// LF and every user line with a tab. Durations are "%.4d:%.2d:%.2d" with the
// sign kept in every part; the period starts as "%.2d:%.2d:%.2d" and ends as
// "%.4d:%.2d:%.2d"; "Last Used" is the short date of the stored serial, so a
// user who never connected shows the date of serial 0.
QString UsersReportText(const UserTable &users, const DisplayFormats &formats, QDate today);

// Writes the report as UTF-8, replacing the file whole (temporary file, then
// rename). The result carries the system's reason when it fails.
SaveResult WriteUsersReport(const QString &path, const UserTable &users,
                            const DisplayFormats &formats, QDate today);
