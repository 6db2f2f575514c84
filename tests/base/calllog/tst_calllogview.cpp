/*
 * Exercises CallLogView against a CallLogFixture that holds the provider, user, tariff and call
 * log tables in a fresh temporary directory for every test. A test fills the tables through the
 * fixture, builds a view on its work object, then calls Refresh. Refresh picks the rows passing
 * the date, provider and user filters and fills the totals panels. Refresh(false) also rebuilds
 * the provider and user usage figures from the whole log, while Refresh(true) leaves them alone.
 * SortBy reorders the log entries themselves, deleting marks entries instead of freeing slots, and
 * data volumes come from an SQLite usage store once one exists.
 */
#include "base/calllog/allowance.h"
#include "base/calllog/calllogfixture.h"
#include "base/calllog/calllogtexts.h"
#include "base/calllog/calllogview.h"
#include "base/calllog/logtotals.h"
#include "base/calllog/usagestore.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using F = CallLogFixture;

class TestCallLogView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void newViewFilters();
    void emptyViewTexts();
    void totalsOfShownEntries_data();
    void totalsOfShownEntries();
    void averageCostIsRoundedOnce();
    void callsTodayCountsShownEntriesOfToday();
    void oneDayRangeShowsThatDayOnly();
    void rangeBoundsMoveEachOther();
    void entryFilterConditions();
    void nonAdministratorSeesOwnEntries();
    void cellTexts();
    void damagedStampStaysVisible();
    void choicesFollowTheTables();

    void usageTotalsRebuiltFromWholeLog();
    void onlineRefreshKeepsUsageTotals();

    void clicksThatDoNotSort_data();
    void clicksThatDoNotSort();
    void sortByColumn_data();
    void sortByColumn();
    void sortByDateIgnoresTimeOfDay();
    void shortLogKeepsOrderButTakesColumn();

    void deleteRowsMarksEntries();
    void deleteAllKeepsHiddenEntries();
    void deletedEntriesTakeTheirVolume();
    void volumesOfShownEntries();

    void panelTags();

private:
    // Recreated by init before every test so no test sees another's tables; a QTemporaryDir
    // removes its directory when destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<F> f;
};

// Qt runs init before each test function, so every test starts from empty tables in a new
// directory. The check stops the test if the directory could not be made.
void TestCallLogView::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    f = std::make_unique<F>(m_dir->path());
}

void TestCallLogView::newViewFilters()
{
    CallLogView admin(f->work);
    // A fresh view has both filters on their All choices; column 2 is ColumnDate, which
    // clicksThatDoNotSort also confirms.
    QCOMPARE(admin.Filter().Provider, (FilterChoice{QStringLiteral("All Providers"), 999}));
    QCOMPARE(admin.Filter().User, (FilterChoice{QStringLiteral("All Users"), 999}));
    QCOMPARE(admin.Filter().StartDate(), QDate(2026, 2, 7));
    QCOMPARE(admin.Filter().EndDate(), QDate(2026, 4, 10));
    QCOMPARE(admin.SortColumn(), 2);

    f->SignIn(QStringLiteral("bob"), false, false);
    CallLogView user(f->work);
    // After SignIn with both flags false, the user filter is fixed to the signed-in name and
    // counts as active, while the provider filter stays off.
    QCOMPARE(user.Filter().User, (FilterChoice{QStringLiteral("bob"), 998}));
    QVERIFY(user.Filter().ByUser());
    QVERIFY(!user.Filter().ByProvider());
}

void TestCallLogView::emptyViewTexts()
{
    f->AddProvider(QStringLiteral("Dial"));
    f->AddEntry(0, F::At(2025, 1, 1), 60, 500); // outside the range
    CallLogView view(f->work);
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 0);
    const LogTotals &t = view.Totals();
    // With no rows every panel still gets a text: durations as four-digit hours and counts as 0.
    // Each value is followed by a space, except the total cost, which carries the currency sign in
    // front. The average cost here has no sign, though it gets one once rows exist.
    QCOMPARE(t.Value(1), QStringLiteral("0.00 "));
    QCOMPARE(t.Value(2), QStringLiteral("0000:00:00 "));
    QCOMPARE(t.Value(3), QStringLiteral("0000:00:00 "));
    QCOMPARE(t.Value(4), QStringLiteral("0000:00:00 "));
    QCOMPARE(t.Value(5), QStringLiteral("0 "));
    QCOMPARE(t.Value(6), QStringLiteral("0000:00:00 "));
    QCOMPARE(t.Value(7), QStringLiteral("0 "));
    QCOMPARE(t.Value(8), QStringLiteral("£ 0.00"));
    QCOMPARE(t.Label(1), QStringLiteral("Avg Cost "));
    QCOMPARE(t.Hint(1), QStringLiteral("Avg Cost = 0.00 "));
}

