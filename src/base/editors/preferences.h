#pragma once

#include "base/core/datafiles.h" // SaveResult
#include "base/core/formats.h"
#include "base/core/mainsettings.h"

#include <QChar>
#include <QList>
#include <QString>

class Workspace;

// The rules of the general preferences: the choices of the four format
// drop-downs, the date format built from a choice, the decimal places
// steppers, and how a Save is stored and applied.

// One item of a drop-down: the text shown and what it gives (a pattern's
// order of parts, or one character).
struct PreferenceChoice
{
    QString Text;
    QString Value;
};

// "Day Month Year" (dd S mm S yy), "Month Day Year", "Year Month Day",
// "Year Day Month"; the value lists the parts in order ("dd mm yy").
const QList<PreferenceChoice> &DateFormatChoices();
// "/ (slash)", "- (minus sign)", ". (full stop)", ": (colon)", "\ (back slash)",
// "| (Vertical line)".
const QList<PreferenceChoice> &DateSeparatorChoices();
// Decimal and thousands separators: ". (full stop)", ", (comma)", ": (colon)",
// "- (minus)", "| (Line)", "_(Underline)".
const QList<PreferenceChoice> &NumberSeparatorChoices();

// The date format of a choice: its two-letter parts joined by `separator`
// ("dd/mm/yy"). Empty for an index outside the list.
QString DateFormatForChoice(int index, QChar separator);
// The format with its third and sixth characters replaced by `separator`
// (those that exist).
QString ReplaceDateSeparator(const QString &format, QChar separator);
// The decimal places steppers: one up or down within the range their
// settings declare (2..4).
int StepDecimalPlaces(int value, int delta);
inline constexpr int CurrencyMaxLength = 10;

// The five format values the "Dates and Times" page shows.
struct FormatChoice
{
    QString DateFormat;
    QChar DateSeparator;
    QChar DecimalSeparator;
    QChar ThousandsSeparator;
    QString Currency;
    bool operator==(const FormatChoice &) const = default;
};
// The user's own values, or the operating system's ones kept at start.
FormatChoice UserFormats(const MainSettings &settings);
FormatChoice SystemFormatChoice(const SystemFormats &system);

// Everything the preferences editor edits.
struct PreferencesDraft
{
    // "Application settings"
    bool ShowHint = false;
    bool ShowHotWebHint = false;
    bool ShowConnectionTimeOnTitle = false;
    bool RunAtStartup = false;
    bool ConnectOnStartup = false;
    bool LoadMinimised = false;
    bool MinimiseToTray = false;
    bool PlayApplicationSounds = false;
    bool ConfirmExit = false;
    // "Dates and Times"
    bool UseUserCurrency = false;
    FormatChoice Formats;
    int TariffDecimalPlaces = 4;
    int DisplayDecimalPlaces = 2;
    // "On Connection settings"
    bool OnConnectMinimise = false;
    bool OnConnectRunURL = false;
    QString OnConnectRunURLString;
    bool OnConnectRunApplication = false;
    QString OnConnectRunAppString;
    QString OnConnectRunAppParamsString;

    bool operator==(const PreferencesDraft &) const = default;
};

// What the editor shows for the stored settings: the formats are the user's
// when UseUserCurrency is on, else the operating system's.
PreferencesDraft PreferencesFromSettings(const MainSettings &settings, const SystemFormats &system);

// Stores the draft into the settings: every flag and text, both decimal
// places (kept within 2..4), the shown formats as the user's own (in system
// mode the system's values thereby become the user's), each separator as its
// first character.
void StorePreferences(MainSettings &settings, const PreferencesDraft &draft);

// Save of the preferences: store, apply the formats process-wide (the user's
// or the system's, the long time format "HH:MM:SS", the currency symbol
// trimmed and followed by one blank), then write the settings (with the
// start-at-login entry), and tell the workspace's listeners.
SaveResult ApplyPreferences(Workspace &work, const PreferencesDraft &draft);
