// The daytime client: the strict reading of a reply, the exchange with a
// local daytime server and the clock set only from a valid reply (through a
// fake setter; the machine's clock is never touched).
#include "base/nettools/daytime.h"
#include "base/nettools/daytimesession.h"
#include "support/daytimefixture.h"
#include "support/fakeclock.h"
#include "support/fakeclocksetter.h"
#include "support/sntpfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// A reply as the time servers send it, for the given date and time fields.
QByteArray Reply(const char *date, const char *time, const char *tail = " 50 0 0 50.0 UTC(NIST) *")
{
    return QByteArray("\n52444 ") + date + ' ' + time + tail + "\n";
}

const QString ConnectionProblem = QStringLiteral(
    "There was a problem with the connection. Please try a different server or try later when "
    "the server is'nt so busy.");
const QString Updated = QStringLiteral("Your computers date and time has now been updated.");

// Runs one Get Time to completion and returns the log lines.
QStringList RunSession(DaytimeSession &session, const QString &entry,
                       TimeProtocol protocol = TimeProtocol::Daytime)
{
    QStringList lines;
    QObject::connect(&session, &DaytimeSession::Line, &session,
                     [&lines](const QString &l) { lines.append(l); });
    QSignalSpy idle(&session, &DaytimeSession::BusyChanged);
    if (!session.Start(entry, protocol))
        return {QStringLiteral("<not started>")};
    // BusyChanged(true) came at once; wait for the false.
    while (session.Busy() && idle.wait(20000)) {
    }
    session.disconnect(&session);
    return lines;
}

} // namespace

class TestDaytime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ParseReply_data();
    void ParseReply();
    void ParseServerEntry_data();
    void ParseServerEntry();
    void ExchangeSetsClockOnlyFromValidReply_data();
    void ExchangeSetsClockOnlyFromValidReply();
    void SetterRefusalLeavesClockAndSaysWhy_data();
    void SetterRefusalLeavesClockAndSaysWhy();
    void ConnectionFailures_data();
    void ConnectionFailures();
    void Cli_data();
    void Cli();
};

void TestDaytime::ParseReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QDateTime>("expected"); // invalid: rejected

    const QDateTime none;
    QTest::newRow("time server reply") << Reply("02-06-19", "22:22:17")
                                       << QDateTime(QDate(2002, 6, 19), QTime(22, 22, 17), Qt::UTC);
    QTest::newRow("year 99 is 2099") << Reply("99-12-31", "23:59:59")
                                     << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("leap day") << Reply("24-02-29", "00:00:00")
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC);
    QTest::newRow("nothing after the time")
        << QByteArray("\n52444 02-06-19 22:22:17")
        << QDateTime(QDate(2002, 6, 19), QTime(22, 22, 17), Qt::UTC);
    QTest::newRow("no leading line feed") << Reply("02-06-19", "22:22:17").mid(1) << none;
    QTest::newRow("carriage return for line feed")
        << QByteArray("\r52444 02-06-19 22:22:17") << none;
    QTest::newRow("four-digit day number") << QByteArray("\n5244 02-06-19 22:22:17 x") << none;
    QTest::newRow("letter in day number") << QByteArray("\n52a44 02-06-19 22:22:17") << none;
    QTest::newRow("no such day") << Reply("23-02-29", "10:00:00") << none;
    QTest::newRow("month 13") << Reply("02-13-01", "10:00:00") << none;
    QTest::newRow("day 00") << Reply("02-06-00", "10:00:00") << none;
    QTest::newRow("hour 24") << Reply("02-06-19", "24:00:00") << none;
    QTest::newRow("minute 60") << Reply("02-06-19", "22:60:00") << none;
    QTest::newRow("second 60") << Reply("02-06-19", "22:22:60") << none;
    QTest::newRow("sign in a field") << Reply("02-+6-19", "22:22:17") << none;
    QTest::newRow("slashes") << Reply("02/06/19", "22:22:17") << none;
    QTest::newRow("cut short") << QByteArray("\n52444 02-06-19 22:22:1") << none;
    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("four-digit year shifts everything")
        << QByteArray("\n52444 2002-06-19 22:22:17") << none;
}

void TestDaytime::ParseReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QDateTime, expected);
    const auto read = ParseDaytimeReply(reply);
    QCOMPARE(read.has_value(), expected.isValid());
    if (read) {
        QCOMPARE(*read, expected);
        QCOMPARE(read->timeSpec(), Qt::UTC);
    }
}

