/*
 * Tests the main window through a harness that supplies a fake clock, a scripted prompter, a
 * recording help viewer, a sound recorder and a workspace rooted in a temporary directory. Qt Test
 * calls init before each test function, so every test starts with a fresh, empty directory. Most
 * tests open the window, swap real tools for FakeTool windows, trigger commands, and then check
 * captions, toolbars, prompts, stored settings or alarm alerts. Some tests build two harnesses on
 * the same directory one after the other, to show that a setting written when the first window
 * closes is read by the next one.
 */
#include "base/alarms/alarmkinds.h"
#include "base/core/dateserial.h"
#include "base/core/desktophelpers.h"
#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "base/timing/timingengine.h"
#include "base/timing/timingtexts.h"
#include "gui/alarms/alertmessage.h"
#include "gui/calllog/nettimertool.h"
#include "gui/core/lefttoolbar.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/core/mainwiring.h"
#include "gui/dnc/dnctool.h"
#include "gui/hotweb/hotwebtool.h"
#include "gui/nettools/nettools.h"
#include "support/fakeclock.h"
#include "support/fakedesktop.h"
#include "support/fakedialup.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"
#include "support/recordinghelpviewer.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <limits>
#include <memory>

namespace {

// A tool window that refuses to close while told to.
class FakeTool : public QWidget
{
public:
    using QWidget::QWidget;
    // While true, closeEvent ignores every close request, so the main window cannot replace this
    // tool; openToolRules turns it on and off.
    bool Refuse = false;

protected:
    // Ignoring the event makes QWidget::close return false and leaves the widget open; accepting
    // it lets the close go ahead.
    void closeEvent(QCloseEvent *event) override
    {
        if (Refuse)
            event->ignore();
        else
            event->accept();
    }
};

// Every tool of the window's registry, each as a fake window.
void RegisterFakeTools(TMainForm &window)
{
    // Replaces every tool factory with one that builds a FakeTool parented to the given widget, so
    // opening any tool builds no real tool window and Qt parenting frees it.
    for (const ToolDescriptor &tool : window.Tools().Registry())
        window.RegisterTool(tool.Id, [](QWidget *parent) { return new FakeTool(parent); });
}

using Harness = MainHarness;

} // namespace

// Qt Test suite for the main window, its tool switching, its toolbars and menus, its exit prompts,
// its stored view settings and its alarm checks.
class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstStartWritesFilesAndShowsNoticeOnce();
    void rightsComeFromTheSignedInUser();
    void openToolRules();
    void toolbarsFollowTheTool_data();
    void toolbarsFollowTheTool();
    void howToUseTopicFollowsTheTool();
    void unbuiltToolsAreNotOffered();
    void confirmExitFlows();
    void failedSaveIsReported();
    void viewTogglesAreStored();
    void buttonColumnScrolls();
    void busyAnimationTurns();
    void clockLineEverySecond();
    void titleFollowsTheSession_data();
    void titleFollowsTheSession();
    void closingEndsTheHelp();
    void everyAlarmKindFiresThroughTheTick_data();
    void everyAlarmKindFiresThroughTheTick();
    void handEditedPlacementStaysOnScreen();

