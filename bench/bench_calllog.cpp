// The call-log view over a full log of 16384 entries: the rebuild that runs
// on every RefreshLogView (provider and user totals from the whole log, then
// the rows and the totals table), compared with a plain pass over the log
// file's 1.7 MB measured in the same run; the same with the data volume
// columns read from a Usage.sqlite of 16384 segments; the reorder by each sortable
// column; and the 16384-line report.

#include "base/calllog/calllogview.h"
#include "base/calllog/logreport.h"
#include "base/core/stampkey.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Gives the fixture and the view one fixed moment and a zero tick count, so the dates built below,
// and which entries fall in the view's range, are the same on every run.
class FixedClock final : public Clock
{
public:
    QDateTime Now() const override { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); }
    quint32 TickCount() const override { return 0; }
};

// Builds a workspace in a temporary folder, fills its providers, tariffs, users and a full call
// log, and saves the log. It keeps the written entries in Original so a benchmark can put back the
// order that an earlier sort left.
struct Fixture
{
    QTemporaryDir Dir;
    FixedClock Time;
    // Declared after Dir and Time, so Work is destroyed before the folder and the clock it was
    // built with.
    std::unique_ptr<Workspace> Work;
    std::vector<rcalllog> Original;
    QByteArray LogFile;

    Fixture()
    {
        Workspace::Environment env{
            AppPaths{Dir.path() + QStringLiteral("/data"), Dir.path() + QStringLiteral("/t.conf")},
            SystemFormats::FromLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)),
            Dir.path(), QStringLiteral("/usr/bin/tollbeam")};
        Work = std::make_unique<Workspace>(env, Time);
        env.System.StartUserFormats(Work->Settings());
        Work->ApplyFormats();

        ProviderTable &providers = Work->Providers();
        ClearProviderTable(providers);
        // The names count down, so index 0 is "Provider 19" and index 19 is "Provider 0", and
        // sorting by name cannot keep the index order.
        for (int i = 0; i < 20; ++i)
            providers.Records[size_t(i)] =
                NewProvider(QStringLiteral("Provider %1").arg(19 - i), Time.Today());
        providers.Count = 20;
        TariffTable &tariffs = Work->Tariffs();
        // Ids run 1 to 12 while names run "Tariff 11" down to "Tariff 0", so id order and name
        // order are opposite.
        for (int i = 0; i < 12; ++i) {
            tariffs.Records[size_t(i)].TariffId = quint16(i + 1);
            tariffs.Records[size_t(i)].TariffName = QStringLiteral("Tariff %1").arg(11 - i);
        }
        tariffs.Count = 12;
        UserTable &users = Work->Users();
        for (int i = 0; i < 8; ++i)
            users.Records[size_t(i)].LoginName = QStringLiteral("user%1").arg(i);
        users.Count = 8;
        // An administrator sees every entry.
        users.Records[0].IsAdministrator = true;
        // Signing in as record 0, the administrator, is what lets every entry reach the rows.
        Work->SignIn(users.Records[0].LoginName);

        // Every entry lies within the view's default range (today +- 31 days),
        // so all 16384 rows are shown and reported.
        CallLogTable &log = Work->CallLog();
        ClearCallLogTable(log);
        const QDateTime first(Time.Today().addDays(-30), QTime(0, 0));
        for (int i = 0; i < CallLogTable::Capacity; ++i) {
            rcalllog &e = log.Records[size_t(i)];
            // 7919 shares no factor with 60 days of seconds (5184000), so all 16384 starts differ
            // and are scattered rather than in order. For example, i = 1 starts at 7919 s, and i =
            // 655 wraps to 5186945 - 5184000 = 2945 s.
            const qint64 at = (qint64(i) * 7919) % (60 * 86400);
            // Durations run from 30 s up to 7229 s.
            const int duration = 30 + (i * 37) % 7200;
            e.StartStamp = CallStamp::FromDateTime(first.addSecs(at));
            e.EndStamp = CallStamp::FromDateTime(first.addSecs(at + duration));
            // 7 shares no factor with 20, so every provider index 0 to 19 occurs.
            e.LogProvider = quint8((i * 7) % 20);
            e.LogDuration = duration;
            // Costs run from 100 up to 50099.
            e.LogCost = 100 + (i * 131) % 50000;
            e.LogTariff = quint8(i % 14);                          // 0 and 13 match no tariff
            e.LogUser = QStringLiteral("user%1").arg((i * 3) % 9); // user8 is no user
        }
        log.Count = CallLogTable::Capacity;
        // Copies the entries in the order they were generated. Count stays at capacity, so
        // RestoreOrder only has to copy records.
        Original.assign(log.Records.begin(), log.Records.begin() + log.Count);

        // The log is saved and read back as bytes so RawPass can hash exactly the file a refresh
        // stands for.
        if (!Work->SaveCallLog().Ok)
            qFatal("cannot write the call log");
        QFile file(Work->Files().PathOf(DataFileId::CallLog));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the call log");
        LogFile = file.readAll();
    }

    // A segment for every entry in Usage.sqlite, written in one transaction.
    void FillUsage()
    {
        // Only the first call fills the database. Later runs of the volumes benchmark reuse the
        // segments instead of rewriting 16384 rows.
        if (Filled)
            return;
        Filled = true;
        Work->Usage(); // makes the database with its tables
        {
            // A separately named connection, scoped to this block, so db and insert are gone
            // before removeDatabase is called; Qt warns if a connection is removed while still in
            // use.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(Work->UsagePath());
            // One transaction for all inserts, so SQLite commits once instead of once per row.
            if (!db.open() || !db.transaction())
                qFatal("cannot fill the usage database");
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT OR REPLACE INTO segments (start, provider, "
                                          "user, day, received, sent) VALUES (?, ?, ?, ?, ?, ?)"));
            // Used only to turn each entry's provider index into the provider name that the
            // segments table stores.
            CallLogView names(*Work);
            for (const rcalllog &e : Original) {
                insert.addBindValue(StampKeyText(e.StartStamp));
                insert.addBindValue(names.ProviderName(e.LogProvider));
                insert.addBindValue(e.LogUser);
                insert.addBindValue(e.StartStamp.Date().toString(Qt::ISODate));
                // Received is 1000 per second of the call and sent is 100 per second, so a 30 s
                // entry gets 30000 and 3000.
                insert.addBindValue(qint64(e.LogDuration) * 1000);
                insert.addBindValue(qint64(e.LogDuration) * 100);
                if (!insert.exec())
                    qFatal("cannot fill the usage database");
            }
            if (!db.commit())
                qFatal("cannot fill the usage database");
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    }

    bool Filled = false;

    // Copies the saved entries back over the log's records, so each benchmark starts from the
    // generated order whatever a previous sort left.
    void RestoreOrder()
    {
        std::copy(Original.begin(), Original.end(), Work->CallLog().Records.begin());
    }
};

