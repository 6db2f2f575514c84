// Usage rows per day and per billing period: time and cost from the call
// log, volume from Usage.sqlite, every row of the range present; and the
// text, CSV and JSON written from them.

#include "base/calllog/usagereport.h"
#include "base/calllog/usagestore.h"
#include "calllogfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// Each private slot is one test, and Qt Test calls init before every one of them. Every test
// therefore starts with a new temporary folder and an empty fixture, and builds its rows only
// through Rows.
class TestUsageReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rowRanges_data();
    void rowRanges();
    void entriesAndVolumesLandInTheirRows();
    void providerFilter();
    void outputs();

private:
    // Declared before m_fix, so it is destroyed after it: the fixture is gone before its folder is
    // removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CallLogFixture> m_fix;
    // Passes the fixture's providers, call log and stored usage to BuildUsageRows, with the
    // options in the order span, count, today, provider, start day. An empty provider counts every
    // provider, and a start day of 1 gives calendar months.
    QList<UsageRow> Rows(UsageSpan span, int count, QDate today, const QString &provider = {},
                         int startDay = 1) const
    {
        return BuildUsageRows(m_fix->work.Providers(), m_fix->work.CallLog(),
                              m_fix->work.ExistingUsage(),
                              {span, count, today, provider, startDay});
    }
};

void TestUsageReport::init()
{
    // A skip in init skips the test about to run, so without the driver each test is reported as
    // skipped rather than failed.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
    m_dir = std::make_unique<QTemporaryDir>();
    m_fix = std::make_unique<CallLogFixture>(m_dir->path());
}

// Rows are consecutive and end with the one holding today; a period starting
// on a day a month lacks starts on that month's last day.
void TestUsageReport::rowRanges_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("count");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("startDay");
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<QDate>("lastDay");
    // Five days ending on today, 2 January 2027: 29, 30 and 31 December, then 1 and 2 January.
    QTest::newRow("days across a year end") << int(UsageSpan::Days) << 5 << QDate(2027, 1, 2) << 1
                                            << QDate(2026, 12, 29) << QDate(2027, 1, 2);
    QTest::newRow("calendar months") << int(UsageSpan::Periods) << 12 << QDate(2026, 12, 16) << 1
                                     << QDate(2026, 1, 1) << QDate(2026, 12, 31);
    // Today, the 10th, is before the 15th, so the current period is 15 November to 14 December and
    // the one before it starts on 15 October.
    QTest::newRow("periods from the 15th, before it")
        << int(UsageSpan::Periods) << 2 << QDate(2026, 12, 10) << 15 << QDate(2026, 10, 15)
        << QDate(2026, 12, 14);
    // February 2026 has no 31st, so its period starts on the 28th. The rows are 31 January to 27
    // February, 28 February to 30 March, and 31 March to 29 April; the next period starts on 30
    // April, April's last day.
    QTest::newRow("periods from the 31st over February")
        << int(UsageSpan::Periods) << 3 << QDate(2026, 3, 31) << 31 << QDate(2026, 1, 31)
        << QDate(2026, 4, 29);
}

void TestUsageReport::rowRanges()
{
    QFETCH(int, span);
    QFETCH(int, count);
    QFETCH(QDate, today);
    QFETCH(int, startDay);
    QFETCH(QDate, firstDay);
    QFETCH(QDate, lastDay);
    // The span column holds an int, which is turned back into UsageSpan here.
    const QList<UsageRow> rows = Rows(UsageSpan(span), count, today, {}, startDay);
    QCOMPARE(rows.size(), count);
    QCOMPARE(rows.first().Range.First, firstDay);
    QCOMPARE(rows.last().Range.Last, lastDay);
    QVERIFY(rows.last().Range.First <= today && today <= rows.last().Range.Last);
    // Each row starts the day after the one before it ends, so the rows leave no gap and never
    // overlap.
    for (qsizetype i = 1; i < rows.size(); ++i)
        QCOMPARE(rows[i].Range.First, rows[i - 1].Range.Last.addDays(1));
    // The fixture has no entries or volumes, so each row must equal a zero row with its own range
    // and default byte counters.
    for (const UsageRow &r : rows)
        QCOMPARE(r, (UsageRow{r.Range, 0, 0, 0, {}}));
}

