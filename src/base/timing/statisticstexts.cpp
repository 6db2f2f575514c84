/*
 * Formats a provider's totals and the running session's figures into DisplayTexts, then composes
 * the main window's lines and title from those texts. Composing reads only what the fill functions
 * last wrote.
 */
#include "base/timing/statisticstexts.h"

#include "base/core/formats.h"
#include "base/timing/timingtexts.h"

void FillProviderTexts(DisplayTexts &texts, const rprovider &p, const DisplayFormats &formats)
{
    texts.CurrentProviderName = p.ProviderName;
    // The to-date and month times use the long duration format, today's the ordinary one.
    texts.TimeTodateText = DisplayFormats::FormatLongDuration(p.TodateSeconds);
    texts.CostTodateText = formats.FormatMoney(p.TodateCost);
    texts.CallCountText = QString::number(p.TodateCalls);
    texts.TimeMonthText = DisplayFormats::FormatLongDuration(p.MonthSeconds);
    texts.CostMonthText = formats.FormatMoney(p.MonthCost);
    texts.TimeTodayText = DisplayFormats::FormatDuration(p.TodaySeconds);
    texts.CostTodayText = formats.FormatMoney(p.TodayCost);
}

void FillSessionTexts(DisplayTexts &texts, qint64 callSeconds, Money callCost,
                      const DisplayFormats &formats)
{
    texts.DurationText = DisplayFormats::FormatDuration(callSeconds);
    texts.CostText = formats.FormatMoney(callCost);
}

MainDisplayLines ComposeMainDisplay(const DisplayTexts &t)
{
    MainDisplayLines lines;
    lines.ProviderPanel = u' ' + t.ProviderShown();
    lines.StatusTariff = t.TariffText;
    // Status and duration are joined with ": ".
    lines.StatusDuration = t.StatusText + QStringLiteral(": ") + t.DurationText;
    lines.StatusCost = TimingTexts::CostPrefix() + t.CostText;
    lines.ClockPanel = t.ClockText;
    return lines;
}

QString SessionTitle(const DisplayTexts &t, bool showConnectionTime)
{
    if (!showConnectionTime)
        return TimingTexts::DefaultTitle();
    // The provider text is trimmed here, while the panel line keeps it behind a leading space.
    return t.DurationText + u' ' + t.CostText + QStringLiteral(" - ") + t.ProviderShown().trimmed();
}