private:
    // Held by unique_ptr so init can replace it before each test; the old QTemporaryDir removes
    // its directory when destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMainForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestMainForm::firstStartWritesFilesAndShowsNoticeOnce()
{
    // The harness is given only a path, so it takes its default clock and services and starts with
    // an empty data folder.
    Harness h(m_dir->path());
    auto window = h.Open();
    // Expected names and exact byte sizes of the data files written on a first start; any change
    // in what is written shows up as a size mismatch.
    const struct
    {
        const char *name;
        qint64 size;
    } files[] = {{"Providers.data", 59402},
                 {"Log.data", 1703946},
                 {"Tariffs.data", 40970},
                 {"Alerts.data", 172042},
                 {"Users.data", 53258}};
    for (const auto &f : files) {
        const QFileInfo info(h.env.Paths.DataDir + u'/' + QLatin1String(f.name));
        QVERIFY2(info.exists(), f.name);
        QCOMPARE(info.size(), f.size);
    }
    QCOMPARE(h.work.User().Name, QStringLiteral("Administrator"));

    // The notice comes once the event loop runs, and only once per run.
    QTRY_COMPARE(h.prompter.CallCount(), qsizetype(1));
    // Only one prompt has been made, so the last call is the no-accounts notice.
    const ScriptedPrompter::Call notice = h.prompter.LastCall();
    QCOMPARE(notice.variant, ScriptedPrompter::VariantNotice);
    QCOMPARE(notice.kind, int(Prompter::Information));
    QVERIFY(notice.text.startsWith(
        QStringLiteral("Tollbeam couldn't locate any valid dialup accounts on your system.\r")));
    QVERIFY(notice.helpTopic.endsWith(QStringLiteral("Providers.htm")));
    // The engine keeps a flag that the notice was shown; the check after showing the window
    // confirms no second notice appears.
    QVERIFY(h.engine.NoAccountsNoticeShown());
    // Without a dial-up entry the manual timer is ready at once.
    QCOMPARE(h.work.Display().CurrentProviderName, TimingTexts::Lan());
    QVERIFY(h.engine.Controls().ConnectEnabled());
    QVERIFY(window->Commands().Connect->isEnabled());
    window->show();
    // Lets queued events run, so a second notice would have had time to be counted.
    QTest::qWait(20);
    QCOMPARE(h.prompter.CallCount(), qsizetype(1));
    // The first show plays the welcome sound.
    QVERIFY(!h.sounds.Played().isEmpty());
    QVERIFY(h.sounds.Played().first().endsWith(QStringLiteral("welcome.wav")));
}

// Loading the log-in users on an empty folder creates a default administrator, and the window
// signs that user in with every edit right.
void TestMainForm::rightsComeFromTheSignedInUser()
{
    Harness h(m_dir->path());
    // The log-in step makes the default administrator before the main window.
    const LoginUsers login = LoadLoginUsers(h.work.Files(), h.clock.Today());
    QVERIFY(login.Created);
    auto window = h.Open();
    QCOMPARE(h.work.User().Name, QStringLiteral("Administrator"));
    QVERIFY(h.work.User().IsAdmin);
    QVERIFY(h.work.User().MayEditTariffs && h.work.User().MayEditProviders &&
            h.work.User().MayEditAlarms && h.work.User().MayEditCallLog);
}

// Checks that a tool's factory runs only when the tool is not already open, and that a refused
// close keeps the current tool and its button state.
void TestMainForm::openToolRules()
{
    Harness h(m_dir->path());
    auto window = h.Open();
    int created = 0;
    QPointer<FakeTool> ping;
    // Captures created and ping by reference. The QPointer clears itself when the FakeTool is
    // deleted, which the QTRY_VERIFY below waits for.
    window->RegisterTool(ToolKind::Ping, [&](QWidget *parent) {
        ++created;
        ping = new FakeTool(parent);
        return ping.data();
    });
    window->RegisterTool(ToolKind::TraceRoute,
                         [&](QWidget *parent) { return new FakeTool(parent); });

    window->OpenTool(ToolKind::Ping);
    QVERIFY(window->Tools().Exists(ToolKind::Ping));
    QCOMPARE(created, 1);
    // The caption is padded with 14 spaces before the program name and the tool's title.
    QCOMPARE(window->Caption(), QString(14, u' ') + QStringLiteral("Tollbeam - Ping"));
    QVERIFY(window->LeftBar().ToolButton(ToolKind::Ping)->isChecked());

    // Opening the open tool again changes nothing.
    window->OpenTool(ToolKind::Ping);
    QCOMPARE(created, 1);

    // A tool that refuses to close keeps the next one out.
    ping->Refuse = true;
    // Ping ignores its close, so TraceRoute's factory result never becomes the open tool and its
    // button stays unchecked.
    window->OpenTool(ToolKind::TraceRoute);
    QVERIFY(window->Tools().Exists(ToolKind::Ping));
    QVERIFY(!window->Tools().Exists(ToolKind::TraceRoute));
    QVERIFY(!window->LeftBar().ToolButton(ToolKind::TraceRoute)->isChecked());

    ping->Refuse = false;
    window->OpenTool(ToolKind::TraceRoute);
    QVERIFY(!window->Tools().Exists(ToolKind::Ping));
    QVERIFY(window->Tools().Exists(ToolKind::TraceRoute));
    // The old tool may be freed only after the event loop runs, so the check retries until the
    // pointer clears.
    QTRY_VERIFY(ping.isNull()); // freed after closing
    QVERIFY(!window->LeftBar().ToolButton(ToolKind::Ping)->isChecked());
    QCOMPARE(window->Caption(), QString(14, u' ') + QStringLiteral("Tollbeam - Trace Route"));
}