// An entry counts for the day it started on; deleted and never-written
// entries and those outside the range count nowhere; the store's day sums
// give the volume.
void TestUsageReport::entriesAndVolumesLandInTheirRows()
{
    const int dsl = m_fix->AddProvider(QStringLiteral("DSL"));
    const QDateTime morning = CallLogFixture::At(2026, 12, 14, 9);
    // 14 December gets this 9:00 entry and the one at 23:59: 2 calls, 600 + 60 = 660 seconds and
    // 1500 + 100 = 1600 cost.
    m_fix->AddEntry(dsl, morning, 600, 1500);
    m_fix->AddEntry(dsl, CallLogFixture::At(2026, 12, 14, 23, 59, 0), 60, 100);
    // Starting at exactly midnight, this entry belongs to 15 December, not the 14th.
    m_fix->AddEntry(dsl, CallLogFixture::At(2026, 12, 15, 0, 0, 0), 120, 200);
    const int gone = m_fix->AddEntry(dsl, CallLogFixture::At(2026, 12, 15, 8), 999, 9999);
    // With its provider set to DeletedProvider, its 999 seconds and 9999 cost appear in no row.
    m_fix->Entry(gone).LogProvider = rcalllog::DeletedProvider;
    m_fix->AddEntry(dsl, CallLogFixture::At(2026, 12, 1, 8), 30, 50); // before the range
    m_fix->AddVolume(morning, QStringLiteral("DSL"), 4000, 400);
    m_fix->AddVolume(CallLogFixture::At(2026, 12, 15, 0, 0, 0), QStringLiteral("DSL"), 2000, 200);

    // Three days ending on 16 December are the 14th, 15th and 16th, so the entry of 1 December
    // falls before them.
    const QList<UsageRow> days = Rows(UsageSpan::Days, 3, QDate(2026, 12, 16));
    QCOMPARE(days.size(), 3);
    QCOMPARE(days[0],
             (UsageRow{{QDate(2026, 12, 14), QDate(2026, 12, 14)}, 2, 660, 1600, {4000, 400}}));
    QCOMPARE(days[1],
             (UsageRow{{QDate(2026, 12, 15), QDate(2026, 12, 15)}, 1, 120, 200, {2000, 200}}));
    QCOMPARE(days[2].Calls, 0);

    // One calendar month, 1 to 31 December, so the entry of 1 December counts here. That gives 4
    // calls, 600 + 60 + 120 + 30 = 810 seconds, 1850 cost, and volumes of 4000 + 2000 and 400 +
    // 200.
    const QList<UsageRow> month = Rows(UsageSpan::Periods, 1, QDate(2026, 12, 16));
    QCOMPARE(month.size(), 1);
    QCOMPARE(month.value(0),
             (UsageRow{{QDate(2026, 12, 1), QDate(2026, 12, 31)}, 4, 810, 1850, {6000, 600}}));
}

void TestUsageReport::providerFilter()
{
    const int dsl = m_fix->AddProvider(QStringLiteral("DSL"));
    const int mobile = m_fix->AddProvider(QStringLiteral("Mobile"));
    m_fix->AddEntry(dsl, CallLogFixture::At(2026, 12, 10), 100, 10);
    m_fix->AddEntry(mobile, CallLogFixture::At(2026, 12, 10, 13), 300, 30);
    m_fix->AddVolume(CallLogFixture::At(2026, 12, 10), QStringLiteral("DSL"), 1, 2);
    m_fix->AddVolume(CallLogFixture::At(2026, 12, 10, 13), QStringLiteral("Mobile"), 30, 40);

    // Without a filter both providers add up: 2 calls, received 1 + 30 = 31 and sent 2 + 40 = 42.
    const UsageRow all = Rows(UsageSpan::Days, 1, QDate(2026, 12, 10)).value(0);
    QCOMPARE(all.Calls, 2);
    QCOMPARE(all.Bytes, (ByteCounters{31, 42}));
    const UsageRow one =
        Rows(UsageSpan::Days, 1, QDate(2026, 12, 10), QStringLiteral("Mobile")).value(0);
    QCOMPARE(one, (UsageRow{all.Range, 1, 300, 30, {30, 40}}));
    // A provider name that nobody has still yields the day's row, all zero, rather than no row.
    const UsageRow none =
        Rows(UsageSpan::Days, 1, QDate(2026, 12, 10), QStringLiteral("Nobody")).value(0);
    QCOMPARE(none, (UsageRow{all.Range, 0, 0, 0, {}}));
}