void TestCallLogView::totalsOfShownEntries_data()
{
    QTest::addColumn<QList<int>>("durations");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("longest");
    QTest::addColumn<QString>("shortest");
    QTest::addColumn<QString>("total");

    // The average of 100, 200 and 301 is 200.33 s, shown as 03:20. Longest, shortest and total
    // follow directly, with hours padded to four digits.
    QTest::newRow("plain") << QList<int>{100, 200, 301} << "0000:03:20 "
                           << "0000:05:01 "
                           << "0000:01:40 "
                           << "0000:10:01 ";
    // Both averages are exactly 2.5 s (10/4 and 5/2) and both show 2, a tie rounded to the even
    // second.
    QTest::newRow("half rounds to even, up") << QList<int>{1, 2, 3, 4} << "0000:00:02 "
                                             << "0000:00:04 "
                                             << "0000:00:01 "
                                             << "0000:00:10 ";
    QTest::newRow("half rounds to even, down") << QList<int>{1, 4} << "0000:00:02 "
                                               << "0000:00:04 "
                                               << "0000:00:01 "
                                               << "0000:00:05 ";
    // Hours do not wrap at 24: the total of 363600 s is 101 hours, and the average of 181800 s is
    // 50:30:00.
    QTest::newRow("many hours") << QList<int>{360000, 3600} << "0050:30:00 "
                                << "0100:00:00 "
                                << "0001:00:00 "
                                << "0101:00:00 ";
}

void TestCallLogView::totalsOfShownEntries()
{
    QFETCH(QList<int>, durations);
    f->AddProvider(QStringLiteral("Dial"));
    for (int d : durations)
        f->AddEntry(0, F::At(2026, 3, 1), d, 12345);
    CallLogView view(f->work);
    view.Refresh(false);
    const LogTotals &t = view.Totals();
    QTEST(t.Value(2), "average");
    QTEST(t.Value(3), "longest");
    QTEST(t.Value(4), "shortest");
    QTEST(t.Value(6), "total");
    QCOMPARE(t.Value(7), QString::number(durations.size()) + u' ');
    // Each entry costs 12345, that is 1.2345, so the average shows 1.23 at two decimals. The total
    // goes through the work object's number formats.
    QCOMPARE(t.Value(1), QStringLiteral("£ 1.23"));
    const Money sum = 12345 * Money(durations.size());
    QCOMPARE(t.Value(8), QStringLiteral("£ ") + f->work.Formats().FormatNumber(sum));
}

void TestCallLogView::averageCostIsRoundedOnce()
{
    // 449 / 3 = 149.67 ten-thousandths: 0.01 at two decimals. Rounding to four
    // decimals first (0.0150) and then to two would give 0.02.
    f->AddProvider(QStringLiteral("Dial"));
    for (Money c : {149, 150, 150})
        f->AddEntry(0, F::At(2026, 3, 1), 10, c);
    CallLogView view(f->work);
    view.Refresh(false);
    QCOMPARE(view.Totals().Value(1), QStringLiteral("£ 0.01"));

    // Raising the display decimals changes the rounding at the next Refresh: 149.67
    // ten-thousandths show as 0.015 at three places.
    f->work.Formats().SetDisplayDecimalPlaces(3);
    view.Refresh(false);
    QCOMPARE(view.Totals().Value(1), QStringLiteral("£ 0.015"));
}

void TestCallLogView::callsTodayCountsShownEntriesOfToday()
{
    f->AddProvider(QStringLiteral("A"));
    f->AddProvider(QStringLiteral("B"));
    f->AddEntry(0, F::At(2026, 3, 10, 0, 5), 10);
    f->AddEntry(0, F::At(2026, 3, 10, 11, 0), 10);
    f->AddEntry(1, F::At(2026, 3, 10, 9, 0), 10);
    f->AddEntry(0, F::At(2026, 3, 9, 23, 59), 120); // ends today, started yesterday
    CallLogView view(f->work);
    view.Refresh(false);
    // Calls are counted by start day, so the call begun before midnight is left out although it
    // ends today; CallsToday and panel 5 agree.
    QCOMPARE(view.CallsToday(), 3);
    QCOMPARE(view.Totals().Value(5), QStringLiteral("3 "));
    // Panel 5 counts only shown entries of today, so narrowing to provider A drops the provider B
    // call and leaves 2.
    view.SetProviderFilter({QStringLiteral("A"), 0});
    view.Refresh(false);
    QCOMPARE(view.Totals().Value(5), QStringLiteral("2 "));
}

