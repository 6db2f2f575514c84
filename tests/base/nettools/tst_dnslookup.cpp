// DNS lookups against a real name server started by the test on loopback
// (dnsmasq with a small zone): every type, ALL when the server will not
// answer ANY, NXDOMAIN, TCP after truncation, time-out and cancel.
#include "base/core/desktophelpers.h"
#include "base/nettools/dnslookup.h"
#include "support/clirunner.h"
#include "support/dnsmasqfixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Runs one lookup to its end. Returns a default DnsResult if Finished does not arrive within the
// time-out plus 5 s, or arrives more than once.
DnsResult Lookup(const QString &name, DnsType type, const QString &server, int timeoutMs = 10000)
{
    DnsLookup lookup;
    lookup.SetTimeoutMs(timeoutMs);
    QSignalSpy finished(&lookup, &DnsLookup::Finished);
    lookup.Start(name, type, server);
    if (!finished.wait(timeoutMs + 5000) || finished.count() != 1)
        return {};
    // The DnsResult carried as the first argument of the one Finished emission.
    return finished.first().first().value<DnsResult>();
}

// The answer records as "name class type data" (the TTL left out).
QStringList Answers(const DnsResult &result)
{
    // Only answer-section records are kept. They are sorted so the order the server sends them in
    // does not matter.
    QStringList out;
    for (const DnsRecord &r : result.Records) {
        if (r.Section != DnsSection::Answer)
            continue;
        QStringList f = r.Text.split(QRegularExpression(QStringLiteral("\\s+")));
        // The second field is the TTL, which can change between runs; a one-field text has nothing
        // to remove.
        if (f.size() > 1)
            f.removeAt(1);
        out.append(f.join(u' '));
    }
    out.sort();
    return out;
}

} // namespace

class TestDnsLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ReverseNames_data();
    void ReverseNames();
    void TypeNames();
    void EachType_data();
    void EachType();
    void AllFallsBackToSixTypes_data();
    void AllFallsBackToSixTypes();
    void TruncatedReplyAskedAgainOverTcp();
    void Failures_data();
    void Failures();
    void CancelEndsOnce();
    void RestartDropsTheFirst();
    void Cli_data();
    void Cli();

private:
    // One name server for every test, started in initTestCase. m_skip holds why it could not
    // start, and each test that needs it skips with that text.
    DnsmasqFixture m_dns;
    QString m_skip;
    // Forty A records of one name, enough that the UDP reply exceeds 512 bytes.
    static constexpr int BigCount = 40;
};

void TestDnsLookup::initTestCase()
{
    // Registered so QSignalSpy can hold DnsResult arguments and value<DnsResult>() can read them
    // back.
    qRegisterMetaType<DnsResult>();
    QStringList lines = DnsmasqFixture::ExampleZone();
    // Enough addresses for one name that the reply does not fit 512 bytes.
    for (int i = 1; i <= BigCount; ++i)
        lines.append(QStringLiteral("host-record=big.example.test,192.0.2.%1").arg(100 + i));
    // A failed start only warns, so tests that need no server still run.
    if (!m_dns.Start(lines, m_skip))
        qWarning("%s", qPrintable(m_skip));
}

void TestDnsLookup::ReverseNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reverse");
    // IPv4 octets are reversed under in-addr.arpa. with a trailing dot; blanks around the address
    // are trimmed.
    QTest::newRow("IPv4") << "192.0.2.10"
                          << "10.2.0.192.in-addr.arpa.";
    QTest::newRow("IPv4 with blanks") << " 10.0.0.1 "
                                      << "1.0.0.10.in-addr.arpa.";
    // Each of the 32 hex digits of the full IPv6 address becomes one label, in reverse order,
    // under ip6.arpa.
    QTest::newRow("IPv6")
        << "2001:db8::1"
        << "1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa.";
    // Text that is not a complete address is returned unchanged, with no dot added.
    QTest::newRow("a name stays") << "10.2.0.192.in-addr.arpa"
                                  << "10.2.0.192.in-addr.arpa";
    QTest::newRow("not quite an address") << "192.0.2"
                                          << "192.0.2";
}

void TestDnsLookup::ReverseNames()
{
    QFETCH(QString, name);
    QFETCH(QString, reverse);
    QCOMPARE(ReverseLookupName(name), reverse);
}

