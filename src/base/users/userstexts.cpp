/*
 * Supplies the users editor's and users report's texts, each translated in the "UsersTexts"
 * context when called.
 */
#include "base/users/userstexts.h"

#include "base/core/datafiles.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("UsersTexts", text);
}

} // namespace

namespace UsersTexts {

QString RemoveQuestion()
{
    return Tr("Are you sure you want to remove this User.");
}

QString TableFullMessage()
{
    // The %1 is filled with the table capacity after translation, so a change of capacity changes
    // the message without a new translation.
    return Tr("The user table is full: it holds %1 users.\r\rPlease remove a user who no longer "
              "needs Tollbeam before adding a new one.")
        .arg(UserTable::Capacity);
}

QString NameInUseMessage()
{
    return Tr("The User name is already in use by another user.");
}

QString PasswordsDifferMessage()
{
    return Tr("The password in both edit boxes must be the same.");
}

QString Never()
{
    return Tr("Never");
}

QString ReportSaved(const QString &path)
{
    return Tr("The users report was saved to %1.").arg(path);
}

QString EmptyLoginName()
{
    return Tr("Please enter a login name for this user.");
}

QString ReportTitle()
{
    return Tr("Tollbeam - Users Report as at ");
}

QString ReportHeader()
{
    // The tab-separated names match the seven fields that UsersReportText writes for each user, in
    // the same order.
    return Tr("User Id\tUses\tTot Time\tMax Time\tRemaining\tLast Used\tConnect Period");
}

QString ReportTotal()
{
    return Tr("Total users:\t");
}

QString ReportPeriodJoin()
{
    return Tr(" to ");
}

QString ReportFileFilter()
{
    // Two file dialog filters separated by ";;": text files first, then all files.
    return Tr("Text file (*.txt);;All Files (*)");
}

} // namespace UsersTexts