void TestCallLogView::oneDayRangeShowsThatDayOnly()
{
    f->AddProvider(QStringLiteral("Dial"));
    f->AddEntry(0, F::At(2026, 3, 4, 23, 50), 1200); // the day before, ends on the 5th
    const int first = f->AddEntry(0, F::At(2026, 3, 5, 0, 0, 0), 60);
    const int last = f->AddEntry(0, F::At(2026, 3, 5, 23, 59, 59), 3600); // runs past midnight
    f->AddEntry(0, F::At(2026, 3, 6, 0, 0, 0), 60);
    CallLogView view(f->work);
    view.SetRangeStart(QDate(2026, 3, 5));
    view.SetRangeEnd(QDate(2026, 3, 5));
    view.Refresh(false);
    // Only entries that start inside the one-day range are shown, including the one at 23:59:59
    // that runs past midnight. The one begun the day before is out even though it ends inside.
    QCOMPARE(view.RowCount(), 2);
    QCOMPARE(view.LogIndex(0), first);
    QCOMPARE(view.LogIndex(1), last);
    // LogIndex maps a view row to its slot in the log and gives -1 for a row past the end.
    QCOMPARE(view.LogIndex(2), -1);
}

void TestCallLogView::rangeBoundsMoveEachOther()
{
    CallLogView view(f->work);
    view.SetRange(DateToSerial(QDate(2026, 3, 1)), DateToSerial(QDate(2026, 3, 20)));
    // Moving the start past the end drags the end to the same day, and moving the end before the
    // start drags the start back.
    view.SetRangeStart(QDate(2026, 3, 25));
    QCOMPARE(view.Filter().StartDate(), QDate(2026, 3, 25));
    QCOMPARE(view.Filter().EndDate(), QDate(2026, 3, 25));
    view.SetRangeEnd(QDate(2026, 3, 2));
    QCOMPARE(view.Filter().StartDate(), QDate(2026, 3, 2));
    QCOMPARE(view.Filter().EndDate(), QDate(2026, 3, 2));
    view.SetRangeEnd(QDate(2026, 3, 9)); // later than the start: the start stays
    QCOMPARE(view.Filter().StartDate(), QDate(2026, 3, 2));
    QCOMPARE(view.Filter().EndDate(), QDate(2026, 3, 9));
}

void TestCallLogView::entryFilterConditions()
{
    f->AddProvider(QStringLiteral("A"));
    f->AddProvider(QStringLiteral("B"));
    const int a = f->AddEntry(0, F::At(2026, 3, 1), 10, 0, 0, QStringLiteral("ann"));
    const int b = f->AddEntry(1, F::At(2026, 3, 1), 10, 0, 0, QStringLiteral("Ann"));
    const int deleted = f->AddEntry(0, F::At(2026, 3, 1), 10);
    // Entries whose provider byte is 254 or 255 are never shown, whatever the filters.
    f->Entry(deleted).LogProvider = 254;
    const int unwritten = f->AddEntry(0, F::At(2026, 3, 1), 10);
    f->Entry(unwritten).LogProvider = 255;

    CallLogView view(f->work);
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 2);

    // A provider choice pairs a name with the provider's index in its table; B was added second,
    // so it is index 1.
    view.SetProviderFilter({QStringLiteral("B"), 1});
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 1);
    QCOMPARE(view.LogIndex(0), b);

    view.SetProviderFilter({QStringLiteral("All Providers"), 999});
    view.SetUserFilter({QStringLiteral("ann"), 0}); // names match case-sensitively
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 1);
    QCOMPARE(view.LogIndex(0), a);
}

void TestCallLogView::nonAdministratorSeesOwnEntries()
{
    f->AddProvider(QStringLiteral("Dial"));
    f->AddEntry(0, F::At(2026, 3, 1), 10, 0, 0, QStringLiteral("alice"));
    // Only the entry whose user equals the signed-in name exactly is shown; alice and Bob are
    // hidden.
    const int own = f->AddEntry(0, F::At(2026, 3, 2), 20, 0, 0, QStringLiteral("bob"));
    f->AddEntry(0, F::At(2026, 3, 3), 30, 0, 0, QStringLiteral("Bob"));
    f->SignIn(QStringLiteral("bob"), false, false);
    CallLogView view(f->work);
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 1);
    QCOMPARE(view.LogIndex(0), own);
    QCOMPARE(view.CellText(0, CallLogView::ColumnUser), QStringLiteral("bob"));
}