Fixture &Shared()
{
    // Built on first use inside a benchmark, after main has made the QCoreApplication that Qt SQL
    // needs. It is shared by every benchmark in the run.
    static Fixture fixture;
    return fixture;
}

// A plain pass over the log file's bytes: the floor any rebuild is measured
// against.
quint64 RawPass(const QByteArray &bytes)
{
    // A running multiply-add over every byte, so each byte is read and the result depends on all
    // of them. Unsigned overflow simply wraps.
    quint64 sum = 0;
    const auto *p = reinterpret_cast<const quint8 *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        sum = sum * 31 + p[i];
    return sum;
}

double RawPassNs(const QByteArray &bytes)
{
    // Best of several passes, so the ratio compares against a warm pass.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(RawPass(bytes));
        best = std::min(best, t.nsecsElapsed());
    }
    return double(best);
}

void BM_RawPass(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(RawPass(f.LogFile));
    // Reports throughput over the log file's size.
    state.SetBytesProcessed(state.iterations() * f.LogFile.size());
}
BENCHMARK(BM_RawPass)->Unit(benchmark::kMicrosecond);

void BM_RefreshLogView(benchmark::State &state)
{
    Fixture &f = Shared();
    f.RestoreOrder();
    CallLogView view(*f.Work);
    // Measured before the timer starts, so the baseline is not part of the refresh time.
    const double raw = RawPassNs(f.LogFile);
    // This timer spans the whole loop. perRefresh is the total divided by the iteration count, so
    // 5 ms per refresh against a 1 ms raw pass gives x_raw_pass = 5.
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        view.Refresh(false, [](int i) { benchmark::DoNotOptimize(i); });
        benchmark::DoNotOptimize(view.RowCount());
    }
    const double perRefresh = double(t.nsecsElapsed()) / double(state.iterations());
    state.counters["rows"] = view.RowCount();
    state.counters["raw_pass_us"] = raw / 1000.0;
    state.counters["x_raw_pass"] = perRefresh / raw;
}
BENCHMARK(BM_RefreshLogView)->Unit(benchmark::kMillisecond);

