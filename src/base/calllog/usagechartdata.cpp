/*
 * Turns usage rows into the series of a chart. Build fills a UsageQuery from the chart query and
 * the settings, and lets BuildUsageRows produce the rows. The constructor then picks one display
 * unit for the whole chart from the metric and the largest row. Values, Highest and AxisTitle all
 * go through that unit, so bar heights, the axis scale and the title agree. Labels and Details
 * format each row's date range, and ProviderNames lists the distinct non-empty provider names. A
 * volume chart has two parts, received and sent, while the time and cost charts have one.
 */
#include "base/calllog/usagechartdata.h"

#include "base/core/formats.h"

#include <QCoreApplication>

#include <utility>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("UsageChart", text);
}

constexpr qint64 HoursFrom = 2 * 3600; // seconds: below, the bars count minutes
constexpr quint64 Mebibyte = quint64(1) << 20;
constexpr quint64 Gibibyte = quint64(1) << 30;

// The volume with its unit and the exact number of bytes.
QString BytesText(quint64 bytes, const QLocale &locale)
{
    // Below 1024 bytes the exact byte count would only repeat the text, so it is left off.
    if (bytes < 1024)
        return VolumeText(bytes, locale);
    // For 1536 bytes this gives VolumeText's text followed by "(1,536 bytes)" in an English
    // locale.
    return Tr("%1 (%2 bytes)").arg(VolumeText(bytes, locale), locale.toString(bytes));
}

} // namespace

UsageChartData UsageChartData::Build(const ProviderTable &providers, const CallLogTable &log,
                                     const UsageStore *store, const SettingsStore &settings,
                                     const UsageChartQuery &query)
{
    UsageQuery rows;
    rows.Span = query.Span;
    // The span decides how many bars there are: DayBars for days, PeriodBars for any other span.
    rows.Count = query.Span == UsageSpan::Days ? DayBars : PeriodBars;
    rows.Today = query.Today;
    rows.Provider = query.Provider;
    // The period start day is read from the settings for the chosen provider.
    rows.PeriodStartDay = ReportPeriodStartDay(settings, query.Provider);
    return {BuildUsageRows(providers, log, store, rows), query.Span, query.Metric};
}

UsageChartData::UsageChartData(QList<UsageRow> rows, UsageSpan span, UsageMetric metric)
    : m_rows(std::move(rows)), m_span(span), m_metric(metric)
{
    switch (m_metric) {
    case UsageMetric::Time: {
        qint64 longest = 0;
        for (const UsageRow &r : m_rows)
            longest = qMax(longest, r.Seconds);
        // A longest row of 5400 seconds (90 minutes) keeps the chart in minutes. Any row of 7200
        // seconds or more switches it to hours, where 7200 seconds plots as 2.0.
        m_unit = longest >= HoursFrom ? UsageUnit::Hours : UsageUnit::Minutes;
        break;
    }
    case UsageMetric::Cost:
        m_unit = UsageUnit::Money;
        break;
    case UsageMetric::Volume: {
        quint64 most = 0;
        for (const UsageRow &r : m_rows)
            most = qMax(most, SaturatingSum(r.Bytes));
        m_unit = most >= Gibibyte   ? UsageUnit::Gigabytes
                 : most >= Mebibyte ? UsageUnit::Megabytes
                                    : UsageUnit::Kilobytes;
        break;
    }
    }
}

int UsageChartData::PartCount() const
{
    return m_metric == UsageMetric::Volume ? 2 : 1;
}

QString UsageChartData::PartName(int part) const
{
    switch (m_metric) {
    case UsageMetric::Time:
        return Tr("Time");
    case UsageMetric::Cost:
        return Tr("Cost");
    case UsageMetric::Volume:
        return part == 0 ? Tr("Received") : Tr("Sent");
    }
    return {};
}

double UsageChartData::Scaled(qint64 seconds, Money cost, quint64 bytes) const
{
    // Only the quantity that belongs to the unit is used, and the other two arguments are ignored.
    // The bytes argument is either one part's count or a row's sum.
    switch (m_unit) {
    case UsageUnit::Minutes:
        return double(seconds) / 60.0;
    case UsageUnit::Hours:
        return double(seconds) / 3600.0;
    case UsageUnit::Money:
        return MoneyToDouble(cost);
    case UsageUnit::Kilobytes:
        return double(bytes) / 1024.0;
    case UsageUnit::Megabytes:
        return double(bytes) / double(Mebibyte);
    case UsageUnit::Gigabytes:
        return double(bytes) / double(Gibibyte);
    }
    return 0;
}