// One row per tool. The timer shows the main bar and the timer menu; every other tool shows the
// supplementary bar instead. HotWeb adds its own bar, the folders menu and its open item, and
// D.N.C. adds its bar and open item.
void TestMainForm::toolbarsFollowTheTool_data()
{
    QTest::addColumn<ToolId>("kind");
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("sup");
    QTest::addColumn<bool>("hotweb");
    QTest::addColumn<bool>("dnc");
    QTest::addColumn<bool>("timerMenu");
    QTest::newRow("Internet Timer")
        << ToolKind::InternetTimer << true << false << false << false << true;
    QTest::newRow("HotWeb") << ToolKind::HotWeb << false << true << true << false << false;
    QTest::newRow("D.N.C.") << ToolKind::DomainChecker << false << true << false << true << false;
    QTest::newRow("Ping") << ToolKind::Ping << false << true << false << false << false;
}

void TestMainForm::toolbarsFollowTheTool()
{
    QFETCH(ToolId, kind);
    QFETCH(bool, main);
    QFETCH(bool, sup);
    QFETCH(bool, hotweb);
    QFETCH(bool, dnc);
    QFETCH(bool, timerMenu);
    Harness h(m_dir->path());
    auto window = h.Open();
    RegisterFakeTools(*window);
    window->OpenTool(kind);
    MainCommands &c = window->Commands();
    // isVisibleTo(window) judges visibility relative to the window, so the checks work even though
    // the window is never shown.
    const auto bar = [&window](const char *name) {
        return Child<QToolBar>(window.get(), QLatin1String(name))->isVisibleTo(window.get());
    };
    const auto menu = [&window](const char *name) {
        // A menu is judged by its menuAction, since that action is what shows or hides the entry
        // in the menu bar.
        return Child<QMenu>(window.get(), QLatin1String(name))->menuAction()->isVisible();
    };
    const auto item = [&window](const char *name) {
        return Child<QAction>(window.get(), QLatin1String(name))->isVisible();
    };
    QCOMPARE(c.ToolbarMain()->isVisibleTo(window.get()), main);
    QCOMPARE(c.ToolbarSup()->isVisibleTo(window.get()), sup);
    QCOMPARE(bar("ToolbarHotWeb"), hotweb);
    QCOMPARE(bar("ToolbarDNC"), dnc);
    QCOMPARE(menu("TimerMenu"), timerMenu);
    // The folders menu is expected to follow the same row value as the HotWeb bar.
    QCOMPARE(menu("FoldersMenu"), hotweb);
    QCOMPARE(item("OpenHotWebFile"), hotweb);
    QCOMPARE(item("OpenDncFile"), dnc);
}

// The topic follows the open tool; Welcome.htm is used both with no tool open and for the Internet
// Timer.
void TestMainForm::howToUseTopicFollowsTheTool()
{
    Harness h(m_dir->path());
    auto window = h.Open();
    RegisterFakeTools(*window);
    QCOMPARE(window->HowToUseTopic(), QStringLiteral("Welcome.htm"));
    window->OpenTool(ToolKind::Ping);
    window->Commands().HowToUse->trigger();
    // Triggering HowToUse sends the current topic to the recording help viewer, whose last entry
    // is checked.
    QCOMPARE(h.help.Topics().last(), QStringLiteral("Using Tollbeam\\Ping\\Using Ping.htm"));
    window->OpenTool(ToolKind::InternetTimer);
    QCOMPARE(window->HowToUseTopic(), QStringLiteral("Welcome.htm"));
    window->OpenTool(ToolKind::DomainChecker);
    QCOMPARE(
        window->HowToUseTopic(),
        QStringLiteral("Using Tollbeam\\Domain Name Checker\\Using the Domain Name Checker.htm"));
}

