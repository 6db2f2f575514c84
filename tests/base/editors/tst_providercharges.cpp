/*
 * Checks how a provider's running cost is worked out from its stored charges and the call log.
 * CalcTodateProviderCost adds a monthly fee for each started period since the start date and an
 * excess-hour charge per month, capped at the largest amount. GetTotalDurationForProviderMonth
 * sums one provider's call seconds into a table with one cell per month. StoreProviderCharges and
 * ChargesOf move the charge fields into and out of a provider record. The helpers build a call log
 * in place, starting from a cleared table, and a ProviderCharges value.
 */
#include "base/core/dateserial.h"
#include "base/editors/providercharges.h"

#include <QTest>

#include <limits>
#include <memory>

namespace {

// A fixed moment, so the number of started periods does not depend on when the test runs.
const QDateTime Now(QDate(2026, 3, 2), QTime(12, 0));
const Money Unit = MoneyScale; // 1.00

// Appends one record whose start and end are both 10:00 on the given day, so only LogDuration
// carries the call's length. The provider is narrowed to quint8.
void Log(CallLogTable &log, int provider, QDate start, int seconds)
{
    rcalllog &e = log.Records[log.Count];
    e.StartStamp = CallStamp::FromDateTime(QDateTime(start, QTime(10, 0)));
    e.EndStamp = e.StartStamp;
    e.LogProvider = quint8(provider);
    e.LogDuration = seconds;
    log.Count = quint16(log.Count + 1);
}

// Every test clears a fresh table before Log appends records to it.
std::unique_ptr<CallLogTable> EmptyLog()
{
    auto log = std::make_unique<CallLogTable>();
    ClearCallLogTable(*log);
    return log;
}

// An invalid date becomes serial 0.0, which the no-date test shows yields no computed figure. The
// fields follow the order start date, fee, max hours, excess cost. Max hours 0 leaves the excess
// charge out.
ProviderCharges Charges(QDate started, Money fee, int maxHours = 0, Money excess = 0)
{
    return {started.isValid() ? DateToSerial(started) : 0.0, fee, maxHours, excess};
}

} // namespace

class TestProviderCharges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthlyFeePerStartedPeriod_data();
    void monthlyFeePerStartedPeriod();
    void noDateKeepsTheStoredFigure();
    void hugeFeeSaturates();
    void excessHoursPerMonth_data();
    void excessHoursPerMonth();
    void monthTableCountsOnlyTheProviderAndItsYears();
    void saveStoresTheFields();
};

// A fee of 20.00 is due for each started 30-day period, counting the start day. 10 or 29 days ago
// is one period. 30 days ago makes today the 31st day, so two periods give 40.00. A start date of
// tomorrow gives 0.
void TestProviderCharges::monthlyFeePerStartedPeriod_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("10 days") << 10 << qint64(20 * Unit);
    QTest::newRow("29 days") << 29 << qint64(20 * Unit);
    QTest::newRow("30 days: the 31st day starts a second period") << 30 << qint64(40 * Unit);
    QTest::newRow("60 days") << 60 << qint64(60 * Unit);
    QTest::newRow("today") << 0 << qint64(20 * Unit);
    QTest::newRow("tomorrow: not started") << -1 << qint64(0);
}

void TestProviderCharges::monthlyFeePerStartedPeriod()
{
    QFETCH(int, daysAgo);
    QFETCH(qint64, expected);
    const auto log = EmptyLog();
    // Provider 0 has no log entries, so the figure is the fee alone.
    const std::optional<Money> charges = CalcTodateProviderCost(
        Charges(Now.date().addDays(-daysAgo), 20 * Unit), *log, 0, DateTimeToSerial(Now));
    QVERIFY(charges);
    QCOMPARE(*charges, Money(expected));
}

// A fee edited to the top of money's range over many periods stays the
// largest amount instead of wrapping to a negative charge.
void TestProviderCharges::hugeFeeSaturates()
{
    const auto log = EmptyLog();
    // Fifty years is roughly 600 periods. At max/2 each, the product would pass the range of Money
    // many times over.
    const std::optional<Money> charges = CalcTodateProviderCost(
        Charges(Now.date().addYears(-50), std::numeric_limits<Money>::max() / 2), *log, 0,
        DateTimeToSerial(Now));
    QVERIFY(charges);
    QCOMPARE(*charges, std::numeric_limits<Money>::max());
}

void TestProviderCharges::noDateKeepsTheStoredFigure()
{
    const auto log = EmptyLog();
    // With no start date the function returns no value, so the stored figure stays as it is.
    QVERIFY(!CalcTodateProviderCost(Charges(QDate(), 20 * Unit), *log, 0, DateTimeToSerial(Now)));
    ProviderCharges one = Charges(QDate(), 20 * Unit);
    one.DateStarted = 1; // shown as "-" like no date
    // Serial 1 is treated like no date, as well as serial 0.
    QVERIFY(!CalcTodateProviderCost(one, *log, 0, DateTimeToSerial(Now)));
}

