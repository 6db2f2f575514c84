// The usage chart's bars: values of each measure in a unit that suits them,
// one provider or all, billing periods from the allowance's start day, the
// bar labels and the figures shown for a bar.

#include "base/calllog/usagechartdata.h"
#include "base/calllog/usagestore.h"
#include "calllogfixture.h"

#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Binary units: one MiB is 1,048,576 bytes and one GiB is 1,073,741,824 bytes.
constexpr quint64 MiB = quint64(1) << 20;
constexpr quint64 GiB = quint64(1) << 30;

// Today is Wednesday 16 December 2026. Mobile's periods start on the 15th.
struct ChartFixture : CallLogFixture
{
    explicit ChartFixture(const QString &root,
                          const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedKingdom))
        : CallLogFixture(root, At(2026, 12, 16, 22), locale)
    {
        // The data folder is created before the allowance is written to the store.
        QDir().mkpath(work.Paths().DataDir);
        const int mobile = AddProvider(QStringLiteral("Mobile"));
        const int dsl = AddProvider(QStringLiteral("DSL"));
        // The 15 is the start day of Mobile's billing periods.
        WriteAllowance(work.Store(), QStringLiteral("Mobile"), {30 * GiB, 15});
        // Mobile's two calls today come to 1800 + 600 = 2400 s and 15000 + 5000 = 20000 in cost.
        // Its traffic is 3 MiB received and 1 MiB sent.
        AddCall(mobile, At(2026, 12, 16, 10), 1800, 15000, 3 * MiB, 1 * MiB);
        AddCall(mobile, At(2026, 12, 16, 20), 600, 5000, 0, 0);
        // DSL's only December call runs 3600 s, receives 2 GiB and sends half a GiB.
        AddCall(dsl, At(2026, 12, 15, 9), 3600, 20000, 2 * GiB, GiB / 2);
        AddCall(mobile, At(2026, 12, 10, 9), 900, 2500, 0, 0);
        // 7200 s is exactly two hours, and a cost of 30000 makes this the highest cost bar, 3.0.
        AddCall(mobile, At(2026, 11, 20, 9), 7200, 30000, 0, 0);
        // Before the last 31 days, inside the last 12 months.
        AddCall(dsl, At(2026, 6, 1, 9), 60, 100, 1000, 10);
    }

    void AddCall(int provider, const QDateTime &start, qint32 seconds, Money cost, quint64 rx,
                 quint64 tx)
    {
        AddEntry(provider, start, seconds, cost);
        // A volume record is added only when the call moved some bytes, so calls with no traffic
        // have none.
        if (rx || tx)
            AddVolume(start, work.Providers().Records[size_t(provider)].ProviderName, rx, tx);
    }

    UsageChartData Chart(UsageSpan span, UsageMetric metric, const QString &provider = {})
    {
        // A blank provider name builds the chart over every provider.
        return UsageChartData::Build(work.Providers(), work.CallLog(), &work.Usage(), work.Store(),
                                     {span, metric, provider, clock.Today()});
    }
};

// A one-day row in January 2026 that sets only its time and bytes, for testing the unit choice
// without a fixture.
UsageRow Row(qint64 seconds, quint64 rx, quint64 tx)
{
    UsageRow row;
    row.Range = {QDate(2026, 1, 1), QDate(2026, 1, 1)};
    row.Seconds = seconds;
    row.Bytes = {rx, tx};
    return row;
}

} // namespace