void TestCallLogView::cellTexts()
{
    f->AddProvider(QStringLiteral("Zeta Net"));
    f->AddTariff(7, QStringLiteral("Evening"));
    f->AddTariff(300, QStringLiteral("Wide id")); // never matches a one-byte id
    // Start 10:15:00 plus 3930 s (1:05:30) gives the finish 11:20:30. The cost of 12345000
    // ten-thousandths is 1234.5, shown with grouping and two decimals.
    f->AddEntry(0, F::At(2026, 3, 5, 10, 15, 0), 3930, 12345000, 7, QStringLiteral("ann"));
    f->AddEntry(0, F::At(2026, 3, 5, 9, 0, 0), 5, -2500, 44); // tariff deleted
    // The tariff id is stored in one byte, so 300 becomes 300 & 0xff = 44. This row and the one
    // above both end up with 44, which matches neither tariff record.
    f->AddEntry(0, F::At(2026, 3, 5, 9, 0, 0), 5, 0, quint8(300 & 0xff));
    CallLogView view(f->work);
    view.Refresh(false);
    // Columns run user, connection, date as day/month/year, start time, finish, duration with
    // four-digit hours, tariff and cost.
    const QStringList first = {QStringLiteral("ann"),        QStringLiteral("Zeta Net"),
                               QStringLiteral("05/03/2026"), QStringLiteral("10:15:00"),
                               QStringLiteral("11:20:30"),   QStringLiteral("0001:05:30"),
                               QStringLiteral("Evening"),    QStringLiteral("1,234.50")};
    for (int c = 0; c < first.size(); ++c)
        QCOMPARE(view.CellText(0, c), first[c]);
    // No volumes unless asked for.
    QVERIFY(view.CellText(0, CallLogView::ColumnReceived).isEmpty());
    QVERIFY(view.CellText(0, CallLogView::ColumnSent).isEmpty());
    QCOMPARE(view.CellText(1, CallLogView::ColumnTariff), QStringLiteral("-unknown-"));
    // A cost of -2500 shows as -0.25.
    QCOMPARE(view.CellText(1, CallLogView::ColumnCost), QStringLiteral("-0.25"));
    QCOMPARE(view.CellText(2, CallLogView::ColumnTariff), QStringLiteral("-unknown-"));
    QVERIFY(CallLogView::RightAligned(CallLogView::ColumnCost));
    QVERIFY(!CallLogView::RightAligned(CallLogView::ColumnDuration));
}

void TestCallLogView::damagedStampStaysVisible()
{
    f->AddProvider(QStringLiteral("Dial"));
    const int i = f->AddEntry(0, F::At(2026, 3, 5), 10);
    f->Entry(i).StartStamp.Bytes = {31, 2, 26, 10, 0, 0}; // 31 February
    CallLogView view(f->work);
    view.Refresh(false);
    // A start stamp that is no calendar date still yields a row. Its date cell shows the raw day,
    // month and year bytes joined by underscores.
    QCOMPARE(view.RowCount(), 1);
    QCOMPARE(view.CellText(0, CallLogView::ColumnDate), QStringLiteral("31_02_26"));
}

void TestCallLogView::choicesFollowTheTables()
{
    CallLogView view(f->work);
    // Choice lists are read from the tables at each call. Empty tables give empty lists, and once
    // records exist an All entry goes in front of the table order.
    QVERIFY(view.ProviderChoices().isEmpty());
    QVERIFY(view.UserChoices().isEmpty());
    f->AddProvider(QStringLiteral("A"));
    f->AddProvider(QStringLiteral("B"));
    f->AddUser(QStringLiteral("ann"));
    const QList<FilterChoice> providers = {
        {QStringLiteral("All Providers"), 999}, {QStringLiteral("A"), 0}, {QStringLiteral("B"), 1}};
    QCOMPARE(view.ProviderChoices(), providers);
    const QList<FilterChoice> users = {{QStringLiteral("All Users"), 999},
                                       {QStringLiteral("ann"), 0}};
    QCOMPARE(view.UserChoices(), users);
}

