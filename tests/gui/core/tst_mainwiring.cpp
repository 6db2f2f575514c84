#include "gui/calllog/nettimer.h"
#include "gui/calllog/nettimertool.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "support/clirunner.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"
#include "support/testfiles.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// The desktop program put together as main() does, over a fake dial-up
// service and a clock the test moves: a session dialled from the Internet
// Timer ends up in its call-log list and in the report, and the report the
// window writes is the one tollbeam-cli writes.
class TestMainWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionFromTheInternetTimerIsLoggedAndReported();
};

void TestMainWiring::sessionFromTheInternetTimerIsLoggedAndReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The same system formats as the command line program sees. The command
    // line program below reads the real clock: the session is dated today so
    // both see the same default date range.
    MainHarness h(dir.path(), {.Now = QDateTime::currentDateTime(),
                               .Tick = 4000000000u, // the counter wraps mid-session
                               .Formats = SystemFormats::FromLocale(QLocale::system())});
    const Workspace::Environment &env = h.env;
    FakeClock &clock = h.clock;
    Workspace &work = h.work;
    TimingEngine &engine = h.engine;
    FakeDialUp &dialUp = h.dialUp;
    QVERIFY(LoadLoginUsers(work.Files(), clock.Today()).Created);
    // Not a first run: stored settings make both programs apply the formats.
    work.Start();
    QVERIFY(work.SaveSettings().Ok);
    dialUp.SetEntries({QStringLiteral("Demo Mobile")});
    dialUp.SetConnectedState(true, ConnectionFlag::Modem | ConnectionFlag::ServiceInstalled);
    dialUp.SetDialScript({{DialState::PortOpened, 0, 0},
                          {DialState::DeviceConnected, 0, 0},
                          {DialState::Connected, 0, 0}});

    auto window = h.Open();
    window->InstallTool(ToolKind::InternetTimer);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *timer = qobject_cast<TfNetTimer *>(window->Tools().Window(ToolKind::InternetTimer));
    QVERIFY2(timer, "the Internet Timer opens at the first show");
    QCOMPARE(work.Display().CurrentProviderName, QStringLiteral("Demo Mobile"));
    QVERIFY(window->Commands().Connect->isEnabled());

    // Connect from the Internet Timer's own button.
    auto *connectButton = timer->findChild<QPushButton *>(QStringLiteral("ButtonConnect"));
    QVERIFY(connectButton && connectButton->isVisible());
    connectButton->click();
    QCOMPARE(dialUp.CountOf(QStringLiteral("Dial")), 1);
    dialUp.FinishScripts();
    QTRY_VERIFY(engine.SessionActive());
    QVERIFY(window->Commands().Disconnect->isEnabled());
    for (int i = 0; i < 75; ++i) {
        clock.AdvanceSeconds(1);
        engine.Tick();
    }
    QCOMPARE(engine.Session().CallSeconds, qint64(75));
    window->Commands().Disconnect->trigger();
    QVERIFY(!engine.SessionActive());

    // The entry is in the list and in the file.
    QAbstractItemModel *model = Child<QTreeView>(timer, QStringLiteral("vstLog"))->model();
    QTRY_COMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Demo Mobile"));
    QCOMPARE(work.CallLog().Count, quint16(1));
    QCOMPARE(work.CallLog().Records[0].LogDuration, 75);

    const QString fromWindow = dir.path() + QStringLiteral("/window.txt");
    QVERIFY(timer->WriteLogReport(false, fromWindow));
    const QString fromCli = dir.path() + QStringLiteral("/cli.txt");
    const CliResult cli =
        RunCli({QStringLiteral("--data-dir"), env.Paths.DataDir, QStringLiteral("--config"),
                env.Paths.ConfigFile, QStringLiteral("report"), QStringLiteral("-o"), fromCli});
    QCOMPARE(cli.Status, 0);
    const QByteArray windowReport = ReadWholeFile(fromWindow);
    QVERIFY(windowReport.contains("Demo Mobile"));
    QCOMPARE(ReadWholeFile(fromCli), windowReport);
}

QTEST_MAIN(TestMainWiring)
#include "tst_mainwiring.moc"
