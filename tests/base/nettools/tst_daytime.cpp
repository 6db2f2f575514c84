// The daytime client: the reading of a reply (the fixed layout, then the
// usual free-text forms), the exchange with a local daytime server and the
// clock set only from a valid reply within a year of the clock, and only
// when the user agrees (through a fake setter; the machine's clock is never
// touched).
#include "base/nettools/daytime.h"
#include "base/nettools/daytimesession.h"
#include "support/daytimefixture.h"
#include "support/fakeclock.h"
#include "support/fakeclocksetter.h"
#include "support/sntpfixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

// A reply as the time servers send it, for the given date and time fields.
QByteArray Reply(const char *date, const char *time, const char *tail = " 50 0 0 50.0 UTC(NIST) *")
{
    // Builds the fixed layout: a line feed, the five-digit day number 52444, the date, the time
    // and the tail, ending in a line feed. For example, Reply("02-06-19", "22:22:17") gives
    // "\n52444 02-06-19 22:22:17 50 0 0 50.0 UTC(NIST) *\n", which ParseReply expects to read as
    // 2002-06-19 22:22:17 UTC.
    return QByteArray("\n52444 ") + date + ' ' + time + tail + "\n";
}

// The last log line expected when the connection is refused. ConnectionFailures compares it with
// startsWith, so text the session adds after it does not matter.
const QString ConnectionProblem = QStringLiteral(
    "There was a problem with the connection. Please try a different server or try later when "
    "the server is'nt so busy.");
// Logged only when the user was asked, said yes and the setter set the clock. Every other case
// checks that this line is absent.
const QString Updated = QStringLiteral("Your computers date and time has now been updated.");

// Runs one Get Time to completion and returns the log lines. The question
// before the clock is set is answered `yes` (and kept in `questions`).
QStringList RunSession(DaytimeSession &session, const QString &entry,
                       TimeProtocol protocol = TimeProtocol::Daytime, bool yes = true,
                       QStringList *questions = nullptr)
{
    // Log lines in the order the session emits Line. The lambdas capture this local by reference,
    // so they must be disconnected before the function returns.
    QStringList lines;
    QObject::connect(&session, &DaytimeSession::Line, &session,
                     [&lines](const QString &l) { lines.append(l); });
    // The answer is deferred with a zero-delay single shot. SetClock or KeepClock then runs from
    // the event loop after ConfirmationNeeded has returned, not inside the session's own emission.
    QObject::connect(&session, &DaytimeSession::ConfirmationNeeded, &session,
                     [&session, questions, yes](const QString &question) {
                         if (questions)
                             questions->append(question);
                         // Answered later, as a dialog would.
                         QTimer::singleShot(0, &session, [&session, yes] {
                             if (yes)
                                 session.SetClock();
                             else
                                 session.KeepClock();
                         });
                     });
    // The spy is made before Start so it is already attached when Start emits BusyChanged(true).
    // The loop below then waits only for later emissions until Busy() is false or 20 s pass
    // without one.
    QSignalSpy idle(&session, &DaytimeSession::BusyChanged);
    // A session that refuses to start yields the single line "<not started>". Every later
    // comparison then fails, and the failure shows that text.
    if (!session.Start(entry, protocol))
        return {QStringLiteral("<not started>")};
    // BusyChanged(true) came at once; wait for the false.
    while (session.Busy() && idle.wait(20000)) {
    }
    // Removes every connection whose context object is the session, including both lambdas above.
    // This way a later RunSession on the same session does not log twice, and no lambda keeps a
    // reference to the destroyed lines.
    session.disconnect(&session);
    return lines;
}

} // namespace

// Each slot runs once for each row its _data slot adds. The Cli slots start the program at
// TOLLBEAM_CLI_PATH as a child process and check its exit status and output.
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
    void CliSetAsksFirst_data();
    void CliSetAsksFirst();
};

