#include "base/editors/preferences.h"

#include "base/core/workspace.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Preferences", text);
}
} // namespace

const QList<PreferenceChoice> &DateFormatChoices()
{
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
    return parts.join(separator.isNull() ? QString() : QString(separator));
}

QString ReplaceDateSeparator(const QString &format, QChar separator)
{
    QString result = format;
    for (int at : {2, 5}) {
        if (at < result.size())
            result[at] = separator;
    }
    return result;
}

int StepDecimalPlaces(int value, int delta)
{
    // Both steppers share one range, the one their settings declare.
    const SettingKey &key = SettingsKeys::Main::DisplayDecimalPlaces;
    return InRange(key, value + (delta > 0 ? 1 : delta < 0 ? -1 : 0));
}

FormatChoice UserFormats(const MainSettings &settings)
{
    return {settings.UserDateFormat, settings.UserDateSeparator, settings.UserDecimalSeparator,
            settings.UserThousandsSeparator, settings.CurrencyString};
}

FormatChoice SystemFormatChoice(const SystemFormats &system)
{
    return {system.ShortDateFormat, system.DateSeparator, system.DecimalSeparator,
            system.ThousandsSeparator, system.CurrencySymbol};
}

PreferencesDraft PreferencesFromSettings(const MainSettings &s, const SystemFormats &system)
{
    PreferencesDraft d;
    d.ShowHint = s.ShowHint;
    d.ShowHotWebHint = s.ShowHotWebHint;
    d.ShowConnectionTimeOnTitle = s.ShowConnectionTimeOnTitle;
    d.RunAtStartup = s.RunAtStartup;
    d.ConnectOnStartup = s.ConnectOnStartup;
    d.LoadMinimised = s.LoadMinimised;
    d.MinimiseToTray = s.MinimiseToTray;
    d.PlayApplicationSounds = s.PlayApplicationSounds;
    d.ConfirmExit = s.ConfirmExit;
    d.UseUserCurrency = s.UseUserCurrency;
    d.Formats = s.UseUserCurrency ? UserFormats(s) : SystemFormatChoice(system);
    d.TariffDecimalPlaces = s.TariffDecimalPlaces;
    d.DisplayDecimalPlaces = s.DisplayDecimalPlaces;
    d.OnConnectMinimise = s.OnConnectMinimise;
    d.OnConnectRunURL = s.OnConnectRunURL;
    d.OnConnectRunURLString = s.OnConnectRunURLString;
    d.OnConnectRunApplication = s.OnConnectRunApplication;
    d.OnConnectRunAppString = s.OnConnectRunAppString;
    d.OnConnectRunAppParamsString = s.OnConnectRunAppParamsString;
    return d;
}

void StorePreferences(MainSettings &s, const PreferencesDraft &d)
{
    s.ShowHint = d.ShowHint;
    s.ShowHotWebHint = d.ShowHotWebHint;
    s.ShowConnectionTimeOnTitle = d.ShowConnectionTimeOnTitle;
    s.RunAtStartup = d.RunAtStartup;
    s.ConnectOnStartup = d.ConnectOnStartup;
    s.LoadMinimised = d.LoadMinimised;
    s.MinimiseToTray = d.MinimiseToTray;
    s.PlayApplicationSounds = d.PlayApplicationSounds;
    s.ConfirmExit = d.ConfirmExit;
    s.UseUserCurrency = d.UseUserCurrency;
    s.TariffDecimalPlaces = InRange(SettingsKeys::Main::TariffDecimalPlaces, d.TariffDecimalPlaces);
    s.DisplayDecimalPlaces =
        InRange(SettingsKeys::Main::DisplayDecimalPlaces, d.DisplayDecimalPlaces);
    s.CurrencyString = d.Formats.Currency;
    s.UserDateFormat = d.Formats.DateFormat;
    s.UserDateSeparator = d.Formats.DateSeparator;
    s.UserDecimalSeparator = d.Formats.DecimalSeparator;
    s.UserThousandsSeparator = d.Formats.ThousandsSeparator;
    s.OnConnectMinimise = d.OnConnectMinimise;
    s.OnConnectRunURL = d.OnConnectRunURL;
    s.OnConnectRunURLString = d.OnConnectRunURLString;
    s.OnConnectRunApplication = d.OnConnectRunApplication;
    s.OnConnectRunAppString = d.OnConnectRunAppString;
    s.OnConnectRunAppParamsString = d.OnConnectRunAppParamsString;
}

SaveResult ApplyPreferences(Workspace &work, const PreferencesDraft &draft)
{
    StorePreferences(work.Settings(), draft);
    work.ApplyFormats();
    const SaveResult saved = work.SaveSettings();
    work.NotifySettingsChanged();
    return saved;
}
