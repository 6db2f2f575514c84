#include "base/core/mainsettings.h"

#include "base/platform/autostart.h"

#include <QCoreApplication>
#include <QStringList>

#include <type_traits>

namespace {

namespace Keys = SettingsKeys::Main;

QChar FirstChar(const QString &text)
{
    return text.isEmpty() ? QChar() : text.front();
}

// Calls `visit(key, member)` for every value of the Main group, in the order
// of the list; `placement` tells the four placement values apart.
template <typename Settings, typename Visit> void ForEachSetting(Settings &s, Visit visit)
{
#define TOLLBEAM_VISIT(name, ...) visit(Keys::name, s.name, false);
#define TOLLBEAM_VISIT_PLACE(name, ...) visit(Keys::name, s.name, true);
    TOLLBEAM_MAIN_SETTINGS(TOLLBEAM_VISIT, TOLLBEAM_VISIT, TOLLBEAM_VISIT, TOLLBEAM_VISIT,
                           TOLLBEAM_VISIT_PLACE)
#undef TOLLBEAM_VISIT
#undef TOLLBEAM_VISIT_PLACE
}

// A value as its key stores it: a separator as a one-character string.
QVariant Stored(bool v)
{
    return v;
}
QVariant Stored(int v)
{
    return v;
}
QVariant Stored(const QString &v)
{
    return v;
}
QVariant Stored(QChar v)
{
    return v.isNull() ? QString() : QString(v);
}

void Take(const QVariant &v, bool &member)
{
    member = v.toBool();
}
void Take(const QVariant &v, int &member)
{
    member = v.toInt();
}
void Take(const QVariant &v, QString &member)
{
    member = v.toString();
}
void Take(const QVariant &v, QChar &member)
{
    member = FirstChar(v.toString());
}

} // namespace

MainSettings::MainSettings()
{
    ForEachSetting(*this,
                   [](const SettingKey &key, auto &member, bool) { Take(key.Default, member); });
}

bool LoadMainSettings(const SettingsStore &store, MainSettings &settings)
{
    if (!store.GroupExists(SettingsKeys::Groups::Main))
        return false;
    ForEachSetting(settings, [&store](const SettingKey &key, auto &member, bool) {
        const std::optional<QVariant> v = store.Read(key);
        if (!v)
            return;
        // An empty separator would leave nothing to separate with; keep the
        // one already held.
        if constexpr (std::is_same_v<std::decay_t<decltype(member)>, QChar>) {
            if (v->toString().isEmpty())
                return;
        }
        Take(*v, member);
    });
    return true;
}

void SaveMainSettings(SettingsStore &store, const MainSettings &settings)
{
    // While maximised the placement of the normal window is kept as stored.
    ForEachSetting(settings,
                   [&store, &settings](const SettingKey &key, const auto &member, bool placement) {
                       if (!placement || !settings.Maximized)
                           store.Write(key, Stored(member));
                   });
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
