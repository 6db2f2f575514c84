#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <limits>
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
    // The range a number is kept in.
    int Minimum = std::numeric_limits<int>::min();
    int Maximum = std::numeric_limits<int>::max();
    // What the settings window calls the value, untranslated (context
    // "Preferences"); none for a value the program keeps by itself.
    const char *Label = nullptr;

    // "Group/Name", the QSettings key.
    QString Path() const { return Group + u'/' + Name; }
};

// A number held to its key's range.
inline int InRange(const SettingKey &key, int value)
{
    return value < key.Minimum ? key.Minimum : value > key.Maximum ? key.Maximum : value;
}

// A number one up or down (by the sign of `delta`) within its key's range.
inline int StepInRange(const SettingKey &key, int value, int delta)
{
    return InRange(key, value + (delta > 0 ? 1 : delta < 0 ? -1 : 0));
}

// Whether a value of the key's type is one the key takes: a number within its
// range; any other value.
bool Accepts(const SettingKey &key, const QVariant &value);

// The maker's addresses, also the start value of the address opened on connect.
inline const QString DefaultWebSiteAddress = QStringLiteral("https://www.velmora.example/tollbeam");
inline const QString DefaultSupportMailAddress = QStringLiteral("support@velmora.example");

// The central table of settings: every stored value is declared here once,
// with its group, name, type, start value and range. One namespace per group;
// the call log's column layout (group "CallLog") is made per column in
// base/calllog/calllogsettings.
namespace SettingsKeys {

namespace Groups {
inline const QString Main = QStringLiteral("Main");
inline const QString Settings = QStringLiteral("Settings");
inline const QString CallLog = QStringLiteral("CallLog");
inline const QString HotWeb = QStringLiteral("HotWeb");
inline const QString HotWebAccess = QStringLiteral("HotWeb/Access");
inline const QString Whois = QStringLiteral("Whois");
inline const QString SettingsWindow = QStringLiteral("SettingsWindow");
inline const QString Help = QStringLiteral("Help");
inline const QString Allowance = QStringLiteral("Allowance");
inline const QString Trace = QStringLiteral("Trace");
} // namespace Groups

namespace Make {
inline SettingKey Bool(const QString &group, const char *name, bool value,
                       const char *label = nullptr)
{
    return {group, QString::fromLatin1(name), QMetaType::Bool, QVariant(value), {}, {}, label};
}
inline SettingKey Int(const QString &group, const char *name, int value,
                      int minimum = std::numeric_limits<int>::min(),
                      int maximum = std::numeric_limits<int>::max(), const char *label = nullptr)
{
    return {group, QString::fromLatin1(name), QMetaType::Int, QVariant(value), minimum, maximum,
            label};
}
inline SettingKey Bytes(const QString &group, const char *name)
{
    return {group, QString::fromLatin1(name), QMetaType::QByteArray, QVariant(QByteArray())};
}
inline SettingKey Text(const QString &group, const char *name, const QString &value,
                       const char *label = nullptr)
{
    return {group, QString::fromLatin1(name), QMetaType::QString, QVariant(value), {}, {}, label};
}
} // namespace Make

// The main window's values, one declaration each: the stored name (also the
// MainSettings member), the start value, for numbers the range, and for a
// preference the settings window edits its label (nullptr for a value the program keeps by itself).
// The key table below, the MainSettings struct, its load and save, the typed Preferences and what
// the settings window stores are all made from this list, so a new preference is one line here plus
// the line of gui/editors/gensettings.cpp that binds its control. A stored number out of its range
// reads as absent.
//   FLAG(name, start, label)               stored as 0 or 1
//   NUMBER(name, start, min, max, label)   a 32-bit integer
//   TEXT(name, start, label)
//   CHARACTER(name, start, label)          a string of which only the first character counts
//   PLACE(name, start)                     placement, written only while not maximised
//
// Placement when not maximised: the defaults are the design placement, room
// for the 632 x 486 design client area with a frame (4 px borders, 22 px
// caption), which also meets the window's minimum width of 640. The user's
// formats start from the system's formats captured at start-up; their empty
// defaults only stand for "not stored". DialUpBackend is "networkmanager",
// "simulated" or "simulated:FILE" (base/dialup/dialupfactory.h).
#define TOLLBEAM_MAIN_SETTINGS(FLAG, NUMBER, TEXT, CHARACTER, PLACE)                               \
    FLAG(Maximized, false, nullptr)                                                                \
    PLACE(Top, 120)                                                                                \
    PLACE(Left, 160)                                                                               \
    PLACE(Width, 640)                                                                              \
    PLACE(Height, 512)                                                                             \
    FLAG(RunAtStartup, false, "Start when I log in")                                               \
    FLAG(LoadMinimised, false, "Load in a minimised state")                                        \
    FLAG(MinimiseToTray, true, "Minimise to system tray")                                          \
    FLAG(ConfirmExit, true, "Confirm Tollbeam Exit")                                               \
    FLAG(ConnectOnStartup, false, "Auto Connect on start up")                                      \
    TEXT(UserDateFormat, QString(), "Date format")                                                 \
    CHARACTER(UserDateSeparator, QString(), "Date separator")                                      \
    CHARACTER(UserThousandsSeparator, QString(), "Thousands separator")                            \
    CHARACTER(UserDecimalSeparator, QString(), "Decimal separator")                                \
    TEXT(CurrencyString, QString(), "Currency symbol")                                             \
    FLAG(UseUserCurrency, false, "Display format")                                                 \
    NUMBER(TariffDecimalPlaces, 4, 2, 4, "Tariff Decimal places")                                  \
    NUMBER(DisplayDecimalPlaces, 2, 2, 4, "Display Decimal places")                                \
    FLAG(OnConnectMinimise, false, "Minimize Tollbeam on connection")                              \
    FLAG(OnConnectRunURL, false, "Go to URL")                                                      \
    TEXT(OnConnectRunURLString, DefaultWebSiteAddress, "Address to go to")                         \
    FLAG(OnConnectRunApplication, false, "Run application")                                        \
    TEXT(OnConnectRunAppString, QString(), "Application to run")                                   \
    TEXT(OnConnectRunAppParamsString, QString(), "With parameters")                                \
    FLAG(ShowConnectionTimeOnTitle, true, "Show time in caption")                                  \
    FLAG(PlayApplicationSounds, true, "Play Tollbeam Sounds")                                      \
    FLAG(ShowHotWebHint, false, "Show URL Mouse Tool Tips in HotWeb")                              \
    FLAG(ShowHint, true, "Show Mouse Tool Tips")                                                   \
    NUMBER(LastTariffIdNumber, 0, 0, 65535, nullptr)                                               \
    FLAG(PanelLeftToolBar, true, nullptr)                                                          \
    FLAG(PanelTitleBar, true, nullptr)                                                             \
    FLAG(StatusBar, true, nullptr)                                                                 \
    FLAG(PanelMainToolbar, true, nullptr)                                                          \
    TEXT(OpenFilename, QStringLiteral("untitled.hwb"), nullptr)                                    \
    TEXT(LastHotWebFilePath, QString(), nullptr)                                                   \
    TEXT(LastDNCFilePath, QString(), nullptr)                                                      \
    TEXT(WebSiteAddress, DefaultWebSiteAddress, nullptr)                                           \
    TEXT(SupportMailAddress, DefaultSupportMailAddress, nullptr)                                   \
    TEXT(DialUpBackend, QStringLiteral("networkmanager"), nullptr)                                 \
    NUMBER(LabelColour, 0xFFFFFF, 0, 0xFFFFFF, nullptr)

namespace Main {
#define TOLLBEAM_KEY_FLAG(name, start, label)                                                      \
    inline const SettingKey name = Make::Bool(Groups::Main, #name, start, label);
#define TOLLBEAM_KEY_NUMBER(name, start, min, max, label)                                          \
    inline const SettingKey name = Make::Int(Groups::Main, #name, start, min, max, label);
#define TOLLBEAM_KEY_TEXT(name, start, label)                                                      \
    inline const SettingKey name = Make::Text(Groups::Main, #name, start, label);
#define TOLLBEAM_KEY_PLACE(name, start)                                                            \
    inline const SettingKey name = Make::Int(Groups::Main, #name, start);
TOLLBEAM_MAIN_SETTINGS(TOLLBEAM_KEY_FLAG, TOLLBEAM_KEY_NUMBER, TOLLBEAM_KEY_TEXT, TOLLBEAM_KEY_TEXT,
                       TOLLBEAM_KEY_PLACE)
#undef TOLLBEAM_KEY_FLAG
#undef TOLLBEAM_KEY_NUMBER
#undef TOLLBEAM_KEY_TEXT
#undef TOLLBEAM_KEY_PLACE
} // namespace Main

// Values shared with the log-in window.
namespace Settings {
inline const SettingKey ThisUser =
    Make::Text(Groups::Settings, "ThisUser", QStringLiteral("Administrator"));
// Key of the Users.data scrambler; the same number as DefaultUserFileKey of
// the scrambler.
inline const SettingKey UserFileKey = Make::Int(Groups::Settings, "UserFileKey", 14973, 0, 65535);
} // namespace Settings

// The settings window's size, kept between runs.
namespace SettingsWindow {
inline const SettingKey Width = Make::Int(Groups::SettingsWindow, "Width", 679, 0);
inline const SettingKey Height = Make::Int(Groups::SettingsWindow, "Height", 426, 0);
} // namespace SettingsWindow

// The help window's geometry and the position of its splitter.
namespace Help {
inline const SettingKey Geometry = Make::Bytes(Groups::Help, "Geometry");
inline const SettingKey Splitter = Make::Bytes(Groups::Help, "Splitter");
} // namespace Help

// The bookmark manager: the digest of its access password, and the port of a
// browser's remote-debugging endpoint on loopback (0: do not ask browsers).
namespace HotWeb {
inline const SettingKey AccessUser = Make::Text(Groups::HotWebAccess, "User", QString());
inline const SettingKey BrowserDebugPort =
    Make::Int(Groups::HotWeb, "BrowserDebugPort", 9222, 0, 65535);
} // namespace HotWeb

// The domain-name checker: the user's own top-level domain, and the file of
// whois servers by top-level domain (in the data folder).
namespace Whois {
inline const SettingKey CustomTld = Make::Text(Groups::Whois, "custom_tld", QString());
inline const SettingKey ServersFile =
    Make::Text(Groups::Whois, "ServersFile", QStringLiteral("whois-servers.conf"));
// One host[:port] asked for every domain (a whois proxy; a local server in tests).
inline const SettingKey ServerOverride = Make::Text(Groups::Whois, "ServerOverride", QString());
} // namespace Whois

// Trace route: go on past routers that do not answer (list them as "*").
namespace Trace {
inline const SettingKey KeepGoing = Make::Bool(Groups::Trace, "KeepGoing", false);
} // namespace Trace

// A provider's monthly data allowance: "Allowance/NAME/Bytes" (0: none),
// "Allowance/NAME/StartDay" (1 .. 31) and "Allowance/NAME/Disconnect", NAME
// being the provider's name with "%", "/" and "\\" written as %25, %2F and
// %5C; the settings file escapes the rest, so "Demo Mobile" reads
// "Demo%20Mobile" there. Made per provider, so not in All().
namespace Allowance {
// "Allowance/NAME", the group that holds all of the provider's values.
QString ProviderGroup(const QString &provider);
SettingKey Bytes(const QString &provider);
SettingKey StartDay(const QString &provider);
SettingKey Disconnect(const QString &provider);
} // namespace Allowance

// Every key of the table, group by group.
std::span<const SettingKey *const> All();

} // namespace SettingsKeys