// The three outputs carry the same figures: CSV and JSON exactly, the text
// in the user's formats with a total line.
void TestUsageReport::outputs()
{
    // 5 << 30 bytes received is above 32 bits; 3723 seconds is 1:02:03.
    const QList<UsageRow> rows = {
        {{QDate(2026, 11, 1), QDate(2026, 11, 30)}, 3, 3723, 12345, {5ull << 30, 1536}},
        {{QDate(2026, 12, 1), QDate(2026, 12, 31)}, 1, 59, 10000, {1000, 0}},
    };
    // Dates are in ISO form, lines end in CRLF, and cost has four decimals: 12345 is written as
    // 1.2345 and 10000 as 1.0000.
    const QByteArray csv = UsageCsv(rows);
    QCOMPARE(csv, QByteArray("First,Last,Calls,Seconds,Cost,Received,Sent\r\n"
                             "2026-11-01,2026-11-30,3,3723,1.2345,5368709120,1536\r\n"
                             "2026-12-01,2026-12-31,1,59,1.0000,1000,0\r\n"));

    // The provider and span are written as given. The cost is a string with four decimals, and
    // received is read with toInteger because 5368709120 does not fit an int.
    const QJsonObject json =
        QJsonDocument::fromJson(UsageJson(rows, UsageSpan::Periods, QStringLiteral("DSL")))
            .object();
    QCOMPARE(json.value(QStringLiteral("provider")).toString(), QStringLiteral("DSL"));
    QCOMPARE(json.value(QStringLiteral("span")).toString(), QStringLiteral("periods"));
    const QJsonArray periods = json.value(QStringLiteral("periods")).toArray();
    QCOMPARE(periods.size(), 2);
    const QJsonObject first = periods[0].toObject();
    QCOMPARE(first.value(QStringLiteral("first")).toString(), QStringLiteral("2026-11-01"));
    QCOMPARE(first.value(QStringLiteral("last")).toString(), QStringLiteral("2026-11-30"));
    QCOMPARE(first.value(QStringLiteral("seconds")).toInteger(), 3723);
    QCOMPARE(first.value(QStringLiteral("cost")).toString(), QStringLiteral("1.2345"));
    QCOMPARE(first.value(QStringLiteral("received")).toInteger(), qint64(5) << 30);
    QCOMPARE(first.value(QStringLiteral("sent")).toInteger(), 1536);

    // The United Kingdom locale writes dates day first, as in 01/11/2026.
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QStringList lines =
        QString::fromUtf8(UsageText(rows, UsageSpan::Periods, m_fix->work.Formats(), uk))
            .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5); // header, two rows, rule, total
    QVERIFY2(lines[1].startsWith(QStringLiteral("01/11/2026 - 30/11/2026")), qPrintable(lines[1]));
    QVERIFY2(lines[1].contains(QStringLiteral("01:02:03")), qPrintable(lines[1]));
    // 5 << 30 shows as 5.0 GB and 1536 as 1.5 KB, so the units are 1024.
    QVERIFY2(lines[1].contains(QStringLiteral("5.0 GB")), qPrintable(lines[1]));
    QVERIFY2(lines[1].contains(QStringLiteral("1.5 KB")), qPrintable(lines[1]));
    QVERIFY2(lines[4].startsWith(QStringLiteral("Total")), qPrintable(lines[4]));
    // The total adds 3723 and 59 seconds: 3782 seconds is 1:03:02. The cost total of 12345 + 10000
    // = 22345 must be written the way the fixture's formats write money.
    QVERIFY2(lines[4].contains(QStringLiteral("01:03:02")), qPrintable(lines[4]));
    QVERIFY2(lines[4].contains(m_fix->work.Formats().FormatMoney(22345)), qPrintable(lines[4]));
    // Every line is as wide as the header: the columns line up.
    for (const QString &line : lines)
        QCOMPARE(line.size(), lines[0].size());
}

// Runs the tests with a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUsageReport)
#include "tst_usagereport.moc"
