/*
 * Turns the call log and the usage database's day sums into report rows, one per day or billing
 * period, and writes those rows as aligned text, CSV or JSON. BuildUsageRows first lays out the
 * row ranges oldest first with RowRanges. It then adds each call-log entry of the chosen provider
 * to the row holding its start day, found by binary search in RowOf, and adds the store's day
 * volumes the same way. The three writers only read the rows; UsageText also sums them into its
 * total line.
 */
#include "base/calllog/usagereport.h"

#include "base/calllog/usagestore.h"
#include "base/core/formats.h"
#include "base/core/saturating.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace {

// The ranges of the rows, oldest first.
QList<BillingPeriod> RowRanges(const UsageQuery &query)
{
    QList<BillingPeriod> ranges;
    // A negative Count gives no ranges, and BuildUsageRows then returns an empty list.
    const int count = qMax(0, query.Count);
    ranges.reserve(count);
    if (query.Span == UsageSpan::Days) {
        // back counts down so the list comes out oldest first: Count 3 with Today on 16 Dec gives
        // 14, 15 and 16 Dec, each a one-day range.
        for (int back = count - 1; back >= 0; --back) {
            const QDate day = query.Today.addDays(-back);
            ranges.append({day, day});
        }
        return ranges;
    }
    // Starts at the period holding Today and steps back by asking for the period holding the day
    // before the current one's first day; prepend keeps the list oldest first.
    BillingPeriod period = PeriodHolding(query.Today, query.PeriodStartDay);
    for (int i = 0; i < count; ++i) {
        ranges.prepend(period);
        period = PeriodHolding(period.First.addDays(-1), query.PeriodStartDay);
    }
    return ranges;
}

// The row whose range holds `day`, -1 when none does; ranges are in order
// and do not overlap.
qsizetype RowOf(const QList<BillingPeriod> &ranges, QDate day)
{
    // lower_bound finds the first range whose Last is not before `day`, which needs the sorted,
    // disjoint ranges RowRanges makes. Example: ranges 1–14 Dec and 15 Dec–14 Jan with day 20 Dec;
    // the second is found, 15 Dec <= 20 Dec, so row 1.
    const auto it = std::lower_bound(ranges.cbegin(), ranges.cend(), day,
                                     [](const BillingPeriod &r, QDate d) { return r.Last < d; });
    // A day before the found range's First, or past every range, belongs to no row.
    return it != ranges.cend() && it->First <= day ? it - ranges.cbegin() : -1;
}

qint64 JsonBytes(quint64 bytes)
{
    // The JSON numbers are written from qint64, so a count above its maximum is clamped to that
    // maximum.
    return qint64(qMin<quint64>(bytes, quint64(std::numeric_limits<qint64>::max())));
}

QString RangeText(const BillingPeriod &range, UsageSpan span, const DisplayFormats &formats)
{
    if (span == UsageSpan::Days)
        return formats.ShortDateText(range.First);
    return formats.ShortDateText(range.First) + QStringLiteral(" - ") +
           formats.ShortDateText(range.Last);
}

} // namespace

int ReportPeriodStartDay(const SettingsStore &settings, const QString &provider)
{
    return provider.isEmpty() ? 1 : ReadAllowance(settings, provider).PeriodStartDay;
}

QList<UsageRow> BuildUsageRows(const ProviderTable &providers, const CallLogTable &log,
                               const UsageStore *store, const UsageQuery &query)
{
    const QList<BillingPeriod> ranges = RowRanges(query);
    QList<UsageRow> rows;
    rows.reserve(ranges.size());
    for (const BillingPeriod &range : ranges)
        rows.append({range, 0, 0, 0, {}});
    if (ranges.isEmpty())
        return rows;

    // The provider's index in the table, which the log's entries name.
    int only = -1;
    // Count is capped at the table's capacity, so a larger stored count never reads past Records.
    const int providerCount = qMin(int(providers.Count), ProviderTable::Capacity);
    if (!query.Provider.isEmpty()) {
        // The first record with the name wins. When none matches, `only` stays -1, no entry passes
        // the provider check below, and time and cost stay zero.
        for (int i = 0; i < providerCount && only < 0; ++i) {
            if (providers.Records[size_t(i)].ProviderName == query.Provider)
                only = i;
        }
    }

    const QDate first = ranges.first().First;
    const QDate last = ranges.last().Last;
    const int count = qMin(int(log.Count), CallLogTable::Capacity);
    for (int i = 0; i < count; ++i) {
        const rcalllog &e = log.Records[size_t(i)];
        // Provider indices at or above DeletedProvider are entries that do not count.
        if (e.LogProvider >= rcalllog::DeletedProvider)
            continue;
        if (!query.Provider.isEmpty() && e.LogProvider != only)
            continue;
        const QDate day = e.StartStamp.Date();
        // The check against the whole span skips most entries before the binary search; an entry
        // without a valid date is never counted.
        if (!day.isValid() || day < first || day > last)
            continue;
        const qsizetype row = RowOf(ranges, day);
        if (row < 0)
            continue;
        UsageRow &r = rows[row];
        ++r.Calls;
        // A negative duration counts as zero, and the sums saturate rather than wrap.
        r.Seconds = SaturatingAdd(r.Seconds, qint64(qMax(0, e.LogDuration)));
        r.Cost = SaturatingAdd(r.Cost, e.LogCost);
    }

    // The provider name goes to the store unchanged, empty for all providers, and every returned
    // day is placed in its row.
    if (store && store->IsOpen()) {
        for (const DayUsage &day : store->Days(first, last, query.Provider)) {
            const qsizetype row = RowOf(ranges, day.Day);
            if (row >= 0)
                rows[row].Bytes.Add(day.Bytes);
        }
    }
    return rows;
}

