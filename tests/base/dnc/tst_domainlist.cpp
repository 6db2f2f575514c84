/*
 * Exercises DomainList's editing commands and DncLookup runs that query a local whois fixture on
 * this thread's event loop. A lookup is built over a list and a WhoisServers table and walks the
 * chosen rows column by column. It writes each verdict, whois text and status back into the list,
 * and emits Finished when done or stopped; RunToEnd waits for that signal. AtFixture routes every
 * query to the fixture through the override, while some tests set per-ending servers or a referral
 * server instead. init clears the fixture's request log so each test counts only its own queries.
 */
#include "base/dnc/availability.h"
#include "base/dnc/dnclookup.h"
#include "base/dnc/domainlist.h"
#include "support/whoisfixture.h"

#include <QSignalSpy>
#include <QTest>

// The domain list's commands and its lookups against a local whois server.
class TestDomainList : public QObject
{
    Q_OBJECT

private:
    WhoisFixture m_fixture;

    // Names rows from 0 in order and ticks those whose index is listed; rows past the names are
    // left as they are.
    static void Name(DomainList &list, const QStringList &names, const QList<int> &ticked = {})
    {
        for (int i = 0; i < names.size(); ++i) {
            list.Row(i).Name = names[i];
            list.Row(i).Ticked = ticked.contains(i);
        }
    }
    static QStringList Names(const DomainList &list, int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << list.Row(i).Name;
        return names;
    }
    // The override sends every ending to the fixture, custom ones included.
    WhoisServers AtFixture() const
    {
        WhoisServers servers;
        servers.SetOverride(WhoisServer::Parse(m_fixture.Address()));
        return servers;
    }
    // Runs a lookup to its end.
    static bool RunToEnd(DncLookup &lookup, bool allNamed = false)
    {
        QSignalSpy finished(&lookup, &DncLookup::Finished);
        // Run returns false when the lookup is refused, and the wait is then skipped; otherwise it
        // waits up to 30 seconds for Finished.
        return lookup.Run(allNamed) && finished.wait(30000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.Start()); }
    void init() { m_fixture.ClearRequests(); }

    void StartsEmpty()
    {
        const DomainList list;
        QCOMPARE(list.NamedCount(), 0);
        const rdncGridOutput &last = list.Row(DomainList::RowCount - 1);
        // A fresh row's texts hold the default not-available message, not an empty string.
        QCOMPARE(last.Whois[CustomColumn], QStringLiteral("Domain Information is not available."));
        QCOMPARE(list.FileName, QStringLiteral("untitled.dnc"));
        // .com, .net and .org are asked by default; the custom column is not.
        QCOMPARE(list.Selected, (std::array<bool, 4>{true, true, true, false}));
    }

    // Sort is stable, by bytes, empty rows first.
    void SortByName()
    {
        DomainList list;
        list.Row(0).Name = QStringLiteral("beta");
        // Comparing bytes puts "Alpha" before "beta", since upper-case letters sort before
        // lower-case ones.
        list.Row(4).Name = QStringLiteral("Alpha");
        list.Row(9).Name = QStringLiteral("beta");
        list.Row(9).Ticked = true;
        list.Row(9).Results[ComColumn] = DncResult::Taken;
        // The second "beta", ticked and taken; a stable sort must keep it after the unticked one
        // from row 0.
        const rdncGridOutput second = list.Row(9);
        QVERIFY(list.SortByName());
        const int n = DomainList::RowCount;
        // Named rows end at the bottom because the empty rows sort first.
        QCOMPARE(Names(list, n).mid(n - 3), (QStringList{"Alpha", "beta", "beta"}));
        QVERIFY(!list.Row(n - 2).Ticked);
        QCOMPARE(list.Row(n - 1), second);
        QCOMPARE(list.NamedCount(), 3);
        // Sorting does not mark the list modified.
        QVERIFY(!list.Modified);
    }

