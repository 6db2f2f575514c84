#pragma once

#include "base/core/datafiles.h" // SaveResult
#include "base/core/formats.h"
#include "base/core/mainsettings.h"

#include <QChar>
#include <QList>
#include <QString>

#include <span>

class Workspace;

// The rules of the general preferences: the choices of the four format
// drop-downs, the date format built from a choice, which preferences the
// editor edits, and how a Save is stored and applied.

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
inline constexpr int CurrencyMaxLength = 10;

// Everything the preferences editor edits: of a MainSettings, the
// preferences that have a label (TOLLBEAM_MAIN_SETTINGS); the others keep
// their start values and are never stored from it. The formats shown are its
// user's formats.
using PreferencesDraft = MainSettings;

// Calls `visit(preference)` for every preference the editor edits (those with
// a label), in the order of TOLLBEAM_MAIN_SETTINGS.
template <typename Visit> void ForEachEditedPreference(Visit &&visit)
{
    ForEachPreference([&visit](const auto &p) {
        if (p.Key.Label)
            visit(p);
    });
}

// What the editor calls a preference: its label, translated.
QString PreferenceLabel(const SettingKey &key);

// The "Display format" switch and the five formats it shows.
std::span<const SettingKey *const> FormatPreferenceKeys();

// What the editor shows for the stored settings: the formats are the user's
// when UseUserCurrency is on, else the operating system's.
PreferencesDraft PreferencesFromSettings(const MainSettings &settings, const SystemFormats &system);

// Stores the draft's preferences into the settings: every one the editor
// edits, numbers kept within their range, the shown formats as the user's
// own (in system mode the system's values thereby become the user's).
void StorePreferences(MainSettings &settings, const PreferencesDraft &draft);

// Save of the preferences: store, apply the formats process-wide (the user's
// or the system's, the long time format "HH:MM:SS", the currency symbol
// trimmed and followed by one blank), then write the settings (with the
// start-at-login entry), and tell the workspace's listeners.
SaveResult ApplyPreferences(Workspace &work, const PreferencesDraft &draft);