void TestDaytime::ParseReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    // An invalid QDateTime in the expected column means the parser must return no value.
    QTest::addColumn<QDateTime>("expected"); // invalid: rejected

    const QDateTime none;
    QTest::newRow("time server reply") << Reply("02-06-19", "22:22:17")
                                       << QDateTime(QDate(2002, 6, 19), QTime(22, 22, 17), Qt::UTC);
    // Two-digit years fall in 2000 to 2099, so "99" gives 2099 and not 1999.
    QTest::newRow("year 99 is 2099") << Reply("99-12-31", "23:59:59")
                                     << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("leap day") << Reply("24-02-29", "00:00:00")
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC);
    // The tail after the time is optional, but the leading line feed is not. The next two rows,
    // with no line feed or with a carriage return in its place, are both rejected.
    QTest::newRow("nothing after the time")
        << QByteArray("\n52444 02-06-19 22:22:17")
        << QDateTime(QDate(2002, 6, 19), QTime(22, 22, 17), Qt::UTC);
    QTest::newRow("no leading line feed") << Reply("02-06-19", "22:22:17").mid(1) << none;
    QTest::newRow("carriage return for line feed")
        << QByteArray("\r52444 02-06-19 22:22:17") << none;
    // The day number must be exactly five digits. With four, every later field starts one place
    // early.
    QTest::newRow("four-digit day number") << QByteArray("\n5244 02-06-19 22:22:17 x") << none;
    QTest::newRow("letter in day number") << QByteArray("\n52a44 02-06-19 22:22:17") << none;
    // 2023 is not a leap year, so 23-02-29 is no date, while 24-02-29 above is accepted.
    QTest::newRow("no such day") << Reply("23-02-29", "10:00:00") << none;
    QTest::newRow("month 13") << Reply("02-13-01", "10:00:00") << none;
    QTest::newRow("day 00") << Reply("02-06-00", "10:00:00") << none;
    QTest::newRow("hour 24") << Reply("02-06-19", "24:00:00") << none;
    QTest::newRow("minute 60") << Reply("02-06-19", "22:60:00") << none;
    QTest::newRow("second 60") << Reply("02-06-19", "22:22:60") << none;
    // Each field must be digits only. "+6" is rejected even though it would convert to a number.
    QTest::newRow("sign in a field") << Reply("02-+6-19", "22:22:17") << none;
    QTest::newRow("slashes") << Reply("02/06/19", "22:22:17") << none;
    // The seconds have only one digit, so the fixed layout is incomplete and nothing is read.
    QTest::newRow("cut short") << QByteArray("\n52444 02-06-19 22:22:1") << none;
    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("four-digit year shifts everything")
        << QByteArray("\n52444 2002-06-19 22:22:17") << none;

    // Free text, as other daytime servers write it.
    const QDateTime december(QDate(2026, 12, 17), QTime(7, 40, 32), Qt::UTC);
    // Every free-text row that is accepted names the same instant, 2026-12-17 07:40:32 UTC,
    // written in a different zone or layout.
    QTest::newRow("weekday, month day, year time-zone")
        << QByteArray("Thursday, December 17, 2026 07:40:32-UTC\r\n") << december;
    // EST is five hours behind UTC, so 02:40:32 EST is the same instant as 07:40:32 UTC.
    QTest::newRow("the same, a US zone")
        << QByteArray("Thursday, December 17, 2026 02:40:32-EST") << december;
    // The short year 26 is read as 2026, and the month name is accepted in capitals.
    QTest::newRow("day month year, short year")
        << QByteArray("17 DEC 26 07:40:32 GMT\r\n") << december;
    // An offset of +0100 is one hour ahead, so 08:40:32 there is 07:40:32 UTC.
    QTest::newRow("mail date") << QByteArray("Thu, 17 Dec 2026 08:40:32 +0100\n") << december;
    QTest::newRow("date command") << QByteArray("Thu Dec 17 07:40:32 UTC 2026\n") << december;
    QTest::newRow("ctime with zone at the end")
        << QByteArray("Thu Dec 17 07:40:32 2026 UTC") << december;
    QTest::newRow("ISO, Z") << QByteArray("2026-12-17T07:40:32Z") << december;
    // 01:10:32.250 at -06:30 is 07:40:32.250 UTC. The expected value has no milliseconds, so the
    // fraction must not survive into the result. Leading blanks and the trailing CR LF are also
    // allowed.
    QTest::newRow("ISO, fraction and offset")
        << QByteArray("  2026-12-17 01:10:32.250 -06:30\r\n") << december;
    // Blank lines before the text are skipped, and weekday, month and zone names match in any
    // case.
    QTest::newRow("blank line first")
        << QByteArray("\r\n\r\nthu dec 17 07:40:32 utc 2026\r\n") << december;
    // Without a zone the instant cannot be known, so the reply is rejected rather than taken as
    // UTC.
    QTest::newRow("no zone: local time of an unknown place")
        << QByteArray("Thu Dec 17 07:40:32 2026\r\n") << none;
    // Only zones the parser knows are accepted; CET is refused even though its offset is fixed.
    QTest::newRow("unknown zone") << QByteArray("17 Dec 2026 07:40:32 CET") << none;
    QTest::newRow("not a month") << QByteArray("17 Foo 2026 07:40:32 UTC") << none;
    QTest::newRow("not a weekday") << QByteArray("Xyz, 17 Dec 2026 07:40:32 UTC") << none;
    // The layout is right, but February 30 does not exist, so the reply is rejected as in the
    // fixed form.
    QTest::newRow("no such day in free text")
        << QByteArray("Monday, February 30, 2026 07:40:32-UTC") << none;
    QTest::newRow("hour 25") << QByteArray("2026-12-17T25:40:32Z") << none;
    // Offsets beyond 14 hours are out of range; +1500 rejects the whole reply.
    QTest::newRow("zone offset past 14 h") << QByteArray("2026-12-17T07:40:32+1500") << none;
    // The reply must be the date and nothing else; words before or after it make it rejected.
    QTest::newRow("words around the time")
        << QByteArray("The time is Thu Dec 17 07:40:32 UTC 2026, enjoy") << none;
}

