// The timing engine's one-second tick, idle and during a session (also with
// the session's data volume read from the kernel and checked against an
// allowance), and tariff selection over a full table of 256 tariffs.

#include "base/core/dateserial.h"
#include "base/core/desktophelpers.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupservice.h"
#include "base/platform/shell.h"
#include "base/platform/soundplayer.h"
#include "base/platform/volumemeter.h"
#include "base/timing/allowancewatch.h"
#include "base/timing/sessionusage.h"
#include "base/timing/steppedclock.h"
#include "base/timing/tariffselection.h"
#include "base/timing/timingengine.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A computer on a network with three dial-up entries and no dial-up
// connection: every idle poll lists them and takes the LAN path.
class LanDialUp final : public DialUpService
{
public:
    // Always lists the same three entries and reports success.
    bool Entries(QStringList &names) override
    {
        names = {QStringLiteral("Provider one"), QStringLiteral("Provider two"),
                 QStringLiteral("Provider three")};
        return true;
    }
    // An empty list means the engine never finds a dial-up connection to time.
    bool ActiveConnections(QList<DialConnection> &connections) override
    {
        connections.clear();
        return true;
    }
    // The remaining calls return fixed answers and change nothing.
    bool ConnectionStatus(quint64, DialStatus &) override { return false; }
    int EntryDialParams(const QString &, DialParams &) override { return 0; }
    int Dial(const QString &, const DialParams &, quint64 &) override { return 1; }
    int HangUp(quint64) override { return 0; }
    QString ErrorText(int) const override { return QString(); }
    int CreateEntry() override { return 1; }
    int EditEntry(const QString &) override { return 1; }
    bool HasEntryEditor() const override { return false; }
    // Reports a LAN together with an installed service, which is the state the class comment calls
    // the LAN path.
    bool ConnectedState(quint32 &flags) override
    {
        flags = ConnectionFlag::Lan | ConnectionFlag::ServiceInstalled;
        return true;
    }
};

// Every question gets No or Cancel straight away, so no tick waits for an answer.
class NoPrompts final : public Prompter
{
public:
    int AskYesNo(int, const QString &, const QString & = {}) override { return No; }
    int AskYesNoOptOut(bool, int, const QString &, const QString & = {}) override { return No; }
    int AskYesNoCancel(int, const QString &, const QString & = {}) override { return Cancel; }
    int ShowNotice(int, const QString &, const QString & = {}) override { return Cancel; }
};

// One object serves as both the sound player and the shell. It does nothing and reports success.
class Silent final : public SoundPlayer, public Shell
{
public:
    void Play(const QString &) override {}
    bool OpenUrl(const QString &) override { return true; }
    bool RunCommandLine(const QString &) override { return true; }
};

// 256 tariffs of every kind; at the benchmark's moment only a few match,
// the last near the end of the table.
void FillTariffs(TariffTable &table)
{
    // Fills every slot up to Capacity. Start times cycle through 0, 6, 12 and 18 hours by i % 4,
    // and each window ends one second before the next one starts: i = 2 gives 43200 to 64799.
    for (int i = 0; i < TariffTable::Capacity; ++i) {
        rtariff &t = table.Records[size_t(i)];
        t = rtariff();
        t.TariffId = quint16(i + 1);
        t.TariffName = QStringLiteral("Tariff %1").arg(i);
        t.StartTime = (i % 4) * 6 * 3600;
        t.EndTime = t.StartTime + 6 * 3600 - 1;
        t.ChargeUnit = quint8(1 + i % 3);
        // Unit lengths grow with the index, from 30 seconds for tariff 0 to 285 for tariff 255.
        t.UnitSeconds = 30 + i;
        t.ChargeType = quint8(1 + i % 2);
        t.UnitCost = 100 + i;
        t.WhenKind = quint8(1 + i % 7);
        // WhenKind cycles through 1 to 7. Kinds 2 and 5 get fixed values and the other kinds get 1
        // + i % 12.
        t.WhenValue = (t.WhenKind == 2) ? 0x1F : (t.WhenKind == 5 ? 2026 : 1 + i % 12);
        // Days stay between 1 and 28, so every month gives a valid date: i = 30 gives 3 July.
        // WhenDateTo lies ten serial days later.
        t.WhenDate = DateToSerial(QDate(2026, 1 + i % 12, 1 + i % 28));
        t.WhenDateTo = t.WhenDate + 10;
    }
    table.Count = TariffTable::Capacity;
}

