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

struct ProbeArguments
{
    QString Host;
    int Count = 5;
    int Size = 56;
    int TimeoutSeconds = 10;
    bool Json = false;
};

std::optional<int> NumberIn(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Reads HOST and the options of the command; false (with a message) on a mistake.
bool ParseArguments(EchoRunKind kind, QStringList args, ProbeArguments &parsed, QTextStream &err)
{
    const QString command =
        kind == EchoRunKind::Ping ? QStringLiteral("ping") : QStringLiteral("trace");
    struct Option
    {
        QString Name;
        int Low;
        int High;
        int *Target;
    };
    QList<Option> options{{QStringLiteral("-W"), 1, 3600, &parsed.TimeoutSeconds}};
    if (kind == EchoRunKind::Ping)
        options.append({QStringLiteral("-c"), 1, 255, &parsed.Count});
    else
        options.append({QStringLiteral("-s"), 0, 65500, &parsed.Size});
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == u"--json") {
            parsed.Json = true;
            continue;
        }
        auto option = std::find_if(options.begin(), options.end(),
                                   [&arg](const Option &o) { return o.Name == arg; });
        if (option != options.end()) {
            const std::optional<int> value =
                args.isEmpty() ? std::nullopt
                               : NumberIn(args.takeFirst(), option->Low, option->High);
            if (!value) {
                err << "tollbeam-cli " << command << ": " << arg << " needs a number from "
                    << option->Low << " to " << option->High << "\n";
                return false;
            }
            *option->Target = *value;
            continue;
        }
        if (arg.startsWith(u'-') || !parsed.Host.isEmpty()) {
            err << "tollbeam-cli " << command << ": unexpected argument \"" << arg << "\"\n";
            return false;
        }
        parsed.Host = arg;
    }
    if (parsed.Host.isEmpty()) {
        err << "tollbeam-cli " << command << ": which host?\n";
        return false;
    }
    return true;
}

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

int RunProbe(EchoRunKind kind, const QStringList &args, QTextStream &out, QTextStream &err)
{
    ProbeArguments parsed;
    if (!ParseArguments(kind, args, parsed, err))
        return 2;
    IcmpEchoProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    EchoRunParameters parameters;
    parameters.Kind = kind;
    parameters.Size = kind == EchoRunKind::Ping ? 56 : parsed.Size;
    parameters.TimeoutSeconds = parsed.TimeoutSeconds;
    const int count = parsed.Count;
    parameters.Limit = [count] { return count; };

    QEventLoop loop;
    QObject::connect(&run, &EchoProbeRun::Finished, &loop, &QEventLoop::quit);
    if (!run.Begin(parsed.Host, parameters).Started) {
        err << "tollbeam-cli: " << EchoProbeRun::EmptyAddressText() << "\n";
        return 2;
    }
    if (run.IsRunning())
        loop.exec();

    if (parsed.Json) {
        QJsonArray rows;
        for (int i = 0; i < results.Count; ++i) {
            const EchoResultRow &r = results.Rows[i];
            rows.append(QJsonObject{{QStringLiteral("hop"), r.Hop},
                                    {QStringLiteral("address"), r.Address},
                                    {QStringLiteral("hostname"), r.ReplyHostName},
                                    {QStringLiteral("ms"), r.RoundTrip}});
        }
        const QJsonObject document{{QStringLiteral("rows"), rows},
                                   {QStringLiteral("result"), run.Prompt()}};
        out << QJsonDocument(document).toJson(QJsonDocument::Compact) << "\n";
    } else {
        for (int i = 0; i < results.Count; ++i) {
            const EchoResultRow &r = results.Rows[i];
            out << r.Hop << '\t' << r.Address << '\t' << r.ReplyHostName << '\t' << r.RoundTrip
                << '\n';
        }
        out << run.Prompt() << '\n';
    }
    return ExitStatus(run);
}

} // namespace

int RunPingCommand(const QString &command, const QStringList &args, const CliOptions &,
                   QTextStream &out, QTextStream &err)
{
    if (command == u"ping")
        return RunProbe(EchoRunKind::Ping, args, out, err);
    if (command == u"trace")
        return RunProbe(EchoRunKind::Trace, args, out, err);
    return NotMine;
}