// QDateTime equality compares instants, so the extra timeSpec check is what makes a correct
// instant carried in another spec fail.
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
    // An empty host means the entry is refused; protocol and port are then not checked.
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");

    const int day = int(TimeProtocol::Daytime);
    const int ntp = int(TimeProtocol::Sntp);
    QTest::newRow("host") << "  time.example.net " << day << "time.example.net" << 13;
    QTest::newRow("host and port") << "127.0.0.1:1313" << day << "127.0.0.1" << 1313;
    QTest::newRow("ntp scheme") << "ntp://pool.example.org" << ntp << "pool.example.org" << 123;
    // The scheme matches in any case. A bracketed IPv6 address may carry a port, and the brackets
    // are not part of the host.
    QTest::newRow("ntp scheme any case, port") << "NTP://[::1]:1123" << ntp << "::1" << 1123;
    // A bare IPv6 address is not split at its colons; it is taken whole with the default port.
    QTest::newRow("bare IPv6") << "::1" << day << "::1" << 13;
    // Ports must lie in 1 to 65535, so 0 and 65536 both refuse the entry, as does a port that is
    // not a number.
    QTest::newRow("port 0") << "host:0" << day << "" << 0;
    QTest::newRow("port too large") << "host:65536" << day << "" << 0;
    QTest::newRow("port not a number") << "host:x" << day << "" << 0;
    QTest::newRow("only blanks") << "   " << day << "" << 0;
    // A scheme with no host is refused like an empty entry.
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
    // Protocol and port are only meaningful for an accepted entry.
    if (!host.isEmpty()) {
        QCOMPARE(int(server.Protocol), protocol);
        QCOMPARE(int(server.Port), port);
    }
}

