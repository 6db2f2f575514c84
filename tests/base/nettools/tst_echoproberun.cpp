// The ping and trace-route run: on real ICMP through a chain of network
// namespaces made by the test (sender, routers 1-4, target five hops away),
// and with a scripted probe for what a real network cannot show (the row cap,
// a new Begin in the middle of a run).

#include "base/nettools/echoproberun.h"
#include "base/nettools/icmpechoprobe.h"
#include "support/netnschain.h"
#include "support/scriptedechoprobe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

namespace {
constexpr int Routers = 4;
constexpr int TargetHop = Routers + 1;

// Builds run parameters whose Limit is a callable returning the value captured at this call;
// pingLimitIsReadAtEachReply swaps in a callable that reads a live variable, since the run asks
// for the limit again as replies come.
EchoRunParameters Parameters(EchoRunKind kind, int limit, int size = 56, int timeout = 5)
{
    EchoRunParameters p;
    p.Kind = kind;
    p.Size = size;
    p.TimeoutSeconds = timeout;
    p.Limit = [limit] { return limit; };
    return p;
}

// Returns true straight away for a run that has already stopped (a Begin that started nothing, or
// one that ended synchronously); otherwise it waits for Finished for up to ms milliseconds and
// returns false on time-out.
bool WaitForEnd(EchoProbeRun &run, int ms = 30000)
{
    if (!run.IsRunning())
        return true;
    QSignalSpy finished(&run, &EchoProbeRun::Finished);
    return finished.wait(ms);
}
} // namespace

class TestEchoProbeRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Moves this test process into the sender's namespace, so every IcmpEchoProbe below sends from
    // the sender. An empty m_skip means the chain could be built; a non-empty one holds the reason
    // every chain test gives to QSKIP.
    void initTestCase();
    void cleanupTestCase();
    void routeEndsAtTargetOrLimit_data();
    void routeEndsAtTargetOrLimit();
    void typedWebAddressIsCutToItsHost();
    void silentRouterEndsTheRun_data();
    void silentRouterEndsTheRun();
    void packetSizeUsedOnEveryRequest_data();
    void packetSizeUsedOnEveryRequest();
    void cancelEndsTheRunAtOnce();
    void keepGoingPastASilentRouter_data();
    void keepGoingPastASilentRouter();
    void keepGoingSameHopsAsTraceroute();
    void unknownNameIsReported();
    void emptyAddressStartsNothing_data();
    void emptyAddressStartsNothing();
    void rowsStopAtTheCapWhileTheRunGoesOn();
    void cancelBeforeConfirmationEndsAtOnce();
    void beginDuringARunStartsAfresh();
    void pingLimitIsReadAtEachReply(); // and long host names are cut

private:
    bool NeedChain();
    // Built once in initTestCase and torn down in cleanupTestCase; tests that add firewall rules
    // to it delete them again before checking, so later tests see a plain chain.
    NetnsChain m_chain;
    QString m_skip;
};

void TestEchoProbeRun::initTestCase()
{
    m_skip = NetnsChain::MissingReason(false);
    if (!m_skip.isEmpty())
        return;
    QString error;
    QVERIFY2(m_chain.Up(QStringLiteral("r"), Routers, 0, &error), qPrintable(error));
    QVERIFY2(m_chain.EnterSender(&error), qPrintable(error));
}

void TestEchoProbeRun::cleanupTestCase()
{
    m_chain.Down();
}

bool TestEchoProbeRun::NeedChain()
{
    return m_skip.isEmpty();
}

void TestEchoProbeRun::routeEndsAtTargetOrLimit_data()
{
    QTest::addColumn<EchoRunKind>("kind");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("targetHop");
    QTest::addColumn<bool>("v6");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("prompt");
    const QString limit = QStringLiteral("Maximum number of pings reached");
    const QString early = QStringLiteral("Done early.");
    // A ping run sends one request per hop number, so rows stop at whichever comes first: the
    // limit (3 of 5 hops gives the limit text) or the target (10 pings to hop 3 gives three rows
    // and "Done early.").
    QTest::newRow("3 pings, five hops") << EchoRunKind::Ping << 3 << 5 << false << 3 << limit;
    QTest::newRow("10 pings, three hops") << EchoRunKind::Ping << 10 << 3 << false << 3 << early;
    QTest::newRow("10 pings, three hops, IPv6")
        << EchoRunKind::Ping << 10 << 3 << true << 3 << early;
    QTest::newRow("5 pings, five hops") << EchoRunKind::Ping << 5 << 5 << false << 5 << limit;
    // A trace has limit 0 and ends only when the target answers, so it lists all five hops.
    QTest::newRow("trace, five hops")
        << EchoRunKind::Trace << 0 << 5 << false << 5 << QStringLiteral("Host reached.");
    QTest::newRow("trace, five hops, IPv6")
        << EchoRunKind::Trace << 0 << 5 << true << 5 << QStringLiteral("Host reached.");
}