class TestUsageChartData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void barValues_data();
    void barValues();
    void billingPeriods_data();
    void billingPeriods();
    void unitFollowsTheTallestBar_data();
    void unitFollowsTheTallestBar();
    void labels_data();
    void labels();
    void detailsGiveExactFigures();
    void providerNames();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUsageChartData::init()
{
    // The usage data needs Qt's SQLite driver, so every test is skipped when it is missing.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUsageChartData::barValues_data()
{
    QTest::addColumn<UsageMetric>("metric");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("row");
    QTest::addColumn<UsageUnit>("unit");
    // Volume has two parts, received below sent. Time and cost have one.
    QTest::addColumn<QList<double>>("parts"); // bottom first
    QTest::addColumn<double>("highest");
    const QString all;
    const QString mobile = QStringLiteral("Mobile");
    const QString dsl = QStringLiteral("DSL");
    // Row 30 is today, row 0 the 16th of November.
    QTest::newRow("time, all, today") << UsageMetric::Time << all << 30 << UsageUnit::Hours
                                      << QList<double>{2400 / 3600.0} << 2.0;
    QTest::newRow("time, all, 20 Nov")
        << UsageMetric::Time << all << 4 << UsageUnit::Hours << QList<double>{2.0} << 2.0;
    // Row 29 is the 15th. DSL's tallest bar is 60 minutes, short of two hours, so its unit stays
    // minutes.
    QTest::newRow("time, DSL in minutes")
        << UsageMetric::Time << dsl << 29 << UsageUnit::Minutes << QList<double>{60.0} << 60.0;
    QTest::newRow("time, DSL, not today")
        << UsageMetric::Time << dsl << 30 << UsageUnit::Minutes << QList<double>{0.0} << 60.0;
    // Today's Mobile cost of 20000 shows as 2.0, and the highest bar is 20 November's 3.0.
    QTest::newRow("cost, all, today")
        << UsageMetric::Cost << all << 30 << UsageUnit::Money << QList<double>{2.0} << 3.0;
    QTest::newRow("cost, Mobile, 10 Dec")
        << UsageMetric::Cost << mobile << 24 << UsageUnit::Money << QList<double>{0.25} << 3.0;
    // DSL's 2 GiB received and 0.5 GiB sent stack to 2.5 GB, the tallest bar.
    QTest::newRow("volume, all, in GB") << UsageMetric::Volume << all << 29 << UsageUnit::Gigabytes
                                        << QList<double>{2.0, 0.5} << 2.5;
    QTest::newRow("volume, Mobile, in MB")
        << UsageMetric::Volume << mobile << 30 << UsageUnit::Megabytes << QList<double>{3.0, 1.0}
        << 4.0;
    // The 15th carries only DSL traffic, so with Mobile alone both parts are zero.
    QTest::newRow("volume, Mobile, no DSL")
        << UsageMetric::Volume << mobile << 29 << UsageUnit::Megabytes << QList<double>{0.0, 0.0}
        << 4.0;
}

void TestUsageChartData::barValues()
{
    QFETCH(UsageMetric, metric);
    QFETCH(QString, provider);
    QFETCH(int, row);
    QFETCH(UsageUnit, unit);
    QFETCH(QList<double>, parts);
    QFETCH(double, highest);
    ChartFixture f(m_dir->path());
    const UsageChartData chart = f.Chart(UsageSpan::Days, metric, provider);
    QCOMPARE(chart.Rows().size(), 31);
    QCOMPARE(chart.Rows().last().Range.First, QDate(2026, 12, 16));
    QCOMPARE(chart.Rows().first().Range.First, QDate(2026, 11, 16));
    QCOMPARE(chart.Unit(), unit);
    QCOMPARE(chart.PartCount(), parts.size());
    for (int part = 0; part < parts.size(); ++part) {
        const QList<double> values = chart.Values(part);
        QCOMPARE(values.size(), 31);
        QCOMPARE(values[row], parts[part]);
    }
    QCOMPARE(chart.Highest(), highest);
}

void TestUsageChartData::billingPeriods_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("row");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("calls");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<double>("value"); // in hours, or minutes when no bar reaches two hours
    // Every provider: calendar months.
    QTest::newRow("all, December") << QString() << 11 << QDate(2026, 12, 1) << QDate(2026, 12, 31)
                                   << 4 << qint64(6900) << 6900 / 3600.0;
    QTest::newRow("all, November")
        << QString() << 10 << QDate(2026, 11, 1) << QDate(2026, 11, 30) << 1 << qint64(7200) << 2.0;
    QTest::newRow("all, June") << QString() << 5 << QDate(2026, 6, 1) << QDate(2026, 6, 30) << 1
                               << qint64(60) << 60 / 3600.0;
    QTest::newRow("all, January") << QString() << 0 << QDate(2026, 1, 1) << QDate(2026, 1, 31) << 0
                                  << qint64(0) << 0.0;
    // Mobile: from the 15th, its allowance's start day.
    QTest::newRow("Mobile, from 15 Dec")
        << QStringLiteral("Mobile") << 11 << QDate(2026, 12, 15) << QDate(2027, 1, 14) << 2
        << qint64(2400) << 2400 / 3600.0;
    // 20 November's 7200 s plus 10 December's 900 s give 8100 s, which is 2.25 h.
    QTest::newRow("Mobile, from 15 Nov") << QStringLiteral("Mobile") << 10 << QDate(2026, 11, 15)
                                         << QDate(2026, 12, 14) << 2 << qint64(8100) << 2.25;
    // DSL has no allowance: calendar months, its own calls only.
    QTest::newRow("DSL, December") << QStringLiteral("DSL") << 11 << QDate(2026, 12, 1)
                                   << QDate(2026, 12, 31) << 1 << qint64(3600) << 60.0;
}

