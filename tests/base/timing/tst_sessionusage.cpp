// A session's data volume: counted on the connection's interface (or the
// default route's for the manual timer), cut at the call log's midnight
// split, and kept in Usage.sqlite beside each log entry when the session's
// files are saved.

#include "base/alarms/alarmcheck.h"
#include "base/calllog/usagestore.h"
#include "base/timing/allowancenotices.h"
#include "base/timing/allowancewatch.h"
#include "base/timing/datareadouts.h"
#include "base/timing/sessionusage.h"
#include "enginefixture.h"
#include "support/fakevolumemeter.h"
#include "support/recordingnotifier.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTest>

namespace {

struct UsageFixture
{
    explicit UsageFixture(const QDateTime &start = At(2026, 3, 2, 12, 0)) : f(start)
    {
        f.engine->SetSessionUsage(&usage);
    }

    // One second of traffic, then the tick that reads it.
    void SecondWith(const QString &iface, quint64 received, quint64 sent)
    {
        meter.Carry(iface, received, sent);
        f.TickSeconds(1);
    }

    std::optional<ByteCounters> VolumeOf(const rcalllog &entry)
    {
        return f.work.Usage().SegmentVolume(
            entry.StartStamp, f.work.Providers().Records[entry.LogProvider].ProviderName,
            entry.LogUser);
    }

    FakeVolumeMeter meter;
    QString defaultRoute = QStringLiteral("eth9");
    SessionUsage usage{meter, [this] { return defaultRoute; }};
    EngineFixture f;
};

} // namespace