void TestEchoProbeRun::routeEndsAtTargetOrLimit()
{
    if (!NeedChain())
        QSKIP(qPrintable(m_skip));
    QFETCH(EchoRunKind, kind);
    QFETCH(int, limit);
    QFETCH(int, targetHop);
    QFETCH(bool, v6);
    QFETCH(int, rows);
    QFETCH(QString, prompt);
    const auto address = [v6](int hop) {
        return v6 ? NetnsChain::HopAddress6(hop) : NetnsChain::HopAddress4(hop);
    };
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    QSignalSpy prompts(&run, &EchoProbeRun::PromptChanged);
    // Begin reports at once whether a run started; the rows and the final prompt arrive later
    // through the event loop.
    QVERIFY(run.Begin(address(targetHop), Parameters(kind, limit)).Started);
    QVERIFY(WaitForEnd(run));
    QCOMPARE(run.Prompt(), prompt);
    QCOMPARE(int(results.Count), rows);
    // Row i holds hop i + 1, and each hop's address must be that router's own address on the side
    // facing the sender.
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(results.Rows[i].Hop, i + 1);
        QCOMPARE(results.Rows[i].Address, address(i + 1));
        QVERIFY(results.Rows[i].RoundTrip >= 0);
    }
    // The start and the resolved text come first, the result text last.
    QCOMPARE(prompts.first().first().toString(), EchoProbeRun::StartText(kind));
    QCOMPARE(prompts.at(1).first().toString(),
             EchoProbeRun::ResolvedText(kind, address(targetHop)));
}

void TestEchoProbeRun::typedWebAddressIsCutToItsHost()
{
    if (!NeedChain())
        QSKIP(qPrintable(m_skip));
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    const QString host = NetnsChain::HopAddress4(3);
    // The scheme is matched without regard to case, and everything from the first slash after the
    // host is dropped, so Host comes back as the bare address.
    const EchoRunStart start =
        run.Begin(QStringLiteral("HTTP://") + host + QStringLiteral("/a/b.html"),
                  Parameters(EchoRunKind::Ping, 10));
    QCOMPARE(start.Host, host);
    QVERIFY(WaitForEnd(run));
    QCOMPARE(run.Outcome(), EchoRunOutcome::TargetAnswered);
    QCOMPARE(results.Rows[results.Count - 1].Address, host);
}

void TestEchoProbeRun::silentRouterEndsTheRun_data()
{
    QTest::addColumn<EchoRunKind>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("ping") << EchoRunKind::Ping << QStringLiteral("Cannot ping host (");
    QTest::newRow("trace") << EchoRunKind::Trace << QStringLiteral("Cannot Trace host (");
}

// Router 2 drops every ICMP packet: hop 1 is listed, hop 2 times out and
// nothing after it is tried.
void TestEchoProbeRun::silentRouterEndsTheRun()
{
    if (!NeedChain())
        QSKIP(qPrintable(m_skip));
    QFETCH(EchoRunKind, kind);
    QFETCH(QString, prefix);
    QString error;
    if (!m_chain.DropIcmpAt(2, &error))
        QSKIP(qPrintable(error));
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    const QString target = NetnsChain::HopAddress4(TargetHop);
    // A one-second time-out keeps the wait for the silent hop short.
    run.Begin(target, Parameters(kind, 10, 56, 1));
    const bool ended = WaitForEnd(run);
    // The rule is removed before the result is checked, because a failing QVERIFY returns at once
    // and would leave router 2 dropping ICMP for every later test.
    QVERIFY(m_chain.DeleteRules(m_chain.RouterNamespace(2), QStringLiteral("inet tbdrop")));
    QVERIFY(ended);
    QCOMPARE(run.Outcome(), EchoRunOutcome::Failed);
    QCOMPARE(run.FailureStatus(), EchoStatus::TimedOut);
    // The failure prompt is the kind's prefix, the target as typed, ") : ", then the text of the
    // status that ended the run.
    QCOMPARE(run.Prompt(),
             prefix + target + QStringLiteral(") : ") + EchoStatusText(EchoStatus::TimedOut));
    QCOMPARE(int(results.Count), 1);
    QCOMPARE(results.Rows[0].Address, NetnsChain::HopAddress4(1));
}

