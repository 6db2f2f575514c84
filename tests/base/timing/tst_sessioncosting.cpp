/*
 * Drives the session engine through an EngineFixture that has a manual timer and a clock the test
 * can set. Each test then checks the running session's cost and seconds against what the engine
 * updates: the log entries, the provider totals, the tariff usage, the saved files and the charge
 * meter. A test builds a fixture, adds tariffs made by Costed, opens a session with Connect or
 * RunSession, advances time with TickSeconds, TickMs or the clock, and ends with Disconnect. Money
 * counts ten-thousandths of the currency unit, as the row names show: 500 is 0.05. The totals read
 * are those of the provider named LAN, which the log records as provider 0.
 */
#include "base/calllog/logtotals.h"
#include "base/core/datafiles.h"
#include "enginefixture.h"

#include <limits>
#include <memory>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// Starts from the fixture's Tariff with id 0x1234 and name Standard, then sets the fields the
// costing rules read. In the rows below, unit 1 is per minute, 2 per second and 3 a pulse of
// unitSeconds. Type 1 charges the cost per unit and type 2 once per call.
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

// Log stamps are compared as CallStamp values, so expected QDateTimes go through the same
// conversion.
CallStamp Stamp(const QDateTime &moment)
{
    return CallStamp::FromDateTime(moment);
}

// A timer that fires a little early, on time, late, very late and early
// again, as a one-second QTimer does on a busy desktop.
const QList<int> JitteringTicks = {999, 1000, 1001, 1500, 700};

// Runs the manual timer from now for `ms` milliseconds of ticks taken from
// `pattern` in turn (the last one cut to fit), then disconnects.
void RunJittering(EngineFixture &f, qint64 ms, const QList<int> &pattern)
{
    f.engine->Connect();
    qint64 elapsed = 0;
    for (int i = 0; elapsed < ms; ++i) {
        // The last step is what is left, not a whole pattern entry. For 61999 ms with
        // JitteringTicks, eleven rounds of 5200 ms reach 57200, then 999, 1000, 1001 and 1500
        // reach 61700, and the 700 is cut to 299. The pattern must not be empty, since its size is
        // the divisor. With ms of zero or less no tick runs at all.
        const qint64 step = qMin<qint64>(pattern[i % pattern.size()], ms - elapsed);
        f.TickMs(step);
        elapsed += step;
    }
    f.engine->Disconnect();
}

// The figures of the log entries of one provider that start on a day, in a
// month, or at any time.
struct EntrySums
{
    qint64 Seconds = 0;
    Money Cost = 0;
    int Calls = 0;
};
// Adds up the duration, cost and count of each entry whose LogProvider equals provider and whose
// start date passes pick. An entry is filed only under the date it starts on.
template <typename Pick> EntrySums SumEntries(const CallLogTable &log, int provider, Pick pick)
{
    EntrySums sums;
    for (int i = 0; i < log.Count; ++i) {
        const rcalllog &e = log.Records[size_t(i)];
        if (e.LogProvider != provider || !pick(e.StartStamp.Date()))
            continue;
        sums.Seconds += e.LogDuration;
        sums.Cost += e.LogCost;
        ++sums.Calls;
    }
    return sums;
}

} // namespace