void TestDaytime::ParseServerEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");

    const int day = int(TimeProtocol::Daytime);
    const int ntp = int(TimeProtocol::Sntp);
    QTest::newRow("host") << "  time.example.net " << day << "time.example.net" << 13;
    QTest::newRow("host and port") << "127.0.0.1:1313" << day << "127.0.0.1" << 1313;
    QTest::newRow("ntp scheme") << "ntp://pool.example.org" << ntp << "pool.example.org" << 123;
    QTest::newRow("ntp scheme any case, port") << "NTP://[::1]:1123" << ntp << "::1" << 1123;
    QTest::newRow("bare IPv6") << "::1" << day << "::1" << 13;
    QTest::newRow("port 0") << "host:0" << day << "" << 0;
    QTest::newRow("port too large") << "host:65536" << day << "" << 0;
    QTest::newRow("port not a number") << "host:x" << day << "" << 0;
    QTest::newRow("only blanks") << "   " << day << "" << 0;
    QTest::newRow("only the scheme") << "ntp://" << ntp << "" << 0;
}

void TestDaytime::ParseServerEntry()
{
    QFETCH(QString, entry);
    QFETCH(int, protocol);
    QFETCH(QString, host);
    QFETCH(int, port);
    const TimeServer server = ParseTimeServer(entry);
    QCOMPARE(server.Host, host);
    if (!host.isEmpty()) {
        QCOMPARE(int(server.Protocol), protocol);
        QCOMPARE(int(server.Port), port);
    }
}

void TestDaytime::ExchangeSetsClockOnlyFromValidReply_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QDateTime>("set"); // invalid: the clock must stay untouched

    const QByteArray whole = Reply("02-06-19", "22:22:17");
    const QDateTime june(QDate(2002, 6, 19), QTime(22, 22, 17), Qt::UTC);
    QTest::newRow("one write") << QList<QByteArray>{whole} << june;
    QTest::newRow("split over two writes")
        << QList<QByteArray>{whole.left(11), whole.mid(11)} << june;
    QTest::newRow("split inside the time")
        << QList<QByteArray>{whole.left(20), whole.mid(20)} << june;
    QTest::newRow("year 99") << QList<QByteArray>{Reply("99-01-02", "03:04:05")}
                             << QDateTime(QDate(2099, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QTest::newRow("no line feed") << QList<QByteArray>{whole.mid(1)} << QDateTime();
    QTest::newRow("impossible date")
        << QList<QByteArray>{Reply("02-02-30", "22:22:17")} << QDateTime();
    QTest::newRow("empty reply") << QList<QByteArray>{} << QDateTime();
    QTest::newRow("zero byte cuts the reply")
        << QList<QByteArray>{QByteArray("\n52444 02-06-19 22:2\0002:17", 24)} << QDateTime();
}

void TestDaytime::ExchangeSetsClockOnlyFromValidReply()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QDateTime, set);
    DaytimeFixture server;
    server.Chunks = chunks;
    QVERIFY(server.Listen());
    FakeClock clock;
    FakeClockSetter setter;
    DaytimeSession session(clock, setter);

    const QStringList lines =
        RunSession(session, QStringLiteral("127.0.0.1:%1").arg(server.Port()));

    QCOMPARE(server.Connections(), 1);
    QCOMPARE(lines.value(0), QStringLiteral("Attempting to connect.."));
    // The reply is logged once, whole, however it was written.
    const QByteArray joined = chunks.isEmpty() ? QByteArray() : [&] {
        QByteArray all;
        for (const QByteArray &c : chunks)
            all += c;
        return all;
    }();
    QCOMPARE(lines.value(1), QStringLiteral("Data returned: ") + DaytimeReplyText(joined));
    QCOMPARE(lines.size(), 3);
    if (set.isValid()) {
        QCOMPARE(setter.Requests, QList<QDateTime>{set});
        QCOMPARE(lines.value(2), Updated);
    } else {
        QVERIFY(setter.Requests.isEmpty());
        QCOMPARE(lines.value(2), DaytimeSession::NotSetText());
    }
}

void TestDaytime::SetterRefusalLeavesClockAndSaysWhy_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("automatic sync") << int(ClockSetResult::Outcome::AutomaticSync)
                                    << "automatic time synchronisation is switched on";
    QTest::newRow("not allowed") << int(ClockSetResult::Outcome::NotAllowed) << "permission";
    QTest::newRow("no service") << int(ClockSetResult::Outcome::Unavailable)
                                << "no date and time service";
    QTest::newRow("other failure")
        << int(ClockSetResult::Outcome::Failed) << "Operation not permitted";
}

void TestDaytime::SetterRefusalLeavesClockAndSaysWhy()
{
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    DaytimeFixture server;
    server.Chunks = {Reply("02-06-19", "22:22:17")};
    QVERIFY(server.Listen());
    FakeClock clock;
    FakeClockSetter setter;
    setter.Answer = {ClockSetResult::Outcome(outcome), QStringLiteral("Operation not permitted")};
    DaytimeSession session(clock, setter);
    QSignalSpy updated(&session, &DaytimeSession::ClockUpdated);

    const QStringList lines =
        RunSession(session, QStringLiteral("127.0.0.1:%1").arg(server.Port()));

    QCOMPARE(setter.Requests.size(), 1);
    QCOMPARE(updated.count(), 0);
    QVERIFY(!lines.contains(Updated));
    QCOMPARE(lines.value(2), DaytimeSession::NotSetText());
    QVERIFY2(lines.value(3).contains(reason), qPrintable(lines.value(3)));
}

