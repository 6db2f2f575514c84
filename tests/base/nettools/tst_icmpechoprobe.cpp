// The ICMP echo probe on real sockets, in a chain of network namespaces made
// by the test: sender - router 1..4 - target, with a delay line on the last
// link so round-trip times can be checked against a known delay.

#include "base/nettools/icmpechoprobe.h"
#include "support/netnschain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int Routers = 4;
constexpr int TargetHop = Routers + 1;
constexpr int DelayMs = 30; // each way, on the last link
// What a busy machine may add to the delay line's hold (its own scheduling).
constexpr int Tolerance = 50;
} // namespace

class TestIcmpEchoProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void eachHopAnswersFromItsAddress_data();
    void eachHopAnswersFromItsAddress();
    void rawSocketWhenDatagramIcmpIsClosed();
    void replyToAnEarlierRequestIsIgnored();
    void namesLookedUpWithoutBlocking();

private:
    EchoReply PingOnce(IcmpEchoProbe &probe, const QString &address, int ttl, int timeoutMs);

    NetnsChain m_chain;
    QString m_skip;
};

void TestIcmpEchoProbe::initTestCase()
{
    m_skip = NetnsChain::MissingReason(true);
    if (!m_skip.isEmpty())
        return;
    QString error;
    QVERIFY2(m_chain.Up(QStringLiteral("p"), Routers, DelayMs, &error), qPrintable(error));
    QVERIFY2(m_chain.EnterSender(&error), qPrintable(error));
}

void TestIcmpEchoProbe::cleanupTestCase()
{
    m_chain.Down();
}

void TestIcmpEchoProbe::init()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    QVERIFY(m_chain.SetPingGroupOpen(true));
}

EchoReply TestIcmpEchoProbe::PingOnce(IcmpEchoProbe &probe, const QString &address, int ttl,
                                      int timeoutMs)
{
    QSignalSpy confirmed(&probe, &EchoProbe::AddressConfirmed);
    probe.DnsLookup(address);
    if (!confirmed.wait(5000) || confirmed.first().first().toInt() != 0)
        return EchoReply{EchoStatus::SendFailed, {}, -1};
    QSignalSpy replied(&probe, &EchoProbe::EchoReplied);
    probe.TTL = ttl;
    probe.Timeout = timeoutMs;
    probe.Ping();
    if (!replied.wait(timeoutMs + 5000))
        return EchoReply{EchoStatus::SendFailed, {}, -1};
    return replied.first().first().value<EchoReply>();
}

void TestIcmpEchoProbe::eachHopAnswersFromItsAddress_data()
{
    QTest::addColumn<bool>("v6");
    QTest::addColumn<int>("ttl");
    for (bool v6 : {false, true}) {
        for (int ttl = 1; ttl <= TargetHop; ++ttl)
            QTest::addRow("%s ttl %d", v6 ? "IPv6" : "IPv4", ttl) << v6 << ttl;
    }
}

// A router's time-exceeded comes from the error queue with the router's
// address; the target's echo reply ends the route. Times are measured: only
// the last link is slow.
void TestIcmpEchoProbe::eachHopAnswersFromItsAddress()
{
    QFETCH(bool, v6);
    QFETCH(int, ttl);
    IcmpEchoProbe probe;
    const QString target =
        v6 ? NetnsChain::HopAddress6(TargetHop) : NetnsChain::HopAddress4(TargetHop);
    // The first packet over a link may wait for the neighbours to be found
    // (about a second on IPv6); the measured one goes over known links.
    PingOnce(probe, target, ttl, 5000);
    const EchoReply reply = PingOnce(probe, target, ttl, 5000);
    const QString expected = v6 ? NetnsChain::HopAddress6(ttl) : NetnsChain::HopAddress4(ttl);
    QCOMPARE(reply.From, QHostAddress(expected));
    QCOMPARE(reply.Status, ttl == TargetHop ? EchoStatus::Success : EchoStatus::TtlExpired);
    QCOMPARE(probe.LastSocketKind(), IcmpEchoProbe::SocketKind::Datagram);
    if (ttl == TargetHop)
        QVERIFY2(reply.RoundTripMs >= 2 * DelayMs && reply.RoundTripMs < 2 * DelayMs + Tolerance,
                 qPrintable(QString::number(reply.RoundTripMs)));
    else
        QVERIFY2(reply.RoundTripMs < 2 * DelayMs, qPrintable(QString::number(reply.RoundTripMs)));
}

void TestIcmpEchoProbe::rawSocketWhenDatagramIcmpIsClosed()
{
    QVERIFY(m_chain.SetPingGroupOpen(false));
    for (bool v6 : {false, true}) {
        IcmpEchoProbe probe;
        const auto address = [v6](int hop) {
            return v6 ? NetnsChain::HopAddress6(hop) : NetnsChain::HopAddress4(hop);
        };
        const EchoReply router = PingOnce(probe, address(TargetHop), 2, 5000);
        QCOMPARE(probe.LastSocketKind(), IcmpEchoProbe::SocketKind::Raw);
        QCOMPARE(router.Status, EchoStatus::TtlExpired);
        QCOMPARE(router.From, QHostAddress(address(2)));
        const EchoReply target = PingOnce(probe, address(TargetHop), TargetHop, 5000);
        QCOMPARE(target.Status, EchoStatus::Success);
        QCOMPARE(target.From, QHostAddress(address(TargetHop)));
    }
}

// The first request times out before its reply comes back over the slow link;
// that late reply must not end the second request, whose own reply takes
// the full delay.
void TestIcmpEchoProbe::replyToAnEarlierRequestIsIgnored()
{
    IcmpEchoProbe probe;
    const QString target = NetnsChain::HopAddress4(TargetHop);
    const EchoReply first = PingOnce(probe, target, TargetHop, 1);
    QCOMPARE(first.Status, EchoStatus::TimedOut);
    QTest::qWait(DelayMs);
    const EchoReply second = PingOnce(probe, target, TargetHop, 5000);
    QCOMPARE(second.Status, EchoStatus::Success);
    QVERIFY2(second.RoundTripMs >= 2 * DelayMs, qPrintable(QString::number(second.RoundTripMs)));
}

void TestIcmpEchoProbe::namesLookedUpWithoutBlocking()
{
    IcmpEchoProbe probe;
    QSignalSpy looked(&probe, &EchoProbe::NameLookedUp);
    probe.LookupName(NetnsChain::HopAddress6(2));
    QCOMPARE(looked.count(), 0); // the answer comes from the event loop
    QVERIFY(looked.wait(5000));
    QCOMPARE(looked.first().at(0).toInt(), 0);
    QCOMPARE(looked.first().at(1).toString(), NetnsChain::HopAddress6(2));
    probe.LookupName(QStringLiteral("no-such-host.invalid"));
    QVERIFY(looked.wait(10000));
    QVERIFY(looked.last().at(0).toInt() != 0);
}

QTEST_GUILESS_MAIN(TestIcmpEchoProbe)
#include "tst_icmpechoprobe.moc"
