#pragma once

#include "base/core/settingsstore.h"

#include <QChar>
#include <QString>

class AutostartEntry;

// The main window's preferences as held for the whole run. A default-made
// value holds every start value of the key table (SettingsKeys::Main); the
// user's five format values start empty and are filled from the system's
// formats at start-up (SystemFormats::StartUserFormats).
struct MainSettings
{
    MainSettings();

    // Placement when not maximised.
    bool Maximized{};
    int Top{};
    int Left{};
    int Width{};
    int Height{};

    bool RunAtStartup{};
    bool LoadMinimised{};
    bool MinimiseToTray{};
    bool ConfirmExit{};
    bool ConnectOnStartup{};

    // The user's own formats; used instead of the system's when UseUserCurrency.
    QString UserDateFormat{}; // "dd/mm/yy" style, "/" standing for the date separator
    QChar UserDateSeparator{};
    QChar UserThousandsSeparator{};
    QChar UserDecimalSeparator{};
    QString CurrencyString{};
    bool UseUserCurrency{};

    int TariffDecimalPlaces{};
    int DisplayDecimalPlaces{};

    bool OnConnectMinimise{};
    bool OnConnectRunURL{};
    QString OnConnectRunURLString{};
    bool OnConnectRunApplication{};
    QString OnConnectRunAppString{};
    QString OnConnectRunAppParamsString{};

    bool ShowConnectionTimeOnTitle{};
    bool PlayApplicationSounds{};
    bool ShowHotWebHint{};
    bool ShowHint{};
    int LastTariffIdNumber{};

    // The four view toggles: left button bar, title bar, status bar, main toolbar.
    bool PanelLeftToolBar{};
    bool PanelTitleBar{};
    bool StatusBar{};
    bool PanelMainToolbar{};

    QString OpenFilename{};
    QString LastHotWebFilePath{};
    QString LastDNCFilePath{};

    QString WebSiteAddress{};
    QString SupportMailAddress{};
    QString DialUpBackend{};
    int LabelColour{};

    bool operator==(const MainSettings &) const = default;
};

// Reads the "Main" group. When the group does not exist (first run) nothing is
// read and false is returned; otherwise every value that is present and of its
// type replaces the one in `settings` (a separator keeps its first character,
// an empty one is ignored) and true is returned.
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