void TestDaytime::ConnectionFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // the start of the last line
    QTest::addColumn<bool>("set");
    QTest::newRow("refused") << "refused" << ConnectionProblem << false;
    QTest::newRow("server never answers") << "silent"
                                          << "The server did not answer within" << false;
    QTest::newRow("valid line, connection left open") << "open" << Updated << true;
}

void TestDaytime::ConnectionFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QFETCH(bool, set);
    DaytimeFixture server;
    QVERIFY(server.Listen());
    server.KeepOpen = true;
    if (kind == u"open")
        server.Chunks = {Reply("02-06-19", "22:22:17")};
    QString entry = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    if (kind == u"refused")
        entry = QStringLiteral("127.0.0.1:%1").arg(UnusedTcpPort());
    FakeClock clock;
    FakeClockSetter setter;
    DaytimeSession session(clock, setter);
    session.SetTimeoutMs(400);

    const QStringList lines = RunSession(session, entry);

    QVERIFY2(!lines.isEmpty() && lines.last().startsWith(expected), qPrintable(lines.join('|')));
    QCOMPARE(setter.Requests.size(), set ? 1 : 0);
}

void TestDaytime::Cli_data()
{
    QTest::addColumn<QStringList>("args"); // "@" is the daytime server, "@ntp" the SNTP one
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a pattern the whole of stdout must match
    QTest::addColumn<QString>("err"); // part of stderr

    const QByteArray whole = Reply("02-06-19", "22:22:17");
    QTest::newRow("daytime reply")
        << QStringList{"daytime", "@"} << QList<QByteArray>{whole.left(9), whole.mid(9)} << 0
        << "reply: \\\\n52444 02-06-19 22:22:17 50 0 0 50\\.0 UTC\\(NIST\\) \\*\\\\n\n"
           "time: 2002-06-19 22:22:17 UTC\n"
           "offset: -\\d+\\.\\d{3} s\n"
        << "";
    QTest::newRow("year 99")
        << QStringList{"daytime", "@"} << QList<QByteArray>{Reply("99-01-01", "00:00:00")} << 0
        << "reply: .*\ntime: 2099-01-01 00:00:00 UTC\noffset: \\+\\d+\\.\\d{3} s\n"
        << "";
    QTest::newRow("no line feed") << QStringList{"daytime", "@"} << QList<QByteArray>{whole.mid(1)}
                                  << 1 << "reply: 52444 02-06-19 .*\n"
                                  << DaytimeSession::NotSetText();
    QTest::newRow("SNTP an hour ahead")
        << QStringList{"daytime", "@ntp", "--ntp"} << QList<QByteArray>{} << 0
        << "reply: 48 bytes\ntime: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} UTC\n"
           "offset: \\+3600\\.\\d{3} s\ndelay: \\d+\\.\\d{3} s\n"
        << "";
    QTest::newRow("refused") << QStringList{"daytime", "127.0.0.1:%1"} << QList<QByteArray>{} << 1
                             << ""
                             << "tollbeam-cli: daytime: 127.0.0.1: ";
    QTest::newRow("no server") << QStringList{"daytime"} << QList<QByteArray>{} << 2 << ""
                               << "HOST[:PORT] is missing";
    QTest::newRow("unknown option")
        << QStringList{"daytime", "@", "--now"} << QList<QByteArray>{} << 2 << ""
        << "daytime HOST";
}

void TestDaytime::Cli()
{
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    DaytimeFixture daytime;
    daytime.Chunks = chunks;
    QVERIFY(daytime.Listen());
    SntpFixture sntp;
    QVERIFY(sntp.Listen());
    sntp.OffsetMs = 3'600'000 + 250;
    args.replaceInStrings(QStringLiteral("@ntp"), QStringLiteral("127.0.0.1:%1").arg(sntp.Port()));
    args.replaceInStrings(QStringLiteral("@"), QStringLiteral("127.0.0.1:%1").arg(daytime.Port()));
    args.replaceInStrings(QStringLiteral("%1"), QString::number(UnusedTcpPort()));

    // The servers live in this process: wait for the program on the event loop.
    QProcess cli;
    QSignalSpy finished(&cli, &QProcess::finished);
    cli.start(QStringLiteral(TOLLBEAM_CLI_PATH), args);
    QVERIFY(finished.wait(30000));

    const QString stdOut = QString::fromUtf8(cli.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), status);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(out),
                                QRegularExpression::DotMatchesEverythingOption)
                 .match(stdOut)
                 .hasMatch(),
             qPrintable(stdOut));
    QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
}

QTEST_GUILESS_MAIN(TestDaytime)
#include "tst_daytime.moc"