// Each private slot is a test case. A slot ending in _data fills a table whose rows QTest runs
// through the slot of the same name, which reads them back with QFETCH.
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

        // Per minute, units fall due at ticks 1, 61 and 121, so 150 s costs 3 × 500 = 1500.
        QTest::newRow("per minute 0.05, 150 s")
            << 1 << 60 << 1 << qint64(500) << qint64(0) << 0 << 150 << qint64(1500);
        // The 2000 minimum covers the first 120 s, so only tick 121 adds a unit: 2000 + 500 =
        // 2500. At exactly 120 s the minimum stands alone.
        QTest::newRow("minimum 0.20 for 120 s, 150 s")
            << 1 << 60 << 1 << qint64(500) << qint64(2000) << 120 << 150 << qint64(2500);
        QTest::newRow("minimum 0.20 for 120 s, 120 s")
            << 1 << 60 << 1 << qint64(500) << qint64(2000) << 120 << 120 << qint64(2000);
        // With minSeconds 0 the minimum is added on top of every unit: 2000 + 3 × 500 = 3500.
        QTest::newRow("minimum charge without a duration")
            << 1 << 60 << 1 << qint64(500) << qint64(2000) << 0 << 150 << qint64(3500);
        // Type 2 charges the unit cost once whatever the length, so 150 s and 1 s both cost 1000.
        // A minimum, when set, is added: 1000 + 300 = 1300.
        QTest::newRow("cost per call 0.10, 150 s")
            << 1 << 60 << 2 << qint64(1000) << qint64(0) << 0 << 150 << qint64(1000);
        QTest::newRow("cost per call 0.10, 1 s")
            << 1 << 60 << 2 << qint64(1000) << qint64(0) << 0 << 1 << qint64(1000);
        QTest::newRow("cost per call plus minimum charge")
            << 1 << 60 << 2 << qint64(1000) << qint64(300) << 0 << 90 << qint64(1300);
        // Per second, 150 ticks × 10 = 1500.
        QTest::newRow("per second 0.001, 150 s")
            << 2 << 1 << 1 << qint64(10) << qint64(0) << 0 << 150 << qint64(1500);
        // Pulses of 150 s fall due at ticks 1, 151 and 301. So 301 s is three pulses (3000) while
        // 300 s is only two (2000).
        QTest::newRow("pulse of 150 s at 0.10, 301 s")
            << 3 << 150 << 1 << qint64(1000) << qint64(0) << 0 << 301 << qint64(3000);
        QTest::newRow("pulse of 150 s at 0.10, 300 s")
            << 3 << 150 << 1 << qint64(1000) << qint64(0) << 0 << 300 << qint64(2000);
        // At 1 per second, 3601 s gives 3601, with no rounding to whole cents.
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

        // A fixed start lets the entry's stamps be checked exactly.
        const QDateTime start = At(2026, 3, 2, 10, 0);
        EngineFixture f(start);
        f.UseManualTimer();
        f.AddTariff(Costed(unit, unitSeconds, type, unitCost, minimum, minSeconds));

        // Cost and seconds are read from the live session before Disconnect, then from the log
        // entry and the totals after it.
        f.engine->Connect();
        f.TickSeconds(seconds);
        QCOMPARE(f.engine->Session().CallCost, cost);
        QCOMPARE(f.engine->Session().CallSeconds, qint64(seconds));
        f.engine->Disconnect();

        QCOMPARE(f.work.CallLog().Count, quint16(1));
        const rcalllog &e = f.LastEntry();
        QCOMPARE(e.LogCost, cost);
        QCOMPARE(e.LogDuration, seconds);
        // The log keeps only the low byte of the tariff id 0x1234.
        QCOMPARE(e.LogTariff, quint8(0x34));
        QCOMPARE(e.LogProvider, quint8(0));
        QCOMPARE(e.LogUser, QStringLiteral("Administrator"));
        QCOMPARE(e.StartStamp, Stamp(start));
        QCOMPARE(e.EndStamp, Stamp(start.addSecs(seconds)));

        // One session on an empty history makes every provider and tariff total equal the
        // session's own figures.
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
        // Each pair is a tick count and the cost expected after it. Ticks advance by the
        // difference from the previous checkpoint.
        const QList<QPair<int, Money>> checkpoints = {{1, 500},    {60, 500},   {61, 1000},
                                                      {120, 1000}, {121, 1500}, {150, 1500}};
        int ticked = 0;
        for (const auto &[tick, cost] : checkpoints) {
            f.TickSeconds(tick - ticked);
            ticked = tick;
            QVERIFY2(f.engine->Session().CallCost == cost, qPrintable(QString::number(tick)));
        }
        // After 150 ticks the meter spans a 60-second unit and stands 30 s into the third one (150
        // - 120).
        QCOMPARE(f.engine->Meter().Maximum, 60);
        QCOMPARE(f.engine->Meter().Value, 30);
    }

    // A tick that comes late adds the real elapsed time; the unit counter
    // steps once per tick and the provider totals keep step with the session.
    void lateTicksCountRealTime()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.AddTariff(Costed(1, 60, 1, 500, 0, 0));
        f.engine->Connect();
        // Four ticks of 2500 ms count the 10 s that really passed, still inside the first minute's
        // unit of 500. UnitCounter rises once per tick, to 4.
        for (int i = 0; i < 4; ++i)
            f.TickMs(2500);
        QCOMPARE(f.engine->Session().CallSeconds, qint64(10));
        QCOMPARE(f.engine->Session().CallMs, qint64(10000));
        QCOMPARE(f.engine->Session().CallCost, Money(500));
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodaySeconds, 10);
        QCOMPARE(f.engine->Session().UnitCounter, 4);
    }

    // The millisecond counter wraps during the session.
    void counterWrap()
    {
        // The tick counter starts 2500 ms short of wrapping past 0xFFFFFFFF, so it wraps about 2.5
        // s into the 10 s session. Duration and cost (10 × 10 = 100) must come out as if it had
        // not wrapped.
        EngineFixture f(At(2026, 3, 2, 10, 0), 0xFFFFFFFFu - 2500);
        f.UseManualTimer();
        f.AddTariff(Costed(2, 1, 1, 10, 0, 0));
        f.RunSession(10);
        QCOMPARE(f.LastEntry().LogDuration, 10);
        QCOMPARE(f.LastEntry().LogCost, Money(100));
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodateSeconds, 10);
        // A small tick count after the session shows the wrap really happened.
        QVERIFY(f.clock.TickCount() < 10000);
    }

    // A session that runs from one tariff's window into the next one's.
    void crossingIntoAnotherTariff()
    {
        EngineFixture f(At(2026, 3, 2, 17, 58, 30));
        f.UseManualTimer();
        rtariff day = Tariff(1, QStringLiteral("Day"), 500);
        // Day ends at 17:59:59 and evening starts at 18:00:00, both counted in seconds since
        // midnight.
        day.EndTime = 18 * 3600 - 1;
        rtariff evening = Tariff(2, QStringLiteral("Evening"), 1000);
        evening.StartTime = 18 * 3600;
        evening.MinimumCharge = 10000; // charged only at a session's first tick
        f.AddTariff(day);
        f.AddTariff(evening);

        f.engine->Connect();
        // From 17:58:30, ticks 1 and 61 fall at 17:58:31 and 17:59:31, both at the day rate of
        // 500.
        f.TickSeconds(90); // to 18:00:00
        // The display names the tariff of the current moment as soon as the window changes, before
        // any unit is charged at it.
        QCOMPARE(f.work.Display().TariffText, QStringLiteral("Evening"));
        QCOMPARE(f.engine->Session().CallCost, Money(1000)); // ticks 1 and 61
        f.TickSeconds(90); // tick 121 at 18:00:31 is charged at the evening rate
        QCOMPARE(f.engine->Session().CallCost, Money(2000));
        f.engine->Disconnect();
        // The entry carries the tariff in force when the session ended.
        QCOMPARE(f.LastEntry().LogTariff, quint8(2));
        QCOMPARE(f.LastEntry().LogCost, Money(2000));
    }

    // The first tick prices the session with the tariff of its start moment.
    void firstTickUsesTheStartMoment()
    {
        // The first tick falls at 18:00:00.5, inside the evening window, yet the cost must be the
        // day's per-call 1000, not 5000.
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
        // Bytes 80 to 87 of the raw record are filled so the test can show that ToBytes writes
        // zeros there after the session.
        for (int i = 80; i < 88; ++i)
            p.Raw[size_t(i)] = 0x5A;

        f.engine->Connect();
        // The first 30 s end at midnight. The day's entry is written then, while the session still
        // runs, and the hooks record that single log change.
        f.TickSeconds(30);
        QCOMPARE(f.work.CallLog().Count, quint16(1));
        QCOMPARE(f.hooks.LogChanges, 1);
        // Session figures run on across the split: 120 s and two minute-units. Tick 1 falls at
        // 23:59:31 on the old day and tick 61 at 00:00:31 on the new one.
        f.TickSeconds(90);
        QCOMPARE(f.engine->Session().CallSeconds, qint64(120));
        QCOMPARE(f.engine->Session().CallCost, Money(1000));
        QCOMPARE(f.work.Display().DurationText, QStringLiteral("00:02:00"));
        f.engine->Disconnect();

        // The second entry starts at midnight, so the stamps chain with no gap: 30 s plus 90 s.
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

        // The provider's day has moved to 3 March, so today's cost is only the second entry while
        // the to-date totals keep both.
        QCOMPARE(SerialToDate(p.DayDate), QDate(2026, 3, 3));
        QCOMPARE(p.TodayCost, Money(500));
        QCOMPARE(p.TodateCost, Money(1000));
        QCOMPARE(p.TodateSeconds, 120);
        quint8 bytes[rprovider::Size];
        p.ToBytes(bytes);
        for (int i = 80; i < 88; ++i)
            QCOMPARE(bytes[i], quint8(0));
        // Each entry counts as one use of the tariff.
        QCOMPARE(f.work.Tariffs().Records[0].UsedCalls, quint16(2));
    }

    // The month totals restart when the month changes, a month of another
    // year being another month.
    void monthTotals_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        QTest::addColumn<int>("monthCalls");
        QTest::addColumn<int>("monthSeconds");
        QTest::addColumn<int>("todayCalls");

        // Each row runs a 10 s session at the first moment and a 20 s one at the second. Month
        // totals hold only 20 s when the month changed and 30 s when it did not; today's calls are
        // 2 only on the same day.
        QTest::newRow("31 January, then 1 February")
            << At(2026, 1, 31, 20, 0) << At(2026, 2, 1, 9, 0) << 1 << 20 << 1;
        QTest::newRow("same month, next day")
            << At(2026, 3, 4, 20, 0) << At(2026, 3, 5, 9, 0) << 2 << 30 << 1;
        QTest::newRow("same day") << At(2026, 3, 4, 9, 0) << At(2026, 3, 4, 10, 0) << 2 << 30 << 2;
        // The same month number in another year must still reset the month totals.
        QTest::newRow("March, then March of the next year")
            << At(2025, 3, 1, 9, 0) << At(2026, 3, 5, 9, 0) << 1 << 20 << 1;
        QTest::newRow("December, then December of the next year")
            << At(2025, 12, 31, 9, 0) << At(2026, 12, 1, 9, 0) << 1 << 20 << 1;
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
        // Moving the clock between sessions is what lets the engine meet a new day or month when
        // the second session is billed.
        f.clock.Set(second);
        f.RunSession(20);

        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(int(p.MonthCalls), monthCalls);
        QCOMPARE(p.MonthSeconds, monthSeconds);
        // At 10 per second the month cost follows its seconds.
        QCOMPARE(p.MonthCost, Money(monthSeconds * 10));
        QCOMPARE(int(p.TodayCalls), todayCalls);
        QCOMPARE(p.TodateCalls, quint16(2));
        QCOMPARE(p.TodateSeconds, 30);
        QCOMPARE(SerialToDate(p.LastCallDate), second.date());
    }

    // Ticks that come a few milliseconds early or late lose no second: the
    // provider's totals, the log entry and the session's own time agree.
    void jitteringTicks_data()
    {
        QTest::addColumn<QList<int>>("pattern");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("seconds");
        // Every row but the last covers 120 s of real time however the ticks are spaced. The last
        // runs 61999 ms, where the part second is dropped to give 61.
        QTest::newRow("999 ms") << QList<int>{999} << 120000 << 120;
        QTest::newRow("1000 ms") << QList<int>{1000} << 120000 << 120;
        QTest::newRow("1001 ms") << QList<int>{1001} << 120000 << 120;
        QTest::newRow("1500 ms") << QList<int>{1500} << 120000 << 120;
        QTest::newRow("700 ms") << QList<int>{700} << 120000 << 120;
        QTest::newRow("999 / 1000 / 1001 / 1500 / 700") << JitteringTicks << 120000 << 120;
        QTest::newRow("a part second at the end") << JitteringTicks << 61999 << 61;
    }
    void jitteringTicks()
    {
        QFETCH(QList<int>, pattern);
        QFETCH(int, ms);
        QFETCH(int, seconds);
        EngineFixture f;
        f.UseManualTimer();
        f.AddTariff(Costed(2, 1, 1, 100, 0, 0));
        RunJittering(f, ms, pattern);

        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(f.LastEntry().LogDuration, seconds);
        QCOMPARE(p.TodaySeconds, seconds);
        QCOMPARE(p.MonthSeconds, seconds);
        QCOMPARE(p.TodateSeconds, seconds);
        // At one unit per second no total may gain or lose a second to the jitter, so the to-date
        // cost equals that of the single entry.
        QCOMPARE(p.TodateCost, f.LastEntry().LogCost);
        QCOMPARE(f.work.Tariffs().Records[0].UsedSeconds, seconds);
    }

    // The entry's duration is the time online, the part second after the
    // last tick included, and its stamps show the same: Finish - Start is
    // the duration, whatever the phase of the clock and of the ticks.
    void durationMatchesTheStamps_data()
    {
        QTest::addColumn<int>("startMs");     // where in its second the session starts
        QTest::addColumn<int>("firstTickMs"); // until the timer's first tick
        QTest::addColumn<int>("ticks");       // one-second ticks after it
        QTest::addColumn<int>("tailMs");      // from the last tick to Disconnect
        // Online time is firstTickMs + ticks × 1000 + tailMs. For example 500 + 21000 + 900 =
        // 22400 ms logs as 22 s. The last row, 800 ms with no tick, logs 0 s.
        QTest::newRow("whole seconds") << 0 << 1000 << 21 << 0;
        QTest::newRow("first tick soon, stopped late") << 500 << 500 << 21 << 900;
        QTest::newRow("late start, early stop") << 900 << 100 << 21 << 200;
        QTest::newRow("early start, late stop") << 100 << 900 << 21 << 999;
        QTest::newRow("stopped before the first tick") << 300 << 0 << 0 << 800;
    }
    void durationMatchesTheStamps()
    {
        QFETCH(int, startMs);
        QFETCH(int, firstTickMs);
        QFETCH(int, ticks);
        QFETCH(int, tailMs);
        EngineFixture f(At(2026, 3, 2, 10, 0, 0, startMs));
        f.UseManualTimer();
        f.AddTariff(Costed(2, 1, 1, 100, 0, 0));
        f.engine->Connect();
        // A first tick of zero means none comes before the whole-second ticks, so it is skipped.
        if (firstTickMs > 0)
            f.TickMs(firstTickMs);
        f.TickSeconds(ticks);
        // Moving the clock without a tick makes the part second after the last tick, which the
        // duration must include.
        f.clock.AdvanceMs(tailMs);
        f.engine->Disconnect();

        const rcalllog &e = f.LastEntry();
        const qint64 onlineMs = qint64(firstTickMs) + qint64(ticks) * 1000 + tailMs;
        QCOMPARE(qint64(e.LogDuration), onlineMs / 1000);
        // Stamps are rebuilt as QDateTime so their difference in seconds can be compared with the
        // duration.
        const QDateTime start(e.StartStamp.Date(), e.StartStamp.Time());
        const QDateTime end(e.EndStamp.Date(), e.EndStamp.Time());
        QCOMPARE(start.secsTo(end), qint64(e.LogDuration));
        // The end stamp is within a second or two of the real end.
        QVERIFY(qAbs(end.msecsTo(f.clock.Now())) < 2000);
    }

    // Counters and sums at the end of their range stay there instead of
    // wrapping to zero or turning negative.
    void totalsSaturate()
    {
        EngineFixture f;
        f.UseManualTimer();
        rtariff t = Costed(2, 1, 1, 100, 0, 0);
        t.UsedCalls = std::numeric_limits<quint16>::max();
        t.UsedSeconds = std::numeric_limits<qint32>::max() - 5;
        t.UsedCost = std::numeric_limits<Money>::max() - 50;
        f.AddTariff(t);
        rprovider &p = f.Provider(QStringLiteral("LAN"));
        // Setting the day and month dates to today keeps the engine from resetting these totals as
        // a new day before it adds the session.
        p.DayDate = DateToSerial(f.clock.Today());
        p.MonthDate = p.DayDate;
        p.TodayCalls = std::numeric_limits<quint16>::max();
        p.MonthCalls = std::numeric_limits<quint16>::max();
        p.TodateCalls = std::numeric_limits<quint16>::max();
        // Each starting value is already at the maximum or within the 10 s or 1000 the session
        // adds, so every addition must stop at the top.
        p.TodaySeconds = std::numeric_limits<qint32>::max() - 5;
        p.MonthSeconds = std::numeric_limits<qint32>::max();
        p.TodateSeconds = std::numeric_limits<qint32>::max() - 1;
        p.TodayCost = std::numeric_limits<Money>::max() - 50;
        p.TodateCost = std::numeric_limits<Money>::max();

        f.RunSession(10);
        QCOMPARE(p.TodayCalls, std::numeric_limits<quint16>::max());
        QCOMPARE(p.MonthCalls, std::numeric_limits<quint16>::max());
        QCOMPARE(p.TodateCalls, std::numeric_limits<quint16>::max());
        QCOMPARE(p.TodaySeconds, std::numeric_limits<qint32>::max());
        QCOMPARE(p.MonthSeconds, std::numeric_limits<qint32>::max());
        QCOMPARE(p.TodateSeconds, std::numeric_limits<qint32>::max());
        QCOMPARE(p.TodayCost, std::numeric_limits<Money>::max());
        QCOMPARE(p.TodateCost, std::numeric_limits<Money>::max());
        const rtariff &used = f.work.Tariffs().Records[0];
        QCOMPARE(used.UsedCalls, std::numeric_limits<quint16>::max());
        QCOMPARE(used.UsedSeconds, std::numeric_limits<qint32>::max());
        QCOMPARE(used.UsedCost, std::numeric_limits<Money>::max());
        // The entry itself holds the session's plain 10 × 100.
        QCOMPARE(f.LastEntry().LogCost, Money(1000));
    }

    // A tariff dear enough to pass the range of money: the session's cost
    // stays the largest amount instead of turning negative.
    void sessionCostSaturates()
    {
        EngineFixture f;
        f.UseManualTimer();
        // A quarter of the maximum charged each second overflows Money within the 10 s.
        f.AddTariff(Costed(2, 1, 1, std::numeric_limits<Money>::max() / 4, 0, 0));
        f.RunSession(10);
        QCOMPARE(f.LastEntry().LogCost, std::numeric_limits<Money>::max());
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodateCost, std::numeric_limits<Money>::max());
    }

    // A session that runs into a new day (and month) is one call of the new
    // day and month, and the tick that crossed belongs to the day that ended.
    void crossingCountsTheSessionOnce_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("todayCalls");
        QTest::addColumn<int>("monthCalls");
        // In mid-month both parts of the crossing session stay in March, so the month counts the
        // two earlier calls plus both parts: 4. At a month or year end, the new month holds only
        // the part after midnight.
        QTest::newRow("midnight") << At(2026, 3, 16, 23, 59, 0) << 1 << 4;
        QTest::newRow("month end") << At(2026, 3, 31, 23, 59, 0) << 1 << 1;
        QTest::newRow("year end") << At(2025, 12, 31, 23, 59, 0) << 1 << 1;
    }
    void crossingCountsTheSessionOnce()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, todayCalls);
        QFETCH(int, monthCalls);
        // Two calls earlier the same day, then one across midnight.
        EngineFixture f(start.addSecs(-3600));
        f.UseManualTimer();
        f.AddTariff(Costed(2, 1, 1, 100, 0, 0));
        // Two 10 s sessions start at 22:59, an hour before start, on the same day.
        f.RunSession(10);
        f.RunSession(10);
        f.clock.Set(start);
        // 120 s from 23:59:00 gives a 60 s entry before midnight and a 60 s entry after it; the
        // later one is checked below.
        f.RunSession(120);

        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(int(p.TodayCalls), todayCalls);
        QCOMPARE(int(p.MonthCalls), monthCalls);
        QCOMPARE(p.TodateCalls, quint16(4)); // one per log entry
        QCOMPARE(p.TodaySeconds, f.LastEntry().LogDuration);
        QCOMPARE(p.TodayCost, f.LastEntry().LogCost);
        QCOMPARE(f.LastEntry().LogDuration, 60);
    }

    // The tick that crosses midnight is billed to the day that ended only.
    void crossingTickBilledOnce_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("tickMs");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("unitCost");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("yesterday");
        QTest::addColumn<qint64>("today");
        // At 100 per second, 120 s fall before midnight (12000) and 180 s after it (18000).
        QTest::newRow("23:58, 300 s at 0.01 a second")
            << At(2026, 3, 16, 23, 58) << 1000 << 1 << qint64(100) << qint64(0) << 300
            << qint64(12000) << qint64(18000);
        // The session starts half a second before midnight and its first tick comes at 00:00:00.5.
        // Even so, the per-call 2500 and the 500 minimum both go to the day that ended.
        QTest::newRow("per call 0.25 + 0.05, first tick after midnight")
            << At(2026, 3, 16, 23, 59, 59, 500) << 1000 << 2 << qint64(2500) << qint64(500) << 30
            << qint64(3000) << qint64(0);
        // Ticks every 1500 ms from 23:59:58 over 6 s: one tick before midnight, one that crosses
        // it and two after. The costs split 200 and 200.
        QTest::newRow("late ticks across midnight")
            << At(2026, 3, 16, 23, 59, 58) << 1500 << 1 << qint64(100) << qint64(0) << 6
            << qint64(200) << qint64(200);
    }
    void crossingTickBilledOnce()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, tickMs);
        QFETCH(int, type);
        QFETCH(qint64, unitCost);
        QFETCH(qint64, minimum);
        QFETCH(int, seconds);
        QFETCH(qint64, yesterday);
        QFETCH(qint64, today);
        EngineFixture f(start);
        f.UseManualTimer();
        f.AddTariff(Costed(2, 1, type, unitCost, minimum, 0));
        // A one-entry pattern keeps the ticks regular.
        RunJittering(f, qint64(seconds) * 1000, {tickMs});

        const CallLogTable &log = f.work.CallLog();
        QCOMPARE(log.Count, quint16(2));
        QCOMPARE(log.Records[0].LogCost, Money(yesterday));
        QCOMPARE(log.Records[1].LogCost, Money(today));
        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(p.TodayCost, Money(today));
        // The month and to-date totals hold both days because each row's two days share a month.
        QCOMPARE(p.MonthCost, Money(yesterday + today));
        QCOMPARE(p.TodateCost, Money(yesterday + today));
        QCOMPARE(p.TodaySeconds, log.Records[1].LogDuration);
        QCOMPARE(qint64(log.Records[0].LogDuration) + log.Records[1].LogDuration, qint64(seconds));
    }

    // After every session, each of the provider's totals equals the sum of
    // its own day's, month's or whole log's entries, and the rebuild of the
    // totals from the log finds the same figures.
    void totalsEqualTheLog_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("minimum");
        // Each row crosses at least one midnight. The last runs 26 h, from 29 April 23:30 to 1 May
        // 01:30, crossing two midnights and the end of April.
        QTest::newRow("midnight, per second") << At(2026, 3, 16, 23, 58) << 300 << 1 << qint64(0);
        QTest::newRow("midnight, per call with a minimum charge")
            << At(2026, 3, 16, 23, 59, 59, 500) << 90 << 2 << qint64(500);
        QTest::newRow("month end") << At(2026, 3, 31, 23, 59) << 150 << 1 << qint64(200);
        QTest::newRow("year end") << At(2025, 12, 31, 23, 59, 30) << 90 << 1 << qint64(0);
        QTest::newRow("two midnights and a month end")
            << At(2026, 4, 29, 23, 30) << 26 * 3600 << 1 << qint64(0);
    }
    void totalsEqualTheLog()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, seconds);
        QFETCH(int, type);
        QFETCH(qint64, minimum);
        // History: the same month a year before, and earlier the same day.
        EngineFixture f(start.addYears(-1));
        f.UseManualTimer();
        f.AddTariff(Costed(2, 1, type, 100, minimum, 0));
        // The 45 s a year earlier lands in the same month of another year, which must stay out of
        // the month sums. The 30 s two hours before start lands on the same day.
        RunJittering(f, 45000, JitteringTicks);
        f.clock.Set(start.addSecs(-7200));
        RunJittering(f, 30000, JitteringTicks);
        f.clock.Set(start);
        RunJittering(f, qint64(seconds) * 1000, JitteringTicks);

        const QDate today = f.clock.Today();
        const CallLogTable &log = f.work.CallLog();
        // Each pick filters by the entry's start date: today's date, today's year and month, or
        // every date.
        const EntrySums day = SumEntries(log, 0, [today](QDate d) { return d == today; });
        const EntrySums month = SumEntries(log, 0, [today](QDate d) {
            return d.year() == today.year() && d.month() == today.month();
        });
        const EntrySums all = SumEntries(log, 0, [](QDate) { return true; });

        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        QCOMPARE(qint64(p.TodaySeconds), day.Seconds);
        QCOMPARE(p.TodayCost, day.Cost);
        QCOMPARE(int(p.TodayCalls), day.Calls);
        QCOMPARE(qint64(p.MonthSeconds), month.Seconds);
        QCOMPARE(p.MonthCost, month.Cost);
        QCOMPARE(int(p.MonthCalls), month.Calls);
        QCOMPARE(qint64(p.TodateSeconds), all.Seconds);
        QCOMPARE(p.TodateCost, all.Cost);
        QCOMPARE(int(p.TodateCalls), all.Calls);
        // The log holds at least the two history sessions and the two parts of the crossing
        // session.
        QVERIFY(log.Count >= 4);

        // The rebuild runs on copies of the provider and user tables, so its figures can be
        // compared with the live ones rather than replacing them.
        auto rebuilt = std::make_unique<ProviderTable>(f.work.Providers());
        auto users = std::make_unique<UserTable>(f.work.Users());
        RebuildUsageTotals(*rebuilt, *users, log, today);
        const rprovider &r = rebuilt->Records[0];
        QCOMPARE(r.TodaySeconds, p.TodaySeconds);
        QCOMPARE(r.TodayCost, p.TodayCost);
        QCOMPARE(r.TodayCalls, p.TodayCalls);
        QCOMPARE(r.MonthSeconds, p.MonthSeconds);
        QCOMPARE(r.MonthCost, p.MonthCost);
        QCOMPARE(r.MonthCalls, p.MonthCalls);
        QCOMPARE(r.TodateSeconds, p.TodateSeconds);
        QCOMPARE(r.TodateCost, p.TodateCost);
        QCOMPARE(r.TodateCalls, p.TodateCalls);
    }

    // Sessions with no tariff to apply cost nothing.
    void sessionWithoutTariff_data()
    {
        QTest::addColumn<bool>("withTariffs");
        QTest::addColumn<int>("logTariff");
        // With an empty table the entry's tariff is 0. With one tariff whose window starts at
        // 08:00, a session at 03:00 matches none: it logs the first tariff's low id byte and
        // charges nothing, minimum included.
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
        // Every entry whose index leaves 7 when divided by 1000 is marked deleted.
        for (int i = 0; i < CallLogTable::Capacity; ++i) {
            rcalllog &e = log.Records[size_t(i)];
            e.LogProvider = (i % 1000 == 7) ? rcalllog::DeletedProvider : 0;
            e.LogDuration = i;
        }
        log.Count = CallLogTable::Capacity;
        // Counts the indexes 7, 1007, 2007 and so on below Capacity. For a Capacity of 5000 that
        // is 5, which is what (5000 + 992) / 1000 gives.
        const int deleted = (CallLogTable::Capacity + 992) / 1000;

        f.RunSession(3);
        // Dropping the deleted entries makes room for the new one, so no prompt is raised.
        QCOMPARE(int(log.Count), CallLogTable::Capacity - deleted + 1);
        QCOMPARE(f.prompts.CallCount(), 0);
        // Entry 7 was deleted, so the one after it moved down. The old last entry now sits just
        // before the new one.
        QCOMPARE(log.Records[7].LogDuration, 8);
        QCOMPARE(log.Records[size_t(log.Count - 2)].LogDuration, CallLogTable::Capacity - 1);
        QCOMPARE(f.LastEntry().LogDuration, 3);
        for (int i = 0; i < log.Count; ++i)
            QVERIFY(log.Records[size_t(i)].LogProvider != rcalllog::DeletedProvider);
        // The slot after the last entry is marked as unwritten.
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
        // A copy taken before the sessions, to show that the full log's last entry is not
        // overwritten.
        const rcalllog lastBefore = log.Records[CallLogTable::Capacity - 1];

        f.RunSession(5);
        f.RunSession(7);
        QCOMPARE(int(log.Count), CallLogTable::Capacity);
        QCOMPARE(log.Records[CallLogTable::Capacity - 1].LogDuration, lastBefore.LogDuration);
        // Two sessions on a full log raise one warning notice, not two.
        QCOMPARE(f.prompts.CallCount(), 1);
        QCOMPARE(f.prompts.LastCall().variant, ScriptedPrompter::VariantNotice);
        QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Warning));
        const rprovider &p = f.Provider(QStringLiteral("LAN"));
        // The totals still count both sessions: 5 + 7 = 12 s.
        QCOMPARE(p.TodateCalls, quint16(2));
        QCOMPARE(p.TodateSeconds, 12);
    }

    // The end of a session writes the provider, log and user files.
    void endOfSessionSaves()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.AddTariff(Costed(1, 60, 1, 500, 0, 0));
        // 61 s on a per-minute tariff charges ticks 1 and 61, for 1000 in all.
        f.RunSession(61);

        // Fresh tables are loaded back from the files, so the checks see what was written rather
        // than the tables in memory.
        CallLogTable log;
        QCOMPARE(f.work.Files().LoadCallLog(log), LoadOutcome::Loaded);
        QCOMPARE(log.Count, quint16(1));
        QCOMPARE(log.Records[0].LogCost, Money(1000));
        ProviderTable providers;
        QCOMPARE(f.work.Files().LoadProviders(providers), LoadOutcome::Loaded);
        QCOMPARE(providers.Records[0].ProviderName, QStringLiteral("LAN"));
        QCOMPARE(providers.Records[0].TodateCost, Money(1000));
        // The tariff's usage is saved with the entry that added to it.
        auto tariffs = std::make_unique<TariffTable>();
        QCOMPARE(f.work.Files().LoadTariffs(*tariffs), LoadOutcome::Loaded);
        QCOMPARE(tariffs->Records[0].UsedCalls, quint16(1));
        QCOMPARE(tariffs->Records[0].UsedSeconds, 61);
        QCOMPARE(tariffs->Records[0].UsedCost, Money(1000));
        // The test also expects a file named t.conf in the fixture's directory.
        QVERIFY(QFileInfo::exists(f.dir.path() + QStringLiteral("/t.conf")));
    }

    // A file that cannot be written is reported; the tables keep the session.
    void failedSaveIsReported()
    {
        EngineFixture f;
        f.UseManualTimer();
        // Replacing the log file with a directory at the same path makes writing the log fail.
        const QString logPath = f.work.Files().PathOf(DataFileId::CallLog);
        QVERIFY(QFile::remove(logPath));
        QVERIFY(QDir().mkpath(logPath + QStringLiteral("/blocked")));
        // The spy records each SaveFailed. Its first argument is the message checked below.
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
        // Ending while idle writes nothing.
        f.engine->EndSession();
        QCOMPARE(f.work.CallLog().Count, quint16(0));
        f.engine->StartSession();
        f.TickSeconds(2);
        // A second start during the session does not restart it, so the entry covers all 4 s.
        f.engine->StartSession();
        f.TickSeconds(2);
        f.engine->EndSession();
        // Only the first EndSession writes; the second finds no session.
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
        // Before any tick the meter spans 60.
        QCOMPARE(f.engine->Meter().Maximum, 60);
        f.TickSeconds(3);
        // After the first ticks it spans the 10 s pulse and shows 3 s of it, lit as 24 segments.
        QCOMPARE(f.engine->Meter().Maximum, 10);
        QCOMPARE(f.engine->Meter().Value, 3);
        QCOMPARE(f.engine->Meter().LitSegments(), 24);
        f.TickSeconds(7);
        // Ten ticks complete a pulse, so the meter returns to 0.
        QCOMPARE(f.engine->Meter().Value, 0);
        f.engine->Disconnect();
        QCOMPARE(f.engine->Meter().Value, 0);
        QCOMPARE(ChargeMeter::BandOf(59), 0);
        QCOMPARE(ChargeMeter::BandOf(60), 1);
        QCOMPARE(ChargeMeter::BandOf(79), 2);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestSessionCosting)
#include "tst_sessioncosting.moc"