// Only Ping has a factory here, so HotWeb's button and menu action stay disabled, and asking to
// open it leaves no tool open.
void TestMainForm::unbuiltToolsAreNotOffered()
{
    Harness h(m_dir->path());
    auto window = h.Open();
    window->RegisterTool(ToolKind::Ping, [](QWidget *parent) { return new FakeTool(parent); });
    QVERIFY(window->LeftBar().ToolButton(ToolKind::Ping)->isEnabled());
    QVERIFY(!window->LeftBar().ToolButton(ToolKind::HotWeb)->isEnabled());
    QVERIFY(!window->Commands().OpenAction(ToolKind::HotWeb)->isEnabled());
    window->OpenTool(ToolKind::HotWeb);
    // An invalid open kind means the request was dropped and no tool window was made.
    QVERIFY(!window->Tools().OpenKind().IsValid());
    // The disabled button and menu item say why; a built one is just named.
    const QString hotWebTip = window->LeftBar().ToolButton(ToolKind::HotWeb)->toolTip();
    QVERIFY2(hotWebTip.contains(QStringLiteral("not available")), qPrintable(hotWebTip));
    QCOMPARE(window->Commands().OpenAction(ToolKind::HotWeb)->toolTip(), hotWebTip);
    QVERIFY(!window->LeftBar()
                 .ToolButton(ToolKind::Ping)
                 ->toolTip()
                 .contains(QStringLiteral("not available")));
}

// The inner block ensures the first harness and window are destroyed, and the opt-out stored,
// before the settings file is read.
void TestMainForm::confirmExitFlows()
{
    {
        Harness h(m_dir->path());
        auto window = h.Open();
        // Waiting for the notice first makes sure the queued answer below goes to the exit
        // question, not to the notice.
        QTRY_COMPARE(h.prompter.CallCount(), qsizetype(1)); // the no-accounts notice
        window->show();

        // "No" keeps the program running.
        h.prompter.Queue(Prompter::No);
        // close returns false because the scripted No answer makes the window ignore its close
        // event.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        const ScriptedPrompter::Call asked = h.prompter.LastCall();
        QCOMPARE(asked.variant, ScriptedPrompter::VariantYesNoOptOut);
        QCOMPARE(asked.text, QStringLiteral("Are you sure you want to exit Tollbeam?"));
        QCOMPARE(asked.kind, int(Prompter::Confirmation));
        QVERIFY(!asked.ticked);
        QVERIFY(asked.helpTopic.endsWith(QStringLiteral("Exit TBM.htm")));

        // Ticking the box and answering Yes exits and stores the choice.
        h.prompter.Queue(Prompter::Yes + Prompter::OptOutOffset);
        // Adding OptOutOffset to Yes tells the prompter to report the opt-out box as ticked along
        // with the Yes answer.
        QVERIFY(window->close());
    }
    // The default of true in value_or means a missing key would fail the check; only a stored
    // false passes.
    SettingsStore store(TestEnvironment(m_dir->path()).Paths.ConfigFile);
    QCOMPARE(store.Read(SettingsKeys::Main::ConfirmExit).value_or(QVariant(true)).toBool(), false);

    // The next run exits without asking.
    Harness h(m_dir->path());
    auto window = h.Open();
    window->show();
    QTest::qWait(10);
    // An unchanged call count after close proves no confirmation was asked.
    const qsizetype before = h.prompter.CallCount();
    QVERIFY(window->close());
    QCOMPARE(h.prompter.CallCount(), before);
}

// Checks that failed saves on close are reported as a warning naming the file and do not change
// the in-memory data.
void TestMainForm::failedSaveIsReported()
{
    Harness h(m_dir->path());
    auto window = h.Open();
    QTRY_COMPARE(h.prompter.CallCount(), qsizetype(1));
    // Turning confirmation off makes the first prompt after the notice the save warning.
    h.work.Settings().ConfirmExit = false;
    // The data folder turns into a plain file: every save must fail.
    QVERIFY(QDir(h.env.Paths.DataDir).removeRecursively());
    // A file created where the data folder was makes every write into that folder fail.
    QFile blocker(h.env.Paths.DataDir);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const int providersBefore = h.work.Providers().Count;
    QVERIFY(window->close());
    QVERIFY(h.prompter.CallCount() >= 2);
    // Call 0 is the no-accounts notice, so call 1 is the first warning from the failed save.
    const ScriptedPrompter::Call warning = h.prompter.Calls().at(1);
    QCOMPARE(warning.variant, ScriptedPrompter::VariantNotice);
    QCOMPARE(warning.kind, int(Prompter::Warning));
    QVERIFY(warning.text.contains(QStringLiteral("Providers.data")));
    // The provider count in memory is unchanged after the save fails.
    QCOMPARE(h.work.Providers().Count, providersBefore);
}