// The same refresh with the volume columns on and a Usage.sqlite holding a
// segment for every entry, as the Internet Timer window refreshes after each
// session's end.
void BM_RefreshWithVolumes(benchmark::State &state)
{
    Fixture &f = Shared();
    f.RestoreOrder();
    f.FillUsage();
    CallLogView view(*f.Work);
    view.SetShowVolumes(true);
    const double raw = RawPassNs(f.LogFile);
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        view.Refresh(false, [](int i) { benchmark::DoNotOptimize(i); });
        benchmark::DoNotOptimize(view.RowVolume(0));
    }
    const double perRefresh = double(t.nsecsElapsed()) / double(state.iterations());
    state.counters["rows"] = view.RowCount();
    // Counts the shown rows that got a volume from the segments table.
    int withVolume = 0;
    for (int row = 0; row < view.RowCount(); ++row)
        withVolume += view.RowVolume(row).has_value() ? 1 : 0;
    state.counters["with_volume"] = withVolume;
    state.counters["x_raw_pass"] = perRefresh / raw;
}
BENCHMARK(BM_RefreshWithVolumes)->Unit(benchmark::kMillisecond);

void BM_RowsOnly(benchmark::State &state)
{
    Fixture &f = Shared();
    f.RestoreOrder();
    CallLogView view(*f.Work);
    // Only the rows are rebuilt here, without the provider and user totals that Refresh computes
    // first.
    for (auto _ : state)
        view.RebuildRows();
    state.counters["rows"] = view.RowCount();
}
BENCHMARK(BM_RowsOnly)->Unit(benchmark::kMillisecond);

void BM_SortBy(benchmark::State &state)
{
    Fixture &f = Shared();
    const int column = int(state.range(0));
    for (auto _ : state) {
        // Restoring the order, building the view and choosing the starting column are left out of
        // the time.
        state.PauseTiming();
        f.RestoreOrder();
        CallLogView view(*f.Work);
        // Sets a column other than the one about to be timed, such as Cost before Date, so the
        // timed SortBy always reorders from another column.
        view.SetSortColumn(column == CallLogView::ColumnDate ? CallLogView::ColumnCost
                                                             : CallLogView::ColumnDate);
        state.ResumeTiming();
        if (!view.SortBy(column))
            state.SkipWithError("the column did not sort");
    }
    state.SetLabel(QStringLiteral("column %1").arg(column).toStdString());
}
BENCHMARK(BM_SortBy)
    ->Arg(CallLogView::ColumnUser)
    ->Arg(CallLogView::ColumnConnection)
    ->Arg(CallLogView::ColumnDate)
    ->Arg(CallLogView::ColumnDuration)
    ->Arg(CallLogView::ColumnTariff)
    ->Arg(CallLogView::ColumnCost)
    ->Unit(benchmark::kMillisecond);

void BM_Report(benchmark::State &state)
{
    Fixture &f = Shared();
    f.RestoreOrder();
    CallLogView view(*f.Work);
    // One refresh before the loop fills the rows, so only building and formatting the report lines
    // is timed. bytes keeps the size from the last pass.
    view.Refresh(false);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = LogReportText(LogReportLines(view, f.Time.Today()));
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["lines"] = view.RowCount();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond);

void BM_ReportToFile(benchmark::State &state)
{
    Fixture &f = Shared();
    f.RestoreOrder();
    CallLogView view(*f.Work);
    view.Refresh(false);
    // The same file in the temporary folder is written again on each iteration.
    const QString path = f.Dir.filePath(QStringLiteral("report.txt"));
    for (auto _ : state) {
        if (!WriteLogReportFile(path, LogReportLines(view, f.Time.Today())).Ok)
            state.SkipWithError("cannot write the report");
    }
}
BENCHMARK(BM_ReportToFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object exists before any benchmark runs, and so before the shared fixture
    // opens its database.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any argument the benchmark library does not know ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
