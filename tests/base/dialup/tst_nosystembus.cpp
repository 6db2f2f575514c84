// A machine without a reachable system bus (a container, a sandbox, a
// minimal install): the dial-up service built as the program builds it
// settles as absent at once, and the program offers the LAN timer and says
// that there are no dial-up accounts, as on a machine without NetworkManager.

#include "base/dialup/dialupfactory.h"
#include "base/timing/enginefixture.h"
#include "base/timing/timingtexts.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <memory>

class TestNoSystemBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lanTimerAndNoticeAtOnce();
};

void TestNoSystemBus::initTestCase()
{
    // Before the first use of the system bus in this process.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tollbeam-test/system_bus_socket");
}

void TestNoSystemBus::lanTimerAndNoticeAtOnce()
{
    QTemporaryDir dir;
    FakeClock clock(At(2026, 3, 2, 12, 0));
    Workspace work(TestEnvironment(dir.path(), PlainFormats()), clock);
    ScriptedPrompter prompts;
    RecordingSoundPlayer player;
    RecordingShell shell;
    DesktopHelpers desktop(
        player, shell, QStringLiteral("/snd"),
        DesktopSettings{[] { return true; }, [] { return QString(); }, [] { return QString(); }});
    const std::unique_ptr<DialUpService> backend =
        MakeDialUpService(QStringLiteral("networkmanager"), nullptr, nullptr, {});
    TimingEngine engine(work, clock, *backend, prompts, desktop);
    work.Start();
    engine.EnumerateDialUpEntries();
    engine.UpdateDisplay();
    engine.PollConnection();

    const auto noticed = [&] {
        for (const ScriptedPrompter::Call &call : prompts.Calls()) {
            if (call.text == TimingTexts::NoAccounts())
                return true;
        }
        return false;
    };
    QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired() &&
           !(backend->Settled() && engine.Controls().CommandsAvailable && noticed())) {
        QTest::qWait(100);
        clock.AdvanceMs(1000);
        engine.Tick();
    }
    QVERIFY(backend->Settled());
    QVERIFY(noticed());
    QVERIFY(engine.Controls().CommandsAvailable);
    QVERIFY(!engine.DialMode());
    QCOMPARE(work.Display().CurrentProviderName, TimingTexts::Lan());
    // The timer runs on it.
    engine.Connect();
    QVERIFY(engine.SessionActive());
}

QTEST_GUILESS_MAIN(TestNoSystemBus)
#include "tst_nosystembus.moc"
