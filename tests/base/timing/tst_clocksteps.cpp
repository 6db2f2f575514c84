// The wall clock stepped during a session, and the machine suspended with the
// link kept or lost: durations come from the monotonic counter, the tariff in
// force from the wall clock.

#include "base/calllog/logtotals.h"
#include "enginefixture.h"

#include <QTest>

namespace {

// Three tariffs that share the day between them, each with its own price.
void AddDayParts(EngineFixture &f)
{
    rtariff early = Tariff(1, QStringLiteral("Early"), 100);
    early.EndTime = 8 * 3600 - 1;
    rtariff day = Tariff(2, QStringLiteral("Day"), 500);
    day.StartTime = 8 * 3600;
    day.EndTime = 18 * 3600 - 1;
    rtariff late = Tariff(3, QStringLiteral("Late"), 300);
    late.StartTime = 18 * 3600;
    f.AddTariff(early);
    f.AddTariff(day);
    f.AddTariff(late);
}

QString TariffNameAt(const QTime &t)
{
    if (t < QTime(8, 0))
        return QStringLiteral("Early");
    if (t < QTime(18, 0))
        return QStringLiteral("Day");
    return QStringLiteral("Late");
}

struct LogSums
{
    int Entries = 0;
    qint64 Seconds = 0;
    Money Cost = 0;
};

LogSums SumLog(const CallLogTable &log)
{
    LogSums s;
    for (int i = 0; i < log.Count; ++i) {
        ++s.Entries;
        s.Seconds += log.Records[size_t(i)].LogDuration;
        s.Cost += log.Records[size_t(i)].LogCost;
    }
    return s;
}

} // namespace

class TestClockSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wallStep_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<qint64>("stepSeconds");
        QTest::addColumn<bool>("dayChanges");

        QTest::newRow("+1 h into another tariff")
            << At(2026, 3, 2, 17, 20) << qint64(3600) << false;
        QTest::newRow("-1 h into another tariff")
            << At(2026, 3, 2, 18, 20) << qint64(-3600) << false;
        QTest::newRow("+1 day") << At(2026, 3, 2, 12, 0) << qint64(86400) << true;
        QTest::newRow("-1 h back over midnight") << At(2026, 3, 3, 0, 20) << qint64(-3600) << true;
        QTest::newRow("+1 h over the month's end")
            << At(2026, 3, 31, 23, 20) << qint64(3600) << true;
    }

    // A step of the wall clock neither lengthens nor shortens the session;
    // the next tick prices it with the tariff of the new wall time; a day
    // crossed by the step splits the log as midnight does, and the provider's
    // totals still equal the log's entries.
    void wallStep()
    {
        QFETCH(QDateTime, start);
        QFETCH(qint64, stepSeconds);
        QFETCH(bool, dayChanges);

        EngineFixture f(start);
        f.UseManualTimer();
        AddDayParts(f);
        f.engine->Connect();
        f.TickSeconds(30);
        QCOMPARE(f.work.Display().TariffText, TariffNameAt(start.time()));

        const QDateTime stepped = f.clock.Now().addSecs(stepSeconds);
        f.clock.Set(stepped); // the wall clock alone; the counter runs on
        f.TickMs(1000);
        QCOMPARE(f.engine->Session().CallSeconds, qint64(31));
        QCOMPARE(f.work.Display().TariffText, TariffNameAt(f.clock.Now().time()));
        f.TickSeconds(29);
        QCOMPARE(f.engine->Session().CallSeconds, qint64(60));
        const Money callCost = f.engine->Session().CallCost;
        f.engine->Disconnect();

        const LogSums sums = SumLog(f.work.CallLog());
        QCOMPARE(sums.Entries, dayChanges ? 2 : 1);
        QCOMPARE(sums.Seconds, qint64(60));
        QCOMPARE(sums.Cost, callCost);
        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(qint64(p.TodateSeconds), sums.Seconds);
        QCOMPARE(p.TodateCost, sums.Cost);
        QCOMPARE(p.TodaySeconds, f.LastEntry().LogDuration);
        QCOMPARE(p.TodayCost, f.LastEntry().LogCost);

        // The totals kept during the session agree with a rebuild from the log.
        ProviderTable rebuilt = f.work.Providers();
        UserTable users = f.work.Users();
        RebuildUsageTotals(rebuilt, users, f.work.CallLog(), f.clock.Today());
        const rprovider &r = rebuilt.Records[f.work.Providers().Current];
        QCOMPARE(r.TodaySeconds, p.TodaySeconds);
        QCOMPARE(r.TodateSeconds, p.TodateSeconds);
        QCOMPARE(r.TodateCalls, p.TodateCalls);
    }

    // The machine sleeps for ten minutes with the link kept: the session is
    // timed and charged for all of it, as if it had been awake.
    void suspendWithLinkKept()
    {
        EngineFixture awake(At(2026, 3, 2, 12, 0));
        awake.UseManualTimer();
        awake.AddTariff(Tariff(1, QStringLiteral("Standard"), 500));
        awake.RunSession(30 + 600 + 29);

        EngineFixture slept(At(2026, 3, 2, 12, 0));
        slept.UseManualTimer();
        slept.AddTariff(Tariff(1, QStringLiteral("Standard"), 500));
        slept.engine->Connect();
        slept.TickSeconds(30);
        slept.TickMs(600 * 1000); // one tick after ten minutes asleep
        QCOMPARE(slept.engine->Session().CallSeconds, qint64(630));
        slept.TickSeconds(29);
        slept.engine->Disconnect();

        QCOMPARE(slept.LastEntry().LogDuration, awake.LastEntry().LogDuration);
        QCOMPARE(slept.LastEntry().LogCost, awake.LastEntry().LogCost);
        QCOMPARE(slept.LastEntry().EndStamp, awake.LastEntry().EndStamp);
        QCOMPARE(slept.Provider(QStringLiteral("LAN")).TodayCost,
                 awake.Provider(QStringLiteral("LAN")).TodayCost);

        // Without gap charging (tollbeam-cli simulate's spaced ticks) the time
        // still counts but only the ticks that came step the unit counter.
        EngineFixture ticked(At(2026, 3, 2, 12, 0));
        ticked.engine->SetChargeGaps(false);
        ticked.UseManualTimer();
        ticked.AddTariff(Tariff(1, QStringLiteral("Standard"), 500));
        ticked.engine->Connect();
        ticked.TickSeconds(30);
        ticked.TickMs(600 * 1000);
        ticked.TickSeconds(29);
        ticked.engine->Disconnect();
        QCOMPARE(ticked.LastEntry().LogDuration, awake.LastEntry().LogDuration);
        QCOMPARE(ticked.LastEntry().LogCost, Money(500)); // 60 ticks: the first unit only
    }

    // The link went down while the machine slept: the session ends at the
    // first tick after waking, with the time and cost it had before the sleep.
    void suspendWithLinkLost()
    {
        constexpr quint64 handle = 7;
        EngineFixture f(At(2026, 3, 2, 12, 0));
        f.AddTariff(Tariff(1, QStringLiteral("Standard"), 500));
        f.dialUp.SetEntries({QStringLiteral("Mobile")});
        f.dialUp.SetConnectedState(true, ConnectionFlag::Modem);
        f.dialUp.AddConnection(QStringLiteral("Mobile"), {DialState::Connected, 0}, handle);
        f.engine->AddProvider(QStringLiteral("Mobile"));
        f.work.EditDisplay().CurrentProviderName = QStringLiteral("Mobile");
        f.TickMs(1000);
        QVERIFY(f.engine->SessionActive());
        const QDateTime started = f.engine->Session().SegmentStart;
        f.TickSeconds(89);
        const Money before = f.engine->Session().CallCost;

        f.dialUp.SetStatus(handle, DialState::Disconnected);
        f.dialUp.SetListed(handle, false);
        f.clock.AdvanceMs(600 * 1000);
        f.engine->Tick();
        QVERIFY(!f.engine->SessionActive());

        const rcalllog &e = f.LastEntry();
        QCOMPARE(e.LogDuration, 89);
        QCOMPARE(e.LogCost, before);
        QCOMPARE(e.EndStamp, CallStamp::FromDateTime(started.addSecs(89)));
        QCOMPARE(f.Provider(QStringLiteral("Mobile")).TodaySeconds, 89);
    }
};

QTEST_GUILESS_MAIN(TestClockSteps)
#include "tst_clocksteps.moc"
