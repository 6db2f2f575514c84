#include "base/dialup/simulateddialup.h"
#include "gui/calllog/nettimer.h"
#include "gui/calllog/nettimertool.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"
#include "support/testfiles.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The main window over the simulated dial-up service, with a clock the test
// moves by a timer's uneven steps: the live panel's session time and the
// provider's time of today read the same after the session.
class TestLiveTotals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentAndTodayAgreeUnderJitter();
};

void TestLiveTotals::currentAndTodayAgreeUnderJitter()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SimulatedDialUp dialUp(DemoPhoneBook());
    MainHarness h(dir.path(), {.Now = QDateTime(QDate(2026, 3, 16), QTime(14, 0)),
                               .Tick = 4294900000u,
                               .DialUp = &dialUp});
    FakeClock &clock = h.clock;
    Workspace &work = h.work;
    TimingEngine &engine = h.engine;
    QVERIFY(LoadLoginUsers(work.Files(), clock.Today()).Created);
    work.Start();

    auto window = h.Open();
    window->InstallTool(ToolKind::InternetTimer);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *timer = qobject_cast<TfNetTimer *>(window->Tools().Window(ToolKind::InternetTimer));
    QVERIFY2(timer, "the Internet Timer opens at the first show");

    Child<QPushButton>(timer, QStringLiteral("ButtonConnect"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(engine.SessionActive(), 10000);

    // Two minutes of a timer that fires early, on time, late and very late.
    const int jitter[] = {999, 1000, 1001, 1500, 700};
    qint64 elapsed = 0;
    for (int i = 0; elapsed < 120000; ++i) {
        const int step = int(qMin<qint64>(jitter[i % 5], 120000 - elapsed));
        clock.AdvanceMs(step);
        elapsed += step;
        engine.Tick();
    }
    const QString current = Child<QLabel>(timer, QStringLiteral("LabelCurrentTime"))->text();
    const QString today = Child<QLabel>(timer, QStringLiteral("LabelTodayTime"))->text();
    QCOMPARE(current.trimmed(), QStringLiteral("00:02:00"));
    QCOMPARE(today, current);
    QCOMPARE(Child<QLabel>(timer, QStringLiteral("LabelTodateTime"))->text().trimmed(),
             QStringLiteral("0000:02:00"));

    window->Commands().Disconnect->trigger();
    QVERIFY(!engine.SessionActive());
    QCOMPARE(work.CallLog().Count, quint16(1));
    QCOMPARE(work.CallLog().Records[0].LogDuration, 120);
}

QTEST_MAIN(TestLiveTotals)
#include "tst_livetotals.moc"