void TestDaytime::ExchangeSetsClockOnlyFromValidReply_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    // The fake clock's time, which the session takes as this machine's now.
    QTest::addColumn<QDateTime>("clockAt"); // this machine's clock
    QTest::addColumn<bool>("yes");          // the answer to the question
    QTest::addColumn<QDateTime>("read");    // invalid: no valid time in the reply
    QTest::addColumn<QString>("question");  // empty: the user is not asked
    QTest::addColumn<QString>("last");      // the last log line

    const QByteArray whole = Reply("02-06-19", "22:22:17");
    const QDateTime june(QDate(2002, 6, 19), QTime(22, 22, 17), Qt::UTC);
    // Three hours ahead of the server.
    const QDateTime ahead = june.addSecs(3 * 3600);
    // The clock is three hours ahead of the server's time, so the question is to move it 3 h back.
    const QString back = QStringLiteral("Set the clock 3 h 0 min 0 s back?");
    // The text DescribeClockSet gives for a plain Set outcome; it is the last log line after a
    // successful set.
    const QString done = DescribeClockSet({ClockSetResult::Outcome::Set, {}});
    const QString notSet = DaytimeSession::NotSetText();
    const QString tooFar = DaytimeSession::TooFarText();
    const QString kept = DaytimeSession::KeptText();
    const QDateTime none;
    using Chunks = QList<QByteArray>;
    QTest::newRow("one write, yes") << Chunks{whole} << ahead << true << june << back << done;
    QTest::newRow("one write, no") << Chunks{whole} << ahead << false << june << back << kept;
    // The first split ends after "\n52444 02-0", inside the date. The next ends after byte 20,
    // "…22:2", inside the time. The session must gather both writes before reading the reply.
    QTest::newRow("split over two writes")
        << Chunks{whole.left(11), whole.mid(11)} << ahead << true << june << back << done;
    QTest::newRow("split inside the time")
        << Chunks{whole.left(20), whole.mid(20)} << ahead << true << june << back << done;
    // 86400 + 300 seconds behind is one day and five minutes, so the question reads "1 d 0 h 5 min
    // 0 s forward".
    QTest::newRow("clock a day and 5 minutes behind")
        << Chunks{whole} << june.addSecs(-(86400 + 300)) << true << june
        << QStringLiteral("Set the clock 1 d 0 h 5 min 0 s forward?") << done;
    QTest::newRow("free text") << Chunks{"Wednesday, June 19, 2002 22:22:17-UTC\r\n"} << ahead
                               << true << june << back << done;
    // From 2002-06-19 to 2003-06-19 is 365 days, exactly one year, and this is still offered. The
    // next row is one second more; the user is not asked, and the last line is TooFarText.
    QTest::newRow("a year ahead, to the second")
        << Chunks{Reply("03-06-19", "22:22:17")} << june << true << june.addYears(1)
        << QStringLiteral("Set the clock 365 d 0 h 0 min 0 s forward?") << done;
    QTest::newRow("a year and a second ahead")
        << Chunks{Reply("03-06-19", "22:22:18")} << june << true << june.addYears(1).addSecs(1)
        << QString() << tooFar;
    // The time is read and logged, but 2099 is far more than a year from the clock, so it is never
    // offered.
    QTest::newRow("year 99: never reaches the clock")
        << Chunks{Reply("99-01-02", "03:04:05")} << ahead << true
        << QDateTime(QDate(2099, 1, 2), QTime(3, 4, 5), Qt::UTC) << QString() << tooFar;
    QTest::newRow("no line feed") << Chunks{whole.mid(1)} << ahead << true << none << QString()
                                  << notSet;
    QTest::newRow("impossible date")
        << Chunks{Reply("02-02-30", "22:22:17")} << ahead << true << none << QString() << notSet;
    QTest::newRow("empty reply") << Chunks{} << ahead << true << none << QString() << notSet;
    // The explicit length keeps the zero byte inside the data, where the C-string constructor
    // would end at it. The reply must then be rejected.
    QTest::newRow("zero byte cuts the reply")
        << Chunks{QByteArray("\n52444 02-06-19 22:2\0002:17", 24)} << ahead << true << none
        << QString() << notSet;
}