void TestEchoProbeRun::packetSizeUsedOnEveryRequest_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("allowed");
    QTest::newRow("1000 bytes, 1000 allowed") << 1000 << 1000;
    QTest::newRow("56 bytes, 1000 allowed") << 56 << 1000;
    QTest::newRow("56 bytes, 56 allowed") << 56 << 56;
}

// The sender's own firewall lets out only echo requests of one size: a run
// of that size reaches the target, any other is refused at its first request.
void TestEchoProbeRun::packetSizeUsedOnEveryRequest()
{
    if (!NeedChain())
        QSKIP(qPrintable(m_skip));
    QFETCH(int, size);
    QFETCH(int, allowed);
    if (QStandardPaths::findExecutable(QStringLiteral("nft")).isEmpty())
        QSKIP("the packet-size check needs nft (package nftables)");
    // The rule counts the whole IPv4 packet: 20 bytes of IP header, 8 of ICMP header, then the
    // payload. With 56 allowed, only packets of 84 bytes leave the sender; a 1000-byte run is
    // dropped at its first request.
    const QString rules = QStringLiteral("table ip tbsize {\n"
                                         "  chain output { type filter hook output priority 0;\n"
                                         "    icmp type echo-request ip length != %1 drop\n  }\n"
                                         "}\n")
                              .arg(20 + 8 + allowed);
    QString error;
    QVERIFY2(m_chain.LoadRules(m_chain.SenderNamespace(), rules, &error), qPrintable(error));
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    run.Begin(NetnsChain::HopAddress4(TargetHop), Parameters(EchoRunKind::Trace, 0, size, 2));
    const bool ended = WaitForEnd(run);
    // Deleted before any check, for the same reason as the router rules: a failed check would
    // otherwise leave the sender's filter in place.
    QVERIFY(m_chain.DeleteRules(m_chain.SenderNamespace(), QStringLiteral("ip tbsize")));
    QVERIFY(ended);
    if (size == allowed) {
        QCOMPARE(run.Outcome(), EchoRunOutcome::TargetAnswered);
        QCOMPARE(int(results.Count), TargetHop);
    } else {
        // A packet dropped by the sender's own output hook is reported as Prohibited, and no row
        // is added for a request that never left.
        QCOMPARE(run.Outcome(), EchoRunOutcome::Failed);
        QCOMPARE(run.FailureStatus(), EchoStatus::Prohibited);
        QCOMPARE(int(results.Count), 0);
    }
}

// Router 2 drops every ICMP packet, so the request for hop 2 waits out a
// 10-second time-out: Cancel ends the run at once, and nothing of it comes
// later.
void TestEchoProbeRun::cancelEndsTheRunAtOnce()
{
    if (!NeedChain())
        QSKIP(qPrintable(m_skip));
    QString error;
    if (!m_chain.DropIcmpAt(2, &error))
        QSKIP(qPrintable(error));
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    QSignalSpy busy(&run, &EchoProbeRun::BusyChanged);
    QSignalSpy finished(&run, &EchoProbeRun::Finished);
    run.Begin(NetnsChain::HopAddress4(TargetHop), Parameters(EchoRunKind::Ping, 10, 56, 10));
    // Hop 1 listed and named; the request for hop 2 is out.
    QTRY_VERIFY_WITH_TIMEOUT(results.Count == 1 && probe.TTL == 2, 10000);
    run.Cancel();
    // Cancel is expected to finish the run synchronously: outcome, prompt, Finished and the busy
    // change are all in place before it returns.
    QCOMPARE(run.Outcome(), EchoRunOutcome::Cancelled);
    QCOMPARE(run.Prompt(), EchoProbeRun::CancelledText(EchoRunKind::Ping));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(busy.count(), 2); // started, stopped by Cancel
    QCOMPARE(busy.last().first().toBool(), false);
    // Whatever was on its way is forgotten.
    QTest::qWait(300);
    const bool deleted =
        m_chain.DeleteRules(m_chain.RouterNamespace(2), QStringLiteral("inet tbdrop"));
    QVERIFY(deleted);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(int(results.Count), 1);
}

