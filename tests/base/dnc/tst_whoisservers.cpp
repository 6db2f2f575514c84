/*
 * Checks the built-in whois server table, lookups by top-level domain, the configuration file and
 * the override that change those lookups, server parsing, referral reading, and how
 * ReadAvailability reads a reply. Each test builds its own WhoisServers, so a file or override
 * loaded in one test does not reach another. Reply reading pairs a reply with the not-found
 * phrases of one top-level domain. The results compared are 1 in rows named free, 2 in rows named
 * taken, and 4 for errors, refusals and silence.
 */
#include "base/dnc/availability.h"
#include "base/dnc/domainlist.h"
#include "base/dnc/whoisservers.h"
#include "support/testfiles.h"

#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The table of whois servers, its configuration file and override, and how
// a reply is read.
class TestWhoisServers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TableHoldsItsGroups()
    {
        QMap<WhoisGroup, int> sizes;
        QSet<QString> seen;
        // Counts entries per group and checks that each top-level domain is unique, starts with a
        // dot and is lower case. 37 + 3 + 5 + 2 + 51 = 98, so every entry falls in one of the five
        // groups.
        for (const WhoisTableEntry &e : WhoisTableEntries()) {
            ++sizes[e.Group];
            // On a duplicate, the failure message names the top-level domain.
            QVERIFY2(!seen.contains(e.Tld), qPrintable(e.Tld));
            seen.insert(e.Tld);
            QVERIFY(e.Tld.startsWith(u'.') && e.Tld == e.Tld.toLower());
        }
        QCOMPARE(seen.size(), 98);
        QCOMPARE(sizes.value(WhoisGroup::European), 37);
        QCOMPARE(sizes.value(WhoisGroup::ComNetOrg), 3);
        QCOMPARE(sizes.value(WhoisGroup::FiveIslands), 5);
        QCOMPARE(sizes.value(WhoisGroup::IntUs), 2);
        QCOMPARE(sizes.value(WhoisGroup::OwnServer), 51);
    }

    // Exact, case-sensitive matches; .com/.net/.org each at its registry.
    void ServerForTld_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        // The rows compare the server strings themselves: equal for .com and .net, different for
        // .org.
        QTest::newRow(".uk and .de differ") << ".uk"
                                            << ".de" << false;
        QTest::newRow(".com and .net share Verisign's") << ".com"
                                                        << ".net" << true;
        QTest::newRow(".org has its own") << ".com"
                                          << ".org" << false;
        QTest::newRow(".ru and .su share one") << ".ru"
                                               << ".su" << true;
    }
    void ServerForTld()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        const WhoisServers servers;
        // Both lookups must be non-empty first, because two empty strings would also compare
        // equal.
        QVERIFY(!servers.WhoisServerForTld(first).isEmpty());
        QVERIFY(!servers.WhoisServerForTld(second).isEmpty());
        QCOMPARE(servers.WhoisServerForTld(first) == servers.WhoisServerForTld(second), same);
    }

    void UnknownGivesNoServer_data()
    {
        QTest::addColumn<QString>("tld");
        QTest::newRow("not in the table") << ".xyz";
        // The lookup is case-sensitive; upper case is not lowered.
        QTest::newRow("capital letters") << ".UK";
        // The leading dot is part of the key.
        QTest::newRow("without the dot") << "uk";
        QTest::newRow("empty") << "";
    }
    void UnknownGivesNoServer()
    {
        QFETCH(QString, tld);
        const WhoisServers servers;
        // An unknown domain gives both an empty string and an empty WhoisServer.
        QCOMPARE(servers.WhoisServerForTld(tld), QString());
        QVERIFY(servers.ServerFor(tld).IsEmpty());
    }

    // whois-servers.conf changes servers and phrases; bad lines are named.
    void ConfigurationFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("whois-servers.conf"));
        // Six lines: a comment, a server with a port, a new domain, a host containing a blank, a
        // not-found phrase, and a line with no equals sign.
        QVERIFY(WriteWholeFile(path, "# local mirror\n"
                                     ".uk = whois.mirror.example:4343\n"
                                     ".xyz = whois.nic.xyz\n"
                                     ".de = bad host:port\n"
                                     "not-found whois.nic.xyz = is still free\n"
                                     "nonsense\n"));
        WhoisServers servers;
        // Kept to show that a rejected line leaves the built-in server in place.
        const QString deBefore = servers.WhoisServerForTld(QStringLiteral(".de"));
        const QStringList problems = servers.LoadFile(path);
        // Only the fourth and sixth lines are problems, each prefixed with its line number counted
        // from 1. The comment and the valid lines give none.
        QCOMPARE(problems.size(), 2);
        QVERIFY(problems[0].startsWith(u"line 4:"));
        QVERIFY(problems[1].startsWith(u"line 6:"));
        QCOMPARE(servers.WhoisServerForTld(QStringLiteral(".uk")),
                 QStringLiteral("whois.mirror.example:4343"));
        // The port in the text becomes the Port field.
        QCOMPARE(servers.ServerFor(QStringLiteral(".uk")).Port, quint16(4343));
        QCOMPARE(servers.WhoisServerForTld(QStringLiteral(".xyz")),
                 QStringLiteral("whois.nic.xyz"));
        QCOMPARE(servers.WhoisServerForTld(QStringLiteral(".de")), deBefore);
        // The phrase line names whois.nic.xyz, and .xyz, now served there, gets exactly that one
        // phrase.
        QCOMPARE(servers.NotFoundPhrases(QStringLiteral(".xyz")),
                 QStringList{QStringLiteral("is still free")});
        // A missing file is not a problem: the list is empty.
        QVERIFY(servers.LoadFile(dir.filePath(QStringLiteral("missing.conf"))).isEmpty());
    }

    // The override answers for every domain that has a top-level domain.
    void Override()
    {
        WhoisServers servers;
        // The override replaces the server for every top-level domain, whether it is in the table
        // or not.
        servers.SetOverride(WhoisServer::Parse(QStringLiteral("127.0.0.1:4343")));
        for (const QString tld : {".com", ".uk", ".xyz"})
            QCOMPARE(servers.ServerFor(tld).ToString(), QStringLiteral("127.0.0.1:4343"));
        // An empty top-level domain still gets no server.
        QVERIFY(servers.ServerFor(QString()).IsEmpty());
        // WhoisServerForTld ignores the override and still gives the table's server, as a fresh
        // WhoisServers shows.
        QCOMPARE(servers.WhoisServerForTld(QStringLiteral(".com")),
                 WhoisServers().WhoisServerForTld(QStringLiteral(".com")));
    }

    void ParseServer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // Blanks around the text are trimmed, and the port defaults to 43.
        QTest::newRow("name") << " whois.example " << true << "whois.example" << 43;
        QTest::newRow("name and port") << "whois.example:4343" << true << "whois.example" << 4343;
        // Brackets separate a v6 address from its port and are not kept in Host.
        QTest::newRow("v6 in brackets") << "[::1]:4343" << true << "::1" << 4343;
        // Without brackets, text with several colons is all host, so the port stays 43.
        QTest::newRow("bare v6") << "2001:db8::43" << true << "2001:db8::43" << 43;
        // Ports outside 1 to 65535 make the text invalid.
        QTest::newRow("port zero") << "whois.example:0" << false << "" << 0;
        QTest::newRow("port too big") << "whois.example:70000" << false << "" << 0;
        QTest::newRow("blank inside") << "who is:43" << false << "" << 0;
        QTest::newRow("empty") << "  " << false << "" << 0;
    }
    void ParseServer()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto server = WhoisServer::Parse(text);
        QCOMPARE(server.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(server->Host, host);
        QCOMPARE(int(server->Port), port);
        // Printing a parsed server and parsing it again gives the same value. For [::1]:4343 this
        // holds only if ToString brackets the v6 host.
        QCOMPARE(WhoisServer::Parse(server->ToString()), server);
    }

    void TopLevelDomain_data()
    {
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("tld");
        // Only the last label is kept, lower-cased; text with no dot has no top-level domain.
        QTest::newRow("second level") << ".co.uk"
                                      << ".uk";
        QTest::newRow("plain") << ".DE"
                               << ".de";
        QTest::newRow("no dot") << "uk"
                                << "";
    }
    void TopLevelDomain()
    {
        QFETCH(QString, custom);
        QFETCH(QString, tld);
        QCOMPARE(TopLevelDomainOf(custom), tld);
    }

    void Referral()
    {
        // Returns the host on the refer: line without its spacing, and an empty string when there
        // is no refer: line.
        QCOMPARE(ReferralServer(QStringLiteral("% IANA WHOIS server\r\n\r\ndomain:       XYZ\r\n"
                                               "refer:        whois.nic.xyz\r\n")),
                 QStringLiteral("whois.nic.xyz"));
        QCOMPARE(ReferralServer(QStringLiteral("domain: XYZ\r\nstatus: ACTIVE\r\n")), QString());
    }

    // The reading of a reply: the old phrases, today's, refusals, silence.
    void ReadsReplies_data()
    {
        QTest::addColumn<QString>("tld");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("result");
        // The two old phrases count as free for any domain.
        QTest::newRow("NO MATCH anywhere") << ".com"
                                           << "Error: NO MATCH for x" << 1;
        QTest::newRow("not a registered") << ".com"
                                          << "x is not a registered name" << 1;
        // A reply that is an error text counts as an error, not as a taken name.
        QTest::newRow("error text") << ".com"
                                    << "Error WSAECONNREFUSED" << 4;
        QTest::newRow("verisign free") << ".com"
                                       << "No match for \"X.COM\".\r\n"
                                       << 1;
        QTest::newRow("pir free") << ".org"
                                  << "NOT FOUND\r\n"
                                  << 1;
        QTest::newRow("denic free") << ".de"
                                    << "Domain: x.de\nStatus: free\n"
                                    << 1;
        QTest::newRow("denic taken") << ".de"
                                     << "Domain: x.de\nStatus: connect\n"
                                     << 2;
        // Phrases belong to their domain: the .com free phrase in a .de reply is read as taken.
        QTest::newRow("phrase of another server") << ".de"
                                                  << "No match for \"X.DE\".\r\n"
                                                  << 2;
        // A reply with none of the domain's phrases counts as taken.
        QTest::newRow("taken") << ".com"
                               << "Domain Name: X.COM\r\nRegistrar: R\r\n"
                               << 2;
        QTest::newRow("rate limit") << ".org"
                                    << "WHOIS LIMIT EXCEEDED\r\n"
                                    << 4;
        // A refusal wins over a free phrase in the same reply.
        QTest::newRow("quota with a free phrase") << ".com"
                                                  << "No match for X; quota reached" << 4;
        QTest::newRow("access denied") << ".com"
                                       << "Access denied." << 4;
        QTest::newRow("try again later") << ".com"
                                         << "Please try again later." << 4;
        // Empty and blank replies count as errors, and their text becomes NoReplyText.
        QTest::newRow("empty") << ".com"
                               << "" << 4;
        QTest::newRow("blank") << ".com"
                               << " \r\n"
                               << 4;
    }
    void ReadsReplies()
    {
        QFETCH(QString, tld);
        QFETCH(QString, reply);
        QFETCH(int, result);
        const WhoisServers servers;
        // The reply is given whole with code 0, the form of an exchange the server ended itself.
        const Availability a =
            ReadAvailability({reply, 0, reply.size()}, servers.NotFoundPhrases(tld));
        QCOMPARE(a.Result, result);
        // The text is kept as it came, unless the reply holds nothing but blanks.
        QCOMPARE(a.Text, reply.trimmed().isEmpty() ? NoReplyText() : reply);
    }

    // An exchange the server did not end by closing it says nothing about
    // the name, whatever arrived: the reason comes first, then what arrived.
    void UnfinishedExchangeIsAnError_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("reset after a free phrase")
            << "No match for \"X.COM\".\r\n"
            << WhoisCode::ConnectionReset << "Error WSAECONNRESET";
        QTest::newRow("stalled after a taken reply") << "Domain Name: X.COM\r\n"
                                                     << WhoisCode::TimedOut << "Error WSAETIMEDOUT";
        // The cut reply starts with an old free phrase, yet MessageTooLong makes it an error.
        QTest::newRow("cut at the cap") << "NO MATCH " + QString(2000, u'w')
                                        << WhoisCode::MessageTooLong << "Error WSAEMSGSIZE";
        // WhoisCode::Unnamed has no error text of its own, so a general sentence is put first.
        QTest::newRow("unnamed failure") << "No match for \"X.COM\"." << WhoisCode::Unnamed
                                         << "Error: the exchange with the whois server failed.";
    }
    void UnfinishedExchangeIsAnError()
    {
        QFETCH(QString, reply);
        QFETCH(int, code);
        QFETCH(QString, reason);
        const WhoisServers servers;
        const Availability a =
            ReadAvailability({reply, code, reply.size()}, servers.NotFoundPhrases(".com"));
        QCOMPARE(a.Result, DncResult::Error);
        // The reason and a CRLF come first, then the reply as it arrived.
        QVERIFY2(a.Text.startsWith(reason + "\r\n"), qPrintable(a.Text));
        QVERIFY(a.Text.endsWith(reply));
        // Nothing arrived: the error text alone.
        const Availability none = ReadAvailability({WhoisErrorText(code), code, 0}, {});
        QCOMPARE(none.Result, DncResult::Error);
        // With no bytes, the text is the reason alone with no CRLF added; no phrases are given
        // here.
        QCOMPARE(none.Text, reason);
    }
};

QTEST_GUILESS_MAIN(TestWhoisServers)
#include "tst_whoisservers.moc"