class TestSessionUsage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
    }

    // The manual timer counts the default route's interface from the
    // session's start; traffic before the start is not the session's.
    void manualTimerOnTheDefaultRoute()
    {
        UsageFixture u;
        u.meter.Counters[QStringLiteral("eth9")] = {5000000, 700000};
        u.f.UseManualTimer();
        u.f.engine->Connect();
        for (int i = 0; i < 10; ++i)
            u.SecondWith(QStringLiteral("eth9"), 1500, 200);
        u.f.engine->Disconnect();
        QCOMPARE(u.usage.SessionTotal(), (ByteCounters{15000, 2000}));
        QCOMPARE(u.f.work.CallLog().Count, quint16(1));
        QCOMPARE(u.VolumeOf(u.f.work.CallLog().Records[0]),
                 std::optional<ByteCounters>(ByteCounters{15000, 2000}));
        QVERIFY(!u.meter.Reads.isEmpty());
        QVERIFY(std::all_of(u.meter.Reads.cbegin(), u.meter.Reads.cend(),
                            [](const QString &i) { return i == u"eth9"; }));
    }

    // A dialled session counts its connection's own interface.
    void dialledSessionOnItsInterface()
    {
        UsageFixture u;
        u.f.dialUp.SetInterface(100, QStringLiteral("ppp0"));
        u.meter.Counters[QStringLiteral("ppp0")] = {};
        u.f.DialEntry(QStringLiteral("Mobile"), 100);
        u.f.dialUp.SetStatus(100, 8192);
        u.f.dialUp.SetListed(100, true);
        u.f.engine->DialNotification(8192, 0);
        QVERIFY(u.f.engine->SessionActive());
        for (int i = 0; i < 5; ++i) {
            u.meter.Carry(QStringLiteral("eth9"), 999999, 999999); // not this session's
            u.SecondWith(QStringLiteral("ppp0"), 100, 10);
        }
        u.f.engine->Disconnect();
        QCOMPARE(u.usage.SessionTotal(), (ByteCounters{500, 50}));
        QVERIFY(!u.meter.Reads.contains(QStringLiteral("eth9")));
    }

    // Across midnight each day's entry gets the volume of its own part.
    void midnightSplitCutsTheVolume()
    {
        UsageFixture u(At(2026, 3, 2, 23, 59, 57));
        u.meter.Counters[QStringLiteral("eth9")] = {};
        u.f.UseManualTimer();
        u.f.engine->Connect();
        for (int i = 0; i < 8; ++i)
            u.SecondWith(QStringLiteral("eth9"), 1000, 100);
        u.f.engine->Disconnect();
        const CallLogTable &log = u.f.work.CallLog();
        QCOMPARE(log.Count, quint16(2));
        const std::optional<ByteCounters> before = u.VolumeOf(log.Records[0]);
        const std::optional<ByteCounters> after = u.VolumeOf(log.Records[1]);
        QVERIFY(before && after);
        QVERIFY(before->Received > 0 && after->Received > 0);
        QCOMPARE(before->Received + after->Received, quint64(8000));
        QCOMPARE(before->Sent + after->Sent, quint64(800));
        // Each day's sum holds its own part.
        QCOMPARE(u.f.work.Usage().Between(QDate(2026, 3, 3), QDate(2026, 3, 3)), *after);
    }

    // A dry run (nothing saved) leaves no database behind.
    void dryRunWritesNothing()
    {
        UsageFixture u;
        u.f.engine->SetSaveOnSessionEnd(false);
        u.meter.Counters[QStringLiteral("eth9")] = {};
        u.f.UseManualTimer();
        u.f.engine->Connect();
        u.SecondWith(QStringLiteral("eth9"), 10, 1);
        u.f.engine->Disconnect();
        QCOMPARE(u.usage.SessionTotal(), (ByteCounters{10, 1}));
        QVERIFY(!QFileInfo::exists(u.f.work.Paths().DataDir + QStringLiteral("/Usage.sqlite")));
    }

    // The provider's allowance is watched every second against what its
    // period holds so far: 80 % and 100 % are told once each.
    void allowanceLevelsOncePerPeriod()
    {
        UsageFixture u(At(2026, 3, 20, 12, 0));
        QVERIFY(QDir().mkpath(u.f.work.Paths().DataDir));
        u.f.UseManualTimer();
        WriteAllowance(u.f.work.Store(), QStringLiteral("LAN"), {10000, 15});
        // Earlier in the period (from 15 March), and before it.
        const auto kept = [&u](const QDateTime &start, quint64 rx) {
            QVERIFY(u.f.work.RecordUsage({CallStamp::FromDateTime(start),
                                          QStringLiteral("LAN"),
                                          QStringLiteral("Administrator"),
                                          {rx, 0}}));
        };
        kept(At(2026, 3, 16, 9, 0), 5000);
        kept(At(2026, 3, 14, 9, 0), 90000);
        AllowanceWatch watch(u.f.work, u.usage, u.f.clock);
        QList<std::pair<AllowanceLevel, quint64>> told;
        QObject::connect(&watch, &AllowanceWatch::LevelReached,
                         [&told](AllowanceLevel level, quint64 used, const DataAllowance &) {
                             told.append({level, used});
                         });
        QObject::connect(u.f.engine.get(), &TimingEngine::SecondCharged,
                         [&watch] { watch.Second(QStringLiteral("LAN")); });
        u.meter.Counters[QStringLiteral("eth9")] = {};
        u.f.engine->Connect();
        for (int i = 0; i < 8; ++i)
            u.SecondWith(QStringLiteral("eth9"), 800, 200);
        u.f.engine->Disconnect();
        const QList<std::pair<AllowanceLevel, quint64>> expected{{AllowanceLevel::Warning, 8000},
                                                                 {AllowanceLevel::Reached, 10000}};
        QCOMPARE(told, expected);
    }

    // The program tells the levels by message and desktop notification;
    // a provider without an allowance hears nothing.
    void allowanceNotices()
    {
        UsageFixture u(At(2026, 3, 20, 12, 0));
        RecordingNotifier notifier;
        AllowanceNotices notices(*u.f.engine, u.f.work, u.f.prompts, notifier);
        u.f.UseManualTimer();
        u.meter.Counters[QStringLiteral("eth9")] = {};
        u.f.engine->Connect();
        u.SecondWith(QStringLiteral("eth9"), 5000, 0);
        QVERIFY(notifier.Posted.isEmpty());
        WriteAllowance(u.f.work.Store(), QStringLiteral("LAN"), {10240, 1});
        u.SecondWith(QStringLiteral("eth9"), 4000, 0);
        u.SecondWith(QStringLiteral("eth9"), 4000, 0);
        u.f.engine->Disconnect();
        const QStringList expected{
            AllowanceNotices::Text(AllowanceLevel::Warning, 9000, {10240, 1}),
            AllowanceNotices::Text(AllowanceLevel::Reached, 13000, {10240, 1})};
        QCOMPARE(notifier.Messages(), expected);
        QCOMPARE(u.f.prompts.CallCount(), 2);
        QCOMPARE(u.f.prompts.Calls().last().text, expected.last());
        QVERIFY2(expected.first().contains(QStringLiteral("8.8 KB")), qPrintable(expected.first()));
        QVERIFY2(expected.first().contains(QStringLiteral("1.2 KB")), qPrintable(expected.first()));
    }

    // The readouts: today's and the period's volume (the kept entries plus
    // the running segment), what is left of the allowance; without one the
    // period is the calendar month.
    void dataReadouts()
    {
        UsageFixture u(At(2026, 3, 20, 12, 0));
        QVERIFY(QDir().mkpath(u.f.work.Paths().DataDir));
        u.f.UseManualTimer();
        const auto kept = [&u](const QDateTime &start, quint64 rx, quint64 tx) {
            QVERIFY(u.f.work.RecordUsage({CallStamp::FromDateTime(start),
                                          QStringLiteral("LAN"),
                                          QStringLiteral("Administrator"),
                                          {rx, tx}}));
        };
        kept(At(2026, 3, 20, 9, 0), 1500, 500);  // today
        kept(At(2026, 3, 16, 9, 0), 4000, 1000); // in the period from the 15th
        kept(At(2026, 3, 2, 9, 0), 60000, 0);    // this month, before the period
        DataReadouts readouts(u.f.work, *u.f.engine);
        const QLocale locale(QLocale::English, QLocale::UnitedKingdom);

        u.f.work.EditDisplay().CurrentProviderName = QStringLiteral("LAN");
        DataReadoutTexts texts = readouts.Texts(locale);
        QCOMPARE(texts.Today, VolumeText(2000, locale));
        QCOMPARE(texts.Period, VolumeText(2000 + 5000 + 60000, locale)); // the month
        QCOMPARE(texts.Left, QStringLiteral("No allowance"));

        WriteAllowance(u.f.work.Store(), QStringLiteral("LAN"), {100000, 15});
        u.meter.Counters[QStringLiteral("eth9")] = {};
        u.f.engine->Connect();
        u.SecondWith(QStringLiteral("eth9"), 2500, 500);
        QVERIFY(u.f.engine->SessionActive());
        texts = readouts.Texts(locale);
        QCOMPARE(texts.Today, VolumeText(2000 + 3000, locale));
        QCOMPARE(texts.Period, VolumeText(2000 + 5000 + 3000, locale));
        QCOMPARE(
            texts.Left,
            QStringLiteral("%1 of %2").arg(VolumeText(90000, locale), VolumeText(100000, locale)));
        u.f.engine->Disconnect();
        // Logged now, the session's volume is kept: the same figures.
        QCOMPARE(readouts.Texts(locale), texts);

        u.f.work.EditDisplay().CurrentProviderName.clear();
        QCOMPARE(readouts.Texts(locale).Today, QStringLiteral("-"));
    }

    // An allowance that asks for it ends the session when used up, through
    // the alarms' window and countdown; called off, the session goes on and
    // the period asks no more.
    void usedUpAllowanceDisconnects_data()
    {
        QTest::addColumn<bool>("callOff");
        QTest::newRow("countdown runs out") << false;
        QTest::newRow("called off") << true;
    }
    void usedUpAllowanceDisconnects()
    {
        QFETCH(bool, callOff);
        UsageFixture u(At(2026, 3, 20, 12, 0));
        RecordingNotifier notifier;
        AlarmActions actions;
        actions.Disconnect = [&u] { u.f.engine->Disconnect(); };
        AlarmMonitor monitor(u.f.work.Alerts(), actions);
        AllowanceNotices notices(*u.f.engine, u.f.work, u.f.prompts, notifier);
        notices.SetDisconnectAlert([&u, &monitor](const QString &message) {
            return monitor.RaiseDisconnectAlert(u.f.engine->SessionActive(), message,
                                                DefaultGraceSeconds);
        });
        const DataAllowance allowance{10240, 1, true};
        WriteAllowance(u.f.work.Store(), QStringLiteral("LAN"), allowance);
        u.f.UseManualTimer();
        u.meter.Counters[QStringLiteral("eth9")] = {};
        u.f.engine->Connect();
        u.SecondWith(QStringLiteral("eth9"), 11000, 0);

        QVERIFY(monitor.Alert().Visible);
        QVERIFY(monitor.Alert().TimerOn);
        QCOMPARE(monitor.Alert().CountdownSeconds, DefaultGraceSeconds);
        QVERIFY(monitor.Alert().Message.startsWith(
            AllowanceNotices::Text(AllowanceLevel::Reached, 11000, allowance)));
        QCOMPARE(u.f.prompts.CallCount(), 0);
        if (callOff) {
            monitor.DeactivateAlarm();
            u.SecondWith(QStringLiteral("eth9"), 1000, 0);
            QVERIFY(u.f.engine->SessionActive());
            QVERIFY(!monitor.Alert().Visible);
            u.f.engine->Disconnect();
            return;
        }
        for (int i = 1; i < DefaultGraceSeconds; ++i)
            monitor.CountdownTick();
        QVERIFY(u.f.engine->SessionActive());
        monitor.CountdownTick();
        QVERIFY(!u.f.engine->SessionActive());
        QVERIFY(!monitor.Alert().Visible);
    }

    // Without an interface to read the session is timed as ever, with no
    // volume.
    void noInterfaceNoVolume()
    {
        UsageFixture u;
        u.defaultRoute.clear();
        u.f.UseManualTimer();
        u.f.RunSession(5);
        QCOMPARE(u.f.work.CallLog().Count, quint16(1));
        QVERIFY(u.f.work.CallLog().Records[0].LogDuration >= 4);
        QCOMPARE(u.usage.SessionTotal(), ByteCounters{});
        QCOMPARE(u.VolumeOf(u.f.work.CallLog().Records[0]),
                 std::optional<ByteCounters>(ByteCounters{}));
    }

    // An interface this program cannot see (the connection runs in another
    // network namespace) is said in the readout, not shown as 0 B; once it
    // can be read, the volume shows again.
    void invisibleInterfaceIsSaid()
    {
        UsageFixture u;
        QVERIFY(QDir().mkpath(u.f.work.Paths().DataDir));
        u.f.UseManualTimer();
        DataReadouts readouts(u.f.work, *u.f.engine);
        const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
        u.defaultRoute = QStringLiteral("elsewhere0");
        u.f.engine->Connect();
        u.f.TickSeconds(1);
        QVERIFY(u.f.engine->SessionActive());
        QCOMPARE(readouts.Texts(locale).Today,
                 DataReadouts::tr("volume not available for this connection"));
        u.meter.Counters[QStringLiteral("elsewhere0")] = {};
        u.SecondWith(QStringLiteral("elsewhere0"), 700, 300);
        QCOMPARE(readouts.Texts(locale).Today,
                 VolumeText(SaturatingSum(u.usage.CurrentSegment()), locale));
    }
};

QTEST_GUILESS_MAIN(TestSessionUsage)
#include "tst_sessionusage.moc"