void TestEchoProbeRun::keepGoingPastASilentRouter_data()
{
    QTest::addColumn<bool>("keepGoing");
    QTest::newRow("keep going") << true;
    QTest::newRow("stop at the silent router") << false;
}

// Router 2 forwards but sends no ICMP of its own: hop 2 times out. Going on
// past it lists "*" and reaches the target; without it the run ends there.
void TestEchoProbeRun::keepGoingPastASilentRouter()
{
    if (!NeedChain())
        QSKIP(qPrintable(m_skip));
    QFETCH(bool, keepGoing);
    QString error;
    if (!m_chain.SilenceRouter(2, &error))
        QSKIP(qPrintable(error));
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    EchoRunParameters parameters = Parameters(EchoRunKind::Trace, 0, 56, 1);
    // KeepGoing decides whether a hop that times out ends the run or is listed as silent while the
    // run goes on.
    parameters.KeepGoing = keepGoing;
    const QString target = NetnsChain::HopAddress4(TargetHop);
    run.Begin(target, parameters);
    const bool ended = WaitForEnd(run);
    QVERIFY(m_chain.DeleteRules(m_chain.RouterNamespace(2), QStringLiteral("inet tbsilent")));
    QVERIFY(ended);
    if (!keepGoing) {
        QCOMPARE(run.Outcome(), EchoRunOutcome::Failed);
        // Without KeepGoing only hop 1 is listed; the silent hop adds no row.
        QCOMPARE(int(results.Count), 1);
        return;
    }
    QCOMPARE(run.Outcome(), EchoRunOutcome::TargetAnswered);
    QCOMPARE(run.Prompt(), EchoProbeRun::TargetAnsweredText(EchoRunKind::Trace));
    QCOMPARE(int(results.Count), TargetHop);
    for (int hop = 1; hop <= TargetHop; ++hop) {
        const EchoResultRow &row = results.Rows[hop - 1];
        QCOMPARE(row.Hop, hop);
        // Only hop 2 is marked Silent and shows SilentHopText in place of an address; every other
        // hop shows its own address.
        QCOMPARE(row.Silent, hop == 2);
        QCOMPARE(row.Address,
                 hop == 2 ? EchoProbeRun::SilentHopText() : NetnsChain::HopAddress4(hop));
    }
}

// The same chain through traceroute -I: the same hop for hop, "*" included.
void TestEchoProbeRun::keepGoingSameHopsAsTraceroute()
{
    if (!NeedChain())
        QSKIP(qPrintable(m_skip));
    if (QStandardPaths::findExecutable(QStringLiteral("traceroute")).isEmpty())
        QSKIP("the comparison needs traceroute (package traceroute)");
    QString error;
    if (!m_chain.SilenceRouter(2, &error))
        QSKIP(qPrintable(error));
    const QString target = NetnsChain::HopAddress4(TargetHop);
    QProcess traceroute;
    // traceroute is run first and to its end, from the sender's namespace, with router 2 already
    // silenced: -I sends ICMP echo like the probe, -n prints addresses only, and "-q 1 -w 1" sends
    // one request per hop and waits one second, matching the run's one-second time-out.
    traceroute.start(QStringLiteral("ip"),
                     InNamespace(m_chain.SenderNamespace(),
                                 {QStringLiteral("traceroute"), QStringLiteral("-I"),
                                  QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("1"),
                                  QStringLiteral("-w"), QStringLiteral("1"), target}));
    const bool tracerouteEnded = traceroute.waitForFinished(60000);
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    EchoRunParameters parameters = Parameters(EchoRunKind::Trace, 0, 56, 1);
    parameters.KeepGoing = true;
    run.Begin(target, parameters);
    const bool ended = WaitForEnd(run);
    // Router 2 is given its voice back before either result is checked.
    QVERIFY(m_chain.DeleteRules(m_chain.RouterNamespace(2), QStringLiteral("inet tbsilent")));
    QVERIFY(tracerouteEnded && ended);

    // " 2  *" or " 3  203.0.113.1  0.061 ms": the hop and who answered.
    QStringList theirs;
    // Takes the hop number and the first field after it from each of traceroute's hop lines; lines
    // that do not begin with a number, such as its header, are skipped.
    static const QRegularExpression hopLine(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)"));
    for (const QString &line : QString::fromUtf8(traceroute.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch m = hopLine.match(line);
        if (m.hasMatch())
            theirs << m.captured(1) + u' ' + m.captured(2);
    }
    QStringList ours;
    for (int i = 0; i < results.Count; ++i)
        ours << QString::number(results.Rows[i].Hop) + u' ' + results.Rows[i].Address;
    // Both lists read "hop address", so any difference in hop count, order or the silent hop's
    // text shows up here.
    QCOMPARE(ours, theirs);
    // Makes sure the silent hop was really seen, so the comparison cannot pass on two runs that
    // both missed it.
    QVERIFY(ours.contains(QStringLiteral("2 *")));
}

void TestEchoProbeRun::unknownNameIsReported()
{
    if (!NeedChain())
        QSKIP(qPrintable(m_skip));
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    // The .invalid top-level name is reserved never to resolve, so the lookup fails whatever the
    // local resolver.
    const QString name = QStringLiteral("no-such-host.invalid");
    run.Begin(name, Parameters(EchoRunKind::Trace, 0));
    QVERIFY(WaitForEnd(run));
    QCOMPARE(run.Outcome(), EchoRunOutcome::NotFound);
    QVERIFY2(run.Prompt().startsWith(name + QStringLiteral(" not found, error #")),
             qPrintable(run.Prompt()));
    QCOMPARE(int(results.Count), 0);
}

void TestEchoProbeRun::emptyAddressStartsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("scheme only") << QStringLiteral("http://");
    QTest::newRow("path only") << QStringLiteral("/index.html");
}

