#include "cli/commands.h"

#include "base/calllog/allowance.h"
#include "base/calllog/usagereport.h"
#include "base/calllog/usagestore.h"
#include "base/core/formats.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/platform/volumemeter.h"
#include "base/timing/providerbook.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QTextStream>

#include <optional>

// Commands: usage, counters.
//
//   usage [--days N | --months N] [--provider NAME] [--end YYYY-MM-DD]
//         [--format text|csv|json] [-o FILE]
//
// Time, cost and data volume per day (the last N days, default 31) or per
// month (the last N billing periods: a provider's periods start on its
// allowance's start day, those of all providers on the 1st). Reads the data
// files and Usage.sqlite and changes nothing.
//
//   counters [IFACE] [--json]
//
// The byte counters of a network interface as the timer reads them each
// second (the default route's interface unless one is named).

namespace {

constexpr int MaxDays = 3660;
constexpr int MaxMonths = 120;

struct UsageOptions
{
    UsageSpan Span = UsageSpan::Days;
    int Count = 31;
    bool CountGiven = false;
    QString Provider;
    std::optional<QDate> End;
    QString Format = QStringLiteral("text");
    QString Output;
};

bool ParseUsageOptions(const QStringList &args, UsageOptions &o, QTextStream &err)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool known = a == u"--days" || a == u"--months" || a == u"--provider" ||
                           a == u"--end" || a == u"--format" || a == u"-o" || a == u"--output";
        if (!known) {
            err << "tollbeam-cli: usage: unknown argument " << a << "\n";
            return false;
        }
        if (i + 1 >= args.size()) {
            err << "tollbeam-cli: " << a << " needs a value\n";
            return false;
        }
        const QString value = args[++i];
        if (a == u"--days" || a == u"--months") {
            if (o.CountGiven) {
                err << "tollbeam-cli: usage takes one of --days and --months\n";
                return false;
            }
            const int limit = a == u"--days" ? MaxDays : MaxMonths;
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < 1 || n > limit) {
                err << "tollbeam-cli: " << a << " takes a number from 1 to " << limit << "\n";
                return false;
            }
            o.Span = a == u"--days" ? UsageSpan::Days : UsageSpan::Periods;
            o.Count = n;
            o.CountGiven = true;
        } else if (a == u"--provider") {
            o.Provider = value;
        } else if (a == u"--end") {
            const QDate date = QDate::fromString(value, Qt::ISODate);
            if (!date.isValid()) {
                err << "tollbeam-cli: --end needs a date as YYYY-MM-DD, not \"" << value << "\"\n";
                return false;
            }
            o.End = date;
        } else if (a == u"--format") {
            if (value != u"text" && value != u"csv" && value != u"json") {
                err << "tollbeam-cli: --format takes text, csv or json\n";
                return false;
            }
            o.Format = value;
        } else {
            o.Output = value;
        }
    }
    return true;
}

int RunCounters(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString interface;
    bool json = false;
    for (const QString &a : args) {
        if (a == u"--json") {
            json = true;
        } else if (a.startsWith(u'-') || !interface.isEmpty()) {
            err << "tollbeam-cli: counters: unknown argument " << a << "\n";
            return 2;
        } else {
            interface = a;
        }
    }
    if (interface.isEmpty()) {
        interface = DefaultRouteInterface();
        if (interface.isEmpty()) {
            err << "tollbeam-cli: there is no default route; name an interface\n";
            return 1;
        }
    }
    SysfsVolumeMeter meter;
    const std::optional<ByteCounters> counters = meter.Read(interface);
    if (!counters) {
        err << "tollbeam-cli: cannot read the counters of \"" << interface << "\"\n";
        return 1;
    }
    if (json) {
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

} // namespace

int RunUsageCommand(const QString &command, const QStringList &args, const CliOptions &options,
                    QTextStream &out, QTextStream &err)
{
    if (command == u"counters")
        return RunCounters(args, out, err);
    if (command != u"usage")
        return NotMine;

    UsageOptions o;
    if (!ParseUsageOptions(args, o, err))
        return 2;

    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    if (!DataFolderReadable(work, err) || !LoadWithoutWriting(work, err))
        return 2;
    if (!o.Provider.isEmpty() && !ProviderExists(work.Providers(), o.Provider)) {
        err << "tollbeam-cli: no provider named \"" << o.Provider << "\"\n";
        return 2;
    }

    UsageStore store(work.UsagePath(), UsageStore::Access::ReadOnly);
    if (!store.Problem().isEmpty())
        err << "tollbeam-cli: volumes left out: " << store.Problem() << "\n";

    UsageQuery query;
    query.Span = o.Span;
    query.Count = o.Count;
    query.Today = o.End.value_or(clock.Today());
    query.Provider = o.Provider;
    query.PeriodStartDay = ReportPeriodStartDay(work.Store(), o.Provider);
    const QList<UsageRow> rows = BuildUsageRows(work.Providers(), work.CallLog(), &store, query);

    QByteArray bytes;
    if (o.Format == u"csv")
        bytes = UsageCsv(rows);
    else if (o.Format == u"json")
        bytes = UsageJson(rows, o.Span, o.Provider);
    else
        bytes = UsageText(rows, o.Span, work.Formats(), QLocale());
    return EmitOutput(bytes, o.Output, out, err);
}