QByteArray UsageText(const QList<UsageRow> &rows, UsageSpan span, const DisplayFormats &formats,
                     const QLocale &locale)
{
    const QStringList header = {span == UsageSpan::Days ? QStringLiteral("Day")
                                                        : QStringLiteral("Period"),
                                QStringLiteral("Calls"),
                                QStringLiteral("Time"),
                                QStringLiteral("Cost"),
                                QStringLiteral("Received"),
                                QStringLiteral("Sent")};
    QList<QStringList> lines{header};
    // A default row is all zeros, so it serves as the running total.
    UsageRow total;
    for (const UsageRow &r : rows) {
        lines.append({RangeText(r.Range, span, formats), QString::number(r.Calls),
                      DisplayFormats::FormatDuration(r.Seconds), formats.FormatMoney(r.Cost),
                      VolumeText(r.Bytes.Received, locale), VolumeText(r.Bytes.Sent, locale)});
        total.Calls += r.Calls;
        total.Seconds = SaturatingAdd(total.Seconds, r.Seconds);
        total.Cost = SaturatingAdd(total.Cost, r.Cost);
        total.Bytes.Add(r.Bytes);
    }
    lines.append({QStringLiteral("Total"), QString::number(total.Calls),
                  DisplayFormats::FormatDuration(total.Seconds), formats.FormatMoney(total.Cost),
                  VolumeText(total.Bytes.Received, locale), VolumeText(total.Bytes.Sent, locale)});

    // Each column is as wide as its widest cell, header and total line included.
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList &line : lines) {
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[c] = qMax(widths[c], line[c].size());
    }
    QString text;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        // The rule before the total line spans every column and the two-space gaps between them:
        // widths 10 and 5 give all = 19 and a rule of 17 = 10 + 2 + 5.
        if (l == lines.size() - 1) {
            qsizetype all = 0;
            for (qsizetype w : widths)
                all += w + 2;
            text += QString(all - 2, u'-') + u'\n';
        }
        QString line;
        for (qsizetype c = 0; c < lines[l].size(); ++c) {
            // The first column reads left to right, the figures align right.
            line += c == 0 ? lines[l][c].leftJustified(widths[c])
                           : QStringLiteral("  ") + lines[l][c].rightJustified(widths[c]);
        }
        text += line + u'\n';
    }
    return text.toUtf8();
}

QByteArray UsageCsv(const QList<UsageRow> &rows)
{
    // Rows end in CRLF, like the header; the fields are numbers and ISO dates, which hold no
    // commas, so none is quoted.
    QByteArray out = "First,Last,Calls,Seconds,Cost,Received,Sent\r\n";
    for (const UsageRow &r : rows) {
        out += QStringList{r.Range.First.toString(Qt::ISODate),
                           r.Range.Last.toString(Qt::ISODate),
                           QString::number(r.Calls),
                           QString::number(r.Seconds),
                           MoneyToFixed(r.Cost, 4),
                           QString::number(r.Bytes.Received),
                           QString::number(r.Bytes.Sent)}
                   .join(u',')
                   .toUtf8();
        out += "\r\n";
    }
    return out;
}

QByteArray UsageJson(const QList<UsageRow> &rows, UsageSpan span, const QString &provider)
{
    QJsonArray periods;
    for (const UsageRow &r : rows) {
        periods.append(QJsonObject{{QStringLiteral("first"), r.Range.First.toString(Qt::ISODate)},
                                   {QStringLiteral("last"), r.Range.Last.toString(Qt::ISODate)},
                                   {QStringLiteral("calls"), r.Calls},
                                   {QStringLiteral("seconds"), r.Seconds},
                                   {QStringLiteral("cost"), MoneyToFixed(r.Cost, 4)},
                                   {QStringLiteral("received"), JsonBytes(r.Bytes.Received)},
                                   {QStringLiteral("sent"), JsonBytes(r.Bytes.Sent)}});
    }
    // The provider is written as given, so an empty name stands for every provider.
    const QJsonObject root{{QStringLiteral("provider"), provider},
                           {QStringLiteral("span"), span == UsageSpan::Days
                                                        ? QStringLiteral("days")
                                                        : QStringLiteral("periods")},
                           {QStringLiteral("periods"), periods}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
