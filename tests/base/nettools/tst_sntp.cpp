// SNTP: time stamps, the checks on a server reply, and the offset and
// round-trip delay of an exchange with a local server whose clock is off by
// a known amount (the clock is set through a fake setter only).
#include "base/nettools/daytimesession.h"
#include "base/nettools/sntp.h"
#include "support/fakeclock.h"
#include "support/fakeclocksetter.h"
#include "support/sntpfixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace {

// A well-formed server reply to `sent`, changed by the test afterwards.
QByteArray ServerReply(quint64 sent, qint64 serverMs)
{
    // A 48-byte reply, the size of an NTP header without extensions. Byte 0 puts version 4 in bits
    // 3 to 5 and mode 4 (server) in the low three bits, read as RequestIsClientVersion4 reads a
    // request; byte 1 is stratum 2.
    QByteArray reply(48, '\0');
    reply[0] = char((4 << 3) | 4);
    reply[1] = char(2);
    // The originate stamp at offset 24 echoes the request's transmit stamp, and ReadSntpReply uses
    // it to match a reply to its request. The receive (32) and transmit (40) stamps both carry the
    // server time, so the server's own hold here is zero.
    qToBigEndian<quint64>(sent, reply.data() + 24);
    qToBigEndian<quint64>(MSecsToNtp(serverMs), reply.data() + 32);
    qToBigEndian<quint64>(MSecsToNtp(serverMs), reply.data() + 40);
    return reply;
}

} // namespace

class TestSntp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void StampsRoundTrip_data();
    void StampsRoundTrip();
    void RequestIsClientVersion4();
    void ReplyChecks_data();
    void ReplyChecks();
    void OffsetAndDelayFromServer_data();
    void OffsetAndDelayFromServer();
    void UnusableServerLeavesClock_data();
    void UnusableServerLeavesClock();
};

void TestSntp::StampsRoundTrip_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::newRow("unix epoch") << QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("today, with milliseconds")
        << QDateTime(QDate(2026, 12, 16), QTime(19, 7, 3, 457), Qt::UTC);
    QTest::newRow("last second of era 0")
        << QDateTime(QDate(2036, 2, 7), QTime(6, 28, 15, 999), Qt::UTC);
    QTest::newRow("first second of era 1")
        << QDateTime(QDate(2036, 2, 7), QTime(6, 28, 16), Qt::UTC);
    QTest::newRow("well into era 1") << QDateTime(QDate(2090, 7, 1), QTime(12, 0, 0, 1), Qt::UTC);
}

void TestSntp::StampsRoundTrip()
{
    QFETCH(QDateTime, moment);
    const qint64 ms = moment.toMSecsSinceEpoch();
    // Converting to NTP and back must keep every millisecond, also on both sides of the point
    // where the seconds word wraps to zero.
    QCOMPARE(NtpToMSecs(MSecsToNtp(ms)), ms);
    // Seconds since 1900 in the high word, wrapping into era 1 in 2036.
    const qint64 since1900 = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).secsTo(moment);
    // For example, a moment 2^32 + 5 seconds after 1900 must give 5 in the high word.
    QCOMPARE(quint64(MSecsToNtp(ms) >> 32), quint64(since1900) & 0xffffffffULL);
}

void TestSntp::RequestIsClientVersion4()
{
    const quint64 stamp = MSecsToNtp(1'700'000'000'123LL);
    const QByteArray request = MakeSntpRequest(stamp);
    QCOMPARE(request.size(), 48);
    QCOMPARE(quint8(request.at(0)) & 7, 3);        // client
    QCOMPARE((quint8(request.at(0)) >> 3) & 7, 4); // version
    // The transmit stamp sits at offset 40; ServerReply copies such a stamp into the originate
    // field of its reply.
    QCOMPARE(qFromBigEndian<quint64>(request.constData() + 40), stamp);
}

void TestSntp::ReplyChecks_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");

    // Every row uses this request stamp and a server time 500 ms later. ReplyChecks passes the
    // same stamp, so only the change a row makes can get it refused.
    const quint64 sent = MSecsToNtp(1'800'000'000'000LL);
    const QByteArray good = ServerReply(sent, 1'800'000'000'500LL);
    QTest::newRow("server reply") << good << true;
    QByteArray b = good;
    // Mode 3 is client, so a request sent back unchanged is refused.
    b[0] = char((4 << 3) | 3);
    QTest::newRow("client mode") << b << false;
    b = good;
    b[1] = 0;
    QTest::newRow("kiss-o'-death") << b << false;
    b = good;
    b[1] = char(16);
    QTest::newRow("unsynchronised stratum") << b << false;
    b = good;
    // Leap indicator 3 in the top two bits marks a server whose clock is not synchronised.
    b[0] = char((3 << 6) | (4 << 3) | 4);
    QTest::newRow("alarm leap indicator") << b << false;
    // The originate stamp is one NTP unit off the sent one, so the reply belongs to some other
    // request.
    QTest::newRow("another request's stamp") << ServerReply(sent + 1, 1'800'000'000'500LL) << false;
    b = good;
    qToBigEndian<quint64>(0, b.data() + 40);
    QTest::newRow("no transmit time") << b << false;
    // 47 bytes, one short of the header.
    QTest::newRow("short packet") << good.left(47) << false;
}

void TestSntp::ReplyChecks()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    const quint64 sent = MSecsToNtp(1'800'000'000'000LL);
    // The last argument is this machine's time when the reply came, and it becomes T4 unchanged;
    // T1 is the sent stamp converted back to milliseconds.
    const auto times = ReadSntpReply(reply, sent, 1'800'000'000'100LL);
    QCOMPARE(times.has_value(), accepted);
    if (times) {
        QCOMPARE(times->T1, NtpToMSecs(sent));
        QCOMPARE(times->T4, 1'800'000'000'100LL);
    }
}

