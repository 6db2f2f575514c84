#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <span>

// One stored value of the settings file: its group ("Main", "HotWeb/Access"),
// its name, the type it is stored as, and the value used when it is absent or
// unreadable. Booleans are stored as the integers 0 and 1.
struct SettingKey
{
    QString Group;
    QString Name;
    QMetaType::Type Type = QMetaType::UnknownType;
    QVariant Default;

    // "Group/Name", the QSettings key.
    QString Path() const { return Group + u'/' + Name; }
};

// The maker's addresses, also the start value of the address opened on connect.
inline const QString DefaultWebSiteAddress = QStringLiteral("https://www.velmora.example/tollbeam");
inline const QString DefaultSupportMailAddress = QStringLiteral("support@velmora.example");

// The central table of settings. One namespace per group; a group added
// later ("CallLog", "HotWeb", "HotWeb/Access", "Whois") gets its own namespace
// here and its keys listed in All().
namespace SettingsKeys {

namespace Groups {
inline const QString Main = QStringLiteral("Main");
inline const QString Settings = QStringLiteral("Settings");
inline const QString CallLog = QStringLiteral("CallLog");
inline const QString HotWeb = QStringLiteral("HotWeb");
inline const QString HotWebAccess = QStringLiteral("HotWeb/Access");
inline const QString Whois = QStringLiteral("Whois");
} // namespace Groups

namespace Make {
inline SettingKey Bool(const QString &group, const char *name, bool value)
{
    return {group, QString::fromLatin1(name), QMetaType::Bool, QVariant(value)};
}
inline SettingKey Int(const QString &group, const char *name, int value)
{
    return {group, QString::fromLatin1(name), QMetaType::Int, QVariant(value)};
}
inline SettingKey Text(const QString &group, const char *name, const QString &value)
{
    return {group, QString::fromLatin1(name), QMetaType::QString, QVariant(value)};
}
} // namespace Make

// The main window's preferences.
namespace Main {
inline SettingKey Bool(const char *name, bool value)
{
    return Make::Bool(Groups::Main, name, value);
}
inline SettingKey Int(const char *name, int value)
{
    return Make::Int(Groups::Main, name, value);
}
inline SettingKey Text(const char *name, const QString &value)
{
    return Make::Text(Groups::Main, name, value);
}

// Placement when not maximised. The defaults are the design placement: room
// for the 632 x 486 design client area with a frame (4 px borders, 22 px
// caption), which also meets the window's minimum width of 640.
inline const SettingKey Maximized = Bool("Maximized", false);
inline const SettingKey Top = Int("Top", 120);
inline const SettingKey Left = Int("Left", 160);
inline const SettingKey Width = Int("Width", 640);
inline const SettingKey Height = Int("Height", 512);

inline const SettingKey RunAtStartup = Bool("RunAtStartup", false);
inline const SettingKey LoadMinimised = Bool("LoadMinimised", false);
inline const SettingKey MinimiseToTray = Bool("MinimiseToTray", true);
inline const SettingKey ConfirmExit = Bool("ConfirmExit", true);
inline const SettingKey ConnectOnStartup = Bool("ConnectOnStartup", false);

// The user's formats start from the system's formats captured at start-up;
// the empty defaults here only stand for "not stored".
inline const SettingKey UserDateFormat = Text("UserDateFormat", QString());
inline const SettingKey UserDateSeparator = Text("UserDateSeparator", QString());
inline const SettingKey UserThousandsSeparator = Text("UserThousandsSeparator", QString());
inline const SettingKey UserDecimalSeparator = Text("UserDecimalSeparator", QString());
inline const SettingKey CurrencyString = Text("CurrencyString", QString());
inline const SettingKey UseUserCurrency = Bool("UseUserCurrency", false);

inline const SettingKey TariffDecimalPlaces = Int("TariffDecimalPlaces", 4);
inline const SettingKey DisplayDecimalPlaces = Int("DisplayDecimalPlaces", 2);

inline const SettingKey OnConnectMinimise = Bool("OnConnectMinimise", false);
inline const SettingKey OnConnectRunURL = Bool("OnConnectRunURL", false);
inline const SettingKey OnConnectRunURLString =
    Text("OnConnectRunURLString", DefaultWebSiteAddress);
inline const SettingKey OnConnectRunApplication = Bool("OnConnectRunApplication", false);
inline const SettingKey OnConnectRunAppString = Text("OnConnectRunAppString", QString());
inline const SettingKey OnConnectRunAppParamsString =
    Text("OnConnectRunAppParamsString", QString());

inline const SettingKey ShowConnectionTimeOnTitle = Bool("ShowConnectionTimeOnTitle", true);
inline const SettingKey PlayApplicationSounds = Bool("PlayApplicationSounds", true);
inline const SettingKey ShowHotWebHint = Bool("ShowHotWebHint", false);
inline const SettingKey ShowHint = Bool("ShowHint", true);
inline const SettingKey LastTariffIdNumber = Int("LastTariffIdNumber", 0);

// The four view toggles.
inline const SettingKey PanelLeftToolBar = Bool("PanelLeftToolBar", true);
inline const SettingKey PanelTitleBar = Bool("PanelTitleBar", true);
inline const SettingKey StatusBar = Bool("StatusBar", true);
inline const SettingKey PanelMainToolbar = Bool("PanelMainToolbar", true);

inline const SettingKey OpenFilename = Text("OpenFilename", QStringLiteral("untitled.hwb"));
inline const SettingKey LastHotWebFilePath = Text("LastHotWebFilePath", QString());
inline const SettingKey LastDNCFilePath = Text("LastDNCFilePath", QString());

inline const SettingKey WebSiteAddress = Text("WebSiteAddress", DefaultWebSiteAddress);
inline const SettingKey SupportMailAddress = Text("SupportMailAddress", DefaultSupportMailAddress);
// Which dial-up backend to use: "networkmanager" or "simulated".
inline const SettingKey DialUpBackend = Text("DialUpBackend", QStringLiteral("networkmanager"));
inline const SettingKey LabelColour = Int("LabelColour", 0xFFFFFF);
} // namespace Main

// Values shared with the log-in window.
namespace Settings {
inline const SettingKey ThisUser =
    Make::Text(Groups::Settings, "ThisUser", QStringLiteral("Administrator"));
// Key of the Users.data scrambler; the same number as DefaultUserFileKey of
// the scrambler.
inline const SettingKey UserFileKey = Make::Int(Groups::Settings, "UserFileKey", 14973);
} // namespace Settings

// Every key of the table, group by group.
std::span<const SettingKey *const> All();

} // namespace SettingsKeys