void TestDaytime::ExchangeSetsClockOnlyFromValidReply()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QDateTime, clockAt);
    QFETCH(bool, yes);
    QFETCH(QDateTime, read);
    QFETCH(QString, question);
    QFETCH(QString, last);
    DaytimeFixture server;
    // The chunks the fixture writes for this row; an empty list means nothing is written.
    server.Chunks = chunks;
    QVERIFY(server.Listen());
    FakeClock clock(clockAt);
    // Nothing touches the machine's clock; each time the session asks for a set is recorded in
    // Requests.
    FakeClockSetter setter;
    DaytimeSession session(clock, setter);
    QStringList questions;

    const QStringList lines = RunSession(session, QStringLiteral("127.0.0.1:%1").arg(server.Port()),
                                         TimeProtocol::Daytime, yes, &questions);

    // Each run makes exactly one connection, whatever happens afterwards.
    QCOMPARE(server.Connections(), 1);
    QCOMPARE(lines.value(0), QStringLiteral("Attempting to connect.."));
    // The reply is logged once, whole, however it was written.
    QByteArray joined;
    for (const QByteArray &c : chunks)
        joined += c;
    // However the reply was split, it is logged once, as the joined bytes passed through
    // DaytimeReplyText.
    QCOMPARE(lines.value(1), QStringLiteral("Data returned: ") + DaytimeReplyText(joined));
    // The time and offset lines come only when a time was read. The offset runs from the clock to
    // the time read, so a clock 3 h ahead gives a negative offset.
    if (read.isValid()) {
        // The time read and how far the clock is from it, before anything is set.
        QCOMPARE(lines.value(2), QStringLiteral("Time read: ") +
                                     read.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                     QStringLiteral(" UTC"));
        QCOMPARE(lines.value(3), QStringLiteral("Offset from this computer: ") +
                                     FormatOffsetSeconds(clockAt.msecsTo(read)));
    }
    // The question is asked at most once, and not at all when no time was read or it is more than
    // a year away.
    QCOMPARE(questions, question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(lines.last(), last);
    // The setter receives exactly the time read, once, and only when the user was asked and said
    // yes.
    if (!question.isEmpty() && yes) {
        QCOMPARE(setter.Requests, QList<QDateTime>{read});
        QVERIFY(lines.contains(Updated));
    } else {
        QVERIFY(setter.Requests.isEmpty());
        QVERIFY(!lines.contains(Updated));
    }
}

// Each outcome other than Set, with a phrase the last log line must contain. For Failed the phrase
// is the detail text the fake setter returns.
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
    FakeClock clock(QDateTime(QDate(2002, 6, 19), QTime(22, 0), Qt::UTC));
    FakeClockSetter setter;
    // Every row returns the same detail text. Only the Failed row expects it in the log; the
    // others expect their own wording.
    setter.Answer = {ClockSetResult::Outcome(outcome), QStringLiteral("Operation not permitted")};
    DaytimeSession session(clock, setter);
    QSignalSpy updated(&session, &DaytimeSession::ClockUpdated);

    const QStringList lines =
        RunSession(session, QStringLiteral("127.0.0.1:%1").arg(server.Port()));

    // The setter was asked once, so the refusal comes from it and not from the session's own
    // checks.
    QCOMPARE(setter.Requests.size(), 1);
    QCOMPARE(updated.count(), 0);
    QVERIFY(!lines.contains(Updated));
    // On refusal the log ends with NotSetText and then a line with the reason.
    QCOMPARE(lines.value(lines.size() - 2), DaytimeSession::NotSetText());
    QVERIFY2(lines.last().contains(reason), qPrintable(lines.last()));
}

void TestDaytime::ConnectionFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // the start of the last line
    QTest::addColumn<bool>("set");
    QTest::newRow("refused") << "refused" << ConnectionProblem << false;
    QTest::newRow("server never answers") << "silent"
                                          << "The server did not answer within" << false;
    // Even with the connection held open, one complete valid line is enough to go on and set the
    // clock.
    QTest::newRow("valid line, connection left open")
        << "open" << QStringLiteral("The clock was set") << true;
}

void TestDaytime::ConnectionFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QFETCH(bool, set);
    DaytimeFixture server;
    QVERIFY(server.Listen());
    // The connection stays open in every row. In the silent row nothing is written, so only the
    // session's time-out can end it.
    server.KeepOpen = true;
    if (kind == u"open")
        server.Chunks = {Reply("02-06-19", "22:22:17")};
    QString entry = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    // UnusedTcpPort gives a port with no listener, so the connection is refused.
    if (kind == u"refused")
        entry = QStringLiteral("127.0.0.1:%1").arg(UnusedTcpPort());
    FakeClock clock(QDateTime(QDate(2002, 6, 19), QTime(22, 0), Qt::UTC));
    FakeClockSetter setter;
    DaytimeSession session(clock, setter);
    // 400 ms keeps the silent row short; the session reports the time-out as its last line.
    session.SetTimeoutMs(400);

    const QStringList lines = RunSession(session, entry);

    QVERIFY2(!lines.isEmpty() && lines.last().startsWith(expected), qPrintable(lines.join('|')));
    QCOMPARE(setter.Requests.size(), set ? 1 : 0);
}