void TestSntp::OffsetAndDelayFromServer_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("oneWay");
    QTest::addColumn<qint64>("hold");
    QTest::addColumn<QString>("logged");
    // In this row the server is 3,600,000 ms ahead, each way takes 40 ms and the server holds the
    // request 5 ms. The clock advances 85 ms before the reply, and the server's own stamps account
    // for the 5 ms hold, so the delay is 80 ms, logged as 0.080 s.
    QTest::newRow("server an hour ahead")
        << qint64(3'600'000) << qint64(40) << qint64(5)
        << "Offset from this computer: +3600.000 s, round-trip delay: 0.080 s";
    QTest::newRow("server 90.25 s behind")
        << qint64(-90'250) << qint64(120) << qint64(30)
        << "Offset from this computer: -90.250 s, round-trip delay: 0.240 s";
    QTest::newRow("clocks agree, slow link")
        << qint64(0) << qint64(900) << qint64(0)
        << "Offset from this computer: +0.000 s, round-trip delay: 1.800 s";
}

void TestSntp::OffsetAndDelayFromServer()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, oneWay);
    QFETCH(qint64, hold);
    QFETCH(QString, logged);
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(12, 0, 0, 250)));
    SntpFixture server;
    QVERIFY(server.Listen());
    server.OffsetMs = offset;
    server.OneWayMs = oneWay;
    server.HoldMs = hold;
    // The whole round trip passes on this machine's clock before the reply.
    server.BeforeReply = [&] { clock.AdvanceMs(2 * oneWay + hold); };
    FakeClockSetter setter;
    DaytimeSession session(clock, setter);
    QStringList lines;
    connect(&session, &DaytimeSession::Line, this, [&](const QString &l) { lines.append(l); });
    QStringList questions;
    connect(&session, &DaytimeSession::ConfirmationNeeded, this, [&](const QString &q) {
        questions.append(q);
        // The user takes a while to answer; the offset still holds.
        QTimer::singleShot(0, &session, [&] {
            clock.AdvanceMs(1500);
            // SetClock runs from the event loop after ConfirmationNeeded has returned, with the
            // clock 1500 ms past the reading.
            session.SetClock();
        });
    });

    QVERIFY(session.Start(QStringLiteral("ntp://127.0.0.1:%1").arg(server.Port()),
                          TimeProtocol::Daytime));
    // Start returns at once. The exchange, the question and the clock setting all run in the event
    // loop, so this waits up to 10 s for the session to go idle.
    QTRY_VERIFY_WITH_TIMEOUT(!session.Busy(), 10000);

    QCOMPARE(server.Requests(), 1);
    const TimeReading &r = session.LastReading();
    QVERIFY(r.Ok());
    QCOMPARE(r.OffsetMs, offset);
    // The hold is not part of the delay; only the two one-way legs count.
    QCOMPARE(r.DelayMs, 2 * oneWay);
    QCOMPARE(questions, QStringList{ClockChangeQuestion(offset)});
    // The clock is set to this machine's time at the answer plus the offset.
    QCOMPARE(setter.Requests, QList<QDateTime>{clock.Now().toUTC().addMSecs(offset)});
    QVERIFY2(lines.contains(logged), qPrintable(lines.join('|')));
    // The second-to-last line confirms the change; the last one is the setter's own description of
    // how it set the clock.
    QCOMPARE(lines.value(lines.size() - 2),
             QStringLiteral("Your computers date and time has now been updated."));
    QCOMPARE(lines.last(), DescribeClockSet(setter.Answer));
}

void TestSntp::UnusableServerLeavesClock_data()
{
    QTest::addColumn<int>("stratum");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("last");
    QTest::newRow("kiss-o'-death") << 0 << false << DaytimeSession::NotSetText();
    QTest::newRow("50 years ahead") << 2 << false << DaytimeSession::TooFarText();
    QTest::newRow("no answer") << 2 << true
                               << QStringLiteral("The server did not answer within 0.3 seconds. "
                                                 "Please try a different server or try later.");
}

void TestSntp::UnusableServerLeavesClock()
{
    QFETCH(int, stratum);
    QFETCH(bool, silent);
    QFETCH(QString, last);
    FakeClock clock;
    SntpFixture server;
    QVERIFY(server.Listen());
    server.Stratum = stratum;
    server.Silent = silent;
    if (last == DaytimeSession::TooFarText())
        server.OffsetMs = qint64(50 * 365 + 12) * 86'400'000;
    FakeClockSetter setter;
    DaytimeSession session(clock, setter);
    // 300 ms is what the no-answer text reports as 0.3 seconds.
    session.SetTimeoutMs(300);
    QStringList lines;
    connect(&session, &DaytimeSession::Line, this, [&](const QString &l) { lines.append(l); });

    QVERIFY(session.Start(QStringLiteral("127.0.0.1:%1").arg(server.Port()), TimeProtocol::Sntp));
    QTRY_VERIFY_WITH_TIMEOUT(!session.Busy(), 10000);

    // Each case sends exactly one request, so no retry follows a bad or missing answer.
    QCOMPARE(server.Requests(), 1);
    QVERIFY(setter.Requests.isEmpty());
    QCOMPARE(lines.last(), last);
    // No question is left open, so no later SetClock could set the clock.
    QVERIFY(!session.AwaitingConfirmation());
}

QTEST_GUILESS_MAIN(TestSntp)
#include "tst_sntp.moc"