void TestDnsLookup::TypeNames()
{
    // Every offered type must round-trip through its lower-case name, and HINFO must not be known.
    for (DnsType t : DnsOfferedTypes)
        QCOMPARE(DnsTypeFromName(DnsTypeName(t).toLower()), t);
    QVERIFY(!DnsTypeFromName(QStringLiteral("HINFO")));
}

void TestDnsLookup::EachType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("A") << "www.example.test" << int(DnsType::A)
                       << QStringList{"www.example.test. IN A 192.0.2.10"};
    // A trailing dot makes the name absolute but yields the same answer record.
    QTest::newRow("A, absolute name") << "www.example.test." << int(DnsType::A)
                                      << QStringList{"www.example.test. IN A 192.0.2.10"};
    QTest::newRow("NS") << "example.test" << int(DnsType::NS)
                        << QStringList{"example.test. IN NS ns1.example.test."};
    QTest::newRow("CNAME") << "web.example.test" << int(DnsType::CNAME)
                           << QStringList{"web.example.test. IN CNAME www.example.test."};
    QTest::newRow("SOA") << "example.test" << int(DnsType::SOA)
                         << QStringList{"example.test. IN SOA ns1.example.test. "
                                        "hostmaster.example.test. 2026121601 1200 120 604800 600"};
    QTest::newRow("MX") << "example.test" << int(DnsType::MX)
                        << QStringList{"example.test. IN MX 10 mail.example.test."};
    QTest::newRow("AAAA") << "www.example.test" << int(DnsType::AAAA)
                          << QStringList{"www.example.test. IN AAAA 2001:db8::10"};
    QTest::newRow("TXT") << "example.test" << int(DnsType::TXT)
                         << QStringList{"example.test. IN TXT \"v=spf1 -all\""};
    QTest::newRow("SRV") << "_sip._udp.example.test" << int(DnsType::SRV)
                         << QStringList{
                                "_sip._udp.example.test. IN SRV 10 20 5060 sip.example.test."};
    QTest::newRow("CAA") << "example.test" << int(DnsType::CAA)
                         << QStringList{"example.test. IN CAA 0 issue \"ca.example.test\""};
    // For PTR an address is turned into its reverse name before asking.
    QTest::newRow("PTR of an address")
        << "192.0.2.10" << int(DnsType::PTR)
        << QStringList{"10.2.0.192.in-addr.arpa. IN PTR www.example.test."};
}

void TestDnsLookup::EachType()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QStringList, answers);
    const DnsResult r = Lookup(name, DnsType(type), m_dns.Server());
    QCOMPARE(r.Result, DnsResult::Outcome::Answered);
    QCOMPARE(Answers(r), answers);
    // Each of these replies fits in UDP, so no retry over TCP is made.
    QVERIFY(!r.UsedTcp);
}

void TestDnsLookup::AllFallsBackToSixTypes_data()
{
    QTest::addColumn<bool>("refusingFront");
    QTest::newRow("server answers ANY with nothing") << false;
    QTest::newRow("server refuses ANY") << true;
}

void TestDnsLookup::AllFallsBackToSixTypes()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    QFETCH(bool, refusingFront);
    // The front listens on its own port and is only used in the refusing row; RefusedCount shows
    // how often it refused ANY.
    AnyRefusingFront front(m_dns.Port());
    QVERIFY(front.Listen());
    const QString server =
        refusingFront ? QStringLiteral("127.0.0.1:%1").arg(front.Port()) : m_dns.Server();

    const DnsResult all = Lookup(QStringLiteral("example.test"), DnsType::All, server);

    QCOMPARE(all.Result, DnsResult::Outcome::Answered);
    // In both rows ALL must end up asking the single types one at a time.
    QVERIFY(all.AnyFellBack);
    QCOMPARE(front.RefusedCount(), refusingFront ? 1 : 0);
    // The same answers as the six types asked one at a time.
    QStringList each;
    // The expected answers are the union of DnsSingleTypes asked directly. At least three records
    // guard against two empty lists comparing equal.
    for (DnsType t : DnsSingleTypes)
        each += Answers(Lookup(QStringLiteral("example.test"), t, m_dns.Server()));
    each.sort();
    QVERIFY(each.size() >= 3);
    QCOMPARE(Answers(all), each);
}

