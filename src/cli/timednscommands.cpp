// daytime and dns: ask a time server or a name server from the command line.
#include "cli/commands.h"

#include "base/core/desktophelpers.h"
#include "base/nettools/daytime.h"
#include "base/nettools/daytimesession.h"
#include "base/nettools/dnslookup.h"
#include "base/nettools/sntp.h"
#include "base/platform/clock.h"
#include "base/platform/clocksetter.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QTextStream>

#include <unistd.h>

namespace {

// The reply on one line: control characters written as escapes.
QString OneLine(const QString &text)
{
    // Each character below 0x20 becomes a visible escape, so a reply of several lines prints as
    // one line. Newline, carriage return and tab get their short escapes. Any other, such as code
    // 7, becomes \x07 with two lowercase hex digits. Everything from 0x20 up is copied unchanged.
    QString out;
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Exit codes are 2 for an unusable server text or a missing terminal, 1 when no time was read, the
// time was too far off, the answer was no or the clock could not be set, and 0 otherwise.
int RunDaytime(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    const QString entry = line.Argument(0);
    const bool ntp = line.IsSet(QStringLiteral("ntp"));
    const bool set = line.IsSet(QStringLiteral("set"));
    // --ntp only supplies the default protocol for ParseTimeServer. From here on the protocol in
    // the returned server decides which client runs and how the reply is printed.
    const TimeServer server =
        ParseTimeServer(entry, ntp ? TimeProtocol::Sntp : TimeProtocol::Daytime);
    // An empty host is how an unparsable entry shows up here, and it is treated as a usage error.
    if (server.Host.isEmpty()) {
        err << "tollbeam-cli: daytime needs a server as HOST[:PORT] or ntp://HOST[:PORT]\n";
        return 2;
    }

    // Both clients are built on the same clock, but only the one matching the protocol is started.
    SystemClock clock;
    DaytimeClient daytime(clock);
    SntpClient sntp(clock);
    TimeReading reading;
    QEventLoop loop;
    // The shared handler stores whichever reading arrives and ends the wait at loop.exec().
    const auto done = [&](const TimeReading &r) {
        reading = r;
        loop.quit();
    };
    QObject::connect(&daytime, &DaytimeClient::Finished, &loop, done);
    QObject::connect(&sntp, &SntpClient::Finished, &loop, done);
    if (server.Protocol == TimeProtocol::Sntp)
        sntp.Start(server.Host, server.Port);
    else
        daytime.Start(server.Host, server.Port);
    loop.exec();

    const bool isNtp = server.Protocol == TimeProtocol::Sntp;
    using Outcome = TimeReading::Outcome;
    // Only a failed connection or a timeout stops before the reply line. Other unsuccessful
    // readings still print what arrived, then fail at the Ok() check.
    if (reading.Result == Outcome::ConnectionFailed || reading.Result == Outcome::TimedOut) {
        err << "tollbeam-cli: daytime: " << server.Host << ": "
            << (reading.Result == Outcome::TimedOut ? QStringLiteral("no answer in time")
                                                    : reading.Error)
            << "\n";
        return 1;
    }
    // An SNTP reply is binary, so only its size is shown. Daytime text is flattened by OneLine so
    // stray control characters cannot break the output.
    if (isNtp)
        out << "reply: " << reading.Reply.size() << " bytes\n";
    else
        out << "reply: " << OneLine(DaytimeReplyText(reading.Reply)) << "\n";
    if (!reading.Ok()) {
        err << "tollbeam-cli: daytime: " << DaytimeSession::NotSetText() << "\n";
        return 1;
    }
    // Milliseconds are appended only for NTP readings.
    out << "time: " << reading.ServerTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        << (isNtp ? reading.ServerTime.toString(QStringLiteral(".zzz")) : QString()) << " UTC\n";
    out << "offset: " << FormatOffsetSeconds(reading.OffsetMs) << "\n";
    if (isNtp)
        out << "delay: " << FormatSeconds(reading.DelayMs) << "\n";
    // Without --set, a successful reading ends the command with 0 and the clock is not touched.
    if (!set)
        return 0;
    // A wrong century or a wrapped stamp never reaches the clock.
    if (!WithinAYearOf(clock.Now(), reading.OffsetMs)) {
        err << "tollbeam-cli: daytime: " << DaytimeSession::TooFarText() << "\n";
        return 1;
    }
    if (!line.IsSet(QStringLiteral("yes"))) {
        // Without --yes the answer comes from stdin. When stdin is not a terminal the command
        // refuses with 2 rather than take a piped line as consent.
        if (!isatty(STDIN_FILENO)) {
            err << "tollbeam-cli: daytime: --set asks before it sets the clock, and there is no "
                   "terminal to ask on; give --yes to set it without asking\n";
            return 2;
        }
        // The question goes to err, so out keeps only results. The flush makes it appear before
        // readLine blocks.
        err << ClockChangeQuestion(reading.OffsetMs) << " [y/N] ";
        err.flush();
        const QString answer = QTextStream(stdin).readLine().trimmed().toLower();
        // The line is trimmed and lowercased, so only y or yes in any case agrees. An empty line,
        // the default N, keeps the clock and exits 1.
        if (answer != u"y" && answer != u"yes") {
            out << "clock: " << DaytimeSession::KeptText() << "\n";
            return 1;
        }
    }

    // The same event loop is run a second time. SetTime's callback stores the result and quits it.
    TimedatedClockSetter setter(QDBusConnection::systemBus());
    ClockSetResult result;
    // The offset holds at the moment of the answer, however long it took.
    setter.SetTime(clock.Now().toUTC().addMSecs(reading.OffsetMs), [&](const ClockSetResult &r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    // Failure and success are both described by DescribeClockSet: failure on err with exit 1,
    // success on out.
    if (!result.Ok()) {
        err << "tollbeam-cli: daytime: " << DescribeClockSet(result) << "\n";
        return 1;
    }
    out << "clock: " << DescribeClockSet(result) << "\n";
    return 0;
}

int RunDns(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    // An address is looked up by its host, as the window does.
    const QString name = HostOfUrl(line.Argument(0));
    const DnsType type = *DnsTypeFromName(line.Value(QStringLiteral("type")));
    QString server = line.Value(QStringLiteral("server"));
    // Without --server the system's configured name server is asked.
    if (server.isEmpty())
        server = SystemNameServer();
    QString host;
    quint16 port = 0;
    // A server text without a port gets 53. Text that is not HOST[:PORT] is a usage error. Start
    // is still given the whole server text, not the split parts.
    if (!SplitHostPort(server, host, port, 53)) {
        err << "tollbeam-cli: dns: \"" << server << "\" is not HOST[:PORT]\n";
        return 2;
    }

    DnsLookup lookup;
    DnsResult result;
    QEventLoop loop;
    QObject::connect(&lookup, &DnsLookup::Finished, &loop, [&](const DnsResult &r) {
        result = r;
        loop.quit();
    });
    lookup.Start(name, type, server);
    loop.exec();

    // Answer-section records are printed before the outcome is judged, so any that came back are
    // shown even when the exit code is nonzero.
    for (const DnsRecord &r : std::as_const(result.Records)) {
        if (r.Section == DnsSection::Answer)
            out << r.Text << "\n";
    }
    using Outcome = DnsResult::Outcome;
    // Answered gives 0, NXDOMAIN and a missing record of the type give 1, and a bad name gives 2.
    // Every server-side failure falls through to the shared message, which names the server and
    // gives exit 1.
    switch (result.Result) {
    case Outcome::Answered:
        return 0;
    case Outcome::NxDomain:
        err << "tollbeam-cli: dns: " << result.QueryName << ": NXDOMAIN\n";
        return 1;
    case Outcome::NoAnswer:
        err << "tollbeam-cli: dns: " << result.QueryName << ": no " << DnsTypeName(type)
            << " record\n";
        return 1;
    case Outcome::BadName:
        err << "tollbeam-cli: dns: " << name << ": " << result.Detail << "\n";
        return 2;
    case Outcome::NoSuchServer:
    case Outcome::TimedOut:
    case Outcome::Refused:
    case Outcome::Failed:
    case Outcome::Cancelled:
        break;
    }
    err << "tollbeam-cli: dns: " << server << ": " << result.Detail << "\n";
    return 1;
}

} // namespace

// The help text and the choice list come from the same names, built from DnsOfferedTypes, with A
// as the default.
QList<CommandDeclaration> TimeDnsCommands()
{
    using namespace CliDecl;
    QStringList types;
    for (const DnsType type : DnsOfferedTypes)
        types << DnsTypeName(type);
    OptionDeclaration type =
        Choice({QStringLiteral("type")},
               QStringLiteral("The record type: %1 (default A).").arg(types.join(u", ")), types,
               DnsTypeName(DnsType::A));
    return {
        {QStringLiteral("daytime"),
         QStringLiteral("Ask a daytime (or NTP) server for the time."),
         {Argument(QStringLiteral("HOST[:PORT]"))},
         {Flag(QStringLiteral("ntp"), QStringLiteral("Ask an NTP server (SNTP).")),
          Flag(QStringLiteral("set"),
               QStringLiteral("Set the clock from the reply, after asking on the terminal "
                              "(exit 1 when the answer is no; exit 2 without a terminal).")),
          Flag(QStringLiteral("yes"), QStringLiteral("With --set: set the clock without asking."))},
         RunDaytime,
         {}},
        {QStringLiteral("dns"),
         QStringLiteral("Look a name up at a name server."),
         {Argument(QStringLiteral("NAME"))},
         {type, Server(QStringLiteral("the name server"))},
         RunDns,
         {}},
    };
}
