// What counting a session's data volume costs: the two sysfs reads of one
// tick (the loopback interface's real counters), a segment written to
// Usage.sqlite, a month of day sums read back from a year of segments, and
// the work of `tollbeam-cli usage --months 12` over a full call log.

#include "base/calllog/usagereport.h"
#include "base/calllog/usagestore.h"
#include "base/core/datafiles.h"
#include "base/core/formats.h"
#include "base/platform/volumemeter.h"
#include "benchmain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

void BM_TickReading(benchmark::State &state)
{
    SysfsVolumeMeter meter;
    if (!meter.Read(QStringLiteral("lo"))) {
        state.SkipWithError("/sys/class/net/lo/statistics is not readable");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(meter.Read(QStringLiteral("lo")));
}
BENCHMARK(BM_TickReading)->Unit(benchmark::kMicrosecond);

CallStamp Start(int i)
{
    return CallStamp::FromDateTime(
        QDateTime(QDate(2026, 1, 1).addDays(i / 10), QTime(8 + i % 10, 0)));
}

void BM_WriteSegment(benchmark::State &state)
{
    QTemporaryDir dir;
    UsageStore store(dir.filePath(QStringLiteral("Usage.sqlite")));
    int i = 0;
    for (auto _ : state) {
        if (!store.AddSegment(
                {Start(i++), QStringLiteral("Mobile"), QStringLiteral("Ann"), {123456, 7890}}))
            state.SkipWithError(qPrintable(store.Problem()));
    }
}
BENCHMARK(BM_WriteSegment)->Unit(benchmark::kMicrosecond);

// A year of ten sessions a day, then the days of one month.
void BM_MonthOfDays(benchmark::State &state)
{
    QTemporaryDir dir;
    UsageStore store(dir.filePath(QStringLiteral("Usage.sqlite")));
    for (int i = 0; i < 3650; ++i)
        store.AddSegment({Start(i), QStringLiteral("Mobile"), QStringLiteral("Ann"), {1000, 100}});
    for (auto _ : state) {
        const QList<DayUsage> days = store.Days(QDate(2026, 6, 1), QDate(2026, 6, 30));
        if (days.size() != 30)
            state.SkipWithError("wrong number of days");
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_MonthOfDays)->Unit(benchmark::kMicrosecond);

// A full call log (16384 entries, ten a day over four and a half years)
// with a segment each in Usage.sqlite; each round does what the usage
// command does after reading the settings: Log.data loaded, the database
// opened for reading, twelve months summed and written as text.
void BM_UsageMonths12(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString usagePath = dir.filePath(QStringLiteral("Usage.sqlite"));
    const DataFiles files(dir.path(), 0);
    {
        auto providers = std::make_unique<ProviderTable>();
        providers->Records[0].ProviderName = QStringLiteral("Mobile");
        providers->Count = 1;
        auto log = std::make_unique<CallLogTable>();
        UsageStore store(usagePath);
        for (int i = 0; i < CallLogTable::Capacity; ++i) {
            rcalllog &e = log->Records[size_t(i)];
            e.StartStamp = Start(i);
            e.EndStamp = Start(i);
            e.LogDuration = 1800;
            e.LogCost = 12345;
            e.LogUser = QStringLiteral("Ann");
            store.AddSegment({e.StartStamp, QStringLiteral("Mobile"), e.LogUser, {1000, 100}});
        }
        log->Count = CallLogTable::Capacity;
        if (!files.SaveCallLog(*log).Ok || !files.SaveProviders(*providers).Ok) {
            state.SkipWithError("the data files could not be written");
            return;
        }
    }
    auto providers = std::make_unique<ProviderTable>();
    files.LoadProviders(*providers);
    const DisplayFormats formats(SystemFormats::FromLocale(QLocale::c()));
    // The last of the log's days.
    const QDate today = Start(CallLogTable::Capacity - 1).Date();
    for (auto _ : state) {
        auto log = std::make_unique<CallLogTable>();
        if (files.LoadCallLog(*log) != LoadOutcome::Loaded) {
            state.SkipWithError("Log.data could not be read");
            break;
        }
        const UsageStore store(usagePath, UsageStore::Access::ReadOnly);
        const QList<UsageRow> rows =
            BuildUsageRows(*providers, *log, &store, {UsageSpan::Periods, 12, today, QString(), 1});
        if (rows.size() != 12 || rows.last().Bytes.Received == 0)
            state.SkipWithError("the months are not all there");
        benchmark::DoNotOptimize(UsageText(rows, UsageSpan::Periods, formats, QLocale::c()));
    }
}
BENCHMARK(BM_UsageMonths12)->Unit(benchmark::kMillisecond);

} // namespace

TOLLBEAM_BENCHMARK_MAIN()
