/*
 * Runs TPgWhois against a local WhoisFixture server and checks three things: the reply text, its
 * code, and the order of the step signals the client emits. Each test builds its own client and
 * points it at the fixture with AtFixture. Query then hooks every Before/After signal to a
 * recorder, starts the query and waits for Finished. The fixture is started once in initTestCase
 * and shared by all tests, so its log of received requests grows across them. Tests that check the
 * log either look only at its last entry or clear it first.
 */
#include "base/dnc/pgwhois.h"
#include "base/dnc/whoiserrors.h"
#include "support/whoisfixture.h"

#include <QSignalSpy>

#include <QTcpServer>
#include <QTest>
#include <cerrno>

// The whois client against a local server that answers like today's
// registries.
class TestPgWhois : public QObject
{
    Q_OBJECT

private:
    // Started once for the whole class. Every test shares its port, its canned replies and its log
    // of received requests.
    WhoisFixture m_fixture;

    // Runs one query; returns the result and the steps as "Name:ok:code".
    struct Run
    {
        // The text of the WhoisReply carried by Finished. It stays empty when Finished never
        // arrived.
        QString Result;
        // The reply's code. It is 0 in every row where the server ended the exchange by closing,
        // and a WhoisCode otherwise.
        int Code = 0;
        // One entry per step signal, in emission order: a bare name for a Before signal, and
        // "Name:ok:code" for an After signal, with ok printed as 1 or 0.
        QStringList Steps;
        // False when Finished did not come within the 20-second wait; Result and Code then keep
        // their defaults.
        bool Finished = false;
    };
    // Connects a recorder to all eight step signals, starts the query, and runs the spy's event
    // loop until Finished arrives or 20 seconds pass. The connections are removed again before
    // returning.
    Run Query(TPgWhois &whois)
    {
        Run run;
        // Each factory returns a slot that keeps the name pointer. Every call site passes a string
        // literal, so the pointer outlives the connection.
        auto before = [&run](const char *name) {
            return [&run, name](TPgWhois *) { run.Steps << QString::fromLatin1(name); };
        };
        auto after = [&run](const char *name) {
            return [&run, name](TPgWhois *, bool ok, int code) {
                run.Steps << QStringLiteral("%1:%2:%3").arg(QLatin1String(name)).arg(ok).arg(code);
            };
        };
        // The connections are kept only so they can be undone once this query is over.
        QList<QMetaObject::Connection> c{
            connect(&whois, &TPgWhois::BeforeResolvingName, this, before("BeforeResolvingName")),
            connect(&whois, &TPgWhois::AfterResolvingName, this, after("AfterResolvingName")),
            connect(&whois, &TPgWhois::BeforeConnect, this, before("BeforeConnect")),
            connect(&whois, &TPgWhois::AfterConnect, this, after("AfterConnect")),
            connect(&whois, &TPgWhois::BeforeSendInformation, this, before("BeforeSend")),
            connect(&whois, &TPgWhois::AfterSendInformation, this, after("AfterSend")),
            connect(&whois, &TPgWhois::BeforeReciveInformation, this, before("BeforeRecive")),
            connect(&whois, &TPgWhois::AfterReciveInformation, this, after("AfterRecive")),
        };
        // Created before Query starts the exchange, so the spy is already listening when Finished
        // is emitted.
        QSignalSpy finished(&whois, &TPgWhois::Finished);
        whois.Query();
        run.Finished = finished.wait(20000);
        if (run.Finished) {
            // The first argument of the first Finished emission is a WhoisReply held in a
            // QVariant.
            const auto reply = finished.first().first().value<WhoisReply>();
            run.Result = reply.Text;
            run.Code = reply.Code;
        }
        // Needed when one client is queried twice, as CapsTheReply does. Otherwise the second
        // query would call slots that refer to this call's Run, which no longer exists by then.
        for (const auto &connection : c)
            disconnect(connection);
        return run;
    }

    // Gives the server by IP address on the loopback interface, so no name is resolved and no
    // resolving steps appear.
    void AtFixture(TPgWhois &whois, const QString &request)
    {
        whois.SetHostIPAddress(QStringLiteral("127.0.0.1"));
        whois.SetPort(m_fixture.Port());
        whois.SetRequest(request);
    }

private Q_SLOTS:
    // Every test needs a listening fixture, so a failed start is reported here, before any test
    // body runs.
    void initTestCase() { QVERIFY(m_fixture.Start()); }

