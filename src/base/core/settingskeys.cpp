#include "base/core/settingskeys.h"

#include <array>

namespace SettingsKeys {

std::span<const SettingKey *const> All()
{
#define TOLLBEAM_KEY_ADDRESS(name, ...) &Main::name,
    static const std::array keys = {
        TOLLBEAM_MAIN_SETTINGS(TOLLBEAM_KEY_ADDRESS, TOLLBEAM_KEY_ADDRESS, TOLLBEAM_KEY_ADDRESS,
                               TOLLBEAM_KEY_ADDRESS, TOLLBEAM_KEY_ADDRESS) //
            & Settings::ThisUser,
        &Settings::UserFileKey,
        &SettingsWindow::Width,
        &SettingsWindow::Height,
        &Help::Geometry,
        &Help::Splitter,
        &HotWeb::AccessUser,
        &HotWeb::BrowserDebugPort,
        &Whois::CustomTld,
        &Whois::ServersFile,
        &Whois::ServerOverride,
    };
#undef TOLLBEAM_KEY_ADDRESS
    return keys;
}

} // namespace SettingsKeys