void TestDnsLookup::TruncatedReplyAskedAgainOverTcp()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    // The forty records overflow the UDP reply, so the lookup must ask again over TCP and return
    // all of them.
    const DnsResult r = Lookup(QStringLiteral("big.example.test"), DnsType::A, m_dns.Server());
    QCOMPARE(r.Result, DnsResult::Outcome::Answered);
    QVERIFY(r.UsedTcp);
    QCOMPARE(r.AnswerCount(), BigCount);
}

void TestDnsLookup::Failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    // "dns" and "silent" are replaced by the test's server or a port that never answers; any other
    // text is passed as given.
    QTest::addColumn<QString>("server"); // "dns", "silent" or a text
    QTest::addColumn<int>("outcome");
    QTest::newRow("NXDOMAIN") << "nope.example.test" << int(DnsType::A) << "dns"
                              << int(DnsResult::Outcome::NxDomain);
    QTest::newRow("NXDOMAIN for ALL")
        << "nope.example.test" << int(DnsType::All) << "dns" << int(DnsResult::Outcome::NxDomain);
    QTest::newRow("no record of the type")
        << "www.example.test" << int(DnsType::MX) << "dns" << int(DnsResult::Outcome::NoAnswer);
    QTest::newRow("nothing answers")
        << "www.example.test" << int(DnsType::A) << "silent" << int(DnsResult::Outcome::TimedOut);
    // 99999 is above the highest port, 65535.
    QTest::newRow("bad server port") << "www.example.test" << int(DnsType::A) << "127.0.0.1:99999"
                                     << int(DnsResult::Outcome::NoSuchServer);
    QTest::newRow("empty server") << "www.example.test" << int(DnsType::A) << "  "
                                  << int(DnsResult::Outcome::NoSuchServer);
    QTest::newRow("empty label") << "www..example.test" << int(DnsType::A) << "dns"
                                 << int(DnsResult::Outcome::BadName);
    // 64 characters is one more than a DNS label may hold.
    QTest::newRow("label too long") << QString(64, u'a') + ".test" << int(DnsType::A) << "dns"
                                    << int(DnsResult::Outcome::BadName);
}

void TestDnsLookup::Failures()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, server);
    QFETCH(int, outcome);
    // The silent port is opened for every row but used only by the "silent" row.
    SilentUdpPort silent;
    QVERIFY(silent.Listen());
    if (server == u"dns") {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        server = m_dns.Server();
    } else if (server == u"silent") {
        server = QStringLiteral("127.0.0.1:%1").arg(silent.Port());
    }
    // The 400 ms time-out keeps the silent row short. No failure may return answer records.
    const DnsResult r = Lookup(name, DnsType(type), server, 400);
    QCOMPARE(int(r.Result), outcome);
    QCOMPARE(r.AnswerCount(), 0);
}

// Cancel emits Finished at once with Cancelled, and no time-out may follow it later.
void TestDnsLookup::CancelEndsOnce()
{
    SilentUdpPort silent;
    QVERIFY(silent.Listen());
    DnsLookup lookup;
    QSignalSpy finished(&lookup, &DnsLookup::Finished);
    lookup.Start(QStringLiteral("www.example.test"), DnsType::A,
                 QStringLiteral("127.0.0.1:%1").arg(silent.Port()));
    // Waits until the lookup is running, so Cancel stops a lookup in flight.
    QTRY_VERIFY(lookup.Busy());
    lookup.Cancel();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<DnsResult>().Result, DnsResult::Outcome::Cancelled);
    QVERIFY(!lookup.Busy());
    // Nothing more arrives later (no time-out after the cancel).
    QVERIFY(!finished.wait(300));
}

// A second Start on a running lookup reports the first as Cancelled, and then answers the second
// exactly as a fresh lookup would.
void TestDnsLookup::RestartDropsTheFirst()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    DnsLookup lookup;
    QSignalSpy finished(&lookup, &DnsLookup::Finished);
    lookup.Start(QStringLiteral("www.example.test"), DnsType::A, m_dns.Server());
    lookup.Start(QStringLiteral("example.test"), DnsType::MX, m_dns.Server());
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(finished.at(0).first().value<DnsResult>().Result, DnsResult::Outcome::Cancelled);
    const DnsResult second = finished.at(1).first().value<DnsResult>();
    QCOMPARE(second.Result, DnsResult::Outcome::Answered);
    QCOMPARE(Answers(second),
             Answers(Lookup(QStringLiteral("example.test"), DnsType::MX, m_dns.Server())));
    // Nothing of the first lookup arrives later.
    QVERIFY(!finished.wait(300));
}