void TestCallLogView::usageTotalsRebuiltFromWholeLog()
{
    f->AddProvider(QStringLiteral("A"));
    f->AddProvider(QStringLiteral("B"));
    f->AddUser(QStringLiteral("ann"));
    f->AddUser(QStringLiteral("bob"));
    f->AddUser(QStringLiteral("ann")); // a second record of the name gets nothing
    // Stale figures are replaced, not added to.
    f->work.Providers().Records[0].TodateSeconds = 99999;
    f->work.Users().Records[1].Uses = 50;
    f->work.Users().Records[1].LastUsed = 40000;

    f->AddEntry(0, F::At(2026, 3, 10, 8, 0), 100, 1000, 0, QStringLiteral("ann")); // today
    f->AddEntry(0, F::At(2025, 3, 20, 8, 0), 200, 2000, 0,
                QStringLiteral("ann")); // March, other year
    f->AddEntry(0, F::At(2026, 2, 27, 23, 0), 7200, 4000, 0, QStringLiteral("Ann"));
    f->AddEntry(0, F::At(2026, 3, 9, 23, 30), 3600, 8000, 0, QStringLiteral("ann")); // ends today
    f->AddEntry(0, F::At(2026, 3, 2, 8, 0), 50, 500, 0, QStringLiteral("ann")); // last in log order
    const int gone = f->AddEntry(1, F::At(2026, 3, 10, 9, 0), 400, 800, 0, QStringLiteral("bob"));
    f->Entry(gone).LogProvider = 254;
    f->AddEntry(1, F::At(2024, 1, 1, 9, 0), 30, 300, 0, QStringLiteral("bob")); // outside any range

    CallLogView view(f->work);
    // Refresh(false) rebuilds these figures from every entry in the log, not just the shown range,
    // and replaces what the records held.
    view.Refresh(false);

    const rprovider &a = f->work.Providers().Records[0];
    // Today counts by start date, so the call begun the evening before and ending today adds
    // nothing to today's 100 s.
    QCOMPARE(a.TodaySeconds, 100);
    QCOMPARE(a.TodayCost, Money(1000));
    QCOMPARE(a.TodayCalls, quint16(1));
    // March of another year is another month.
    QCOMPARE(a.MonthSeconds, 100 + 3600 + 50);
    QCOMPARE(a.MonthCost, Money(1000 + 8000 + 500));
    QCOMPARE(a.MonthCalls, quint16(3));
    // To-date sums every live entry of the provider, whatever its user or year: 5 calls costing
    // 1000+2000+4000+8000+500 = 15500.
    QCOMPARE(a.TodateSeconds, 100 + 200 + 7200 + 3600 + 50);
    QCOMPARE(a.TodateCost, Money(15500));
    QCOMPARE(a.TodateCalls, quint16(5));
    const rprovider &b = f->work.Providers().Records[1];
    QCOMPARE(b.TodayCalls, quint16(0));
    // The deleted B entry counts nowhere, leaving only the old call outside any range.
    QCOMPARE(b.TodateCalls, quint16(1));
    QCOMPARE(b.TodateSeconds, 30);

    const ruser &ann = f->work.Users().Records[0];
    // User figures match the name case-sensitively, so the Ann entry of 7200 s is not counted: ann
    // has 4 uses, and her seconds leave out the 7200.
    QCOMPARE(ann.Uses, 4);
    QCOMPARE(ann.TotalSeconds, 100 + 200 + 3600 + 50);
    // LastUsed takes the date of the last matching entry in log order, not the latest date, so the
    // entry added last wins.
    QCOMPARE(SerialToDate(ann.LastUsed), QDate(2026, 3, 2));
    const ruser &bob = f->work.Users().Records[1];
    QCOMPARE(bob.Uses, 1);
    QCOMPARE(SerialToDate(bob.LastUsed), QDate(2024, 1, 1));
    // The figures went to the first ann record, so the second one keeps zero uses and a LastUsed
    // of 0.
    QCOMPARE(f->work.Users().Records[2].Uses, 0);
    QCOMPARE(f->work.Users().Records[2].LastUsed, 0.0);
}

void TestCallLogView::onlineRefreshKeepsUsageTotals()
{
    f->AddProvider(QStringLiteral("A"));
    f->AddEntry(0, F::At(2026, 3, 10, 8, 0), 100, 1000);
    f->work.Providers().Records[0].TodaySeconds = 7;
    CallLogView view(f->work);
    // Refresh(true) fills the rows but leaves the usage figures, so the planted 7 survives; the
    // Refresh(false) after it replaces it with 100.
    view.Refresh(true);
    QCOMPARE(f->work.Providers().Records[0].TodaySeconds, 7);
    QCOMPARE(view.RowCount(), 1);
    view.Refresh(false);
    QCOMPARE(f->work.Providers().Records[0].TodaySeconds, 100);
}

