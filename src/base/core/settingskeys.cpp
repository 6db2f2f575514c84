#include "base/core/settingskeys.h"

#include <array>

namespace SettingsKeys {

std::span<const SettingKey *const> All()
{
    static const std::array keys = {
        &Main::Maximized,
        &Main::Top,
        &Main::Left,
        &Main::Width,
        &Main::Height,
        &Main::RunAtStartup,
        &Main::LoadMinimised,
        &Main::MinimiseToTray,
        &Main::ConfirmExit,
        &Main::ConnectOnStartup,
        &Main::UserDateFormat,
        &Main::UserDateSeparator,
        &Main::UserThousandsSeparator,
        &Main::UserDecimalSeparator,
        &Main::CurrencyString,
        &Main::UseUserCurrency,
        &Main::TariffDecimalPlaces,
        &Main::DisplayDecimalPlaces,
        &Main::OnConnectMinimise,
        &Main::OnConnectRunURL,
        &Main::OnConnectRunURLString,
        &Main::OnConnectRunApplication,
        &Main::OnConnectRunAppString,
        &Main::OnConnectRunAppParamsString,
        &Main::ShowConnectionTimeOnTitle,
        &Main::PlayApplicationSounds,
        &Main::ShowHotWebHint,
        &Main::ShowHint,
        &Main::LastTariffIdNumber,
        &Main::PanelLeftToolBar,
        &Main::PanelTitleBar,
        &Main::StatusBar,
        &Main::PanelMainToolbar,
        &Main::OpenFilename,
        &Main::LastHotWebFilePath,
        &Main::LastDNCFilePath,
        &Main::WebSiteAddress,
        &Main::SupportMailAddress,
        &Main::DialUpBackend,
        &Main::LabelColour,
        &Settings::ThisUser,
        &Settings::UserFileKey,
    };
    return keys;
}

} // namespace SettingsKeys