// Hides the title bar in one run, closes so the choice is stored, then checks a second run starts
// with it hidden while the status bar stays checked.
void TestMainForm::viewTogglesAreStored()
{
    {
        Harness h(m_dir->path());
        auto window = h.Open();
        h.work.Settings().ConfirmExit = false;
        window->show();
        QWidget *title = window->findChild<QWidget *>(QStringLiteral("PanelTitleBar"));
        QVERIFY(title && title->isVisible());
        window->Commands().ViewTitleBar->trigger();
        QVERIFY(!title->isVisible());
        QVERIFY(!window->Commands().ViewTitleBar->isChecked());
        QVERIFY(window->close());
    }
    Harness h(m_dir->path());
    auto window = h.Open();
    window->show();
    QWidget *title = window->findChild<QWidget *>(QStringLiteral("PanelTitleBar"));
    QVERIFY(!title->isVisible());
    QVERIFY(!window->Commands().ViewTitleBar->isChecked());
    QVERIFY(window->Commands().ViewStatusBar->isChecked());
}

// A window 186 px tall cannot show the whole button column, so only scrolling down is possible at
// first.
void TestMainForm::buttonColumnScrolls()
{
    Harness h(m_dir->path());
    auto window = h.Open();
    window->resize(640, 186); // too short for the whole column
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    LeftToolBar &bar = window->LeftBar();
    QCOMPARE(bar.ColumnTop(), 0);
    QVERIFY(!bar.ScrollUpButton()->isEnabled());
    QVERIFY(bar.ScrollDownButton()->isEnabled());
    // Scrolling up at the top is a no-op; the column top stays 0.
    bar.ScrollUp(); // already at the top
    QCOMPARE(bar.ColumnTop(), 0);
    for (int i = 0; i < 12; ++i)
        bar.ScrollDown();
    // Ten steps of 19 px reach -190; the next would pass -201.
    QCOMPARE(bar.ColumnTop(), -190);
    // After twelve ScrollDown calls the top stops at -190, and one ScrollUp moves it back 19 px to
    // -171.
    QVERIFY(bar.ScrollUpButton()->isEnabled());
    bar.ScrollUp();
    QCOMPARE(bar.ColumnTop(), -171);
}

// Compares two grabs of the animation widget; the 350 ms wait gives the running animation time to
// change its frame.
void TestMainForm::busyAnimationTurns()
{
    Harness h(m_dir->path());
    auto window = h.Open();
    auto *animation = window->findChild<QWidget *>(QStringLiteral("pbMainAnim"));
    QVERIFY(animation);
    window->StartBusyAnimation();
    QTest::qWait(350);
    const QImage running = animation->grab().toImage();
    window->StopBusyAnimation();
    const QImage idle = animation->grab().toImage();
    QVERIFY(running != idle);
}

// One Tick formats the harness's default clock time into the clock line, and the ClockPanel label
// shows that same text.
void TestMainForm::clockLineEverySecond()
{
    Harness h(m_dir->path());
    auto window = h.Open();
    h.engine.Tick();
    QCOMPARE(h.work.Display().ClockText, QStringLiteral("3:05:09 pm - Wed, 16 December 2026"));
    auto *clock = window->findChild<QLabel *>(QStringLiteral("ClockPanel"));
    QCOMPARE(clock->text(), h.work.Display().ClockText);
}

void TestMainForm::titleFollowsTheSession_data()
{
    QTest::addColumn<bool>("timeInCaption");
    QTest::newRow("time in caption") << true;
    QTest::newRow("plain caption") << false;
}