void TestCallLogView::clicksThatDoNotSort_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("Time") << int(CallLogView::ColumnTime);
    QTest::newRow("Finish") << int(CallLogView::ColumnFinish);
    QTest::newRow("Received") << int(CallLogView::ColumnReceived);
    QTest::newRow("Sent") << int(CallLogView::ColumnSent);
    // Clicking the column already sorted on is not a sort either.
    QTest::newRow("current sort column") << int(CallLogView::ColumnDate);
}

void TestCallLogView::clicksThatDoNotSort()
{
    QFETCH(int, column);
    f->AddProvider(QStringLiteral("A"));
    f->AddEntry(0, F::At(2026, 3, 9, 15), 10);
    f->AddEntry(0, F::At(2026, 3, 1, 9), 20);
    f->AddEntry(0, F::At(2026, 3, 5, 1), 30);
    CallLogView view(f->work);
    // SortBy returns false for these columns and then neither changes the sort column nor moves
    // any entry.
    QVERIFY(!view.SortBy(column));
    QCOMPARE(view.SortColumn(), int(CallLogView::ColumnDate));
    QCOMPARE(f->Entry(0).LogDuration, 10);
    QCOMPARE(f->Entry(1).LogDuration, 20);
    QCOMPARE(f->Entry(2).LogDuration, 30);
}

void TestCallLogView::sortByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("order"); // entry ids (start second) after the sort

    // Entries: id user provider date duration tariff cost
    //   1 bob   B  Mar 3  40  Off-peak  0.30
    //   2 Zed   A  Mar 1  10  Peak      0.10
    //   3 alice B  Mar 2  30  (gone)    0.20
    //   4 bob   -  Mar 3  20  Peak     -0.05   deleted: provider slot 254, no name
    QTest::newRow("User, byte-wise") << int(CallLogView::ColumnUser) << QList<int>{2, 3, 1, 4};
    QTest::newRow("Connection, stable, deleted included")
        << int(CallLogView::ColumnConnection) << QList<int>{4, 2, 1, 3};
    QTest::newRow("Duration") << int(CallLogView::ColumnDuration) << QList<int>{2, 4, 3, 1};
    // The missing tariff 99 sorts by its shown text -unknown-, which comes before Off-peak and
    // Peak; the two Peak entries keep log order.
    QTest::newRow("Tariff, unknown by its text")
        << int(CallLogView::ColumnTariff) << QList<int>{3, 1, 2, 4};
    QTest::newRow("Cost") << int(CallLogView::ColumnCost) << QList<int>{4, 2, 3, 1};
}

void TestCallLogView::sortByColumn()
{
    QFETCH(int, column);
    QFETCH(QList<int>, order);
    f->AddProvider(QStringLiteral("B"));
    f->AddProvider(QStringLiteral("A"));
    f->AddTariff(1, QStringLiteral("Peak"));
    f->AddTariff(2, QStringLiteral("Off-peak"));
    f->AddEntry(0, F::At(2026, 3, 3, 12, 0, 1), 40, 3000, 2, QStringLiteral("bob"));
    f->AddEntry(1, F::At(2026, 3, 1, 12, 0, 2), 10, 1000, 1, QStringLiteral("Zed"));
    f->AddEntry(0, F::At(2026, 3, 2, 12, 0, 3), 30, 2000, 99, QStringLiteral("alice"));
    const int deleted =
        f->AddEntry(1, F::At(2026, 3, 3, 12, 0, 4), 20, -500, 1, QStringLiteral("bob"));
    f->Entry(deleted).LogProvider = 254;

    CallLogView view(f->work);
    // SortBy rearranges the log slots themselves, so the order is read back from the entries, each
    // known by its start second.
    QVERIFY(view.SortBy(column));
    QCOMPARE(view.SortColumn(), column);
    QList<int> got;
    for (int i = 0; i < f->work.CallLog().Count; ++i)
        got.append(f->Entry(i).StartStamp.Second());
    QCOMPARE(got, order);
}

void TestCallLogView::sortByDateIgnoresTimeOfDay()
{
    f->AddProvider(QStringLiteral("A"));
    f->AddEntry(0, F::At(2026, 3, 2, 18, 0), 1);
    f->AddEntry(0, F::At(2026, 3, 1, 12, 0), 2);
    f->AddEntry(0, F::At(2026, 3, 2, 6, 0), 3);
    f->AddEntry(0, F::At(2026, 3, 1, 8, 0), 4);
    CallLogView view(f->work);
    QVERIFY(view.SortBy(CallLogView::ColumnCost));
    // Dates compare without the time of day, and equal dates keep the order they had. So on the
    // first day the 12:00 entry stays ahead of the 08:00 one.
    QVERIFY(view.SortBy(CallLogView::ColumnDate));
    QList<int> got;
    for (int i = 0; i < 4; ++i)
        got.append(f->Entry(i).LogDuration);
    QCOMPARE(got, (QList<int>{2, 4, 1, 3}));
}

