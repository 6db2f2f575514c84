/*
 * Checks the CallEditRules helpers used to edit one call log entry: clamping typed time fields,
 * working out a duration from two times of day, and parsing and printing costs held as whole
 * ten-thousandths. It also checks the round trip from an rcalllog into a CallEdit and back through
 * Store. Store rewrites the stamps and the duration from the edit and leaves provider, tariff and
 * user as they were.
 */
#include "base/calllog/calledit.h"

#include <QTest>

class TestCallEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clamping_data();
    void clamping();
    void durationFromTimesOfDay_data();
    void durationFromTimesOfDay();
    void cost_data();
    void cost();
    void fillAndStore();
    void yearIsKeptAsTwoDigits();
};

void TestCallEdit::clamping_data()
{
    QTest::addColumn<bool>("hours");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("kept");
    // Minutes and seconds are held to 0..59 and hours to 0..23. Out-of-range input is pulled to
    // the nearest end, not wrapped, so 75 gives 59 and -3 gives 0.
    QTest::newRow("75 minutes") << false << 75 << 59;
    QTest::newRow("60 seconds") << false << 60 << 59;
    QTest::newRow("59 seconds") << false << 59 << 59;
    QTest::newRow("negative minutes") << false << -3 << 0;
    QTest::newRow("24 hours") << true << 24 << 23;
    QTest::newRow("23 hours") << true << 23 << 23;
    QTest::newRow("negative hours") << true << -1 << 0;
}

void TestCallEdit::clamping()
{
    QFETCH(bool, hours);
    QFETCH(int, typed);
    const int kept =
        hours ? CallEditRules::ClampHours(typed) : CallEditRules::ClampMinutesOrSeconds(typed);
    QTEST(kept, "kept");
}

void TestCallEdit::durationFromTimesOfDay_data()
{
    QTest::addColumn<QList<int>>("times"); // sh sm ss eh em es
    QTest::addColumn<qint64>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::newRow("10:15:00 to 11:20:30")
        << QList<int>{10, 15, 0, 11, 20, 30} << qint64(1) << 5 << 30;
    // The end time is earlier than the start, yet the expected result is 23:40:00. That is the gap
    // between 23:50 and 00:10 within one day (85800 s against 600 s), not the 20 minutes past
    // midnight.
    QTest::newRow("23:50:00 to 00:10:00")
        << QList<int>{23, 50, 0, 0, 10, 0} << qint64(23) << 40 << 0;
    QTest::newRow("same time") << QList<int>{8, 0, 0, 8, 0, 0} << qint64(0) << 0 << 0;
}

void TestCallEdit::durationFromTimesOfDay()
{
    QFETCH(QList<int>, times);
    const qint32 d =
        CallEditRules::DurationBetween(times[0], times[1], times[2], times[3], times[4], times[5]);
    const DurationParts parts = CallEditRules::SplitDuration(d);
    QTEST(parts.Hours, "hours");
    QTEST(parts.Minutes, "minutes");
    QTEST(parts.Seconds, "seconds");
}

void TestCallEdit::cost_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("stored");
    // Money keeps four decimals: 1.23456 is 12345.6 ten-thousandths and rounds to 12346. A tie at
    // the fifth decimal goes to the even neighbour, so 0.5 gives 0 and 1.5 gives 2.
    QTest::newRow("five decimals") << "1.23456" << QChar(u'.') << true << qint64(12346);
    QTest::newRow("half to even, down") << "0.00005" << QChar(u'.') << true << qint64(0);
    QTest::newRow("half to even, up") << "0.00015" << QChar(u'.') << true << qint64(2);
    QTest::newRow("comma separator") << "2,5" << QChar(u',') << true << qint64(25000);
    QTest::newRow("negative") << "-0.1" << QChar(u'.') << true << qint64(-1000);
    // Empty text is a valid zero cost, while a lone minus sign has no digits and yields no value.
    QTest::newRow("empty") << "" << QChar(u'.') << true << qint64(0);
    QTest::newRow("no number") << "-" << QChar(u'.') << false << qint64(0);
}

