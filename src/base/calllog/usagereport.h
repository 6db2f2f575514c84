#pragma once

#include "base/calllog/allowance.h"
#include "base/core/datafiles.h"
#include "base/core/money.h"
#include "base/platform/volumemeter.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

class DisplayFormats;
class SettingsStore;
class UsageStore;

// What one row of a usage report covers: a day, or a billing period (a
// calendar month when the period starts on the 1st).
enum class UsageSpan
{
    Days,
    Periods,
};

// The time, cost and volume of one day or period.
struct UsageRow
{
    BillingPeriod Range; // a day: First == Last
    int Calls = 0;       // call-log entries that started in it
    qint64 Seconds = 0;
    Money Cost = 0;
    ByteCounters Bytes;

    bool operator==(const UsageRow &) const = default;
};

struct UsageQuery
{
    UsageSpan Span = UsageSpan::Days;
    int Count = 31; // rows wanted, the last one holding Today
    QDate Today;
    QString Provider;       // empty: every provider
    int PeriodStartDay = 1; // of Periods
};

// The day a report's periods start on: the provider's allowance's start day,
// the 1st (calendar months) for every provider together.
int ReportPeriodStartDay(const SettingsStore &settings, const QString &provider);

// The rows of the query, oldest first, every day or period of the range
// (the quiet ones too, with zeros). Time and cost come from the call log's
// entries (not deleted; an entry counts for the day it started on), volume
// from the usage database's day sums; `store` may be null or closed, and
// then every volume is zero.
QList<UsageRow> BuildUsageRows(const ProviderTable &providers, const CallLogTable &log,
                               const UsageStore *store, const UsageQuery &query);

// The report as text for people (a header, one line a row, a total line;
// dates and money in the user's formats, volumes as VolumeText),
// as CSV (a header line, ISO dates, bytes and seconds as whole numbers, the
// cost with four decimals) and as JSON for scripts: an object with the
// provider ("" for all), the span ("days" or "periods") and "periods", one
// object each with "first" / "last" (ISO dates), "calls", "seconds", "cost"
// (text, four decimals), "received" and "sent" (bytes).
QByteArray UsageText(const QList<UsageRow> &rows, UsageSpan span, const DisplayFormats &formats,
                     const QLocale &locale);
QByteArray UsageCsv(const QList<UsageRow> &rows);
QByteArray UsageJson(const QList<UsageRow> &rows, UsageSpan span, const QString &provider);