void TestUsageChartData::billingPeriods()
{
    QFETCH(QString, provider);
    QFETCH(int, row);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, calls);
    QFETCH(qint64, seconds);
    QFETCH(double, value);
    ChartFixture f(m_dir->path());
    const UsageChartData chart = f.Chart(UsageSpan::Periods, UsageMetric::Time, provider);
    // Periods mode always gives twelve rows, ending with the one that holds today.
    QCOMPARE(chart.Rows().size(), 12);
    const UsageRow &r = chart.Rows()[row];
    QCOMPARE(r.Range, (BillingPeriod{first, last}));
    QCOMPARE(r.Calls, calls);
    QCOMPARE(r.Seconds, seconds);
    QCOMPARE(chart.Values(0)[row], value);
}

void TestUsageChartData::unitFollowsTheTallestBar_data()
{
    QTest::addColumn<UsageMetric>("metric");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<quint64>("received");
    QTest::addColumn<quint64>("sent");
    QTest::addColumn<UsageUnit>("unit");
    QTest::addColumn<double>("value"); // of the first part
    QTest::newRow("nothing") << UsageMetric::Time << qint64(0) << quint64(0) << quint64(0)
                             << UsageUnit::Minutes << 0.0;
    // 7199 s stays in minutes; the switch to hours happens at exactly 7200 s.
    QTest::newRow("just under two hours") << UsageMetric::Time << qint64(7199) << quint64(0)
                                          << quint64(0) << UsageUnit::Minutes << 7199 / 60.0;
    QTest::newRow("two hours") << UsageMetric::Time << qint64(7200) << quint64(0) << quint64(0)
                               << UsageUnit::Hours << 2.0;
    // 512 bytes is half of 1024, so the unit is kilobytes and the value 0.5.
    QTest::newRow("bytes") << UsageMetric::Volume << qint64(0) << quint64(512) << quint64(0)
                           << UsageUnit::Kilobytes << 0.5;
    // Received and sent together make the bar.
    QTest::newRow("a MB together")
        << UsageMetric::Volume << qint64(0) << MiB / 2 << MiB / 2 << UsageUnit::Megabytes << 0.5;
    // GiB - MiB received plus MiB sent makes exactly one GiB. The bottom part is therefore a
    // little under 1.
    QTest::newRow("a GB together") << UsageMetric::Volume << qint64(0) << GiB - MiB << MiB
                                   << UsageUnit::Gigabytes << (GiB - MiB) / double(GiB);
}

void TestUsageChartData::unitFollowsTheTallestBar()
{
    QFETCH(UsageMetric, metric);
    QFETCH(qint64, seconds);
    QFETCH(quint64, received);
    QFETCH(quint64, sent);
    QFETCH(UsageUnit, unit);
    QFETCH(double, value);
    // The first row is fixed at 60 s with no bytes, so only the second row can set the unit.
    const UsageChartData chart({Row(60, 0, 0), Row(seconds, received, sent)}, UsageSpan::Days,
                               metric);
    QCOMPARE(chart.Unit(), unit);
    QCOMPARE(chart.Values(0)[1], value);
}

void TestUsageChartData::labels_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<UsageSpan>("span");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<QString>("lastLabel");
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Day labels follow the locale's order of day and month.
    QTest::newRow("days, day first")
        << uk << UsageSpan::Days << QString() << QStringLiteral("Hours") << QStringLiteral("16/11")
        << QStringLiteral("16/12");
    QTest::newRow("days, month first")
        << us << UsageSpan::Days << QString() << QStringLiteral("Hours") << QStringLiteral("11/16")
        << QStringLiteral("12/16");
    QTest::newRow("calendar months")
        << uk << UsageSpan::Periods << QString() << QStringLiteral("Hours")
        << QStringLiteral("Jan 2026") << QStringLiteral("Dec 2026");
    // Mobile's period labels carry the day they start on, the 15th.
    QTest::newRow("periods from the 15th")
        << uk << UsageSpan::Periods << QStringLiteral("Mobile") << QStringLiteral("Hours")
        << QStringLiteral("15 Jan 2026") << QStringLiteral("15 Dec 2026");
}

