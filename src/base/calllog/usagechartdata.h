#pragma once

#include "base/calllog/usagereport.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class DisplayFormats;
class SettingsStore;
class UsageStore;

// What the bars of the usage chart measure.
enum class UsageMetric
{
    Time,
    Cost,
    Volume,
};

// The unit of the chart's values, chosen so the tallest bar reads well.
enum class UsageUnit
{
    Minutes,
    Hours,
    Money, // the user's currency
    Kilobytes,
    Megabytes,
    Gigabytes,
};

// Which bars the chart shows.
struct UsageChartQuery
{
    UsageSpan Span = UsageSpan::Days;
    UsageMetric Metric = UsageMetric::Time;
    QString Provider; // empty: every provider
    QDate Today;
};

// The bars of the usage chart, without drawing them: one bar per day for the
// last 31 days or per billing period for the last 12, each bar one or more
// stacked parts (time and cost one part; volume received and sent).
class UsageChartData
{
public:
    static constexpr int DayBars = 31;
    static constexpr int PeriodBars = 12;

    // The rows of the query: a provider's billing periods start on the day
    // of its allowance, every provider's together on the 1st of the month.
    static UsageChartData Build(const ProviderTable &providers, const CallLogTable &log,
                                const UsageStore *store, const SettingsStore &settings,
                                const UsageChartQuery &query);

    UsageChartData() = default;
    UsageChartData(QList<UsageRow> rows, UsageSpan span, UsageMetric metric);

    const QList<UsageRow> &Rows() const { return m_rows; }
    UsageSpan Span() const { return m_span; }
    UsageMetric Metric() const { return m_metric; }
    UsageUnit Unit() const { return m_unit; }

    // The stacked parts of each bar, bottom first, and their names.
    int PartCount() const;
    QString PartName(int part) const;
    // One value per row, in Unit().
    QList<double> Values(int part) const;
    // The height of the tallest bar (all its parts), in Unit().
    double Highest() const;

    // The value axis: "Hours", "Minutes", "Cost (€)", "MB" ...
    QString AxisTitle(const DisplayFormats &formats) const;
    // A short label per bar, each different from the others: day and month
    // of a day in the order of the user's date format ("16/12"), the month
    // and year of a period ("Dec 2026"), with its first day when the period
    // does not start on the 1st ("15 Dec 2026").
    QStringList Labels(const DisplayFormats &formats, const QLocale &locale) const;
    // The exact figures of one bar, one per line: the day or period, calls,
    // time (hh:mm:ss), cost in the user's money format, received and sent.
    QString Details(int row, const DisplayFormats &formats, const QLocale &locale) const;

    // The names the chart offers in its provider choice: every provider of
    // the table with a name, in table order, each once.
    static QStringList ProviderNames(const ProviderTable &providers);

private:
    double Scaled(qint64 seconds, Money cost, quint64 bytes) const;

    QList<UsageRow> m_rows;
    UsageSpan m_span = UsageSpan::Days;
    UsageMetric m_metric = UsageMetric::Time;
    UsageUnit m_unit = UsageUnit::Minutes;
};