void TestCallLogView::shortLogKeepsOrderButTakesColumn()
{
    f->AddProvider(QStringLiteral("A"));
    f->AddEntry(0, F::At(2026, 3, 2), 1);
    CallLogView view(f->work);
    // With one entry SortBy still reports a sort and takes the column, leaving the entry in place.
    QVERIFY(view.SortBy(CallLogView::ColumnCost));
    QCOMPARE(view.SortColumn(), int(CallLogView::ColumnCost));
    QCOMPARE(f->Entry(0).LogDuration, 1);
}

void TestCallLogView::deleteRowsMarksEntries()
{
    f->AddProvider(QStringLiteral("A"));
    for (int d = 1; d <= 4; ++d)
        f->AddEntry(0, F::At(2026, 3, d), d);
    CallLogView view(f->work);
    view.Refresh(false);
    // DeleteRows takes view row numbers, skips a row that does not exist and returns how many it
    // deleted; each deleted entry gets provider 254.
    QCOMPARE(view.DeleteRows({1, 3, 7}), 2);
    QCOMPARE(f->Entry(1).LogProvider, quint8(254));
    QCOMPARE(f->Entry(3).LogProvider, quint8(254));
    QCOMPARE(f->Entry(0).LogProvider, quint8(0));
    QCOMPARE(f->work.CallLog().Count, quint16(4)); // slots are kept
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 2);
    // Rows 1 and 3 held durations 2 and 4, so the remaining total is 1 + 3 = 4 s.
    QCOMPARE(view.Totals().Value(6), QStringLiteral("0000:00:04 "));
}

// A deleted entry's data volume leaves the usage database with it; deleting
// where there is no database yet makes none.
void TestCallLogView::deletedEntriesTakeTheirVolume()
{
    // These checks need Qt's SQLite driver and are skipped without it.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
    f->AddProvider(QStringLiteral("A"));
    for (int d = 1; d <= 3; ++d)
        f->AddEntry(0, F::At(2026, 3, d), d);
    CallLogView view(f->work);
    view.Refresh(false);
    QCOMPARE(view.DeleteRows({0}), 1);
    // With no data directory the deletion creates no usage store, so no file appears.
    QVERIFY(!QFileInfo::exists(f->work.UsagePath()));

    QVERIFY(QDir().mkpath(f->work.Paths().DataDir));
    for (int i = 1; i <= 2; ++i) {
        const rcalllog &e = f->Entry(i);
        // Entry 1 gets 1000 bytes received and 100 sent, entry 2 gets 2000 and 200.
        QVERIFY(f->work.RecordUsage(
            {e.StartStamp, QStringLiteral("A"), e.LogUser, {quint64(1000 * i), quint64(100 * i)}}));
    }
    view.Refresh(false);
    QCOMPARE(view.DeleteRows({0}), 1); // the entry of 2 March
    const rcalllog &gone = f->Entry(1);
    QVERIFY(!f->work.Usage().SegmentVolume(gone.StartStamp, QStringLiteral("A"), gone.LogUser));
    // Only entry 2's counters remain for the month.
    QCOMPARE(f->work.Usage().Between(QDate(2026, 3, 1), QDate(2026, 3, 31)),
             (ByteCounters{2000, 200}));
    view.Refresh(false);
    // DeleteAllShown removes the one live row left and its volume with it, so the store holds no
    // days.
    QCOMPARE(view.DeleteAllShown(), 1);
    QVERIFY(f->work.Usage().Days(QDate(2026, 3, 1), QDate(2026, 3, 31)).isEmpty());
}

