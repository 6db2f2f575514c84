/*
 * Holds the range check for stored values, the list of every fixed key, and the per-provider
 * allowance keys, whose names escape the provider so it stays one group level.
 */
#include "base/core/settingskeys.h"

#include <array>

bool Accepts(const SettingKey &key, const QVariant &value)
{
    // Only Int keys are checked: a value passes when clamping leaves it unchanged, so StartDay
    // given 40 clamps to 31 and is refused.
    return key.Type != QMetaType::Int || value.toInt() == InRange(key, value.toInt());
}

namespace SettingsKeys {

std::span<const SettingKey *const> All()
{
// Each main setting becomes the address of its Main key plus a comma, so the list goes straight on
// to the remaining keys.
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
        &Trace::KeepGoing,
    };
#undef TOLLBEAM_KEY_ADDRESS
    // The array is static, so the returned span stays valid; a key not listed here is absent from
    // All().
    return keys;
}

namespace Allowance {

namespace {
// The provider's name with the characters that separate groups (and the
// escape itself) written as %XX.
QString Escaped(const QString &provider)
{
    QString name = provider;
    // '%' goes first; done last, it would escape the '%' of %2F again, turning "a/b" into
    // "a%252Fb".
    name.replace(u'%', QStringLiteral("%25"));
    name.replace(u'/', QStringLiteral("%2F"));
    name.replace(u'\\', QStringLiteral("%5C"));
    return name;
}
} // namespace

QString ProviderGroup(const QString &provider)
{
    return Groups::Allowance + u'/' + Escaped(provider);
}

SettingKey Bytes(const QString &provider)
{
    return {Groups::Allowance, Escaped(provider) + QStringLiteral("/Bytes"), QMetaType::LongLong,
            QVariant(qint64(0))};
}

SettingKey StartDay(const QString &provider)
{
    // The 1 to 31 range is what Accepts and InRange hold a stored start day to.
    return {Groups::Allowance,
            Escaped(provider) + QStringLiteral("/StartDay"),
            QMetaType::Int,
            QVariant(1),
            1,
            31};
}

SettingKey Disconnect(const QString &provider)
{
    return {Groups::Allowance, Escaped(provider) + QStringLiteral("/Disconnect"), QMetaType::Bool,
            QVariant(false)};
}

} // namespace Allowance

} // namespace SettingsKeys