void TestDaytime::Cli_data()
{
    // The placeholders are replaced in Cli by loopback addresses of the fixtures started there.
    QTest::addColumn<QStringList>("args"); // "@" is the daytime server, "@ntp" the SNTP one
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("status");
    // The pattern is anchored, so an empty pattern means stdout must be empty.
    QTest::addColumn<QString>("out"); // a pattern the whole of stdout must match
    QTest::addColumn<QString>("err"); // part of stderr

    const QByteArray whole = Reply("02-06-19", "22:22:17");
    // Line feeds in the reply appear in stdout as a backslash and "n", which the pattern matches
    // with four backslashes. The offset must be negative for this 2002 reply and positive for the
    // 2099 one below.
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
    // Without the leading line feed the reply is still printed, but the exit status is 1 and
    // stderr holds NotSetText.
    QTest::newRow("no line feed") << QStringList{"daytime", "@"} << QList<QByteArray>{whole.mid(1)}
                                  << 1 << "reply: 52444 02-06-19 .*\n"
                                  << DaytimeSession::NotSetText();
    // The SNTP fixture's offset of 3'600'000 + 250 ms must come out as "+3600." followed by three
    // digits, with the reply length and a delay line.
    QTest::newRow("SNTP an hour ahead")
        << QStringList{"daytime", "@ntp", "--ntp"} << QList<QByteArray>{} << 0
        << "reply: 48 bytes\ntime: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} UTC\n"
           "offset: \\+3600\\.\\d{3} s\ndelay: \\d+\\.\\d{3} s\n"
        << "";
    // "%1" becomes an unused port, so the connection is refused; only the start of the error
    // message is fixed.
    QTest::newRow("refused") << QStringList{"daytime", "127.0.0.1:%1"} << QList<QByteArray>{} << 1
                             << ""
                             << "tollbeam-cli: daytime: 127.0.0.1: ";
    // Usage errors exit with status 2, failed lookups or replies with 1 and success with 0.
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
    // 3'600'000 + 250 ms is one hour and a quarter of a second.
    sntp.OffsetMs = 3'600'000 + 250;
    // "@ntp" must be replaced before "@"; otherwise its "@" would become the daytime address,
    // leaving "ntp" stuck to it.
    args.replaceInStrings(QStringLiteral("@ntp"), QStringLiteral("127.0.0.1:%1").arg(sntp.Port()));
    args.replaceInStrings(QStringLiteral("@"), QStringLiteral("127.0.0.1:%1").arg(daytime.Port()));
    args.replaceInStrings(QStringLiteral("%1"), QString::number(UnusedTcpPort()));

    // The servers live in this process: wait for the program on the event loop.
    QProcess cli;
    // Waiting through the spy keeps the event loop running, so the fixtures in this process can
    // accept and answer while the program runs.
    QSignalSpy finished(&cli, &QProcess::finished);
    cli.start(QStringLiteral(TOLLBEAM_CLI_PATH), args);
    QVERIFY(finished.wait(30000));

    const QString stdOut = QString::fromUtf8(cli.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), status);
    // All of stdout must match, with "." also matching line feeds so ".*" can span lines.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(out),
                                QRegularExpression::DotMatchesEverythingOption)
                 .match(stdOut)
                 .hasMatch(),
             qPrintable(stdOut));
    QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
}

