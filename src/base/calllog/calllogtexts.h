#pragma once

#include <QString>

// The call log's own texts, in one place.
namespace CallLogTexts {
QString AllProviders();  // "All Providers"
QString AllUsers();      // "All Users"
QString UnknownTariff(); // "-unknown-", the Tariff column of an entry whose tariff is gone
// The User column of an entry recovered from a killed run: "NAME (recovered)".
QString RecoveredUser(const QString &user);
QString ColumnHeader(int column);
// The panels' captions of the totals table, slot 1 .. 8.
QString TotalCaption(int slot);
QString ToggleHint(); // "Click to toggle the result"

QString DeleteSelectedQuestion();
QString DeleteAllQuestion();
QString DeleteHelpTopic();
QString PrintQuestion();
QString ReportErrorMessage();
// A report written to a file (an export, or a PDF when there is no printer).
QString ReportSaved(const QString &path);
QString EditHelpTopic();
} // namespace CallLogTexts
