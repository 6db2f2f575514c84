/*
 * Checks how a tariff is chosen for a moment and how its price is shown. Rule builds one rtariff
 * with a given kind, value, dates and window, and TableOf packs a list into a TariffTable in the
 * same order, so the index SelectTariff returns for a row is the list position. The engine cases
 * add a tariff to a fixture running the manual timer and read the display texts that each tick
 * fills in.
 */
#include "base/timing/tariffselection.h"
#include "enginefixture.h"

#include <QTest>

#include <limits>

Q_DECLARE_METATYPE(rtariff)

namespace {

// The last second of a day, 24 × 3600 − 1, so a rule built with the default window covers the
// whole day.
constexpr int AllDay = 86399;

// Builds a rule of the given kind with id kind × 10, name "kind N" and unit cost 500; an invalid
// date is stored as serial 0, and the window defaults to the whole day.
rtariff Rule(int kind, int value = 0, QDate date = {}, QDate dateTo = {}, int start = 0,
             int end = AllDay)
{
    rtariff t = Tariff(quint16(kind * 10), QStringLiteral("kind %1").arg(kind), 500);
    t.WhenKind = quint8(kind);
    t.WhenValue = value;
    t.WhenDate = date.isValid() ? DateToSerial(date) : 0;
    t.WhenDateTo = dateTo.isValid() ? DateToSerial(dateTo) : 0;
    t.StartTime = start;
    t.EndTime = end;
    return t;
}

TariffTable TableOf(const QList<rtariff> &tariffs)
{
    TariffTable table;
    // Records are filled from slot 0 in list order and Count follows them, so list positions are
    // table indexes.
    for (const rtariff &t : tariffs)
        table.Records[table.Count++] = t;
    return table;
}

} // namespace

class TestTariffSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Prices at the ends of money's range give the nearest per-minute rate
    // that money holds, never a wrapped one.
    void perMinuteRateAtTheLimits_data()
    {
        QTest::addColumn<Money>("unitCost");
        QTest::addColumn<qint32>("unitSeconds");
        QTest::addColumn<bool>("positive");
        // Only the sign is checked, and it must be that of cost over seconds: the lowest Money
        // over −1 seconds has no exact negation in range, yet must still come out positive.
        const Money most = std::numeric_limits<Money>::max();
        const Money least = std::numeric_limits<Money>::min();
        QTest::newRow("largest per second") << most << 1 << true;
        QTest::newRow("lowest per second") << least << 1 << false;
        QTest::newRow("lowest over negative seconds") << least << -1 << true;
        QTest::newRow("largest over negative seconds") << most << -60 << false;
    }
    void perMinuteRateAtTheLimits()
    {
        QFETCH(Money, unitCost);
        QFETCH(qint32, unitSeconds);
        QFETCH(bool, positive);
        const Money rate = PerMinuteRate(unitCost, unitSeconds);
        QCOMPARE(rate > 0, positive);
        QCOMPARE(rate < 0, !positive);
    }

    void selectTariff_data()
    {
        QTest::addColumn<QList<rtariff>>("tariffs");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<int>("expected");

        // When two rules match, the later one in the table wins whatever their kinds, so the order
        // decides, not the holiday kind 6.
        const rtariff everyDay = Rule(1);
        const rtariff christmas = Rule(6, 0, QDate(2025, 12, 25));
        QTest::newRow("holiday below every-day wins on its day")
            << QList{everyDay, christmas} << At(2025, 12, 25, 10, 0) << 1;
        QTest::newRow("holiday below every-day, other day")
            << QList{everyDay, christmas} << At(2025, 12, 24, 10, 0) << 0;
        QTest::newRow("every-day below holiday wins even on the holiday")
            << QList{christmas, everyDay} << At(2025, 12, 25, 10, 0) << 1;
        QTest::newRow("holiday at the first second")
            << QList{christmas} << At(2025, 12, 25, 0, 0) << 0;
        // At 23:59:59.999 the holiday still holds, because milliseconds are dropped and the
        // default window ends at 86399 inclusive.
        QTest::newRow("holiday at the last second")
            << QList{christmas} << At(2025, 12, 25, 23, 59, 59, 999) << 0;

        // A window whose start is after its end does not wrap past midnight, so it matches at no
        // time at all.
        const rtariff night = Rule(1, 0, {}, {}, 18 * 3600, 8 * 3600);
        QTest::newRow("window 18:00-08:00 never matches, evening")
            << QList{night} << At(2026, 3, 2, 19, 0) << NoTariffMatches;
        QTest::newRow("window 18:00-08:00 never matches, morning")
            << QList{night} << At(2026, 3, 2, 7, 0) << NoTariffMatches;

        // Both ends of the 08:00–18:00 window are included and time is compared in whole seconds,
        // so 17:59:59.900 counts as 17:59:59 while 07:59:59.999 is still before 08:00:00.
        const rtariff office = Rule(1, 0, {}, {}, 8 * 3600, 18 * 3600);
        QTest::newRow("window end included") << QList{office} << At(2026, 3, 2, 18, 0, 0) << 0;
        QTest::newRow("one second after the window")
            << QList{office} << At(2026, 3, 2, 18, 0, 1) << NoTariffMatches;
        QTest::newRow("fraction of a second is dropped")
            << QList{office} << At(2026, 3, 2, 17, 59, 59, 900) << 0;
        QTest::newRow("window start included") << QList{office} << At(2026, 3, 2, 8, 0, 0) << 0;
        QTest::newRow("just before the window")
            << QList{office} << At(2026, 3, 2, 7, 59, 59, 999) << NoTariffMatches;

        // Kind 2 tests the weekday against the mask in WhenValue; 96 is the mask these rows treat
        // as the weekend and 1 the Monday bit. 2 March 2026 is a Monday, so the 6th, 7th and 8th
        // are Friday, Saturday and Sunday.
        const rtariff weekend = Rule(2, 96);
        QTest::newRow("weekend on Saturday") << QList{weekend} << At(2026, 3, 7, 9, 0) << 0;
        QTest::newRow("weekend on Sunday") << QList{weekend} << At(2026, 3, 8, 9, 0) << 0;
        QTest::newRow("weekend on Friday")
            << QList{weekend} << At(2026, 3, 6, 9, 0) << NoTariffMatches;
        QTest::newRow("weekend on Monday")
            << QList{weekend} << At(2026, 3, 2, 9, 0) << NoTariffMatches;
        QTest::newRow("Monday bit on Monday") << QList{Rule(2, 1)} << At(2026, 3, 2, 9, 0) << 0;
        QTest::newRow("Monday bit on Tuesday")
            << QList{Rule(2, 1)} << At(2026, 3, 3, 9, 0) << NoTariffMatches;

        // Kinds 3, 4 and 5 compare WhenValue with the day of the month, the month and the full
        // year.
        QTest::newRow("day of month matches") << QList{Rule(3, 15)} << At(2026, 3, 15, 9, 0) << 0;
        QTest::newRow("day of month differs")
            << QList{Rule(3, 15)} << At(2026, 3, 14, 9, 0) << NoTariffMatches;
        QTest::newRow("month matches") << QList{Rule(4, 12)} << At(2026, 12, 1, 9, 0) << 0;
        QTest::newRow("month differs")
            << QList{Rule(4, 12)} << At(2026, 11, 30, 9, 0) << NoTariffMatches;
        QTest::newRow("year 2002 in 2002") << QList{Rule(5, 2002)} << At(2002, 6, 1, 9, 0) << 0;
        QTest::newRow("year 2002 in 2003")
            << QList{Rule(5, 2002)} << At(2003, 6, 1, 9, 0) << NoTariffMatches;

        // Kind 7 spans WhenDate to WhenDateTo with both days whole, from 00:00 of the first to
        // 23:59:59 of the last.
        const rtariff range = Rule(7, 0, QDate(2025, 12, 24), QDate(2025, 12, 26));
        QTest::newRow("range, first day at midnight")
            << QList{range} << At(2025, 12, 24, 0, 0) << 0;
        QTest::newRow("range, middle day") << QList{range} << At(2025, 12, 25, 13, 0) << 0;
        QTest::newRow("range, last second") << QList{range} << At(2025, 12, 26, 23, 59, 59) << 0;
        QTest::newRow("range, the day after")
            << QList{range} << At(2025, 12, 27, 0, 0) << NoTariffMatches;
        QTest::newRow("range, the day before")
            << QList{range} << At(2025, 12, 23, 23, 59, 59) << NoTariffMatches;

        // Kinds outside 1–7 match nothing, and an empty table also gives NoTariffMatches.
        QTest::newRow("unknown kind 0 never matches")
            << QList{Rule(0)} << At(2026, 3, 2, 9, 0) << NoTariffMatches;
        QTest::newRow("unknown kind 8 never matches")
            << QList{Rule(8)} << At(2026, 3, 2, 9, 0) << NoTariffMatches;
        QTest::newRow("empty table") << QList<rtariff>{} << At(2026, 3, 2, 9, 0) << NoTariffMatches;
        // The holiday's date holds but 08:00 is before its 09:00–17:00 window, so only the
        // every-day rule at index 0 matches.
        QTest::newRow("rule holds, window does not")
            << QList{everyDay, Rule(6, 0, QDate(2025, 12, 25), {}, 9 * 3600, 17 * 3600)}
            << At(2025, 12, 25, 8, 0) << 0;
        // On Saturday 7 March all three rules match (every day, weekend, month 3), and the last of
        // them, index 2, is chosen.
        QTest::newRow("last of three matching wins")
            << QList{everyDay, weekend, Rule(4, 3)} << At(2026, 3, 7, 9, 0) << 2;
    }
    void selectTariff()
    {
        QFETCH(QList<rtariff>, tariffs);
        QFETCH(QDateTime, moment);
        QFETCH(int, expected);
        QCOMPARE(SelectTariff(TableOf(tariffs), moment), expected);
    }

    void findTariffById()
    {
        // Id 5 sits at indexes 0 and 2 and id 7 at index 1.
        const TariffTable table =
            TableOf({Tariff(5, QStringLiteral("a"), 1), Tariff(7, QStringLiteral("b"), 1),
                     Tariff(5, QStringLiteral("c"), 1)});
        // With a repeated id the first record is the one returned.
        QCOMPARE(FindTariffById(table, 5), 0);
        QCOMPARE(FindTariffById(table, 7), 1);
        QCOMPARE(FindTariffById(table, 9), TariffIdNotFound);
        // The id is compared whole, not cut to 16 bits.
        QCOMPARE(FindTariffById(table, 65536 + 5), TariffIdNotFound);
        // An empty table holds no id at all, not even 0.
        QCOMPARE(FindTariffById(TariffTable(), 0), TariffIdNotFound);
    }

    // The texts of the tariff in force, as the engine shows them each tick.
    void tariffTexts_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("unitSeconds");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<QString>("rate");

        // Money has four decimals (500 is 0.05), and the rate is the cost scaled to 60 seconds: 10
        // per second gives 600, shown 0.06; 1000 per 150 s gives 400, 0.04; 100 per 7 s gives
        // about 857, rounded to 0.09.
        QTest::newRow("per second at 0.001") << 2 << 1 << 1 << qint64(10) << "0.06 per.min";
        QTest::newRow("pulse of 150 s at 0.10") << 3 << 150 << 1 << qint64(1000) << "0.04 per.min";
        QTest::newRow("per minute at 0.05") << 1 << 60 << 1 << qint64(500) << "0.05 per.min";
        // Charge type 2 shows the unit cost itself per call rather than a minute rate: 1000 gives
        // 0.10 per.call.
        QTest::newRow("cost per call") << 1 << 60 << 2 << qint64(1000) << "0.10 per.call";
        // The whole part is grouped with commas: 12345000 gives 1,234.50.
        QTest::newRow("thousands separated")
            << 1 << 60 << 1 << qint64(12345000) << "1,234.50 per.min";
        QTest::newRow("pulse rate rounded to two places")
            << 3 << 7 << 1 << qint64(100) << "0.09 per.min";
    }
    void tariffTexts()
    {
        QFETCH(int, unit);
        QFETCH(int, unitSeconds);
        QFETCH(int, type);
        QFETCH(qint64, cost);
        QFETCH(QString, rate);

        // One tick after the tariff is added fills both the display's texts and the status line
        // hook's tariff name.
        EngineFixture f;
        f.UseManualTimer();
        rtariff t = Tariff(1, QStringLiteral("Peak"), cost);
        t.ChargeUnit = quint8(unit);
        t.UnitSeconds = unitSeconds;
        t.ChargeType = quint8(type);
        f.AddTariff(t);
        f.TickSeconds(1);
        QCOMPARE(f.work.Display().TariffText, QStringLiteral("Peak"));
        QCOMPARE(f.work.Display().RateText, rate);
        QCOMPARE(f.hooks.Lines.StatusTariff, QStringLiteral("Peak"));
    }

    // With no tariffs at all the name line asks for some and the rate text stays empty.
    void noTariffsAskForSome()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.TickSeconds(1);
        QCOMPARE(f.work.Display().TariffText, QStringLiteral("Please Add Tariffs"));
        QCOMPARE(f.work.Display().RateText, QString());
    }

    // A moment that no tariff covers keeps the one in force before it.
    void unmatchedMomentKeepsTheTariffInForce()
    {
        // Starts at 17:59:58 with a tariff ending at 17:59:59, so the first tick is still inside
        // its window; the next five go past 18:00, where nothing matches, yet index 0 and its name
        // stay in force.
        EngineFixture f(At(2026, 3, 2, 17, 59, 58));
        f.UseManualTimer();
        rtariff day = Tariff(1, QStringLiteral("Day"), 500);
        day.EndTime = 18 * 3600 - 1;
        f.AddTariff(day);
        f.TickSeconds(1);
        QCOMPARE(f.work.Display().TariffText, QStringLiteral("Day"));
        f.TickSeconds(5);
        QCOMPARE(f.engine->Session().Tariff.TariffIndex, quint8(0));
        QCOMPARE(f.work.Display().TariffText, QStringLiteral("Day"));
    }
};

QTEST_GUILESS_MAIN(TestTariffSelection)
#include "tst_tariffselection.moc"