void TestEchoProbeRun::emptyAddressStartsNothing()
{
    // Needs no chain: the scripted probe records what it is asked and answers only when the test
    // emits its signals.
    QFETCH(QString, typed);
    ScriptedEchoProbe probe;
    EchoResultTable results;
    // A count left from an earlier run; a Begin that starts nothing must neither clear the table
    // nor ask for a lookup.
    results.Count = 2;
    EchoProbeRun run(probe, results);
    const EchoRunStart start = run.Begin(typed, Parameters(EchoRunKind::Ping, 5));
    QVERIFY(!start.Started);
    QVERIFY(start.Host.isEmpty());
    QVERIFY(probe.LookedUp.isEmpty());
    QCOMPARE(int(results.Count), 2); // the last results stay
}

// Replies keep coming from routers: rows and message rows stop at 245, the
// run goes on to its limit.
void TestEchoProbeRun::rowsStopAtTheCapWhileTheRunGoesOn()
{
    ScriptedEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    // Five more pings than the table can hold, so the run must keep sending after the rows are
    // full.
    const int limit = EchoResultFillLimit + 5;
    run.Begin(QStringLiteral("192.0.2.1"), Parameters(EchoRunKind::Ping, limit));
    // The scripted run moves on only when told: the name lookup answers, then the resolved address
    // is set and confirmed, and only then is the first echo request sent.
    Q_EMIT probe.NameLookedUp(0, QStringLiteral("192.0.2.1"));
    probe.Resolved = QHostAddress(QStringLiteral("192.0.2.1"));
    Q_EMIT probe.AddressConfirmed(0);
    // A message becomes a row of its own with hop 0, so it takes one of the capped rows.
    Q_EMIT probe.Display(QStringLiteral("a message"));
    const QHostAddress router(QStringLiteral("192.0.2.254"));
    // Every reply must cause exactly one new request until the run ends; a reverse lookup is
    // answered only when the run asked for one during this reply.
    while (run.IsRunning()) {
        const qsizetype asked = probe.PingTtls.size();
        const qsizetype names = probe.Reversed.size();
        Q_EMIT probe.EchoReplied(EchoReply{EchoStatus::TtlExpired, router, 3});
        if (probe.Reversed.size() > names)
            Q_EMIT probe.ReverseLookedUp(QStringLiteral("r.example"));
        QVERIFY(probe.PingTtls.size() == asked + 1 || !run.IsRunning());
    }
    QCOMPARE(probe.PingTtls.size(), limit);
    QCOMPARE(run.Outcome(), EchoRunOutcome::LimitReached);
    QCOMPARE(int(results.Count), EchoResultFillLimit);
    QCOMPARE(results.Rows[0].Hop, 0);
    QCOMPARE(results.Rows[0].ReplyHostName, QStringLiteral("a message"));
    // Row 0 is the message, so replies fill rows 1 to cap-1, and the last listed reply is hop
    // cap-1.
    QCOMPARE(results.Rows[EchoResultFillLimit - 1].Hop, EchoResultFillLimit - 1);
    QCOMPARE(results.Rows[EchoResultFillLimit - 1].ReplyHostName, QStringLiteral("r.example"));
    // Past the cap no name is asked for.
    QCOMPARE(probe.Reversed.size(), EchoResultFillLimit - 1);
}