void TestCallEdit::cost()
{
    QFETCH(QString, typed);
    QFETCH(QChar, separator);
    QFETCH(bool, valid);
    const std::optional<Money> m = CallEditRules::ParseCost(typed, separator);
    QCOMPARE(m.has_value(), valid);
    if (valid)
        QTEST(qint64(*m), "stored");
}

void TestCallEdit::fillAndStore()
{
    rcalllog e;
    // Stamp bytes run day, month, two-digit year, hour, minute, second, so these read as 5 March
    // 2026 at 10:15:00.
    e.StartStamp.Bytes = {5, 3, 26, 10, 15, 0};
    e.EndStamp.Bytes = {5, 3, 26, 11, 20, 30};
    e.LogDuration = 99999; // shown as logged until a time changes
    e.LogCost = 12345;
    e.LogProvider = 3;
    e.LogTariff = 7;
    e.LogUser = QStringLiteral("ann");

    CallEdit edit = CallEditRules::FromEntry(e, QDate(2026, 1, 1));
    QCOMPARE(edit.StartDate, QDate(2026, 3, 5));
    QCOMPARE(edit.EndHour, 11);
    QCOMPARE(edit.EndSecond, 30);
    QCOMPARE(edit.Cost, Money(12345));
    QCOMPARE(edit.EntryDuration, 99999);

    edit.StartDate = QDate(2026, 3, 4);
    edit.EndDate = QDate(2026, 3, 6);
    edit.StartHour = 23;
    edit.StartMinute = 50;
    edit.EndHour = 0;
    edit.EndMinute = 10;
    edit.EndSecond = 0;
    edit.Cost = 500;
    // Store works LogDuration out from the six time fields and writes both stamps; the checks
    // after it show the other fields untouched.
    CallEditRules::Store(edit, e);
    QCOMPARE(e.StartStamp.Bytes, (std::array<quint8, 6>{4, 3, 26, 23, 50, 0}));
    QCOMPARE(e.EndStamp.Bytes, (std::array<quint8, 6>{6, 3, 26, 0, 10, 0}));
    QCOMPARE(e.LogDuration, 23 * 3600 + 40 * 60); // the dates do not enter
    QCOMPARE(e.LogCost, Money(500));
    QCOMPARE(e.LogProvider, quint8(3));
    QCOMPARE(e.LogTariff, quint8(7));
    QCOMPARE(e.LogUser, QStringLiteral("ann"));

    // Stamp dates that are no date fall back to the given day.
    e.StartStamp.Bytes[0] = 31;
    e.StartStamp.Bytes[1] = 2;
    QCOMPARE(CallEditRules::FromEntry(e, QDate(2026, 1, 1)).StartDate, QDate(2026, 1, 1));
}

void TestCallEdit::yearIsKeptAsTwoDigits()
{
    rcalllog e;
    CallEdit edit;
    edit.StartDate = QDate(1999, 12, 31);
    edit.EndDate = QDate(2100, 1, 1);
    CallEditRules::Store(edit, e);
    // Only two year digits are kept: 1999 is written as 99 and reads back as 2099, and 2100 is
    // written as 0.
    QCOMPARE(e.StartStamp.Year2(), quint8(99));
    QCOMPARE(e.StartStamp.Date(), QDate(2099, 12, 31));
    QCOMPARE(e.EndStamp.Year2(), quint8(0));
    // CostText drops trailing zeros past the second decimal but keeps at least two. So 12340,
    // which is 1.2340, shows as 1,234, and 10000, which is 1.0000, shows as 1.00.
    QCOMPARE(CallEditRules::CostText(12340, u','), QStringLiteral("1,234"));
    QCOMPARE(CallEditRules::CostText(10000, u'.'), QStringLiteral("1.00"));
}

QTEST_GUILESS_MAIN(TestCallEdit)
#include "tst_calledit.moc"
