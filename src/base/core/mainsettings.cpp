/*
 * Moves the MainSettings values to and from the settings store by walking the preference list with
 * ForEachPreference, so every member is handled in one loop. Stored and Take choose by member type
 * how a value goes into a QVariant and comes back, with separators kept as one-character strings.
 * The constructor fills each member from its key's default, LoadMainSettings replaces members only
 * when the group exists, and SaveMainSettings writes them. SaveSettings updates the start-up
 * entry, writes the values and then syncs, collecting the errors of both steps.
 */
#include "base/core/mainsettings.h"

#include "base/platform/autostart.h"

#include <QCoreApplication>
#include <QStringList>

#include <type_traits>

namespace {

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
    return SeparatorText(v);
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
    member = SeparatorOf(v.toString());
}

} // namespace

QChar SeparatorOf(const QString &text)
{
    return text.isEmpty() ? QChar() : text.front();
}

QString SeparatorText(QChar separator)
{
    return separator.isNull() ? QString() : QString(separator);
}

MainSettings::MainSettings()
{
    // Defaults go through the same Take conversion as loaded values, so a QChar default becomes
    // the first character of its text.
    ForEachPreference([this](const auto &p) { Take(p.Key.Default, this->*p.Member); });
}

bool LoadMainSettings(const SettingsStore &store, MainSettings &settings)
{
    if (!store.GroupExists(SettingsKeys::Groups::Main))
        return false;
    ForEachPreference([&store, &settings](const auto &p) {
        const std::optional<QVariant> v = store.Read(p.Key);
        // A value that is missing or that Accepts rejects leaves the member as it was: the default
        // or whatever the caller already put there.
        if (!v || !Accepts(p.Key, *v))
            return;
        auto &member = settings.*p.Member;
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
    ForEachPreference([&store, &settings](const auto &p) {
        // Only placement values are skipped, and only while maximised; every other value is
        // written on each save.
        if (!p.Placement || !settings.Maximized)
            store.Write(p.Key, Stored(settings.*p.Member));
    });
}

SaveResult SaveSettings(SettingsStore &store, const MainSettings &settings,
                        AutostartEntry &autostart, const QString &programPath)
{
    QStringList errors;
    // A failure here is only recorded, so the settings are still written and synced afterwards.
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
    // Ok only when neither step added an error; if both fail, Error holds two lines joined by a
    // newline.
    result.Ok = errors.isEmpty();
    result.Error = errors.join(u'\n');
    return result;
}
