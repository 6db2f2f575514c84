/*
 * Supplies the call-log window's user-visible texts, each passed through
 * QCoreApplication::translate in the "CallLog" context so that an installed translator can replace
 * it. Every text is built at the time of the call, so a language change shows in the next call.
 * The two help-topic paths are returned as fixed, untranslated strings.
 */
#include "base/calllog/calllogtexts.h"

#include <QCoreApplication>

namespace CallLogTexts {

QString AllProviders()
{
    return QCoreApplication::translate("CallLog", "All Providers");
}

QString AllUsers()
{
    return QCoreApplication::translate("CallLog", "All Users");
}

QString UnknownTariff()
{
    return QCoreApplication::translate("CallLog", "-unknown-");
}

QString RecoveredUser(const QString &user)
{
    // The name is filled in after translation, so a translation may place %1 wherever its grammar
    // needs.
    return QCoreApplication::translate("CallLog", "%1 (recovered)").arg(user);
}

// Headers for columns 0 .. 9, as many as CallLogLayout::Columns; 8 and 9 are the received and sent
// data volumes. Any other column gives an empty string.
QString ColumnHeader(int column)
{
    switch (column) {
    case 0:
        return QCoreApplication::translate("CallLog", "User");
    case 1:
        return QCoreApplication::translate("CallLog", "Connection");
    case 2:
        return QCoreApplication::translate("CallLog", "Date");
    case 3:
        return QCoreApplication::translate("CallLog", "Time");
    case 4:
        return QCoreApplication::translate("CallLog", "Finish");
    case 5:
        return QCoreApplication::translate("CallLog", "Duration");
    case 6:
        return QCoreApplication::translate("CallLog", "Tariff");
    case 7:
        return QCoreApplication::translate("CallLog", "Cost");
    case 8:
        return QCoreApplication::translate("CallLog", "Received");
    case 9:
        return QCoreApplication::translate("CallLog", "Sent");
    default:
        return QString();
    }
}

// Slots match the SetValue slots of CallLogView::RebuildRows: 1 average cost, 2 average duration,
// 3 longest, 4 shortest, 5 calls today, 6 total time, 7 row count, 8 total cost. Slot 0 and
// anything above 8 give an empty string.
QString TotalCaption(int slot)
{
    switch (slot) {
    case 1:
        return QCoreApplication::translate("CallLog", "Avg Cost");
    case 2:
        return QCoreApplication::translate("CallLog", "Avg Call");
    case 3:
        return QCoreApplication::translate("CallLog", "Longest");
    case 4:
        return QCoreApplication::translate("CallLog", "Shortest");
    case 5:
        return QCoreApplication::translate("CallLog", "Calls today");
    case 6:
        return QCoreApplication::translate("CallLog", "Total time");
    case 7:
        return QCoreApplication::translate("CallLog", "Total items");
    case 8:
        return QCoreApplication::translate("CallLog", "Total cost");
    default:
        return QString();
    }
}

QString ToggleHint()
{
    return QCoreApplication::translate("CallLog", "Click to toggle the result");
}

QString DeleteSelectedQuestion()
{
    return QCoreApplication::translate("CallLog",
                                       "Are you sure you want to remove the selected log entries?");
}

QString DeleteAllQuestion()
{
    return QCoreApplication::translate(
        "CallLog", "Are you sure you want to completely remove all these log entries?");
}

QString DeleteHelpTopic()
{
    // A fixed help path, not passed to translate.
    return QStringLiteral("::/Application Dialog Messages/Deleting items.htm");
}

QString PrintQuestion()
{
    return QCoreApplication::translate("CallLog",
                                       "Click YES to start printing to your default printer.");
}

QString ReportSaved(const QString &path)
{
    // The path is inserted after translation, so translating never alters it.
    return QCoreApplication::translate("CallLog", "The call log report was saved to %1.").arg(path);
}

QString ReportErrorMessage()
{
    return QCoreApplication::translate(
        "CallLog", "Error while printing TBM call log report, please check your printer setup.");
}

QString EditHelpTopic()
{
    // Each doubled backslash in the literal is one backslash in the returned path.
    return QStringLiteral("Using Tollbeam\\Internet Timer\\The Call Log Report.htm");
}

} // namespace CallLogTexts