void TestDaytime::CliSetAsksFirst_data()
{
    QTest::addColumn<QStringList>("args"); // "@" is the daytime server
    QTest::addColumn<QString>("when");     // "now" or "2099": the time the server tells
    // A null QString marks rows where stdin is a pipe and not a terminal.
    QTest::addColumn<QString>("terminal"); // the answer typed; null: stdin is no terminal
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("output"); // parts of stdout and stderr together

    const QString noTerminal;
    // With --set but neither a terminal nor --yes, the program refuses to ask and exits with 2.
    QTest::newRow("no terminal, no --yes")
        << QStringList{"daytime", "@", "--set"} << "now" << noTerminal << 2
        << QStringList{"there is no terminal to ask on; give --yes"};
    QTest::newRow("asked on the terminal, no")
        << QStringList{"daytime", "@", "--set"} << "now"
        << "n" << 1
        << QStringList{"Set the clock ", "? [y/N]", "clock: The clock was left as it is."};
    // --yes skips the question, but a time more than a year away is still refused.
    QTest::newRow("2099 with --yes: never reaches the clock")
        << QStringList{"daytime", "@", "--set", "--yes"} << "2099" << noTerminal << 1
        << QStringList{"time: 2099-01-02 03:04:05 UTC", DaytimeSession::TooFarText()};
    // Without the time service and without CAP_SYS_TIME the setter can only refuse.
    QTest::newRow("--yes, no service, no right")
        << QStringList{"daytime", "@", "--set", "--yes"} << "now" << noTerminal << 1
        << QStringList{"no date and time service (systemd-timedated)"};
}

// Every run here is made unable to set the clock, whatever the code does:
// no CAP_SYS_TIME (setpriv) and no system bus.
void TestDaytime::CliSetAsksFirst()
{
    QFETCH(QStringList, args);
    QFETCH(QString, when);
    QFETCH(QString, terminal);
    QFETCH(int, status);
    QFETCH(QStringList, output);
    // Without setpriv the run could set the real clock, so the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("dropping the right to set the clock needs setpriv (package util-linux)");
    if (!terminal.isNull() && QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        QSKIP("a terminal for the question needs script (package bsdutils)");
    // The "now" reply carries the current UTC time, so the offset is small and only the answer or
    // the setter decides the outcome.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    DaytimeFixture daytime;
    daytime.Chunks = {when == u"2099"
                          ? Reply("99-01-02", "03:04:05")
                          : Reply(qPrintable(now.toString(QStringLiteral("yy-MM-dd"))),
                                  qPrintable(now.toString(QStringLiteral("HH:mm:ss"))))};
    QVERIFY(daytime.Listen());
    args.replaceInStrings(QStringLiteral("@"), QStringLiteral("127.0.0.1:%1").arg(daytime.Port()));

    // Removing sys_time from the bounding and inheritable sets means the program cannot gain the
    // right to set the clock.
    QStringList command{QStringLiteral("--bounding-set=-sys_time"),
                        QStringLiteral("--inh-caps=-sys_time")};
    // Without a terminal the program runs directly under setpriv, and its stdin is the process
    // pipe closed below.
    if (terminal.isNull()) {
        command << QStringLiteral(TOLLBEAM_CLI_PATH) << args;
    } else {
        // script gives the program a terminal and passes our answer to it.
        command << QStringLiteral("script") << QStringLiteral("-qec")
                << (QStringList{QStringLiteral(TOLLBEAM_CLI_PATH)} + args).join(u' ')
                << QStringLiteral("/dev/null");
    }
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the system bus at a path that does not exist, so no connection to the date and time
    // service can be made.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/tollbeam-test-bus"));
    cli.setProcessEnvironment(env);
    // stdout and stderr are merged, so each expected part is searched for in one text.
    cli.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&cli, &QProcess::finished);
    cli.start(QStringLiteral("setpriv"), command);
    QVERIFY(cli.waitForStarted());
    // The answer is written only once the question shows. peek leaves the output in place for
    // readAll below.
    if (!terminal.isNull()) {
        // The question comes once the server answered.
        QTRY_VERIFY_WITH_TIMEOUT(cli.peek(4096).contains("[y/N]"), 20000);
        cli.write(terminal.toUtf8() + "\n");
    }
    // Closing stdin gives the program end of file, so nothing can hang waiting for more input.
    cli.closeWriteChannel();
    // The process may already have finished during the QTRY wait above, in which case the spy
    // already holds the signal.
    QVERIFY(finished.count() > 0 || finished.wait(30000));

    const QString all = QString::fromUtf8(cli.readAll());
    QCOMPARE(cli.exitCode(), status);
    for (const QString &part : std::as_const(output))
        QVERIFY2(all.contains(part), qPrintable(all));
    // Whatever the row, the run must never report that the clock was set.
    QVERIFY2(!all.contains(QStringLiteral("clock: The clock was set")), qPrintable(all));
}

QTEST_GUILESS_MAIN(TestDaytime)
#include "tst_daytime.moc"
