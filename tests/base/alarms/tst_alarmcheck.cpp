#include "base/alarms/alarmcheck.h"
#include "base/alarms/alarmfacts.h"
#include "base/alarms/alarmkinds.h"
#include "base/alarms/headlessalarms.h"
#include "base/timing/enginefixture.h"
#include "base/timing/tariffselection.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

ralert Alarm(int kind, qint32 time = 3600, Money cost = 0)
{
    ralert a;
    a.AlarmActive = true;
    a.AlarmDescription = QStringLiteral("Alarm");
    a.TriggerKind = kind;
    a.TriggerTime = time;
    a.TriggerCost = cost;
    a.AutoDisconnect = true;
    a.GraceSeconds = 15;
    return a;
}

void AddAlarm(AlertTable &t, const ralert &a)
{
    t.Records[t.Count] = a;
    t.Count = quint16(t.Count + 1);
}

AlarmFacts Session(qint64 seconds, Money cost = 0)
{
    AlarmFacts f;
    f.SessionActive = true;
    f.SessionSeconds = seconds;
    f.SessionCost = cost;
    return f;
}

// The alarm monitor following the timing engine's seconds, as the main
// window does.
class AlarmHooks
{
public:
    AlarmHooks(EngineFixture &f, AlarmMonitor &monitor) : m_f(f), m_monitor(monitor) {}
    void Listen()
    {
        QObject::connect(m_f.engine.get(), &TimingEngine::SecondCharged, [this] {
            m_monitor.CheckAlarms(
                CollectAlarmFacts(m_f.work, m_f.engine->Session(), m_f.clock.Now()));
        });
    }

private:
    EngineFixture &m_f;
    AlarmMonitor &m_monitor;
};

// A session on the manual timer with the alarm monitor wired to the engine.
// The alert window's timer starts when the alert shows, so its first step
// comes with the next second.
struct AlarmSession
{
    AlarmSession()
        : monitor(
              f.work.Alerts(),
              AlarmActions{[this] { ++raised; }, [this](const QString &p) { sounds << p; },
                           [this](const QString &c) { programs << c; },
                           [this](const QString &t, const QString &m) { notes << t + u'|' + m; },
                           [this] { f.engine->Disconnect(); }}),
          hooks(f, monitor)
    {
        f.UseManualTimer();
        hooks.Listen();
    }

    // One second: the engine tick, then the countdown of an alert shown before.
    void Second()
    {
        const bool showing = monitor.Alert().Visible;
        f.TickSeconds(1);
        if (showing)
            monitor.CountdownTick();
    }

    EngineFixture f;
    AlarmMonitor monitor;
    AlarmHooks hooks;
    int raised = 0;
    QStringList sounds;
    QStringList programs;
    QStringList notes;
};

} // namespace

class TestAlarmCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A session-time alarm at 1:00:00 with 15 s grace fires at 0:59:45 and the
    // countdown ends the session at 1:00:00, unless the user deactivates it.
    void sessionTimeWithGrace_data()
    {
        QTest::addColumn<bool>("deactivate");
        QTest::newRow("countdown runs out") << false;
        QTest::newRow("DeActivate Alarm") << true;
    }
    void sessionTimeWithGrace()
    {
        QFETCH(bool, deactivate);
        AlarmSession s;
        ralert a = Alarm(1, 3600);
        a.GraceOn = true;
        a.UserCanDeactivate = true;
        AddAlarm(s.f.work.Alerts(), a);

        s.f.engine->Connect();
        qint64 firedAt = -1;
        while (s.f.engine->SessionActive() && s.f.engine->Session().CallSeconds < 3700) {
            s.Second();
            if (firedAt < 0 && s.monitor.Alert().Visible) {
                firedAt = s.f.engine->Session().CallSeconds;
                QCOMPARE(s.monitor.Alert().CountdownSeconds, 15);
                QVERIFY(s.monitor.Alert().GaugeVisible);
                QCOMPARE(s.monitor.Alert().GaugeMaximum, 15);
                QVERIFY(s.monitor.Alert().DeactivateVisible);
                QVERIFY(s.monitor.Alert().TimerOn);
                QVERIFY(!s.f.work.Alerts().Records[0].AlarmActive);
                if (deactivate)
                    s.monitor.DeactivateAlarm();
            }
        }
        QCOMPARE(firedAt, qint64(3585));
        if (deactivate) {
            QVERIFY(s.f.engine->SessionActive());
            QVERIFY(!s.f.work.Alerts().Records[0].AlarmActive);
        } else {
            QVERIFY(!s.f.engine->SessionActive());
            // The session logged one hour exactly, and the alarm is armed
            // again for a later session.
            QCOMPARE(s.f.LastEntry().LogDuration, 3600);
            QVERIFY(s.f.work.Alerts().Records[0].AlarmActive);
        }
        QVERIFY(!s.monitor.Alert().Visible);
    }

    // Without a grace period the disconnection follows one second later, and
    // "DeActivate Alarm" is offered only with "User can deactivate alarm".
    void noGraceDisconnectsOneSecondLater()
    {
        AlarmSession s;
        AddAlarm(s.f.work.Alerts(), Alarm(1, 60));
        s.f.engine->Connect();
        for (int i = 0; i < 60; ++i)
            s.Second();
        QVERIFY(s.monitor.Alert().Visible);
        QVERIFY(!s.monitor.Alert().DeactivateVisible);
        QVERIFY(!s.monitor.Alert().GaugeVisible);
        QCOMPARE(s.monitor.Alert().CountdownSeconds, 0);
        QVERIFY(s.f.engine->SessionActive());
        s.Second();
        QVERIFY(!s.f.engine->SessionActive());
        QCOMPARE(s.f.LastEntry().LogDuration, 61);
    }

    // A cost alarm fires on the first check at or above its amount.
    void costAlarmFiresAtAmount()
    {
        AlertTable t;
        AddAlarm(t, Alarm(2, 0, 15000));
        AlarmMonitor m(t, {});
        QCOMPARE(m.CheckAlarms(Session(10, 14999)), -1);
        QCOMPARE(m.CheckAlarms(Session(11, 15000)), 0);
        QCOMPARE(m.Alert().Message,
                 QStringLiteral("Your current connection session cost has reached its limit."));
    }

    // Two alarms due in one second: the later one shows; the other fires at
    // the first check after the alert closed.
    void twoDueAlarms()
    {
        AlertTable t;
        AddAlarm(t, Alarm(1, 100));
        AddAlarm(t, Alarm(2, 0, 1));
        AlarmMonitor m(t, {});
        QSignalSpy shown(&m, &AlarmMonitor::AlertShown);
        QCOMPARE(m.CheckAlarms(Session(100, 5)), 1);
        QCOMPARE(m.Alert().ShownAlarm, 1);
        QCOMPARE(m.CheckAlarms(Session(101, 5)), -1);
        QVERIFY(t.Records[0].AlarmActive);
        m.DeactivateAlarm();
        QCOMPARE(m.CheckAlarms(Session(102, 5)), 0);
        QCOMPARE(shown.count(), 2);
        QVERIFY(!t.Records[0].AlarmActive);
        QVERIFY(!t.Records[1].AlarmActive);
    }

    // Nothing fires without a session or for a disarmed alarm or kind 0.
    void quietCases()
    {
        AlertTable t;
        AddAlarm(t, Alarm(0, 0));
        ralert off = Alarm(1, 0);
        off.AlarmActive = false;
        AddAlarm(t, off);
        AddAlarm(t, Alarm(1, 0));
        AlarmMonitor m(t, {});
        AlarmFacts idle = Session(5000);
        idle.SessionActive = false;
        QCOMPARE(m.CheckAlarms(idle), -1);
        t.Count = 2;
        QCOMPARE(m.CheckAlarms(Session(5000)), -1);
    }

    // "Disconnect Now" re-arms; "DeActivate Alarm" keeps it off, also in the
    // file and so after a restart.
    void buttonsAndRestart_data()
    {
        QTest::addColumn<bool>("disconnectNow");
        QTest::newRow("Disconnect Now") << true;
        QTest::newRow("DeActivate Alarm") << false;
    }
    void buttonsAndRestart()
    {
        QFETCH(bool, disconnectNow);
        AlarmSession s;
        AddAlarm(s.f.work.Alerts(), Alarm(1, 5));
        s.f.engine->Connect();
        for (int i = 0; i < 5; ++i)
            s.f.TickSeconds(1);
        QVERIFY(s.monitor.Alert().Visible);
        if (disconnectNow)
            s.monitor.DisconnectNow();
        else
            s.monitor.DeactivateAlarm();
        QCOMPARE(s.f.engine->SessionActive(), !disconnectNow);
        QVERIFY(!s.monitor.Alert().Visible);
        QVERIFY(s.f.work.SaveAlerts().Ok); // as the program's end does

        AlertTable reloaded;
        QCOMPARE(s.f.work.Files().LoadAlerts(reloaded), LoadOutcome::Loaded);
        QCOMPARE(reloaded.Records[0].AlarmActive, disconnectNow);
    }

    // Without automatic disconnection the alert stays, with no countdown.
    void noAutoDisconnect()
    {
        AlertTable t;
        ralert a = Alarm(1, 10);
        a.AutoDisconnect = false;
        a.GraceOn = true;
        AddAlarm(t, a);
        int disconnects = 0;
        AlarmMonitor m(t, AlarmActions{.Disconnect = [&] { ++disconnects; }});
        QCOMPARE(m.CheckAlarms(Session(10)), 0);
        QVERIFY(!m.Alert().TimerOn);
        QVERIFY(!m.Alert().GaugeVisible);
        QVERIFY(m.Alert().DeactivateVisible);
        QCOMPARE(m.Alert().CountdownSeconds, 60);
        for (int i = 0; i < 120; ++i)
            m.CountdownTick();
        QVERIFY(m.Alert().Visible);
        QCOMPARE(disconnects, 0);
    }

    // Firing raises the window, plays the sound, starts the program (a path
    // with blanks kept whole) and posts the notification.
    void firingActions()
    {
        QTemporaryDir dir;
        const QString program = dir.path() + QStringLiteral("/my tool.sh");
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        AlertTable t;
        ralert a = Alarm(3, 100);
        a.PlaySound = true;
        a.SoundFile = QStringLiteral("/snd/ring.wav");
        a.RunApplication = true;
        a.ApplicationPath = program;
        AddAlarm(t, a);
        QStringList log;
        AlarmMonitor m(t,
                       AlarmActions{[&] { log << QStringLiteral("raise"); },
                                    [&](const QString &p) { log << QStringLiteral("sound ") + p; },
                                    [&](const QString &c) { log << QStringLiteral("run ") + c; },
                                    [&](const QString &title, const QString &msg) {
                                        log << QStringLiteral("note ") + title + u'|' + msg;
                                    },
                                    {}});
        AlarmFacts f = Session(1);
        f.ProviderTodateSeconds = 100;
        QCOMPARE(m.CheckAlarms(f), 0);
        QCOMPARE(log, QStringList({QStringLiteral("raise"), QStringLiteral("sound /snd/ring.wav"),
                                   QStringLiteral("run \"") + program + u'"',
                                   QStringLiteral("note Tollbeam Alarm|This Providers Total "
                                                  "connection time has expired.")}));
        QCOMPARE(QProcess::splitCommand(AlarmCommandLine(program)), QStringList{program});
        QCOMPARE(AlarmCommandLine(QStringLiteral("notify-send hello")),
                 QStringLiteral("notify-send hello"));
    }

    // Kinds 5 to 10: due exactly at their mark, not one step before. Grace
    // 10 s where a lead applies; kind 10 looks 60 s ahead without grace.
    void laterKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("atMark");
        for (int kind = 5; kind <= 10; ++kind) {
            QTest::addRow("kind %d at its mark", kind) << kind << true;
            QTest::addRow("kind %d one step before", kind) << kind << false;
        }
    }
    void laterKinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, atMark);
        EngineFixture f(At(2026, 3, 2, 17, 58, 59));
        f.UseManualTimer(QStringLiteral("A"));
        f.engine->AddProvider(QStringLiteral("B"));
        Workspace &w = f.work;
        rprovider &a = f.Provider(QStringLiteral("A"));
        rprovider &b = f.Provider(QStringLiteral("B"));
        ruser &user = w.Users().Records[0];
        user.LoginName = QStringLiteral("ann");
        w.Users().Count = 1;
        w.SignIn(user.LoginName);
        SessionState session;
        session.SessionActive = true;
        session.SessionProvider = quint16(&a - w.Providers().Records.data());
        const int step = atMark ? 0 : 1;

        ralert alarm = Alarm(kind, 3600, 15000);
        alarm.GraceOn = kind != 10;
        alarm.GraceSeconds = 10;
        QDateTime now = f.clock.Now();
        switch (kind) {
        case 5:
            a.TodateSeconds = 1000;
            b.TodateSeconds = 2590 - step;
            break;
        case 6:
            a.TodateCost = 10000;
            b.TodateCost = 5000 - step;
            break;
        case 7:
            user.LimitOn = true;
            user.MaxSeconds = 3600;
            user.TotalSeconds = 3000;
            session.CallSeconds = 590 - step;
            break;
        case 8:
            user.TotalSeconds = 3000;
            session.CallSeconds = 590 - step;
            break;
        case 9:
            a.MonthlyMaxHours = 2;
            a.MonthSeconds = 7190 - step;
            break;
        case 10: {
            rtariff day = Tariff(1, QStringLiteral("Day"), 100);
            day.EndTime = 17 * 3600 + 59 * 60 + 59;
            rtariff evening = Tariff(2, QStringLiteral("Evening"), 50);
            evening.StartTime = 18 * 3600;
            f.AddTariff(day);
            f.AddTariff(evening);
            session.Tariff.TariffIndex = 0;
            now = At(2026, 3, 2, 17, 59, 0).addSecs(-step);
            break;
        }
        }
        const AlarmFacts facts = CollectAlarmFacts(w, session, now);
        QCOMPARE(IsAlarmDue(alarm, facts), atMark);

        AlertTable t;
        AddAlarm(t, alarm);
        AlarmMonitor m(t, {});
        QCOMPARE(m.CheckAlarms(facts), atMark ? 0 : -1);
        if (atMark)
            QCOMPARE(m.Alert().Message, AlarmKindOf(kind).Message);
    }

    // Providers whose to-date costs together pass the range of money still
    // fire the all-providers cost alarm: the sum stays the largest amount
    // instead of wrapping to a negative one.
    void allProvidersCostSaturates()
    {
        EngineFixture f;
        f.UseManualTimer(QStringLiteral("A"));
        f.engine->AddProvider(QStringLiteral("B"));
        f.Provider(QStringLiteral("A")).TodateCost = std::numeric_limits<Money>::max() - 5;
        f.Provider(QStringLiteral("B")).TodateCost = 10;
        SessionState session;
        session.SessionActive = true;
        const AlarmFacts facts = CollectAlarmFacts(f.work, session, f.clock.Now());
        QCOMPARE(facts.AllTodateCost, std::numeric_limits<Money>::max());
        QVERIFY(IsAlarmDue(Alarm(6, 0, 15000), facts));
    }

    // Kind 7 needs the limit on; kind 9 needs monthly hours; kind 10 does not
    // fire while the same tariff goes on.
    void laterKindsWithoutTheirFigure()
    {
        AlarmFacts f = Session(100);
        f.UserFound = true;
        f.UserRemainingSeconds = -50;
        QVERIFY(!IsAlarmDue(Alarm(7), f));
        f.ProviderMonthSeconds = 1000000;
        QVERIFY(!IsAlarmDue(Alarm(9), f));
        f.TariffInForce = 3;
        f.TariffAhead = [](int) { return 3; };
        QVERIFY(!IsAlarmDue(Alarm(10), f));
        f.TariffAhead = [](int) { return NoTariffMatches; };
        QVERIFY(!IsAlarmDue(Alarm(10), f));
    }

    // The run without windows: fired alarms with their second, the
    // countdown's disconnection, and an alert without one dismissed so the
    // next due alarm fires a second later.
    void headless()
    {
        EngineFixture f;
        f.UseManualTimer();
        AlertTable &t = f.work.Alerts();
        ralert first = Alarm(1, 1);
        first.AutoDisconnect = false;
        ralert cost = Alarm(2, 0, 0);
        cost.AutoDisconnect = false;
        AddAlarm(t, first);
        AddAlarm(t, cost);
        AddAlarm(t, Alarm(1, 5));
        HeadlessAlarms alarms(t);
        QObject::connect(f.engine.get(), &TimingEngine::SecondCharged, [&f, &alarms] {
            alarms.Second(CollectAlarmFacts(f.work, f.engine->Session(), f.clock.Now()));
        });
        f.engine->Connect();
        int seconds = 0;
        while (!alarms.DisconnectDue() && seconds < 100) {
            f.TickSeconds(1);
            ++seconds;
        }
        const QList<FiredAlarm> fired = alarms.Fired();
        QCOMPARE(fired.size(), 3);
        // Both due at the first tick: the later shows, the other follows.
        QCOMPARE(fired[0].Index, 1);
        QCOMPARE(fired[0].Second, qint64(1));
        QCOMPARE(fired[1].Index, 0);
        QCOMPARE(fired[1].Second, qint64(2));
        QVERIFY(!fired[1].Disconnected);
        QCOMPARE(fired[2].Index, 2);
        QCOMPARE(fired[2].Second, qint64(5));
        QVERIFY(fired[2].Disconnected);
        QCOMPARE(seconds, 6);
        QVERIFY(t.Records[2].AlarmActive);
        QCOMPARE(alarms.FiredJson().at(2).toObject(),
                 QJsonObject({{QStringLiteral("index"), 2},
                              {QStringLiteral("kind"), 1},
                              {QStringLiteral("second"), 5},
                              {QStringLiteral("disconnected"), true}}));
    }
};

QTEST_GUILESS_MAIN(TestAlarmCheck)
#include "tst_alarmcheck.moc"