// The main window's own title changes with every tick of a session, while
// the program's name (which the desktop adds to every dialog's title) stays.
void TestMainForm::titleFollowsTheSession()
{
    // Each row runs the test with the time-on-title setting on or off.
    QFETCH(bool, timeInCaption);
    Harness h(m_dir->path());
    auto window = h.Open();
    // Set after Open, so the value must be read on each tick rather than once at start.
    h.work.Settings().ShowConnectionTimeOnTitle = timeInCaption;
    QTRY_COMPARE(h.prompter.CallCount(), qsizetype(1)); // the no-accounts notice
    const QString programName = QGuiApplication::applicationDisplayName();
    const QString before = window->windowTitle();

    h.engine.Connect();
    QVERIFY(h.engine.SessionActive());
    QStringList titles;
    // Three one-second ticks, collecting the window title after each.
    for (int i = 0; i < 3; ++i) {
        h.clock.AdvanceSeconds(1);
        h.engine.Tick();
        titles.append(window->windowTitle());
    }
    if (timeInCaption) {
        // With the time in the caption the duration changes each second, so the three titles are
        // all distinct: the set has as many entries as the list.
        QCOMPARE(titles.size(), QSet<QString>(titles.begin(), titles.end()).size());
        QVERIFY2(titles.last().endsWith(QStringLiteral(" - ") + TimingTexts::Lan()),
                 qPrintable(titles.last()));
        QVERIFY(titles.last().startsWith(h.work.Display().DurationText));
    } else {
        // Without the time in the caption, the title is the plain program title.
        QCOMPARE(titles.last(), QStringLiteral("Tollbeam 2"));
    }
    QVERIFY(titles.last() != before);
    // Changing the window title must not change the application display name used in dialog
    // titles.
    QCOMPARE(QGuiApplication::applicationDisplayName(), programName);
    h.engine.Disconnect();
}

// Closing the program closes an open help window, which would otherwise
// keep the process running.
void TestMainForm::closingEndsTheHelp()
{
    Harness h(m_dir->path());
    auto window = h.Open();
    window->show();
    QCOMPARE(h.help.Closes(), 0);
    // Exit confirmation is on by default, so a Yes answer is queued for it.
    h.prompter.Queue(Prompter::Yes); // "Are you sure you want to exit Tollbeam?"
    QVERIFY(window->close());
    QCOMPARE(h.help.Closes(), 1);
}

// Adds one row for every alarm kind from FirstAlarmKind to LastAlarmKind inclusive.
void TestMainForm::everyAlarmKindFiresThroughTheTick_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = FirstAlarmKind; kind <= LastAlarmKind; ++kind)
        QTest::addRow("kind %d", kind) << kind;
}