struct Fixture
{
    // Member order matters here: Dir and Clock come before Work because Work's initializer reads
    // both of them.
    QTemporaryDir Dir;
    // The clock stands still unless a benchmark advances it.
    SteppedClock Clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0)), 0};
    // Every path lies inside the temporary directory, and formats come from the C locale, so
    // results do not depend on the machine's settings.
    Workspace Work{Workspace::Environment{AppPaths{Dir.path() + QStringLiteral("/data"),
                                                   Dir.path() + QStringLiteral("/t.conf")},
                                          SystemFormats::FromLocale(QLocale::c()),
                                          Dir.path() + QStringLiteral("/config"),
                                          QStringLiteral("/usr/bin/tollbeam")},
                   Clock};
    LanDialUp DialUp;
    NoPrompts Prompts;
    Silent Quiet;
    DesktopHelpers Desktop{
        Quiet, Quiet, QString(),
        DesktopSettings{[] { return false; }, [] { return QString(); }, [] { return QString(); }}};
    // Held by pointer because the engine is created only after the workspace has started and the
    // tariffs are filled.
    std::unique_ptr<TimingEngine> Engine;

    Fixture()
    {
        Work.Start();
        FillTariffs(Work.Tariffs());
        Engine = std::make_unique<TimingEngine>(Work, Clock, DialUp, Prompts, Desktop);
        Engine->SetSaveOnSessionEnd(false);
        Engine->EnumerateDialUpEntries();
        Work.EditDisplay().CurrentProviderName = QStringLiteral("Provider one");
        // One tick in the constructor, so the timed loop never includes the engine's first tick.
        Engine->Tick();
    }
};

void BM_IdleTick(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state) {
        // Each iteration is one simulated second followed by one tick.
        f.Clock.AdvanceMs(1000);
        f.Engine->Tick();
    }
    // Checked after the loop: an idle tick must never start a session.
    if (f.Engine->SessionActive())
        state.SkipWithError("a session started");
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);

void BM_SessionTick(benchmark::State &state)
{
    Fixture f;
    f.Engine->Connect();
    for (auto _ : state) {
        f.Clock.AdvanceMs(1000);
        f.Engine->Tick();
    }
    if (!f.Engine->SessionActive())
        state.SkipWithError("no session");
    f.Engine->Disconnect();
}
BENCHMARK(BM_SessionTick)->Unit(benchmark::kMicrosecond);

// The same tick as the desktop program runs it with volume counting: the
// loopback interface's real counters read, the running segment checked
// against the provider's allowance. The difference to BM_SessionTick is what
// counting the volume costs.
void BM_SessionTickWithVolume(benchmark::State &state)
{
    Fixture f;
    // One read before the loop, so a machine without the loopback counters skips the benchmark
    // instead of timing failures.
    SysfsVolumeMeter meter;
    if (!meter.Read(QStringLiteral("lo"))) {
        state.SkipWithError("/sys/class/net/lo/statistics is not readable");
        return;
    }
    // The interface name comes from a lambda that always answers "lo".
    SessionUsage usage(meter, [] { return QStringLiteral("lo"); });
    f.Engine->SetSessionUsage(&usage);
    // An allowance of 2^40 = 1099511627776 bytes for the provider the fixture selected.
    WriteAllowance(f.Work.Store(), QStringLiteral("Provider one"), {quint64(1) << 40, 1});
    AllowanceWatch watch(f.Work, usage, f.Clock);
    f.Engine->Connect();
    for (auto _ : state) {
        f.Clock.AdvanceMs(1000);
        f.Engine->Tick();
        watch.Second(QStringLiteral("Provider one"));
    }
    if (!f.Engine->SessionActive() || !usage.Running())
        state.SkipWithError("no session");
    f.Engine->Disconnect();
    // Detached before usage is destroyed. The locals die before f, and the engine inside f would
    // otherwise keep a pointer to a destroyed object.
    f.Engine->SetSessionUsage(nullptr);
}
BENCHMARK(BM_SessionTickWithVolume)->Unit(benchmark::kMicrosecond);

void BM_SelectTariff256(benchmark::State &state)
{
    auto table = std::make_unique<TariffTable>();
    FillTariffs(*table);
    QDateTime moment(QDate(2026, 3, 2), QTime(12, 0));
    int matched = 0;
    for (auto _ : state) {
        // Moving one second per call gives SelectTariff a new moment each time.
        moment = moment.addSecs(1);
        const int index = SelectTariff(*table, moment);
        matched += index != NoTariffMatches;
        benchmark::DoNotOptimize(index);
    }
    // The fraction of calls that found a tariff.
    state.counters["matched"] = double(matched) / double(state.iterations());
}
BENCHMARK(BM_SelectTariff256)->Unit(benchmark::kMicrosecond);

} // namespace

// Unlike the other benchmark programs, this one uses the plain Google Benchmark main and creates
// no QCoreApplication.
BENCHMARK_MAIN();