void TestUsageChartData::labels()
{
    QFETCH(QLocale, locale);
    QFETCH(UsageSpan, span);
    QFETCH(QString, provider);
    QFETCH(QString, axis);
    QFETCH(QString, firstLabel);
    QFETCH(QString, lastLabel);
    ChartFixture f(m_dir->path(), locale);
    const UsageChartData chart = f.Chart(span, UsageMetric::Time, provider);
    const QStringList labels = chart.Labels(f.work.Formats(), locale);
    QCOMPARE(labels.size(), chart.Rows().size());
    QCOMPARE(labels.first(), firstLabel);
    QCOMPARE(labels.last(), lastLabel);
    // A bar axis needs every label once.
    QCOMPARE(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
    QCOMPARE(chart.AxisTitle(f.work.Formats()), axis);
}

void TestUsageChartData::detailsGiveExactFigures()
{
    ChartFixture f(m_dir->path());
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const UsageChartData days = f.Chart(UsageSpan::Days, UsageMetric::Volume);
    // FormatMoney(20000) should read 2.00 in the currency format, which matches the cost of
    // today's calls.
    const QString money = f.work.Formats().FormatMoney(20000);
    QVERIFY(money.contains(QStringLiteral("2.00")));
    // Row 30 is today. Its details give the date with the weekday, calls, time and cost, then
    // received and sent in MB, each with the exact byte count.
    QCOMPARE(days.Details(30, f.work.Formats(), uk).split(u'\n'),
             (QStringList{QStringLiteral("Wednesday, 16/12/2026"), QStringLiteral("Calls: 2"),
                          QStringLiteral("Time: 00:40:00"), QStringLiteral("Cost: ") + money,
                          QStringLiteral("Received: 3.0 MB (3,145,728 bytes)"),
                          QStringLiteral("Sent: 1.0 MB (1,048,576 bytes)")}));
    const QStringList june = f.Chart(UsageSpan::Periods, UsageMetric::Cost)
                                 .Details(5, f.work.Formats(), uk)
                                 .split(u'\n');
    // Row 5 is June. Index 1 holds its calls and index 3 its cost; byte counts under a kilobyte
    // print in B with no exact figure added.
    QCOMPARE(june.value(0), QStringLiteral("01/06/2026 to 30/06/2026"));
    QCOMPARE(june.value(2), QStringLiteral("Time: 00:01:00"));
    QCOMPARE(june.value(4), QStringLiteral("Received: 1,000 B"));
    QCOMPARE(june.value(5), QStringLiteral("Sent: 10 B"));
    // There are only 31 rows, 0 to 30, so asking for row 31 gives an empty string.
    QVERIFY(days.Details(31, f.work.Formats(), uk).isEmpty());
    // The axis of money names the currency.
    const QString symbol = f.work.Formats().CurrencySymbol().trimmed();
    QVERIFY(!symbol.isEmpty());
    QCOMPARE(f.Chart(UsageSpan::Days, UsageMetric::Cost).AxisTitle(f.work.Formats()),
             QStringLiteral("Cost (%1)").arg(symbol));
}

void TestUsageChartData::providerNames()
{
    ChartFixture f(m_dir->path());
    // The fixture already has Mobile and DSL. The empty name and the second Mobile are left out,
    // and names keep the order in which they were first added.
    f.AddProvider(QString());
    f.AddProvider(QStringLiteral("Mobile"));
    f.AddProvider(QStringLiteral("Cable"));
    QCOMPARE(
        UsageChartData::ProviderNames(f.work.Providers()),
        (QStringList{QStringLiteral("Mobile"), QStringLiteral("DSL"), QStringLiteral("Cable")}));
}

QTEST_GUILESS_MAIN(TestUsageChartData)
#include "tst_usagechartdata.moc"