// Each kind the alarm editor offers fires in the running program: the main
// window's one-second tick runs the check and the alert window shows the
// kind's message, a few seconds into a session timed by hand.
void TestMainForm::everyAlarmKindFiresThroughTheTick()
{
    QFETCH(int, kind);
    Harness h(m_dir->path());
    Workspace &w = h.work;
    auto window = h.Open();
    // Lives until the end of the test, covering the ticks that must fire the alarm.
    AlarmWiring alarms(*window, h.clock);
    QTRY_COMPARE(h.prompter.CallCount(), qsizetype(1)); // the no-accounts notice

    // Adding B creates provider record 1 next to record 0, the LAN entry.
    h.engine.AddProvider(QStringLiteral("B"));
    rprovider &a = w.Providers().Records[0];
    rprovider &b = w.Providers().Records[1];
    QCOMPARE(a.ProviderName, TimingTexts::Lan());
    const double today = DateToSerial(h.clock.Today());
    a.DayDate = a.MonthDate = today;
    ruser &user = w.Users().Records[0];
    w.SignIn(user.LoginName);
    // Every second costs 1.00.
    rtariff perSecond;
    perSecond.TariffId = 1;
    perSecond.TariffName = QStringLiteral("Day");
    perSecond.EndTime = 15 * 3600 + 5 * 60 + 59;
    perSecond.ChargeUnit = 2; // seconds
    perSecond.UnitSeconds = 1;
    perSecond.ChargeType = 1;
    perSecond.UnitCost = 10000;
    perSecond.WhenKind = 1;
    rtariff evening = perSecond;
    evening.TariffId = 2;
    evening.TariffName = QStringLiteral("Evening");
    evening.StartTime = 15 * 3600 + 6 * 60;
    evening.EndTime = 86399;
    w.Tariffs().Records[0] = perSecond;
    w.Tariffs().Records[1] = evening;
    w.Tariffs().Count = 2;

    ralert alarm;
    alarm.AlarmActive = true;
    alarm.AlarmDescription = QStringLiteral("kind");
    alarm.TriggerKind = kind;
    // By default the time threshold is 100 hours and the cost threshold is the largest Money
    // value, so only the threshold the kind sets below can be reached.
    alarm.TriggerTime = 3600 * 100;
    alarm.TriggerCost = std::numeric_limits<Money>::max();
    // Each case places its limit three seconds or 3.00 away. For example, kind 3 uses 1000 stored
    // seconds plus 3 = 1003, kind 6 uses 50000 + 20000 + 3 × 10000 = 100000, kind 7 uses 3597 of
    // 3600 allowed seconds, and kind 9 uses 3597 of a one-hour monthly cap.
    switch (kind) {
    case 1:
        alarm.TriggerTime = 3;
        break;
    case 2:
        alarm.TriggerCost = 3 * 10000;
        break;
    case 3:
        a.TodateSeconds = 1000;
        alarm.TriggerTime = 1003;
        break;
    case 4:
        a.TodateCost = 50000;
        alarm.TriggerCost = 80000;
        break;
    case 5:
        a.TodateSeconds = 1000;
        b.TodateSeconds = 500;
        alarm.TriggerTime = 1503;
        break;
    case 6:
        a.TodateCost = 50000;
        b.TodateCost = 20000;
        alarm.TriggerCost = 100000;
        break;
    case 7:
        user.LimitOn = true;
        user.MaxSeconds = 3600;
        user.TotalSeconds = 3597;
        break;
    case 8:
        user.TotalSeconds = 3000;
        alarm.TriggerTime = 3003;
        break;
    case 9:
        a.MonthlyMaxHours = 1;
        a.MonthSeconds = 3597;
        break;
    case 10:
        // The evening tariff starts within the minute the check looks ahead.
        break;
    }
    // The alarm goes into record 0, and the count is set to 1 so that it is the only alarm
    // checked.
    w.Alerts().Records[0] = alarm;
    w.Alerts().Count = 1;

    h.engine.Connect();
    QVERIFY(h.engine.SessionActive());
    // Four one-second ticks, so a limit three seconds away is passed inside the loop.
    for (int second = 0; second < 4; ++second) {
        h.clock.AdvanceSeconds(1);
        h.engine.Tick();
    }
    TAlertMessage *shown = nullptr;
    // Keeps the last visible alert window found; hidden ones are skipped.
    for (TAlertMessage *alert :
         window->findChildren<TAlertMessage *>(QStringLiteral("AlertMessage")))
        shown = alert->isVisible() ? alert : shown;
    QVERIFY2(shown, "no alert window after four seconds");
    // The shown message must be exactly the text AlarmKindOf gives for this kind.
    QCOMPARE(Child<QLabel>(shown, "LabelMessage")->text(), AlarmKindOf(kind).Message);
    shown->close();
    h.engine.Disconnect();
}

// Placement values edited by hand to the ends of their range give a window
// on the screen no larger than it, not an overflow.
void TestMainForm::handEditedPlacementStaysOnScreen()
{
    // Writes the extreme placement values into the config file before Open, so the window reads
    // them when it is built.
    Harness h(m_dir->path());
    {
        SettingsStore store(h.env.Paths.ConfigFile);
        store.Write(SettingsKeys::Main::Top, std::numeric_limits<int>::max());
        store.Write(SettingsKeys::Main::Left, std::numeric_limits<int>::min());
        store.Write(SettingsKeys::Main::Width, std::numeric_limits<int>::max());
        store.Write(SettingsKeys::Main::Height, std::numeric_limits<int>::max());
        // Sync must succeed so the values are on disk before the window reads them.
        QVERIFY(store.Sync().Ok);
    }
    auto window = h.Open();
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect room = screen->availableGeometry();
    // The window must overlap the screen's available area. Its size may exceed that area only if
    // its minimum size is larger.
    QVERIFY(room.intersects(window->geometry()));
    QVERIFY(window->width() <= qMax(room.width(), window->minimumWidth()));
    QVERIFY(window->height() <= qMax(room.height(), window->minimumHeight()));
}

// Creates the application object and runs every private slot as a test; the moc include supplies
// the meta-object code for the classes declared in this file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
