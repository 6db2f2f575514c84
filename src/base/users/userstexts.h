#pragma once

#include <QString>

// The texts of the users editor, the own-details editor and the users report.
namespace UsersTexts {
QString RemoveQuestion();
QString TableFullMessage();
QString NameInUseMessage();
QString PasswordsDifferMessage();
// "Last used on" of a user who never connected.
QString Never();
// Save refused: no login name (a name another user has: NameInUseMessage).
QString EmptyLoginName();
// The users report was written to `path`.
QString ReportSaved(const QString &path);
QString ReportTitle();  // followed by today's short date
QString ReportHeader(); // the column names, tab-separated
QString ReportTotal();  // followed by the number of users
QString ReportPeriodJoin();
// The users report's save dialog filter, in the dialog's own notation
// ("Name (*.ext)" entries separated by ";;").
QString ReportFileFilter();
} // namespace UsersTexts