// Each shown entry's volume comes from the usage database by its start,
// provider and user; an entry without one shows none; the total sums the
// shown entries only.
void TestCallLogView::volumesOfShownEntries()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
    f->AddProvider(QStringLiteral("A"));
    f->AddProvider(QStringLiteral("B"));
    f->AddEntry(0, F::At(2026, 3, 1, 9), 60);
    f->AddEntry(0, F::At(2026, 3, 1, 9), 60, 0, 0, QStringLiteral("ann")); // same start, other user
    f->AddEntry(1, F::At(2026, 3, 2, 9), 60);
    f->AddEntry(0, F::At(2026, 3, 3, 9), 60); // before volumes were counted
    QVERIFY(QDir().mkpath(f->work.Paths().DataDir));
    // Records a volume keyed by the entry's own start stamp and user under the given provider
    // name.
    const auto record = [this](int i, const QString &provider, quint64 rx, quint64 tx) {
        const rcalllog &e = f->Entry(i);
        QVERIFY(f->work.RecordUsage({e.StartStamp, provider, e.LogUser, {rx, tx}}));
    };
    record(0, QStringLiteral("A"), 1536, 100);
    // 3 << 20 is 3145728 bytes.
    record(1, QStringLiteral("A"), 3 << 20, 2048);
    record(2, QStringLiteral("B"), 7, 8);

    CallLogView view(f->work);
    // Volume cells stay empty unless volumes are switched on before Refresh.
    view.SetShowVolumes(true);
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 4);
    QCOMPARE(view.CellText(0, CallLogView::ColumnReceived), VolumeText(1536));
    QCOMPARE(view.CellText(0, CallLogView::ColumnSent), VolumeText(100));
    QCOMPARE(view.CellText(1, CallLogView::ColumnReceived), VolumeText(3 << 20));
    QCOMPARE(view.CellText(2, CallLogView::ColumnSent), VolumeText(8));
    // The entry with no stored volume shows an empty cell, and RowVolume gives no value, adding
    // nothing to the total.
    QVERIFY(view.CellText(3, CallLogView::ColumnReceived).isEmpty());
    QVERIFY(!view.RowVolume(3));
    QCOMPARE(view.VolumeTotal(), (ByteCounters{1536 + (3 << 20) + 7, 100 + 2048 + 8}));
    QVERIFY(CallLogView::RightAligned(CallLogView::ColumnReceived));

    // The total is worked out again for the rows that pass the filter, so only provider B's 7 and
    // 8 bytes remain.
    view.SetProviderFilter({QStringLiteral("B"), 1});
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 1);
    QCOMPARE(view.VolumeTotal(), (ByteCounters{7, 8}));
}

void TestCallLogView::deleteAllKeepsHiddenEntries()
{
    f->AddProvider(QStringLiteral("A"));
    f->AddProvider(QStringLiteral("B"));
    f->AddEntry(0, F::At(2026, 3, 1), 1);
    f->AddEntry(1, F::At(2026, 3, 1), 2);
    f->AddEntry(0, F::At(2025, 3, 1), 3); // outside the range
    f->AddEntry(0, F::At(2026, 3, 2), 4, 0, 0, QStringLiteral("ann"));
    CallLogView view(f->work);
    view.SetProviderFilter({QStringLiteral("A"), 0});
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 2);
    // Only the two shown rows are deleted: the in-range A entries, ann's among them. The B entry
    // and the out-of-range A entry keep their provider.
    QCOMPARE(view.DeleteAllShown(), 2);
    QCOMPARE(f->Entry(0).LogProvider, quint8(254));
    QCOMPARE(f->Entry(1).LogProvider, quint8(1));
    QCOMPARE(f->Entry(2).LogProvider, quint8(0));
    QCOMPARE(f->Entry(3).LogProvider, quint8(254));
    view.SetProviderFilter({QStringLiteral("All Providers"), 999});
    view.Refresh(false);
    QCOMPARE(view.RowCount(), 1);
    // Slot 2 stays outside the range, so only slot 1 is left to show.
    QCOMPARE(view.LogIndex(0), 1);
}

void TestCallLogView::panelTags()
{
    // A panel's tag is its slot times ten, and adding one marks it as showing the value; Toggled
    // switches between 60 and 61.
    QCOMPARE(TotalPanels::StartTag(6), 60);
    QVERIFY(!TotalPanels::ShowsValue(60));
    QCOMPARE(TotalPanels::Toggled(60), 61);
    QVERIFY(TotalPanels::ShowsValue(61));
    QCOMPARE(TotalPanels::Toggled(61), 60);
    // SlotOfTag drops the last digit, so 61 gives 6.
    QCOMPARE(TotalPanels::SlotOfTag(61), 6);
    LogTotals t;
    t.SetValue(8, QString(40, u'9'));
    // SetValue keeps at most 30 characters of a longer text.
    QCOMPARE(t.Value(8).size(), 30);
}

QTEST_GUILESS_MAIN(TestCallLogView)
#include "tst_calllogview.moc"