    // The reply is assembled in arrival order; a zero byte ends its chunk.
    // Only a reply the server ended by closing the connection is whole: a
    // reset or a time-out keeps what arrived, with its code.
    void Replies_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("code");
        QTest::newRow("taken") << "example.com" << WhoisFixture::ReplyFor("example.com") << 0;
        QTest::newRow("verisign free") << "free-a.com" << WhoisFixture::ReplyFor("free-a.com") << 0;
        QTest::newRow("many small writes over 500 bytes")
            << "split-many.com" << WhoisFixture::ReplyFor("split-many.com") << 0;
        // Only the bytes before the first zero byte are expected; indexOf gives the cut point. For
        // example, a zero at index 40 keeps bytes 0 to 39.
        const QByteArray zero = WhoisFixture::ReplyFor("zero-a.com");
        QTest::newRow("zero byte") << "zero-a.com" << zero.left(zero.indexOf('\0')) << 0;
        // A server that closes without sending anything still ends a whole reply: the text is
        // empty and the code is 0.
        QTest::newRow("server closes without a word") << "silent-a.com" << QByteArray() << 0;
        const QByteArray free = WhoisFixture::ReplyFor("free-a.com");
        // The row expects exactly the first half of the free reply, with size()/2 rounding down
        // for an odd length, and the code ConnectionReset.
        QTest::newRow("reset halfway")
            << "reset-free-a.com" << free.left(free.size() / 2) << WhoisCode::ConnectionReset;
        // The whole text arrives, but the server never closes, so the reply is complete and still
        // carries TimedOut.
        QTest::newRow("stalls after the reply")
            << "stall-free-a.com" << free << WhoisCode::TimedOut;
    }
    void Replies()
    {
        QFETCH(QString, request);
        QFETCH(QByteArray, expected);
        QFETCH(int, code);
        // Guards the data: a reply at or past the cap would be cut and carry MessageTooLong
        // instead of the row's code.
        QVERIFY(expected.size() < TPgWhois::MaxReplyBytes);
        // The split rows must be longer than three receive chunks, so the client has to read more
        // than three times.
        if (request.startsWith(u"split"))
            QVERIFY(expected.size() > 3 * TPgWhois::ReceiveChunk);
        TPgWhois whois;
        // Short time-outs keep the stalling rows well inside Query's 20-second wait.
        whois.SetTimeouts(5000, 1500);
        AtFixture(whois, request);
        const Run run = Query(whois);
        QVERIFY(run.Finished);
        QCOMPARE(run.Result.toUtf8(), expected);
        QCOMPARE(run.Code, code);
        // The last request the fixture logged must be this row's name, which shows the request
        // reached the server.
        QCOMPARE(m_fixture.Requests().last(), request);
    }

    // The steps, in order, with their results: an address skips resolving;
    // a failed step is the last one.
    void Steps_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("result");
        // Sent bytes are the request plus CRLF; for example.com that is 11 + 2 = 13. The receive
        // step of this row reports the same number.
        const QString sent = QString::number(QByteArray("example.com\r\n").size());
        QTest::newRow("answered") << "example.com" << false
                                  << QStringList{"BeforeConnect", "AfterConnect:1:0",
                                                 "BeforeSend",    "AfterSend:1:" + sent,
                                                 "BeforeRecive",  "AfterRecive:1:" + sent}
                                  << QString::fromUtf8(WhoisFixture::ReplyFor("example.com"));
        // On a refusal, connect reports ok 0 and code -1, no later step is emitted, and the result
        // is the refusal text.
        QTest::newRow("refused") << "example.com" << true
                                 << QStringList{"BeforeConnect", "AfterConnect:0:-1"}
                                 << "Error WSAECONNREFUSED";
        // hang-a.com has 10 characters, so the send step reports 12 bytes; receiving then ends on
        // the time-out with ok 0.
        QTest::newRow("never answers")
            << "hang-a.com" << false
            << QStringList{"BeforeConnect", "AfterConnect:1:0",
                           "BeforeSend",    "AfterSend:1:12",
                           "BeforeRecive",  "AfterRecive:0:" + QString::number(WhoisCode::TimedOut)}
            << "Error WSAETIMEDOUT";
    }
    void Steps()
    {
        QFETCH(QString, request);
        QFETCH(bool, refused);
        QFETCH(QStringList, steps);
        QFETCH(QString, result);
        TPgWhois whois;
        whois.SetTimeouts(5000, 1500); // the exchange's limit ends the silent server
        AtFixture(whois, request);
        // Binds a server to get a port and closes it at once, so the connect finds nothing
        // listening on that port.
        if (refused) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            whois.SetPort(closed.serverPort());
            closed.close();
        }
        const Run run = Query(whois);
        QVERIFY(run.Finished);
        // The steps start at BeforeConnect, which shows that an IP address skips both resolving
        // steps.
        QCOMPARE(run.Steps, steps);
        QCOMPARE(run.Result, result);
    }

    // A name is resolved first; "localhost" may give ::1 first, where the
    // fixture does not listen, and the next address is tried.
    void ResolvesHostName()
    {
        TPgWhois whois;
        AtFixture(whois, QStringLiteral("example.net"));
        // Setting a name clears the IP address that AtFixture set, as the check below shows.
        whois.SetHostName(QStringLiteral("localhost"));
        QVERIFY(whois.HostIPAddress().isEmpty());
        const Run run = Query(whois);
        QVERIFY(run.Finished);
        // Resolving succeeds, and the connect step after it reports success; steps after the first
        // four are not compared.
        QCOMPARE(run.Steps.mid(0, 4), (QStringList{"BeforeResolvingName", "AfterResolvingName:1:0",
                                                   "BeforeConnect", "AfterConnect:1:0"}));
        QCOMPARE(run.Result.toUtf8(), WhoisFixture::ReplyFor("example.net"));
        // Setting an IP address clears the name in turn.
        whois.SetHostIPAddress(QStringLiteral("127.0.0.1"));
        QVERIFY(whois.HostName().isEmpty());
    }

    void RefusedBeforeAnyTraffic_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("result");
        // MaxRequestLength - 3 letters plus ".com" is one character over the limit: with the limit
        // of 47 named in the text, 44 + 4 = 48 characters.
        QTest::newRow("request over 47 characters")
            << "127.0.0.1" << QString(TPgWhois::MaxRequestLength - 3, u'a') + ".com"
            << "Error: the request is longer than 47 characters.";
        // 300 does not fit in an IPv4 octet, so this text is not a valid address.
        QTest::newRow("not an address") << "300.1.2.3"
                                        << "example.com"
                                        << "Error: Host not found";
    }
    void RefusedBeforeAnyTraffic()
    {
        QFETCH(QString, address);
        QFETCH(QString, request);
        QFETCH(QString, result);
        // Cleared so that the empty log at the end shows this row sent nothing to the server.
        m_fixture.ClearRequests();
        TPgWhois whois;
        whois.SetHostIPAddress(address);
        whois.SetPort(m_fixture.Port());
        whois.SetRequest(request);
        const Run run = Query(whois);
        QVERIFY(run.Finished);
        QCOMPARE(run.Result, result);
        // No step signal is emitted at all: both refusals come before any resolving or connecting.
        QCOMPARE(run.Steps, QStringList());
        QCOMPARE(m_fixture.Requests(), QStringList());
    }

    // A reply past 1 MiB is cut there, and is no whole reply.
    void CapsTheReply()
    {
        // 300000 bytes past the cap, so the server still has data to send when the client stops
        // taking it.
        const QByteArray huge(TPgWhois::MaxReplyBytes + 300000, 'w');
        m_fixture.SetReply(QStringLiteral("huge.com"), huge);
        TPgWhois whois;
        AtFixture(whois, QStringLiteral("huge.com"));
        Run run = Query(whois);
        QVERIFY(run.Finished);
        // The result holds exactly MaxReplyBytes characters. Every byte is 'w', so byte and
        // character counts agree.
        QCOMPARE(run.Result.size(), TPgWhois::MaxReplyBytes);
        QCOMPARE(run.Code, WhoisCode::MessageTooLong);

        // The same client is queried a second time, which relies on Query having removed its
        // recorders from the first run.
        AtFixture(whois, QStringLiteral("huge-free-a.com"));
        run = Query(whois);
        QVERIFY(run.Finished);
        QCOMPARE(run.Result.toUtf8(),
                 WhoisFixture::ReplyFor("huge-free-a.com").left(TPgWhois::MaxReplyBytes));
        QCOMPARE(run.Code, WhoisCode::MessageTooLong);
    }

    // An abandoned query says nothing more.
    void AbortEndsSilently()
    {
        TPgWhois whois;
        whois.SetTimeouts(5000, 200);
        AtFixture(whois, QStringLiteral("hang-b.com"));
        QSignalSpy finished(&whois, &TPgWhois::Finished);
        QSignalSpy received(&whois, &TPgWhois::BeforeReciveInformation);
        whois.Query();
        // Waits until the client has reached the receive step before abandoning the query.
        QVERIFY(received.wait(5000));
        whois.Abort();
        QVERIFY(!whois.Running());
        // The 500 ms wait is longer than the 200 given to SetTimeouts, so a time-out still pending
        // would have ended the query inside this wait.
        QVERIFY(!finished.wait(500));
    }

    void ErrorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("host not found")
            << WhoisCodeOf(QHostInfo::HostNotFound) << "Error: Host not found";
        QTest::newRow("refused") << WhoisCodeOfErrno(ECONNREFUSED) << "Error WSAECONNREFUSED";
        QTest::newRow("timed out") << WhoisCodeOfErrno(ETIMEDOUT) << "Error WSAETIMEDOUT";
        QTest::newRow("unreachable") << WhoisCodeOfErrno(ENETUNREACH) << "Error WSAENETUNREACH";
        QTest::newRow("reset") << WhoisCodeOfErrno(ECONNRESET) << "Error WSAECONNRESET";
        QTest::newRow("resolver busy")
            << WhoisCodeOf(QHostInfo::UnknownError) << "Error WSATRY_AGAIN";
        // Codes without a name give an empty text, whether the code comes from an errno or is a
        // bare number.
        QTest::newRow("no name") << WhoisCodeOfErrno(ENOENT) << "";
        QTest::newRow("unlisted number") << 77 << "";
    }
    void ErrorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(WhoisErrorText(code), text);
    }
};

QTEST_GUILESS_MAIN(TestPgWhois)
#include "tst_pgwhois.moc"
