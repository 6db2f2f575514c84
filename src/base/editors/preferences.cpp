/*
 * Supplies the drop-down choices and date-format helpers of the preferences editor, and moves
 * preferences between the stored settings and the editor's draft. PreferencesFromSettings fills a
 * draft, and StorePreferences writes one back. ApplyPreferences runs that store, then applies the
 * formats, saves the settings and notifies listeners.
 */
#include "base/editors/preferences.h"

#include "base/core/workspace.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>
#include <type_traits>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Preferences", text);
}
} // namespace

const QList<PreferenceChoice> &DateFormatChoices()
{
    // A function-local static: the texts are translated once, at the first call, and keep that
    // language afterwards.
    static const QList<PreferenceChoice> choices = {
        {Tr("Day Month Year"), QStringLiteral("dd mm yy")},
        {Tr("Month Day Year"), QStringLiteral("mm dd yy")},
        {Tr("Year Month Day"), QStringLiteral("yy mm dd")},
        {Tr("Year Day Month"), QStringLiteral("yy dd mm")},
    };
    return choices;
}

const QList<PreferenceChoice> &DateSeparatorChoices()
{
    static const QList<PreferenceChoice> choices = {
        {Tr("/ (slash)"), QStringLiteral("/")},
        {Tr("- (minus sign)"), QStringLiteral("-")},
        {Tr(". (full stop)"), QStringLiteral(".")},
        {Tr(": (colon)"), QStringLiteral(":")},
        {Tr("\\ (back slash)"), QStringLiteral("\\")},
        {Tr("| (Vertical line)"), QStringLiteral("|")},
    };
    return choices;
}

const QList<PreferenceChoice> &NumberSeparatorChoices()
{
    static const QList<PreferenceChoice> choices = {
        {Tr(". (full stop)"), QStringLiteral(".")}, {Tr(", (comma)"), QStringLiteral(",")},
        {Tr(": (colon)"), QStringLiteral(":")},     {Tr("- (minus)"), QStringLiteral("-")},
        {Tr("| (Line)"), QStringLiteral("|")},      {Tr("_(Underline)"), QStringLiteral("_")},
    };
    return choices;
}

QString DateFormatForChoice(int index, QChar separator)
{
    const QList<PreferenceChoice> &choices = DateFormatChoices();
    if (index < 0 || index >= choices.size())
        return {};
    const QStringList parts = choices[index].Value.split(u' ');
    // Index 0 with "/" gives "dd/mm/yy"; a null separator joins the parts with nothing, giving
    // "ddmmyy".
    return parts.join(separator.isNull() ? QString() : QString(separator));
}

QString ReplaceDateSeparator(const QString &format, QChar separator)
{
    QString result = format;
    // Positions 2 and 5 hold the separators of a "dd?mm?yy" format. A format shorter than 3
    // characters is returned unchanged, and "dd-mm" gets only its first separator replaced.
    for (int at : {2, 5}) {
        if (at < result.size())
            result[at] = separator;
    }
    return result;
}

QString PreferenceLabel(const SettingKey &key)
{
    // A key without a label gets an empty text rather than a translation.
    return key.Label ? Tr(key.Label) : QString();
}

std::span<const SettingKey *const> FormatPreferenceKeys()
{
    namespace Keys = SettingsKeys::Main;
    static const std::array keys = {&Keys::UseUserCurrency,        &Keys::UserDateFormat,
                                    &Keys::UserDateSeparator,      &Keys::UserDecimalSeparator,
                                    &Keys::UserThousandsSeparator, &Keys::CurrencyString};
    return keys;
}

PreferencesDraft PreferencesFromSettings(const MainSettings &settings, const SystemFormats &system)
{
    PreferencesDraft draft;
    // Only labelled members are copied; the others keep MainSettings' start values.
    ForEachEditedPreference([&](const auto &p) { draft.*p.Member = settings.*p.Member; });
    if (!settings.UseUserCurrency)
        system.StartUserFormats(draft);
    return draft;
}

void StorePreferences(MainSettings &settings, const PreferencesDraft &draft)
{
    ForEachEditedPreference([&](const auto &p) {
        // Chosen at compile time by the member's type: int members pass through InRange with their
        // key, and other members are copied as they are.
        if constexpr (std::is_same_v<std::decay_t<decltype(settings.*p.Member)>, int>)
            settings.*p.Member = InRange(p.Key, draft.*p.Member);
        else
            settings.*p.Member = draft.*p.Member;
    });
}

SaveResult ApplyPreferences(Workspace &work, const PreferencesDraft &draft)
{
    StorePreferences(work.Settings(), draft);
    work.ApplyFormats();
    const SaveResult saved = work.SaveSettings();
    // Listeners are told even when saving failed, and the formats are already in force either way;
    // the save result goes back to the caller.
    work.NotifySettingsChanged();
    return saved;
}