QList<double> UsageChartData::Values(int part) const
{
    QList<double> values;
    values.reserve(m_rows.size());
    for (const UsageRow &r : m_rows) {
        // Part 0 is received bytes and any other part is sent bytes. For the time and cost metrics
        // the bytes are ignored by Scaled.
        const quint64 bytes = part == 0 ? r.Bytes.Received : r.Bytes.Sent;
        values.append(Scaled(r.Seconds, r.Cost, bytes));
    }
    return values;
}

double UsageChartData::Highest() const
{
    double highest = 0;
    // The sum of both parts is scaled, so the axis reaches the top of a stacked volume bar. For
    // time and cost it is just the largest value.
    for (const UsageRow &r : m_rows)
        highest = qMax(highest, Scaled(r.Seconds, r.Cost, SaturatingSum(r.Bytes)));
    return highest;
}

QString UsageChartData::AxisTitle(const DisplayFormats &formats) const
{
    switch (m_unit) {
    case UsageUnit::Minutes:
        return Tr("Minutes");
    case UsageUnit::Hours:
        return Tr("Hours");
    case UsageUnit::Money: {
        // A blank or whitespace-only currency symbol leaves the plain "Cost" title.
        const QString symbol = formats.CurrencySymbol().trimmed();
        return symbol.isEmpty() ? Tr("Cost") : Tr("Cost (%1)").arg(symbol);
    }
    case UsageUnit::Kilobytes:
        return QCoreApplication::translate("Volume", "KB");
    case UsageUnit::Megabytes:
        return QCoreApplication::translate("Volume", "MB");
    case UsageUnit::Gigabytes:
        return QCoreApplication::translate("Volume", "GB");
    }
    return {};
}

QStringList UsageChartData::Labels(const DisplayFormats &formats, const QLocale &locale) const
{
    // Day before month unless the user's date format puts the month first.
    const QString pattern = formats.ShortDateFormat().toLower();
    // Only the first 'd' and the first 'm' in the lower-cased pattern decide the order. For
    // "MM/dd/yyyy", 'm' comes at 0 and 'd' at 3, so a bar for 2 March reads "3/2". A pattern with
    // no 'd' also counts as month first.
    const qsizetype day = pattern.indexOf(u'd');
    const qsizetype month = pattern.indexOf(u'm');
    const bool monthFirst = month >= 0 && (day < 0 || month < day);
    const QString separator(formats.DateSeparator());

    QStringList labels;
    labels.reserve(m_rows.size());
    for (const UsageRow &r : m_rows) {
        const QDate first = r.Range.First;
        if (m_span == UsageSpan::Days) {
            const QString d = QString::number(first.day());
            const QString m = QString::number(first.month());
            labels.append(monthFirst ? m + separator + d : d + separator + m);
            continue;
        }
        const QString monthYear = locale.monthName(first.month(), QLocale::ShortFormat) + u' ' +
                                  QString::number(first.year());
        // A period that starts on the 1st shows only the short month name and the year. A period
        // starting on the 15th of March reads "15 Mar" followed by the year in an English locale.
        labels.append(first.day() == 1 ? monthYear
                                       : QString::number(first.day()) + u' ' + monthYear);
    }
    return labels;
}

QString UsageChartData::Details(int row, const DisplayFormats &formats, const QLocale &locale) const
{
    // A row outside the chart gives empty text rather than an index error.
    if (row < 0 || row >= m_rows.size())
        return {};
    const UsageRow &r = m_rows[row];
    // A day bar names the weekday and the date. A period bar names its first and last dates.
    const QString when =
        m_span == UsageSpan::Days
            ? Tr("%1, %2").arg(locale.dayName(r.Range.First.dayOfWeek()),
                               formats.ShortDateText(r.Range.First))
            : Tr("%1 to %2")
                  .arg(formats.ShortDateText(r.Range.First), formats.ShortDateText(r.Range.Last));
    const QStringList lines{
        when,
        Tr("Calls: %1").arg(locale.toString(r.Calls)),
        Tr("Time: %1").arg(DisplayFormats::FormatDuration(r.Seconds)),
        Tr("Cost: %1").arg(formats.FormatMoney(r.Cost)),
        Tr("Received: %1").arg(BytesText(r.Bytes.Received, locale)),
        Tr("Sent: %1").arg(BytesText(r.Bytes.Sent, locale)),
    };
    return lines.join(u'\n');
}

QStringList UsageChartData::ProviderNames(const ProviderTable &providers)
{
    QStringList names;
    // qBound also keeps a negative count from running the loop. Empty and repeated names are
    // dropped, so a position in this list need not equal a provider's table index.
    const int count = qBound(0, int(providers.Count), ProviderTable::Capacity);
    for (int i = 0; i < count; ++i) {
        const QString &name = providers.Records[size_t(i)].ProviderName;
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}
