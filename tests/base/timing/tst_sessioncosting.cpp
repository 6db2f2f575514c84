#include "base/core/datafiles.h"
#include "enginefixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

rtariff Costed(int unit, int unitSeconds, int type, Money cost, Money minimum, int minSeconds)
{
    rtariff t = Tariff(0x1234, QStringLiteral("Standard"), cost);
    t.ChargeUnit = quint8(unit);
    t.UnitSeconds = unitSeconds;
    t.ChargeType = quint8(type);
    t.MinimumCharge = minimum;
    t.MinChargeDuration = minSeconds;
    return t;
}

CallStamp Stamp(const QDateTime &moment)
{
    return CallStamp::FromDateTime(moment);
}

} // namespace

class TestSessionCosting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One session on one tariff: its cost, the log entry and every total.
    void sessionCost_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("unitSeconds");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("unitCost");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<int>("minSeconds");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("cost");

        QTest::newRow("per minute 0.05, 150 s")
            << 1 << 60 << 1 << qint64(500) << qint64(0) << 0 << 150 << qint64(1500);
        QTest::newRow("minimum 0.20 for 120 s, 150 s")
            << 1 << 60 << 1 << qint64(500) << qint64(2000) << 120 << 150 << qint64(2500);
        QTest::newRow("minimum 0.20 for 120 s, 120 s")
            << 1 << 60 << 1 << qint64(500) << qint64(2000) << 120 << 120 << qint64(2000);
        QTest::newRow("minimum charge without a duration")
            << 1 << 60 << 1 << qint64(500) << qint64(2000) << 0 << 150 << qint64(3500);
        QTest::newRow("cost per call 0.10, 150 s")
            << 1 << 60 << 2 << qint64(1000) << qint64(0) << 0 << 150 << qint64(1000);
        QTest::newRow("cost per call 0.10, 1 s")
            << 1 << 60 << 2 << qint64(1000) << qint64(0) << 0 << 1 << qint64(1000);
        QTest::newRow("cost per call plus minimum charge")
            << 1 << 60 << 2 << qint64(1000) << qint64(300) << 0 << 90 << qint64(1300);
        QTest::newRow("per second 0.001, 150 s")
            << 2 << 1 << 1 << qint64(10) << qint64(0) << 0 << 150 << qint64(1500);
        QTest::newRow("pulse of 150 s at 0.10, 301 s")
            << 3 << 150 << 1 << qint64(1000) << qint64(0) << 0 << 301 << qint64(3000);
        QTest::newRow("pulse of 150 s at 0.10, 300 s")
            << 3 << 150 << 1 << qint64(1000) << qint64(0) << 0 << 300 << qint64(2000);
        QTest::newRow("fractions of a cent stay exact")
            << 2 << 1 << 1 << qint64(1) << qint64(0) << 0 << 3601 << qint64(3601);
    }
    void sessionCost()
    {
        QFETCH(int, unit);
        QFETCH(int, unitSeconds);
        QFETCH(int, type);
        QFETCH(qint64, unitCost);
        QFETCH(qint64, minimum);
        QFETCH(int, minSeconds);
        QFETCH(int, seconds);
        QFETCH(qint64, cost);

        const QDateTime start = At(2026, 3, 2, 10, 0);
        EngineFixture f(start);
        f.UseManualTimer();
        f.AddTariff(Costed(unit, unitSeconds, type, unitCost, minimum, minSeconds));

        f.engine->Connect();
        f.TickSeconds(seconds);
        QCOMPARE(f.engine->Session().CallCost, cost);
        QCOMPARE(f.engine->Session().CallSeconds, qint64(seconds));
        f.engine->Disconnect();

        QCOMPARE(f.work.CallLog().Count, quint16(1));
        const rcalllog &e = f.LastEntry();
        QCOMPARE(e.LogCost, cost);
        QCOMPARE(e.LogDuration, seconds);
        QCOMPARE(e.LogTariff, quint8(0x34));
        QCOMPARE(e.LogProvider, quint8(0));
        QCOMPARE(e.LogUser, QStringLiteral("Administrator"));
        QCOMPARE(e.StartStamp, Stamp(start));
        QCOMPARE(e.EndStamp, Stamp(start.addSecs(seconds)));

        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(p.TodayCost, cost);
        QCOMPARE(p.MonthCost, cost);
        QCOMPARE(p.TodateCost, cost);
        QCOMPARE(p.TodaySeconds, seconds);
        QCOMPARE(p.MonthSeconds, seconds);
        QCOMPARE(p.TodateSeconds, seconds);
        QCOMPARE(p.TodayCalls, quint16(1));
        QCOMPARE(p.TodateCalls, quint16(1));

        const rtariff &t = f.work.Tariffs().Records[0];
        QCOMPARE(t.UsedCalls, quint16(1));
        QCOMPARE(t.UsedSeconds, seconds);
        QCOMPARE(t.UsedCost, cost);
    }

    // Units fall due on the first, 61st and 121st tick of a per-minute tariff.
    void unitBoundaries()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.AddTariff(Costed(1, 60, 1, 500, 0, 0));
        f.engine->Connect();
        const QList<QPair<int, Money>> checkpoints = {{1, 500},    {60, 500},   {61, 1000},
                                                      {120, 1000}, {121, 1500}, {150, 1500}};
        int ticked = 0;
        for (const auto &[tick, cost] : checkpoints) {
            f.TickSeconds(tick - ticked);
            ticked = tick;
            QVERIFY2(f.engine->Session().CallCost == cost, qPrintable(QString::number(tick)));
        }
        QCOMPARE(f.engine->Meter().Maximum, 60);
        QCOMPARE(f.engine->Meter().Value, 30);
    }

    // A tick that comes late adds the real elapsed time; the unit counter
    // steps once per tick and the provider totals take whole seconds of each.
    void lateTicksCountRealTime()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.AddTariff(Costed(1, 60, 1, 500, 0, 0));
        f.engine->Connect();
        for (int i = 0; i < 4; ++i)
            f.TickMs(2500);
        QCOMPARE(f.engine->Session().CallSeconds, qint64(10));
        QCOMPARE(f.engine->Session().CallMs, qint64(10000));
        QCOMPARE(f.engine->Session().CallCost, Money(500));
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodaySeconds, 8);
        QCOMPARE(f.engine->Session().UnitCounter, 4);
    }

    // The millisecond counter wraps during the session.
    void counterWrap()
    {
        EngineFixture f(At(2026, 3, 2, 10, 0), 0xFFFFFFFFu - 2500);
        f.UseManualTimer();
        f.AddTariff(Costed(2, 1, 1, 10, 0, 0));
        f.RunSession(10);
        QCOMPARE(f.LastEntry().LogDuration, 10);
        QCOMPARE(f.LastEntry().LogCost, Money(100));
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodateSeconds, 10);
        QVERIFY(f.clock.TickCount() < 10000);
    }

    // A session that runs from one tariff's window into the next one's.
    void crossingIntoAnotherTariff()
    {
        EngineFixture f(At(2026, 3, 2, 17, 58, 30));
        f.UseManualTimer();
        rtariff day = Tariff(1, QStringLiteral("Day"), 500);
        day.EndTime = 18 * 3600 - 1;
        rtariff evening = Tariff(2, QStringLiteral("Evening"), 1000);
        evening.StartTime = 18 * 3600;
        evening.MinimumCharge = 10000; // charged only at a session's first tick
        f.AddTariff(day);
        f.AddTariff(evening);

        f.engine->Connect();
        f.TickSeconds(90); // to 18:00:00
        QCOMPARE(f.work.Display.TariffText, QStringLiteral("Evening"));
        QCOMPARE(f.engine->Session().CallCost, Money(1000)); // ticks 1 and 61
        f.TickSeconds(90); // tick 121 at 18:00:31 is charged at the evening rate
        QCOMPARE(f.engine->Session().CallCost, Money(2000));
        f.engine->Disconnect();
        QCOMPARE(f.LastEntry().LogTariff, quint8(2));
        QCOMPARE(f.LastEntry().LogCost, Money(2000));
    }

    // The first tick prices the session with the tariff of its start moment.
    void firstTickUsesTheStartMoment()
    {
        EngineFixture f(At(2026, 3, 2, 17, 59, 59, 500));
        f.UseManualTimer();
        rtariff day = Costed(1, 60, 2, 1000, 0, 0);
        day.EndTime = 18 * 3600 - 1;
        rtariff evening = Costed(1, 60, 2, 5000, 0, 0);
        evening.StartTime = 18 * 3600;
        f.AddTariff(day);
        f.AddTariff(evening);
        f.RunSession(5);
        QCOMPARE(f.LastEntry().LogCost, Money(1000));
    }

    // A session across midnight gives one entry per day, each with its own
    // seconds and cost; the session's own figures cover both.
    void midnightSplit()
    {
        EngineFixture f(At(2026, 3, 2, 23, 59, 30));
        f.UseManualTimer();
        f.AddTariff(Costed(1, 60, 1, 500, 0, 0));
        rprovider &p = f.Provider(QStringLiteral("LAN"));
        for (int i = 80; i < 88; ++i)
            p.Raw[size_t(i)] = 0x5A;

        f.engine->Connect();
        f.TickSeconds(30);
        QCOMPARE(f.work.CallLog().Count, quint16(1));
        QCOMPARE(f.hooks.LogChanges, 1);
        f.TickSeconds(90);
        QCOMPARE(f.engine->Session().CallSeconds, qint64(120));
        QCOMPARE(f.engine->Session().CallCost, Money(1000));
        QCOMPARE(f.work.Display.DurationText, QStringLiteral("00:02:00"));
        f.engine->Disconnect();

        QCOMPARE(f.work.CallLog().Count, quint16(2));
        const rcalllog &before = f.work.CallLog().Records[0];
        const rcalllog &after = f.work.CallLog().Records[1];
        QCOMPARE(before.StartStamp, Stamp(At(2026, 3, 2, 23, 59, 30)));
        QCOMPARE(before.EndStamp, Stamp(At(2026, 3, 3, 0, 0, 0)));
        QCOMPARE(before.LogDuration, 30);
        QCOMPARE(before.LogCost, Money(500));
        QCOMPARE(after.StartStamp, Stamp(At(2026, 3, 3, 0, 0, 0)));
        QCOMPARE(after.EndStamp, Stamp(At(2026, 3, 3, 0, 1, 30)));
        QCOMPARE(after.LogDuration, 90);
        QCOMPARE(after.LogCost, Money(500));

        QCOMPARE(SerialToDate(p.DayDate), QDate(2026, 3, 3));
        QCOMPARE(p.TodayCost, Money(500));
        QCOMPARE(p.TodateCost, Money(1000));
        QCOMPARE(p.TodateSeconds, 120);
        quint8 bytes[rprovider::Size];
        p.ToBytes(bytes);
        for (int i = 80; i < 88; ++i)
            QCOMPARE(bytes[i], quint8(0));
        QCOMPARE(f.work.Tariffs().Records[0].UsedCalls, quint16(2));
    }

    // The month totals restart when the month number changes; the year is
    // not compared.
    void monthTotals_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        QTest::addColumn<int>("monthCalls");
        QTest::addColumn<int>("monthSeconds");
        QTest::addColumn<int>("todayCalls");

        QTest::newRow("31 January, then 1 February")
            << At(2026, 1, 31, 20, 0) << At(2026, 2, 1, 9, 0) << 1 << 20 << 1;
        QTest::newRow("same month, next day")
            << At(2026, 3, 4, 20, 0) << At(2026, 3, 5, 9, 0) << 2 << 30 << 1;
        QTest::newRow("same day") << At(2026, 3, 4, 9, 0) << At(2026, 3, 4, 10, 0) << 2 << 30 << 2;
        QTest::newRow("March, then March of the next year")
            << At(2025, 3, 1, 9, 0) << At(2026, 3, 5, 9, 0) << 2 << 30 << 1;
    }
    void monthTotals()
    {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, second);
        QFETCH(int, monthCalls);
        QFETCH(int, monthSeconds);
        QFETCH(int, todayCalls);

        EngineFixture f(first);
        f.UseManualTimer();
        f.AddTariff(Costed(2, 1, 1, 10, 0, 0));
        f.RunSession(10);
        f.clock.Set(second);
        f.RunSession(20);

        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(int(p.MonthCalls), monthCalls);
        QCOMPARE(p.MonthSeconds, monthSeconds);
        QCOMPARE(p.MonthCost, Money(monthSeconds * 10));
        QCOMPARE(int(p.TodayCalls), todayCalls);
        QCOMPARE(p.TodateCalls, quint16(2));
        QCOMPARE(p.TodateSeconds, 30);
        QCOMPARE(SerialToDate(p.LastCallDate), second.date());
    }

    // Sessions with no tariff to apply cost nothing.
    void sessionWithoutTariff_data()
    {
        QTest::addColumn<bool>("withTariffs");
        QTest::addColumn<int>("logTariff");
        QTest::newRow("empty tariff table") << false << 0;
        QTest::newRow("no tariff matches: the first tariff's id") << true << 0x34;
    }
    void sessionWithoutTariff()
    {
        QFETCH(bool, withTariffs);
        QFETCH(int, logTariff);
        EngineFixture f(At(2026, 3, 2, 3, 0));
        f.UseManualTimer();
        if (withTariffs) {
            rtariff t = Costed(1, 60, 1, 500, 100, 0);
            t.StartTime = 8 * 3600;
            f.AddTariff(t);
        }
        f.RunSession(100);
        QCOMPARE(f.LastEntry().LogCost, Money(0));
        QCOMPARE(f.LastEntry().LogDuration, 100);
        QCOMPARE(int(f.LastEntry().LogTariff), logTariff);
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodateCost, Money(0));
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodateCalls, quint16(1));
    }

    // A full log makes room by dropping deleted entries, in order.
    void fullLogIsCompacted()
    {
        EngineFixture f;
        f.UseManualTimer();
        CallLogTable &log = f.work.CallLog();
        for (int i = 0; i < CallLogTable::Capacity; ++i) {
            rcalllog &e = log.Records[size_t(i)];
            e.LogProvider = (i % 1000 == 7) ? rcalllog::DeletedProvider : 0;
            e.LogDuration = i;
        }
        log.Count = CallLogTable::Capacity;
        const int deleted = (CallLogTable::Capacity + 992) / 1000;

        f.RunSession(3);
        QCOMPARE(int(log.Count), CallLogTable::Capacity - deleted + 1);
        QCOMPARE(f.prompts.CallCount(), 0);
        QCOMPARE(log.Records[7].LogDuration, 8);
        QCOMPARE(log.Records[size_t(log.Count - 2)].LogDuration, CallLogTable::Capacity - 1);
        QCOMPARE(f.LastEntry().LogDuration, 3);
        for (int i = 0; i < log.Count; ++i)
            QVERIFY(log.Records[size_t(i)].LogProvider != rcalllog::DeletedProvider);
        QCOMPARE(log.Records[size_t(log.Count)].LogProvider, rcalllog::UnwrittenProvider);
    }

    // With no deleted entry to drop, the user is warned once per run and the
    // provider totals are still kept.
    void fullLogWarnsOnce()
    {
        EngineFixture f;
        f.UseManualTimer();
        CallLogTable &log = f.work.CallLog();
        for (int i = 0; i < CallLogTable::Capacity; ++i)
            log.Records[size_t(i)].LogProvider = 0;
        log.Count = CallLogTable::Capacity;
        const rcalllog lastBefore = log.Records[CallLogTable::Capacity - 1];

        f.RunSession(5);
        f.RunSession(7);
        QCOMPARE(int(log.Count), CallLogTable::Capacity);
        QCOMPARE(log.Records[CallLogTable::Capacity - 1].LogDuration, lastBefore.LogDuration);
        QCOMPARE(f.prompts.CallCount(), 1);
        QCOMPARE(f.prompts.LastCall().variant, ScriptedPrompter::VariantNotice);
        QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Warning));
        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(p.TodateCalls, quint16(2));
        QCOMPARE(p.TodateSeconds, 12);
    }

    // The end of a session writes the provider, log and user files.
    void endOfSessionSaves()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.AddTariff(Costed(1, 60, 1, 500, 0, 0));
        f.RunSession(61);

        CallLogTable log;
        QCOMPARE(f.work.Files().LoadCallLog(log), LoadOutcome::Loaded);
        QCOMPARE(log.Count, quint16(1));
        QCOMPARE(log.Records[0].LogCost, Money(1000));
        ProviderTable providers;
        QCOMPARE(f.work.Files().LoadProviders(providers), LoadOutcome::Loaded);
        QCOMPARE(providers.Records[0].ProviderName, QStringLiteral("LAN"));
        QCOMPARE(providers.Records[0].TodateCost, Money(1000));
        QVERIFY(QFileInfo::exists(f.dir.path() + QStringLiteral("/t.conf")));
    }

    // A file that cannot be written is reported; the tables keep the session.
    void failedSaveIsReported()
    {
        EngineFixture f;
        f.UseManualTimer();
        const QString logPath = f.work.Files().PathOf(DataFileId::CallLog);
        QVERIFY(QFile::remove(logPath));
        QVERIFY(QDir().mkpath(logPath + QStringLiteral("/blocked")));
        QSignalSpy failures(&f.work, &Workspace::SaveFailed);
        f.RunSession(4);
        QCOMPARE(failures.count(), 1);
        QVERIFY(failures.first().first().toString().contains(QStringLiteral("Log.data")));
        QCOMPARE(f.work.CallLog().Count, quint16(1));
        QCOMPARE(f.LastEntry().LogDuration, 4);
    }

    // Nothing happens when the session is started twice or ended while idle.
    void startAndEndAreIdempotent()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.engine->EndSession();
        QCOMPARE(f.work.CallLog().Count, quint16(0));
        f.engine->StartSession();
        f.TickSeconds(2);
        f.engine->StartSession();
        f.TickSeconds(2);
        f.engine->EndSession();
        f.engine->EndSession();
        QCOMPARE(f.work.CallLog().Count, quint16(1));
        QCOMPARE(f.LastEntry().LogDuration, 4);
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodateCalls, quint16(1));
    }

    // The charge meter follows the unit counter against the unit length.
    void chargeMeter()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.AddTariff(Costed(3, 10, 1, 100, 0, 0));
        f.engine->Connect();
        QCOMPARE(f.engine->Meter().Maximum, 60);
        f.TickSeconds(3);
        QCOMPARE(f.engine->Meter().Maximum, 10);
        QCOMPARE(f.engine->Meter().Value, 3);
        QCOMPARE(f.engine->Meter().LitSegments(), 24);
        f.TickSeconds(7);
        QCOMPARE(f.engine->Meter().Value, 0);
        f.engine->Disconnect();
        QCOMPARE(f.engine->Meter().Value, 0);
        QCOMPARE(ChargeMeter::BandOf(59), 0);
        QCOMPARE(ChargeMeter::BandOf(60), 1);
        QCOMPARE(ChargeMeter::BandOf(79), 2);
    }
};

QTEST_GUILESS_MAIN(TestSessionCosting)
#include "tst_sessioncosting.moc"
