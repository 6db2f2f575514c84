/*
 * Builds the users report as one string with CR LF line ends and writes it as UTF-8 in a single
 * call.
 */
#include "base/users/usersreport.h"

#include "base/core/filewrite.h"
#include "base/core/formats.h"
#include "base/users/usersediting.h"
#include "base/users/userstexts.h"

QString UsersReportText(const UserTable &users, const DisplayFormats &formats, QDate today)
{
    const QString crlf = QStringLiteral("\r\n");
    const QChar tab = u'\t';
    QString text;
    text += UsersTexts::ReportTitle() + formats.ShortDateText(today) + crlf;
    text += crlf;
    text += UsersTexts::ReportHeader() + crlf;
    text += crlf;
    // The count is capped at the table capacity. The total line then reports this capped number,
    // not the raw stored count.
    const int count = qMin(int(users.Count), UserTable::Capacity);
    for (int i = 0; i < count; ++i) {
        const ruser &u = users.Records[size_t(i)];
        // Computed in 64 bits and goes negative once a user exceeds the limit. For example, a
        // maximum of 180000 and a total of 180600 show -600 seconds.
        const qint64 remaining = qint64(u.MaxSeconds) - u.TotalSeconds;
        // The period start uses the short duration format and its end the long one. Each user line
        // ends with a tab before CR LF.
        text += u.LoginName + tab + QString::number(u.Uses) + tab +
                DisplayFormats::FormatLongDuration(u.TotalSeconds) + tab +
                DisplayFormats::FormatLongDuration(u.MaxSeconds) + tab +
                DisplayFormats::FormatLongDuration(remaining) + tab + LastUsedText(u, formats) +
                tab + DisplayFormats::FormatDuration(u.PeriodFrom) +
                UsersTexts::ReportPeriodJoin() + DisplayFormats::FormatLongDuration(u.PeriodTo) +
                tab + crlf;
    }
    text += crlf;
    text += UsersTexts::ReportTotal() + QString::number(count) + crlf;
    return text;
}

SaveResult WriteUsersReport(const QString &path, const UserTable &users,
                            const DisplayFormats &formats, QDate today)
{
    return WriteFileWhole(path, UsersReportText(users, formats, today).toUtf8(), false);
}
