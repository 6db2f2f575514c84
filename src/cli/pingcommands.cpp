// tollbeam-cli ping and trace: the same probe run as the windows, one line
// per result row and the final text last.

#include "cli/commands.h"

#include "base/nettools/echoproberun.h"
#include "base/nettools/icmpechoprobe.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <optional>

namespace {

// These are the fallbacks passed to Number below for -c, -s and -W when the option has no value.
constexpr int DefaultCount = 5;
constexpr int DefaultSize = 56;
constexpr int DefaultTimeoutSeconds = 10;

// An answering target and a reached limit both count as success. A failure for lack of permission
// is 2, and any other failure or outcome is 1.
int ExitStatus(const EchoProbeRun &run)
{
    switch (run.Outcome()) {
    case EchoRunOutcome::TargetAnswered:
    case EchoRunOutcome::LimitReached:
        return 0;
    case EchoRunOutcome::Failed:
        return run.FailureStatus() == EchoStatus::NoPermission ? 2 : 1;
    default:
        return 1;
    }
}

int RunProbe(EchoRunKind kind, const CommandLine &line, QTextStream &out, QTextStream &err)
{
    const QString host = line.Argument(0);
    IcmpEchoProbe probe;
    EchoResultTable results;
    // The run fills `results` as it goes. The probe and the table are declared before the run, so
    // they outlive it.
    EchoProbeRun run(probe, results);
    EchoRunParameters parameters;
    parameters.Kind = kind;
    parameters.Size = int(line.Number(QStringLiteral("s"), DefaultSize));
    parameters.TimeoutSeconds = int(line.Number(QStringLiteral("W"), DefaultTimeoutSeconds));
    const int count = int(line.Number(QStringLiteral("c"), DefaultCount));
    // The limit is given as a function, which here always returns the fixed count.
    parameters.Limit = [count] { return count; };
    // For ping this is always false; only trace honours --keep-going.
    parameters.KeepGoing = kind == EchoRunKind::Trace && line.IsSet(QStringLiteral("keep-going"));

    QEventLoop loop;
    // Connected before Begin so that a run that finishes at once still ends the loop.
    QObject::connect(&run, &EchoProbeRun::Finished, &loop, &QEventLoop::quit);
    // A run that does not start is reported with EmptyAddressText and status 2.
    if (!run.Begin(host, parameters).Started) {
        err << "tollbeam-cli: " << EchoProbeRun::EmptyAddressText() << "\n";
        return 2;
    }
    // The loop is entered only while the run is still going, so a run that already ended inside
    // Begin cannot block here forever.
    if (run.IsRunning())
        loop.exec();

    if (line.Format() == u"json") {
        QJsonArray rows;
        // Only the first Count rows of the table hold results.
        for (int i = 0; i < results.Count; ++i) {
            const EchoResultRow &r = results.Rows[i];
            rows.append(QJsonObject{
                {QStringLiteral("hop"), r.Hop},
                {QStringLiteral("address"), r.Address},
                {QStringLiteral("hostname"), r.ReplyHostName},
                {QStringLiteral("ms"), r.Silent ? QJsonValue() : QJsonValue(r.RoundTrip)}});
        }
        const QJsonObject document{{QStringLiteral("rows"), rows},
                                   {QStringLiteral("result"), run.Prompt()}};
        // Compact JSON with a trailing newline puts the whole run on one line, with the final text
        // as its "result" field.
        out << QJsonDocument(document).toJson(QJsonDocument::Compact) << "\n";
    } else {
        for (int i = 0; i < results.Count; ++i) {
            const EchoResultRow &r = results.Rows[i];
            // Each row is tab-separated hop, address, reply host name and time, with SilentHopText
            // in place of the time for a silent hop; a silent row's ms is null in JSON.
            out << r.Hop << '\t' << r.Address << '\t' << r.ReplyHostName << '\t'
                << (r.Silent ? EchoProbeRun::SilentHopText() : QString::number(r.RoundTrip))
                << '\n';
        }
        out << run.Prompt() << '\n';
    }
    return ExitStatus(run);
}

int RunPing(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    return RunProbe(EchoRunKind::Ping, line, out, err);
}

int RunTrace(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    return RunProbe(EchoRunKind::Trace, line, out, err);
}

} // namespace

QList<CommandDeclaration> ProbeCommands()
{
    using namespace CliDecl;
    // -W is shared by both commands and limited to 1..3600 seconds. Both commands also take the
    // text/json format and the JSON switch.
    const OptionDeclaration wait =
        Number({QStringLiteral("W")}, QStringLiteral("Wait up to <seconds> for each reply."),
               QStringLiteral("seconds"), 1, 3600);
    const QList<OptionDeclaration> format{Format({QStringLiteral("text"), QStringLiteral("json")}),
                                          JsonSwitch()};
    return {
        {QStringLiteral("ping"),
         QStringLiteral("Echo requests with time-to-live 1..N until HOST answers."),
         {Argument(QStringLiteral("HOST"))},
         QList{Number({QStringLiteral("c")}, QStringLiteral("At most <n> requests."),
                      QStringLiteral("n"), 1, 255),
               wait} +
             format,
         RunPing,
         {}},
        {QStringLiteral("trace"),
         QStringLiteral("The route to HOST, at most 64 hops."),
         {Argument(QStringLiteral("HOST"))},
         QList{Number({QStringLiteral("s")}, QStringLiteral("<size> bytes of echo data."),
                      QStringLiteral("size"), 0, 65500),
               wait,
               Flag(QStringLiteral("keep-going"),
                    QStringLiteral("List a router that does not answer as \"*\" and go on to "
                                   "the next hop."))} +
             format,
         RunTrace,
         {}},
    };
}