    // Ticked rows go; the others move up; empty rows fill the end.
    void DeleteTicked()
    {
        DomainList list;
        // r2 and r5 are ticked.
        Name(list, {"r1", "r2", "r3", "r4", "r5", "r6"}, {1, 4});
        list.Row(5).Results[OrgColumn] = DncResult::Available;
        const rdncGridOutput sixth = list.Row(5);
        QVERIFY(list.DeleteTicked());
        QCOMPARE(Names(list, 6), (QStringList{"r1", "r3", "r4", "r6", "", ""}));
        // r6 moves from row 5 to row 3 with its results.
        QCOMPARE(list.Row(3), sixth);
        // The rows freed at the end are default rows.
        QCOMPARE(list.Row(5), rdncGridOutput{});
        QVERIFY(list.Modified);
    }

    void Ticks_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<bool>>("ticks");
        // Rows: named ticked, named unticked, empty.
        QTest::newRow("select all") << 0 << QList<bool>{true, true, false};
        QTest::newRow("unselect all") << 1 << QList<bool>{false, false, false};
        QTest::newRow("invert") << 2 << QList<bool>{false, true, false};
    }
    void Ticks()
    {
        QFETCH(int, command);
        QFETCH(QList<bool>, ticks);
        DomainList list;
        Name(list, {"a", "b"}, {0});
        // Member-function pointers indexed by the data's command column: 0 selects, 1 unselects, 2
        // inverts.
        const std::array<bool (DomainList::*)(), 3> commands{
            &DomainList::SelectAll, &DomainList::UnselectAll, &DomainList::InvertSelection};
        QVERIFY((list.*commands[size_t(command)])());
        QCOMPARE((QList<bool>{list.Row(0).Ticked, list.Row(1).Ticked, list.Row(2).Ticked}), ticks);
        // While busy the command is refused.
        list.SetBusy(true);
        const rdncGridOutput before = list.Row(1);
        // (command + 2) % 3 picks one of the other commands: 0 gives 2, 1 gives 0, 2 gives 1.
        QVERIFY(!(list.*commands[size_t((command + 2) % 3)])());
        QVERIFY(!list.DeleteAll() && !list.SortByName() && !list.DeleteTicked());
        // Row 1 is unchanged, so the refused commands had no effect.
        QCOMPARE(list.Row(1), before);
    }

    void EmptiedNameLosesItsTick()
    {
        DomainList list;
        Name(list, {"a"}, {0});
        // Clearing the name clears the tick as well.
        QVERIFY(list.SetName(0, QString()));
        QVERIFY(!list.Row(0).Ticked);
        QVERIFY(list.Modified);
        // An empty row cannot be ticked.
        QVERIFY(!list.ToggleTick(0));
    }

    void DeleteAllAndNew()
    {
        DomainList list;
        Name(list, {"a", "b"}, {0});
        list.FileName = QStringLiteral("/tmp/x.dnc");
        QVERIFY(list.DeleteAll());
        QCOMPARE(list.NamedCount(), 0);
        // Deleted rows hold an empty text, unlike the default message of a fresh list.
        QCOMPARE(list.Row(0).Whois[ComColumn], QString());
        QVERIFY(list.Modified);
        list.Modified = false;
        // New resets the rows, the file name and Modified, whereas DeleteAll marks the list
        // modified.
        QVERIFY(list.New());
        QCOMPARE(list.Row(0), rdncGridOutput{});
        QCOMPARE(list.FileName, DomainList::UntitledName());
        QVERIFY(!list.Modified);
    }

    // One ticked name with four columns: four queries in column order; the
    // custom ".co.uk" asks the .uk server.
    void FourQueriesInOrder()
    {
        DomainList list;
        Name(list, {"skip", "free-x"}, {1});
        list.Selected = {true, true, true, true};
        // A mixed-case ending: the queries show it lowercased to ".co.uk", and it is sent to the
        // server set for .uk.
        list.CustomTld = QStringLiteral(".Co.UK");
        WhoisServers servers; // no override: each column at its table's server
        const WhoisServer fixture = *WhoisServer::Parse(m_fixture.Address());
        // All four table entries point at the fixture, so the custom column reaches it through the
        // .uk entry.
        for (const QString tld : {".com", ".net", ".org", ".uk"})
            servers.SetServer(tld, fixture);
        DncLookup lookup(list, servers);
        QVERIFY(RunToEnd(lookup));
        QCOMPARE(m_fixture.Requests(),
                 (QStringList{"free-x.com", "free-x.net", "free-x.org", "free-x.co.uk"}));
        // 1 is Available in all four columns, and AvailableCount sums them to 4.
        QCOMPARE(list.Row(1).Results, (std::array<int, 4>{1, 1, 1, 1}));
        QCOMPARE(list.Row(1).Whois[ComColumn].toUtf8(), WhoisFixture::ReplyFor("free-x.com"));
        QCOMPARE(list.Row(1).Status, DncStatus::Received);
        QCOMPARE(lookup.AvailableCount(), 4);
        // The unticked row is never touched.
        QCOMPARE(list.Row(0).Status, DncStatus::None);
        QVERIFY(list.Modified);
        QVERIFY(!list.Busy());
    }

    // What each kind of reply makes of a cell.
    void Results_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tld");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("asked");
        QTest::newRow("verisign free") << "free-a"
                                       << ".net" << 1 << true;
        QTest::newRow("pir free") << "free-a"
                                  << ".org" << 1 << true;
        QTest::newRow("denic free") << "free-a"
                                    << ".de" << 1 << true;
        QTest::newRow("taken") << "example"
                               << ".com" << 2 << true;
        QTest::newRow("rate limit") << "limit-a"
                                    << ".org" << 4 << true;
        QTest::newRow("closed without a word") << "silent-a"
                                               << ".com" << 4 << true;
        // A custom ending without a leading dot ends as Error without any query.
        QTest::newRow("custom without a dot") << "free-a"
                                              << "de" << 4 << false;
        // A free phrase in a reply the server did not finish proves nothing.
        QTest::newRow("reset after a free phrase") << "reset-free-a"
                                                   << ".com" << 4 << true;
        QTest::newRow("stalled after a free reply") << "stall-free-a"
                                                    << ".com" << 4 << true;
        QTest::newRow("stalled after a taken reply") << "stall-a"
                                                     << ".com" << 4 << true;
        QTest::newRow("free reply past the cap") << "huge-free-a"
                                                 << ".com" << 4 << true;
    }
    void Results()
    {
        QFETCH(QString, name);
        QFETCH(QString, tld);
        QFETCH(int, result);
        QFETCH(bool, asked);
        DomainList list;
        Name(list, {name}, {0});
        // Only the custom column is asked, so each row tests just its own ending.
        list.Selected = {false, false, false, true};
        list.CustomTld = tld;
        const WhoisServers servers = AtFixture();
        DncLookup lookup(list, servers);
        lookup.SetTimeouts(5000, 1500);
        QVERIFY(RunToEnd(lookup));
        QCOMPARE(list.Row(0).Results[CustomColumn], result);
        QCOMPARE(m_fixture.Requests().size(), asked ? 1 : 0);
        const QString &text = list.Row(0).Whois[CustomColumn];
        // A connection closed without data stores the library's no-reply text.
        if (asked && result == DncResult::Error && name.startsWith(u"silent"))
            QCOMPARE(text, NoReplyText());
        // The reason first, then what arrived, for the details.
        if (name.contains(u"-free-")) {
            QVERIFY2(text.startsWith(QStringLiteral("Error WSAE")), qPrintable(text.left(80)));
            QVERIFY(text.contains(QStringLiteral("No match for")));
        }
        // No cell is left empty, whatever the outcome.
        QVERIFY(!text.isEmpty());
    }

    // A stop during the third row ends the lookup at once: later rows keep
    // what they held, and the count is what was found so far.
    void StopDuringThirdRow()
    {
        DomainList list;
        Name(list, {"free-1", "free-2", "hang-3", "free-4", "free-5"}, {0, 1, 2, 3, 4});
        list.Selected = {true, false, false, false};
        // free-4 holds an earlier Taken result, which must survive the stop unchanged.
        list.Row(3).Results[ComColumn] = DncResult::Taken;
        const rdncGridOutput fourth = list.Row(3);
        const WhoisServers servers = AtFixture();
        DncLookup lookup(list, servers);
        QSignalSpy finished(&lookup, &DncLookup::Finished);
        // Counts the client's BeforeReciveInformation signals alongside the fixture's log.
        QSignalSpy sent(&lookup.Client(), &TPgWhois::BeforeReciveInformation);
        QVERIFY(lookup.Run(false));
        // Waits until both the fixture and the client count three queries, so the stop falls
        // inside hang-3's row.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_fixture.Requests().size() == 3 && sent.size() == 3; }, 10000));
        lookup.Stop();
        // Stop emits Finished before it returns, exactly once.
        QCOMPARE(finished.size(), 1);
        // Two rows were found available before the stop; the second argument is true.
        QCOMPARE(finished.first().at(0).toInt(), 2);
        QCOMPARE(finished.first().at(1).toBool(), true);
        // The stopped row's .com cell stays not checked and keeps the default text.
        QCOMPARE(list.Row(2).Results[ComColumn], DncResult::NotChecked);
        QCOMPARE(list.Row(2).Whois[ComColumn], NoDomainInformation());
        // The row in progress says it was stopped; the rows done keep theirs.
        QCOMPARE(list.Row(2).Status, DncStatus::Stopped);
        QCOMPARE(list.Row(1).Status, DncStatus::Received);
        QCOMPARE(list.Row(3), fourth);
        // No fourth query is sent after the stop.
        QCOMPARE(m_fixture.Requests().size(), 3);
        QVERIFY(!list.Busy());
    }

    // A top-level domain the table does not know is referred by IANA, and
    // only when the user allows it.
    void Referral_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("not allowed") << false;
    }
    void Referral()
    {
        QFETCH(bool, allowed);
        DomainList list;
        Name(list, {"free-r", "free-s"}, {0, 1});
        list.Selected = {false, false, false, true};
        // .xyz has no entry in the servers table, so only a referral can supply a server.
        list.CustomTld = QStringLiteral(".xyz");
        WhoisServers servers;
        servers.Referral = *WhoisServer::Parse(m_fixture.Address());
        // The fixture answers the bare ending "xyz" with a refer line naming itself.
        m_fixture.SetReply(QStringLiteral("xyz"),
                           "domain: XYZ\r\nrefer: " + m_fixture.Address().toUtf8() + "\r\n");
        DncLookup lookup(list, servers);
        lookup.AllowIanaReferral = allowed;
        QVERIFY(RunToEnd(lookup));
        // One referral for the run, then each name at the referred server.
        const QStringList requests =
            allowed ? QStringList{"xyz", "free-r.xyz", "free-s.xyz"} : QStringList{};
        QCOMPARE(m_fixture.Requests(), requests);
        // Without referral no server is known, so each cell becomes Error and nothing is sent.
        const int expected = allowed ? DncResult::Available : DncResult::Error;
        QCOMPARE(list.Row(0).Results[CustomColumn], expected);
        QCOMPARE(list.Row(1).Results[CustomColumn], expected);
    }

    // Unticked rows keep their results unless every named row is asked.
    void UntickedRows_data()
    {
        QTest::addColumn<bool>("allNamed");
        QTest::newRow("ticked rows") << false;
        QTest::newRow("all named rows") << true;
    }
    void UntickedRows()
    {
        QFETCH(bool, allNamed);
        DomainList list;
        Name(list, {"free-a", "free-b"}, {0});
        list.Selected = {true, false, false, false};
        // free-b is unticked and holds an older Taken result.
        list.Row(1).Results[ComColumn] = DncResult::Taken;
        const WhoisServers servers = AtFixture();
        DncLookup lookup(list, servers);
        QVERIFY(RunToEnd(lookup, allNamed));
        QCOMPARE(list.Row(0).Results[ComColumn], DncResult::Available);
        // Asking every named row replaces free-b's older result with the fixture's verdict.
        QCOMPARE(list.Row(1).Results[ComColumn],
                 allNamed ? DncResult::Available : DncResult::Taken);
    }
};

QTEST_GUILESS_MAIN(TestDomainList)
#include "tst_domainlist.moc"