void TestDnsLookup::Cli_data()
{
    // "@" is replaced in Cli by the name server's address.
    QTest::addColumn<QStringList>("args"); // "@" stands for the test's server
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err"); // part of stderr
    QTest::newRow("A by default") << QStringList{"dns", "www.example.test", "--server", "@"} << 0
                                  << "";
    QTest::newRow("MX") << QStringList{"dns", "example.test", "--type", "MX", "--server", "@"} << 0
                        << "";
    QTest::newRow("ALL") << QStringList{"dns", "example.test", "--type", "all", "--server", "@"}
                         << 0 << "";
    QTest::newRow("PTR") << QStringList{"dns", "192.0.2.10", "--server", "@", "--type", "PTR"} << 0
                         << "";
    QTest::newRow("NXDOMAIN") << QStringList{"dns", "nope.example.test", "--server", "@"} << 1
                              << "NXDOMAIN";
    QTest::newRow("no answer") << QStringList{"dns", "www.example.test", "--type",
                                              "SOA", "--server",         "@"}
                               << 1 << "no SOA record";
    QTest::newRow("unknown type") << QStringList{"dns",   "example.test", "--type",
                                                 "HINFO", "--server",     "@"}
                                  << 2 << "--type takes";
    QTest::newRow("AAAA") << QStringList{"dns", "www.example.test", "--type=aaaa", "--server", "@"}
                          << 0 << "";
    // A URL is reduced to its host before the lookup.
    QTest::newRow("an address, looked up by its host")
        << QStringList{"dns", "http://www.example.test/page.html", "--server", "@"} << 0 << "";
    QTest::newRow("no name") << QStringList{"dns", "--server", "@"} << 2 << "dns NAME";
    QTest::newRow("two names") << QStringList{"dns", "a.test", "b.test", "--server", "@"} << 2
                               << "dns NAME";
    // An unknown short option is a usage error, like a missing name.
    QTest::newRow("short option") << QStringList{"dns", "-x", "--server", "@"} << 2 << "dns NAME";
    QTest::newRow("bad server") << QStringList{"dns", "a.test", "--server", "host:0"} << 2
                                << "is not HOST[:PORT]";
    QTest::newRow("bad name") << QStringList{"dns", "a..test", "--server", "@"} << 2
                              << "not a valid domain name";
}

void TestDnsLookup::Cli()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, err);
    args.replaceInStrings(QStringLiteral("@"), m_dns.Server());

    const CliResult run = RunCli(args);

    QCOMPARE(run.Status, status);
    QVERIFY2(QString::fromUtf8(run.Err).contains(err), run.Err.constData());
    // A failed run must print nothing on stdout.
    if (status != 0) {
        QVERIFY(run.Out.isEmpty());
        return;
    }
    // The answer records of the same lookup made here, one per line.
    const qsizetype typeAt = args.indexOf(QStringLiteral("--type"));
    const qsizetype joinedAt = args.indexOf(QStringLiteral("--type=aaaa"));
    // The type is chosen as the command line names it: "--type=aaaa", else the word after
    // "--type", else A. value_or only matters for names DnsTypeFromName does not know, which are
    // usage errors that returned above.
    const DnsType type = joinedAt >= 0 ? DnsType::AAAA
                         : typeAt < 0  ? DnsType::A
                                       : DnsTypeFromName(args.at(typeAt + 1)).value_or(DnsType::A);
    // args.at(1) is the name, so the URL row is looked up by its host, as the program does.
    const DnsResult here = Lookup(HostOfUrl(args.at(1)), type, m_dns.Server());
    QString expected;
    for (const DnsRecord &r : here.Records) {
        if (r.Section == DnsSection::Answer)
            expected += r.Text + u'\n';
    }
    QVERIFY(!expected.isEmpty());
    // stdout must be exactly the answer records' text, one per line, TTL included, in the order
    // this lookup returns them.
    QCOMPARE(QString::fromUtf8(run.Out), expected);
}

QTEST_GUILESS_MAIN(TestDnsLookup)
#include "tst_dnslookup.moc"