void TestEchoProbeRun::cancelBeforeConfirmationEndsAtOnce()
{
    ScriptedEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    run.Begin(QStringLiteral("192.0.2.1"), Parameters(EchoRunKind::Trace, 0));
    Q_EMIT probe.NameLookedUp(0, QStringLiteral("192.0.2.1"));
    // Aborts counts the probe's abort calls; Cancel during the address check must abort exactly
    // once.
    const int aborts = probe.Aborts;
    run.Cancel();
    QCOMPARE(run.Outcome(), EchoRunOutcome::Cancelled);
    QCOMPARE(run.Prompt(), EchoProbeRun::CancelledText(EchoRunKind::Trace));
    QCOMPARE(probe.Aborts, aborts + 1);
    // A confirmation that was already on its way starts nothing.
    probe.Resolved = QHostAddress(QStringLiteral("192.0.2.1"));
    // Stands for a confirmation that was already queued when Cancel ran; after Cancel it must
    // neither change the outcome nor send a request.
    Q_EMIT probe.AddressConfirmed(0);
    QCOMPARE(run.Outcome(), EchoRunOutcome::Cancelled);
    QVERIFY(probe.PingTtls.isEmpty());
}

void TestEchoProbeRun::beginDuringARunStartsAfresh()
{
    ScriptedEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    run.Begin(QStringLiteral("192.0.2.1"), Parameters(EchoRunKind::Ping, 5));
    Q_EMIT probe.NameLookedUp(0, QStringLiteral("192.0.2.1"));
    probe.Resolved = QHostAddress(QStringLiteral("192.0.2.1"));
    Q_EMIT probe.AddressConfirmed(0);
    Q_EMIT probe.EchoReplied(EchoReply{EchoStatus::TtlExpired, QHostAddress("192.0.2.9"), 1});
    QCOMPARE(int(results.Count), 1);
    const int aborts = probe.Aborts;
    // A second Begin while a run is going aborts the first once, empties the table, looks up the
    // new address and starts again from TTL 1 with the start prompt.
    run.Begin(QStringLiteral("192.0.2.77"), Parameters(EchoRunKind::Ping, 5));
    QCOMPARE(probe.Aborts, aborts + 1);
    QCOMPARE(int(results.Count), 0);
    QCOMPARE(probe.LookedUp.last(), QStringLiteral("192.0.2.77"));
    QCOMPARE(probe.TTL, 1);
    QVERIFY(run.IsRunning());
    QCOMPARE(run.Prompt(), EchoProbeRun::StartText(EchoRunKind::Ping));
}

void TestEchoProbeRun::pingLimitIsReadAtEachReply()
{
    ScriptedEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    int limit = 10;
    EchoRunParameters p = Parameters(EchoRunKind::Ping, 0);
    // Captures limit by reference, so the change below is seen by the running run.
    p.Limit = [&limit] { return limit; };
    run.Begin(QStringLiteral("192.0.2.1"), p);
    Q_EMIT probe.NameLookedUp(0, QStringLiteral("192.0.2.1"));
    probe.Resolved = QHostAddress(QStringLiteral("192.0.2.1"));
    Q_EMIT probe.AddressConfirmed(0);
    Q_EMIT probe.EchoReplied(EchoReply{EchoStatus::TtlExpired, QHostAddress("192.0.2.9"), 1});
    // A reverse name 45 characters over MaxHostNameLength is stored cut to MaxHostNameLength.
    Q_EMIT probe.ReverseLookedUp(QString(MaxHostNameLength + 45, u'n'));
    QCOMPARE(results.Rows[0].ReplyHostName.size(), MaxHostNameLength); // a long name is cut
    QVERIFY(run.IsRunning());
    // With the limit lowered to 2, the second reply meets the limit: the run ends there, and the
    // requests sent went out with TTL 1 and 2 only.
    limit = 2;
    Q_EMIT probe.EchoReplied(EchoReply{EchoStatus::TtlExpired, QHostAddress("192.0.2.8"), 1});
    Q_EMIT probe.ReverseLookedUp(QString());
    QCOMPARE(run.Outcome(), EchoRunOutcome::LimitReached);
    QCOMPARE(probe.PingTtls, (QList<int>{1, 2}));
}

QTEST_GUILESS_MAIN(TestEchoProbeRun)
#include "tst_echoproberun.moc"
