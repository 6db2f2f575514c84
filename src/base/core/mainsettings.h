#pragma once

#include "base/core/settingsstore.h"

#include <QChar>
#include <QString>

class AutostartEntry;

// The main window's preferences as held for the whole run, one member per
// line of TOLLBEAM_MAIN_SETTINGS (settingskeys.h). A default-made value holds
// every start value of that list; the user's five format values start empty
// and are filled from the system's formats at start-up
// (SystemFormats::StartUserFormats).
struct MainSettings
{
    MainSettings();

#define TOLLBEAM_MEMBER_FLAG(name, ...) bool name{};
#define TOLLBEAM_MEMBER_NUMBER(name, ...) int name{};
#define TOLLBEAM_MEMBER_TEXT(name, ...) QString name{};
#define TOLLBEAM_MEMBER_CHARACTER(name, ...) QChar name{};
    TOLLBEAM_MAIN_SETTINGS(TOLLBEAM_MEMBER_FLAG, TOLLBEAM_MEMBER_NUMBER, TOLLBEAM_MEMBER_TEXT,
                           TOLLBEAM_MEMBER_CHARACTER, TOLLBEAM_MEMBER_NUMBER)
#undef TOLLBEAM_MEMBER_FLAG
#undef TOLLBEAM_MEMBER_NUMBER
#undef TOLLBEAM_MEMBER_TEXT
#undef TOLLBEAM_MEMBER_CHARACTER

    bool operator==(const MainSettings &) const = default;
};

// One value of the Main group reached by its declaration: the key and the
// MainSettings member that holds it.
template <typename T> struct Preference
{
    const SettingKey &Key;
    T MainSettings::*Member;
    // Window placement, written only while not maximised.
    bool Placement = false;
};

// Preferences::Name for every line of TOLLBEAM_MAIN_SETTINGS.
namespace Preferences {
#define TOLLBEAM_PREFERENCE(name, ...)                                                             \
    inline constexpr Preference<decltype(MainSettings::name)> name{SettingsKeys::Main::name,       \
                                                                   &MainSettings::name};
#define TOLLBEAM_PREFERENCE_PLACE(name, ...)                                                       \
    inline constexpr Preference<int> name{SettingsKeys::Main::name, &MainSettings::name, true};
TOLLBEAM_MAIN_SETTINGS(TOLLBEAM_PREFERENCE, TOLLBEAM_PREFERENCE, TOLLBEAM_PREFERENCE,
                       TOLLBEAM_PREFERENCE, TOLLBEAM_PREFERENCE_PLACE)
#undef TOLLBEAM_PREFERENCE
#undef TOLLBEAM_PREFERENCE_PLACE
} // namespace Preferences

// Calls `visit(preference)` for every Preferences value, in the order of the
// list (a generic lambda takes each type).
template <typename Visit> void ForEachPreference(Visit &&visit)
{
#define TOLLBEAM_VISIT(name, ...) visit(Preferences::name);
    TOLLBEAM_MAIN_SETTINGS(TOLLBEAM_VISIT, TOLLBEAM_VISIT, TOLLBEAM_VISIT, TOLLBEAM_VISIT,
                           TOLLBEAM_VISIT)
#undef TOLLBEAM_VISIT
}

// A separator as the settings and the editor hold it: a one-character text
// (empty for none), of which only the first character counts.
QChar SeparatorOf(const QString &text);
QString SeparatorText(QChar separator);

// Reads the "Main" group. When the group does not exist (first run) nothing is
// read and false is returned; otherwise every value that is present and of its
// type (a number within its range) replaces the one in `settings` (a
// separator keeps its first character, an empty one is ignored) and true is
// returned.
bool LoadMainSettings(const SettingsStore &store, MainSettings &settings);

// Writes the "Main" group: when maximised only Maximized (true); otherwise
// Top, Left, Width, Height and Maximized (false); then every other value.
// Nothing is synced to disk.
void SaveMainSettings(SettingsStore &store, const MainSettings &settings);

// Saving the settings, in order: the start-at-login entry (kept when
// RunAtStartup, removed otherwise; a failure there does not stop the rest),
// the Main values, then the file is written. Not Ok when either step failed;
// Error then says which.
SaveResult SaveSettings(SettingsStore &store, const MainSettings &settings,
                        AutostartEntry &autostart, const QString &programPath);
