/*
 * Implements two commands that change nothing. counters reads one interface's byte counters
 * through the sysfs volume meter, using the default route's interface when none is named. It
 * prints them as text or as JSON with the counts as strings. usage loads the workspace without
 * writing and opens the usage database read-only. It builds rows for the last days or billing
 * periods up to an end day, optionally for one provider, and writes them as text, CSV or JSON,
 * either to out or to the --output file.
 */
#include "cli/commands.h"

#include "base/calllog/allowance.h"
#include "base/calllog/usagereport.h"
#include "base/calllog/usagestore.h"
#include "base/core/formats.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/platform/volumemeter.h"
#include "base/timing/providerbook.h"
#include "base/timing/sessionjournal.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <QTextStream>

#include <optional>

// Commands: usage, counters. Both change nothing: usage reads the data files
// and Usage.sqlite; counters reads an interface's byte counters as the timer
// does each second.

namespace {

// These are the upper bounds for --days and --months, about ten years each, and the day count used
// when neither option is given.
constexpr int MaxDays = 3660;
constexpr int MaxMonths = 120;
constexpr int DefaultDays = 31;

int RunCounters(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    QString interface = line.Argument(0);
    const bool json = line.Format() == u"json";
    // Without an argument, the default route's interface is read. With no default route the
    // command cannot choose one and exits 1.
    if (interface.isEmpty()) {
        interface = DefaultRouteInterface();
        if (interface.isEmpty()) {
            err << "tollbeam-cli: there is no default route; name an interface\n";
            return 1;
        }
    }
    SysfsVolumeMeter meter;
    const std::optional<ByteCounters> counters = meter.Read(interface);
    // An interface whose counters cannot be read exits 1 without output.
    if (!counters) {
        err << "tollbeam-cli: cannot read the counters of \"" << interface << "\"\n";
        return 1;
    }
    if (json) {
        // The counts are strings because JSON numbers are doubles and would lose exactness beyond
        // 2^53.
        const QJsonObject o{{QStringLiteral("interface"), interface},
                            {QStringLiteral("received"), QString::number(counters->Received)},
                            {QStringLiteral("sent"), QString::number(counters->Sent)}};
        out << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
    } else {
        out << interface << " received " << counters->Received << " sent " << counters->Sent
            << "\n";
    }
    return 0;
}

int RunUsage(const CommandLine &line, const CliOptions &options, QTextStream &out, QTextStream &err)
{
    const QString days = QStringLiteral("days");
    const QString months = QStringLiteral("months");
    // --days and --months are exclusive. Giving both is a usage error.
    if (line.IsSet(days) && line.IsSet(months)) {
        err << "tollbeam-cli: usage takes one of --days and --months\n";
        return 2;
    }
    // --months selects billing periods. Otherwise the count is --days, or 31 when it is absent.
    const UsageSpan span = line.IsSet(months) ? UsageSpan::Periods : UsageSpan::Days;
    const int count =
        int(span == UsageSpan::Periods ? line.Number(months) : line.Number(days, DefaultDays));
    const QString provider = line.Value(QStringLiteral("provider"));
    const std::optional<QDate> end = line.Date(QStringLiteral("end"));
    const QString format = line.Format();

    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    if (!DataFolderReadable(work, err) || !LoadWithoutWriting(work, err))
        return 2;
    // An empty --provider means all providers. A named one must exist in the loaded table.
    if (!provider.isEmpty() && !ProviderExists(work.Providers(), provider)) {
        err << "tollbeam-cli: no provider named \"" << provider << "\"\n";
        return 2;
    }

    // A database that is there but cannot be read is not shown as 0 B.
    // The whole file is read for damage only after a run that did not end
    // cleanly. A database that is there but could not be opened or read is
    // not shown as 0 B (a missing one has no problem).
    const bool uncleanEnd = QFileInfo::exists(SessionJournalPath(work.Paths().DataDir));
    UsageStore store(work.UsagePath(), UsageStore::Access::ReadOnly,
                     uncleanEnd ? UsageStore::Integrity::Check : UsageStore::Integrity::Trust);

    UsageQuery query;
    query.Span = span;
    query.Count = count;
    // The rows end at the --end day, or today by the system clock.
    query.Today = end.value_or(clock.Today());
    query.Provider = provider;
    query.PeriodStartDay = ReportPeriodStartDay(work.Store(), provider);
    const QList<UsageRow> rows = BuildUsageRows(work.Providers(), work.CallLog(), &store, query);
    // A read problem in the database stops the command with 2 before any output is written.
    if (!store.Problem().isEmpty()) {
        err << "tollbeam-cli: the data volumes could not be read: " << store.Problem() << "\n";
        return 2;
    }

    QByteArray bytes;
    // Any format other than csv or json gets the text table, drawn with the workspace's formats
    // and the default locale.
    if (format == u"csv")
        bytes = UsageCsv(rows);
    else if (format == u"json")
        bytes = UsageJson(rows, span, provider);
    else
        bytes = UsageText(rows, span, work.Formats(), QLocale());
    // EmitOutput writes to the --output file when one is named, and to out otherwise.
    return EmitOutput(bytes, line.Value(QStringLiteral("output")), out, err);
}

} // namespace

// --days and --months share the exclusivity checked in RunUsage. counters accepts both --format
// and the JSON switch.
QList<CommandDeclaration> UsageCommands()
{
    using namespace CliDecl;
    return {
        {QStringLiteral("usage"),
         QStringLiteral("Time, cost and data volume per day or per billing period."),
         {},
         {Number({QStringLiteral("days")}, QStringLiteral("The last <n> days (default 31)."),
                 QStringLiteral("n"), 1, MaxDays),
          Number({QStringLiteral("months")},
                 QStringLiteral("The last <n> months; a provider's billing periods start on its "
                                "allowance's start day."),
                 QStringLiteral("n"), 1, MaxMonths),
          Value({QStringLiteral("provider")}, QStringLiteral("Only this provider."),
                QStringLiteral("name")),
          Value({QStringLiteral("end")}, QStringLiteral("Last day (YYYY-MM-DD, default today)."),
                QStringLiteral("date"), ValueKind::Date),
          Format({QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")}),
          Output(QStringLiteral("the figures"))},
         RunUsage,
         QStringLiteral("Time, cost, bytes received and bytes sent per day (the last N days, 31 "
                        "unless told) or per month (the last N billing periods: a provider's "
                        "start on its allowance's start day, all providers' on the 1st), up to "
                        "the --end day (today unless told). The JSON holds one object per period "
                        "with ISO dates.")},
        {QStringLiteral("counters"),
         QStringLiteral("An interface's byte counters as the timer reads them (the default "
                        "route's unless named)."),
         {OptionalArgument(QStringLiteral("IFACE"), ValueKind::Interface)},
         {Format({QStringLiteral("text"), QStringLiteral("json")}), JsonSwitch()},
         RunCounters,
         QStringLiteral("The bytes received and sent through a network interface, read from "
                        "/sys/class/net as the timer reads them each second; the JSON gives the "
                        "numbers as strings, exact beyond 2^53.")},
    };
}
