// What counting a session's data volume costs: the two sysfs reads of one
// tick (the loopback interface's real counters), a segment written to
// Usage.sqlite, and a month of day sums read back from a year of segments.

#include "base/calllog/usagestore.h"
#include "base/platform/volumemeter.h"
#include "benchmain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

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

} // namespace

TOLLBEAM_BENCHMARK_MAIN()
