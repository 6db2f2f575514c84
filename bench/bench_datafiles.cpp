// Load and save of the five data files with a full call log (16384 entries),
// in a temporary folder.

#include "base/core/datafiles.h"
#include "base/core/scrambler.h"
#include "base/core/userpasswords.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Keeps the five tables in memory and saves and loads them through one DataFiles rooted in a
// temporary folder. The save, load and password benchmarks all share it.
struct Fixture
{
    QTemporaryDir Dir;
    // Dir is declared first, so its path already exists when Files is built.
    DataFiles Files{Dir.path(), DefaultUserFileKey};
    ProviderTable Providers;
    CallLogTable CallLog;
    TariffTable Tariffs;
    AlertTable Alerts;
    UserTable Users;

    Fixture()
    {
        const QDate today(2026, 3, 2);
        ClearProviderTable(Providers);
        for (int i = 0; i < 20; ++i)
            Providers.Records[size_t(i)] = NewProvider(QStringLiteral("Provider %1").arg(i), today);
        Providers.Count = 20;

        ClearCallLogTable(CallLog);
        const QDateTime start(today, QTime(8, 0));
        // Entries start 10 minutes apart and last 5 minutes, so 16384 of them span about 114 days
        // from the fixed date.
        for (int i = 0; i < CallLogTable::Capacity; ++i) {
            rcalllog &e = CallLog.Records[size_t(i)];
            e.StartStamp = CallStamp::FromDateTime(start.addSecs(qint64(i) * 600));
            e.EndStamp = CallStamp::FromDateTime(start.addSecs(qint64(i) * 600 + 300));
            e.LogProvider = quint8(i % 20);
            e.LogDuration = 300;
            e.LogCost = 1234 + i;
            e.LogTariff = quint8(i % 7);
            e.LogUser = QStringLiteral("user%1").arg(i % 5);
        }
        CallLog.Count = CallLogTable::Capacity;

        for (int i = 0; i < 50; ++i)
            Tariffs.Records[size_t(i)].TariffName = QStringLiteral("Tariff %1").arg(i);
        Tariffs.Count = 50;
        for (int i = 0; i < 20; ++i)
            Alerts.Records[size_t(i)].AlarmDescription = QStringLiteral("Alarm %1").arg(i);
        Alerts.Count = 20;

        // The loop starts at 1, leaving record 0 as the default table made it, and sets names and
        // passwords for users 1 to 9.
        MakeDefaultUserTable(Users, today);
        for (int i = 1; i < 10; ++i) {
            Users.Records[size_t(i)].LoginName = QStringLiteral("user%1").arg(i);
            SetPassword(Users.Records[size_t(i)], QStringLiteral("pw%1").arg(i));
        }
        Users.Count = 10;
        // Saving here means the files exist before any load benchmark runs, so its first load can
        // return Loaded.
        SaveAll();
    }

    bool SaveAll()
    {
        // && stops at the first failed save and returns false without saving the remaining files.
        return Files.SaveProviders(Providers) && Files.SaveCallLog(CallLog) &&
               Files.SaveTariffs(Tariffs) && Files.SaveAlerts(Alerts) && Files.SaveUsers(Users);
    }
    bool LoadAll()
    {
        // Any outcome other than Loaded, for any file, makes the whole load count as failed.
        return Files.LoadProviders(Providers) == LoadOutcome::Loaded &&
               Files.LoadCallLog(CallLog) == LoadOutcome::Loaded &&
               Files.LoadTariffs(Tariffs) == LoadOutcome::Loaded &&
               Files.LoadAlerts(Alerts) == LoadOutcome::Loaded &&
               Files.LoadUsers(Users) == LoadOutcome::Loaded;
    }
};

Fixture &Shared()
{
    static auto fixture = std::make_unique<Fixture>();
    return *fixture;
}

void BM_SaveAllFiles(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        if (!f.SaveAll())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveAllFiles)->Unit(benchmark::kMillisecond);

void BM_LoadAllFiles(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        if (!f.LoadAll())
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadAllFiles)->Unit(benchmark::kMillisecond);

void BM_SaveCallLog(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        if (!f.Files.SaveCallLog(f.CallLog))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveCallLog)->Unit(benchmark::kMillisecond);

void BM_LoadCallLog(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        // Each load overwrites the fixture's call log with what was read back from the file.
        if (f.Files.LoadCallLog(f.CallLog) != LoadOutcome::Loaded)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadCallLog)->Unit(benchmark::kMillisecond);

void BM_VerifyPassword(benchmark::State &state)
{
    // Hashing the password stays outside the loop; only checking a correct password is timed.
    ruser user;
    SetPassword(user, QStringLiteral("correct horse"));
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyPassword(user, QStringLiteral("correct horse")));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
