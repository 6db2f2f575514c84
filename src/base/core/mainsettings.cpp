#include "base/core/mainsettings.h"

#include "base/platform/autostart.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>

namespace {

namespace Keys = SettingsKeys::Main;

template <typename T> struct Field
{
    const SettingKey *Key;
    T MainSettings::*Member;
};

// Placement values, written only when the window is not maximised.
const std::array<Field<int>, 4> &PlacementFields()
{
    static const std::array<Field<int>, 4> fields{{
        {&Keys::Top, &MainSettings::Top},
        {&Keys::Left, &MainSettings::Left},
        {&Keys::Width, &MainSettings::Width},
        {&Keys::Height, &MainSettings::Height},
    }};
    return fields;
}

// The boolean values other than Maximized.
const std::array<Field<bool>, 17> &BoolFields()
{
    static const std::array<Field<bool>, 17> fields{{
        {&Keys::RunAtStartup, &MainSettings::RunAtStartup},
        {&Keys::LoadMinimised, &MainSettings::LoadMinimised},
        {&Keys::MinimiseToTray, &MainSettings::MinimiseToTray},
        {&Keys::ConfirmExit, &MainSettings::ConfirmExit},
        {&Keys::ConnectOnStartup, &MainSettings::ConnectOnStartup},
        {&Keys::UseUserCurrency, &MainSettings::UseUserCurrency},
        {&Keys::OnConnectMinimise, &MainSettings::OnConnectMinimise},
        {&Keys::OnConnectRunURL, &MainSettings::OnConnectRunURL},
        {&Keys::OnConnectRunApplication, &MainSettings::OnConnectRunApplication},
        {&Keys::ShowConnectionTimeOnTitle, &MainSettings::ShowConnectionTimeOnTitle},
        {&Keys::PlayApplicationSounds, &MainSettings::PlayApplicationSounds},
        {&Keys::ShowHotWebHint, &MainSettings::ShowHotWebHint},
        {&Keys::ShowHint, &MainSettings::ShowHint},
        {&Keys::PanelLeftToolBar, &MainSettings::PanelLeftToolBar},
        {&Keys::PanelTitleBar, &MainSettings::PanelTitleBar},
        {&Keys::StatusBar, &MainSettings::StatusBar},
        {&Keys::PanelMainToolbar, &MainSettings::PanelMainToolbar},
    }};
    return fields;
}

const std::array<Field<int>, 4> &IntFields()
{
    static const std::array<Field<int>, 4> fields{{
        {&Keys::TariffDecimalPlaces, &MainSettings::TariffDecimalPlaces},
        {&Keys::DisplayDecimalPlaces, &MainSettings::DisplayDecimalPlaces},
        {&Keys::LastTariffIdNumber, &MainSettings::LastTariffIdNumber},
        {&Keys::LabelColour, &MainSettings::LabelColour},
    }};
    return fields;
}

const std::array<Field<QString>, 11> &TextFields()
{
    static const std::array<Field<QString>, 11> fields{{
        {&Keys::UserDateFormat, &MainSettings::UserDateFormat},
        {&Keys::CurrencyString, &MainSettings::CurrencyString},
        {&Keys::OnConnectRunURLString, &MainSettings::OnConnectRunURLString},
        {&Keys::OnConnectRunAppString, &MainSettings::OnConnectRunAppString},
        {&Keys::OnConnectRunAppParamsString, &MainSettings::OnConnectRunAppParamsString},
        {&Keys::OpenFilename, &MainSettings::OpenFilename},
        {&Keys::LastHotWebFilePath, &MainSettings::LastHotWebFilePath},
        {&Keys::LastDNCFilePath, &MainSettings::LastDNCFilePath},
        {&Keys::WebSiteAddress, &MainSettings::WebSiteAddress},
        {&Keys::SupportMailAddress, &MainSettings::SupportMailAddress},
        {&Keys::DialUpBackend, &MainSettings::DialUpBackend},
    }};
    return fields;
}

// Stored as strings of which only the first character counts.
const std::array<Field<QChar>, 3> &SeparatorFields()
{
    static const std::array<Field<QChar>, 3> fields{{
        {&Keys::UserDateSeparator, &MainSettings::UserDateSeparator},
        {&Keys::UserThousandsSeparator, &MainSettings::UserThousandsSeparator},
        {&Keys::UserDecimalSeparator, &MainSettings::UserDecimalSeparator},
    }};
    return fields;
}

QChar FirstChar(const QString &text)
{
    return text.isEmpty() ? QChar() : text.front();
}

} // namespace

MainSettings::MainSettings()
{
    Maximized = Keys::Maximized.Default.toBool();
    for (const auto &f : PlacementFields())
        this->*f.Member = f.Key->Default.toInt();
    for (const auto &f : BoolFields())
        this->*f.Member = f.Key->Default.toBool();
    for (const auto &f : IntFields())
        this->*f.Member = f.Key->Default.toInt();
    for (const auto &f : TextFields())
        this->*f.Member = f.Key->Default.toString();
    for (const auto &f : SeparatorFields())
        this->*f.Member = FirstChar(f.Key->Default.toString());
}

bool LoadMainSettings(const SettingsStore &store, MainSettings &settings)
{
    if (!store.GroupExists(SettingsKeys::Groups::Main))
        return false;
    if (const auto v = store.Read(Keys::Maximized))
        settings.Maximized = v->toBool();
    for (const auto &f : PlacementFields()) {
        if (const auto v = store.Read(*f.Key))
            settings.*f.Member = v->toInt();
    }
    for (const auto &f : BoolFields()) {
        if (const auto v = store.Read(*f.Key))
            settings.*f.Member = v->toBool();
    }
    for (const auto &f : IntFields()) {
        if (const auto v = store.Read(*f.Key))
            settings.*f.Member = v->toInt();
    }
    for (const auto &f : TextFields()) {
        if (const auto v = store.Read(*f.Key))
            settings.*f.Member = v->toString();
    }
    for (const auto &f : SeparatorFields()) {
        // An empty separator would leave nothing to separate with; keep the
        // one already held.
        if (const auto v = store.Read(*f.Key); v && !v->toString().isEmpty())
            settings.*f.Member = v->toString().front();
    }
    return true;
}

void SaveMainSettings(SettingsStore &store, const MainSettings &settings)
{
    if (settings.Maximized) {
        store.Write(Keys::Maximized, true);
    } else {
        for (const auto &f : PlacementFields())
            store.Write(*f.Key, settings.*f.Member);
        store.Write(Keys::Maximized, false);
    }
    for (const auto &f : BoolFields())
        store.Write(*f.Key, settings.*f.Member);
    for (const auto &f : IntFields())
        store.Write(*f.Key, settings.*f.Member);
    for (const auto &f : TextFields())
        store.Write(*f.Key, settings.*f.Member);
    for (const auto &f : SeparatorFields()) {
        const QChar c = settings.*f.Member;
        store.Write(*f.Key, c.isNull() ? QString() : QString(c));
    }
}

SaveResult SaveSettings(SettingsStore &store, const MainSettings &settings,
                        AutostartEntry &autostart, const QString &programPath)
{
    QStringList errors;
    if (!autostart.Apply(settings.RunAtStartup, programPath)) {
        errors << QCoreApplication::translate("SettingsStore",
                                              "Tollbeam couldn't update its start-up entry %1.")
                      .arg(autostart.FilePath());
    }
    SaveMainSettings(store, settings);
    const SaveResult written = store.Sync();
    if (!written.Ok)
        errors << written.Error;
    SaveResult result;
    result.Ok = errors.isEmpty();
    result.Error = errors.join(u'\n');
    return result;
}