void TestProviderCharges::excessHoursPerMonth_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("expected");
    // Fee 0, max hours 50, every excess hour 1.00.
    QTest::newRow("52 h 30 min adds 2.00") << (52 * 3600 + 1800) << qint64(2 * Unit);
    // Only whole excess hours are charged. 52 h 30 min over 50 is 2.5 hours, which gives 2.00. 49
    // h 59 min is under the limit and gives nothing.
    QTest::newRow("49 h 59 min adds nothing") << (49 * 3600 + 59 * 60) << qint64(0);
    QTest::newRow("10 hours: no negative charge") << 10 * 3600 << qint64(0);
    QTest::newRow("exactly 51 hours") << 51 * 3600 << qint64(1 * Unit);
}

void TestProviderCharges::excessHoursPerMonth()
{
    QFETCH(int, seconds);
    QFETCH(qint64, expected);
    auto log = EmptyLog();
    // Split over two entries of the same month, one of them before the start date.
    Log(*log, 2, QDate(2025, 6, 3), seconds / 2);
    // The first half lies before the 10 June start, yet it still counts. Halving 52 h 30 min gives
    // about 26 hours per entry, so 2.00 is only reached when both entries are summed for June.
    Log(*log, 2, QDate(2025, 6, 20), seconds - seconds / 2);
    const std::optional<Money> charges = CalcTodateProviderCost(
        Charges(QDate(2025, 6, 10), 0, 50, Unit), *log, 2, DateTimeToSerial(Now));
    QVERIFY(charges);
    QCOMPARE(*charges, Money(expected));
}

// Cell 0 is January 2000 and cell 1199 is December 2099, which is 100 years of 12 cells. Entries
// for other providers, for the deleted-provider marker and for a year beyond the table never land
// in provider 1's cells.
void TestProviderCharges::monthTableCountsOnlyTheProviderAndItsYears()
{
    auto log = EmptyLog();
    Log(*log, 1, QDate(2025, 6, 3), 100);
    Log(*log, 1, QDate(2025, 6, 30), 50);
    Log(*log, 1, QDate(2025, 7, 1), 7);
    Log(*log, 2, QDate(2025, 6, 3), 1000); // another provider
    Log(*log, 1, QDate(2000, 1, 1), 3);    // the first cell
    Log(*log, 1, QDate(2099, 12, 31), 4);  // the last cell
    Log(*log, rcalllog::DeletedProvider, QDate(2025, 6, 3), 5000);
    // A stamp year beyond 2099 has no cell and is skipped, not wrapped.
    Log(*log, 1, QDate(2025, 6, 3), 60000);
    log->Records[log->Count - 1].StartStamp.Bytes[2] = 125;

    const ProviderMonthTable cells = GetTotalDurationForProviderMonth(*log, 1);
    QCOMPARE(cells[size_t(ProviderMonthIndex(2025, 6))], qint64(150));
    QCOMPARE(cells[size_t(ProviderMonthIndex(2025, 7))], qint64(7));
    QCOMPARE(cells[0], qint64(3));
    QCOMPARE(cells[1199], qint64(4));
    qint64 total = 0;
    for (qint64 c : cells)
        total += c;
    // 100 + 50 + 7 + 3 + 4 = 164. The 1000-, 5000- and 60000-second entries add nothing.
    QCOMPARE(total, qint64(164));
    QCOMPARE(GetTotalDurationForProviderMonth(*log, 2)[size_t(ProviderMonthIndex(2025, 6))],
             qint64(1000));
}

// The date passed in carries a 0.75 day fraction, and only the whole day is stored. The store also
// marks the record as edited.
void TestProviderCharges::saveStoresTheFields()
{
    rprovider p;
    p.ProviderName = QStringLiteral("Dial");
    StoreProviderCharges(p, {DateToSerial(QDate(2025, 1, 5)) + 0.75, 1999, 40, 150});
    QCOMPARE(p.MonthlyFee, Money(1999));
    QCOMPARE(p.MonthlyMaxHours, qint16(40));
    QCOMPARE(p.ExcessHourCost, Money(150));
    QCOMPARE(p.DateStarted, DateToSerial(QDate(2025, 1, 5)));
    QVERIFY(p.DetailsEdited);
    const ProviderCharges back = ChargesOf(p);
    QCOMPARE(back.MonthlyFee, Money(1999));
    QCOMPARE(back.MonthlyMaxHours, 40);
}

QTEST_GUILESS_MAIN(TestProviderCharges)
#include "tst_providercharges.moc"
