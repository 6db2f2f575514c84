// Start-up of the desktop program: the main window built over a data folder
// with a full call log and shown, and the memory it holds once idle. Runs on
// the offscreen platform unless a display platform is chosen.

#include "base/core/desktophelpers.h"
#include "base/core/prompter.h"
#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupfactory.h"
#include "base/platform/clock.h"
#include "base/platform/helpviewer.h"
#include "base/platform/shell.h"
#include "base/platform/soundplayer.h"
#include "base/timing/timingengine.h"
#include "gui/core/mainform.h"
#include "gui/core/programtools.h"
#include "gui/core/toolstores.h"
#include "gui/platform/qtsystemtray.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <memory>

namespace {

// Answers every question as a user who wants to get on: no dialogs.
class QuietPrompter final : public Prompter
{
public:
    int AskYesNo(int, const QString &, const QString &) override { return Yes; }
    int AskYesNoOptOut(bool, int, const QString &, const QString &) override { return Yes; }
    int AskYesNoCancel(int, const QString &, const QString &) override { return Yes; }
    int ShowNotice(int, const QString &, const QString &) override { return Cancel; }
};

class SilentPlayer final : public SoundPlayer
{
public:
    void Play(const QString &) override {}
};

class InertShell final : public Shell
{
public:
    bool OpenUrl(const QString &) override { return true; }
    bool RunCommandLine(const QString &) override { return true; }
};

class NoHelp final : public HelpViewer
{
public:
    void ShowHelpTopic(const QString &) override {}
};

// Resident memory of this process in KiB.
long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Milliseconds since this process started.
double MillisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Field 22 of the whole line (starttime) is field 20 after the name.
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Program
{
    QTemporaryDir Dir;
    Workspace::Environment Env;
    SystemClock Clock;
    QuietPrompter Prompts;
    SilentPlayer Sounds;
    InertShell Shell;
    NoHelp Help;
    QtSystemTray Tray;
    DesktopHelpers Desktop{
        Sounds, Shell, QString(),
        DesktopSettings{[] { return false; }, [] { return QString(); }, [] { return QString(); }}};

    Program()
    {
        Env.Paths = AppPaths{Dir.path() + QStringLiteral("/data"),
                             Dir.path() + QStringLiteral("/tollbeam.conf")};
        Env.System = SystemFormats::FromLocale(QLocale::system());
        Env.AutostartHome = Dir.path() + QStringLiteral("/config");
        Env.ProgramPath = QStringLiteral("/usr/bin/tollbeam");
        // A data folder as a long-used install has it: a full call log.
        Workspace work(Env, Clock);
        work.Start();
        MakeDefaultUserTable(work.Users(), Clock.Today());
        CallLogTable &log = work.CallLog();
        const QDateTime first = Clock.Now().addDays(-400);
        for (int i = 0; i < CallLogTable::Capacity; ++i) {
            rcalllog &e = log.Records[size_t(i)];
            e.StartStamp = CallStamp::FromDateTime(first.addSecs(qint64(i) * 2000));
            e.EndStamp = CallStamp::FromDateTime(first.addSecs(qint64(i) * 2000 + 600));
            e.LogProvider = 0;
            e.LogDuration = 600;
            e.LogCost = 1500;
            e.LogUser = QStringLiteral("Administrator");
        }
        log.Count = CallLogTable::Capacity;
        work.Providers().Records[0] = NewProvider(QStringLiteral("Demo Mobile"), Clock.Today());
        work.Providers().Count = 1;
        work.SaveAllDataFiles();
    }

    // A running main window with what it stands on; members are destroyed
    // window first.
    struct Started
    {
        std::unique_ptr<Workspace> Work;
        std::unique_ptr<DialUpService> DialUp;
        std::unique_ptr<TimingEngine> Engine;
        std::unique_ptr<ToolStores> Tools;
        std::unique_ptr<TMainForm> Window;
    };

    // Builds and shows the main window over the demo phone book.
    Started Show()
    {
        Started s;
        s.Work = std::make_unique<Workspace>(Env, Clock);
        s.DialUp = MakeDialUpService(QStringLiteral("simulated"), nullptr);
        s.Engine = std::make_unique<TimingEngine>(*s.Work, Clock, *s.DialUp, Prompts, Desktop);
        s.Tools = std::make_unique<ToolStores>(*s.Work);
        s.Window = std::make_unique<TMainForm>(
            MainServices{*s.Work, Prompts, Desktop, Help, *s.Engine, *s.DialUp, *s.Tools, Tray},
            ProgramTools());
        s.Window->show();
        QElapsedTimer waited;
        waited.start();
        while ((!s.Window->windowHandle() || !s.Window->windowHandle()->isExposed()) &&
               waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return s;
    }
};

Program *TheProgram = nullptr;

void BM_MainWindowStartup(benchmark::State &state)
{
    for (auto _ : state) {
        auto started = TheProgram->Show();
        benchmark::DoNotOptimize(started.Window.get());
        state.PauseTiming();
        started = {};
        state.ResumeTiming();
    }
}

// One measurement, not a loop: from the process's start to its first main
// window on screen (the time before main, the application object and the
// window; the benchmark's own data preparation is left out), and the memory
// held a second later while idle.
double PreMainMs = -1;
double ApplicationMs = -1;

void BM_ProcessStartToShownAndIdleRss(benchmark::State &state)
{
    static double windowMs = -1;
    static long idleKiB = -1;
    static Program::Started started;
    if (!started.Window) {
        QElapsedTimer timer;
        timer.start();
        started = TheProgram->Show();
        windowMs = double(timer.nsecsElapsed()) / 1e6;
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
        idleKiB = ResidentKiB();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(windowMs);
    state.counters["start_to_shown_ms"] = PreMainMs + ApplicationMs + windowMs;
    state.counters["window_ms"] = windowMs;
    state.counters["idle_rss_KiB"] = double(idleKiB);
}
BENCHMARK(BM_ProcessStartToShownAndIdleRss)->Iterations(1);
BENCHMARK(BM_MainWindowStartup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    PreMainMs = MillisecondsSinceProcessStart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    ApplicationMs = double(timer.nsecsElapsed()) / 1e6;
    Program program;
    TheProgram = &program;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
