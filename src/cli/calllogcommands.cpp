#include "cli/commands.h"

#include "base/calllog/calllogview.h"
#include "base/calllog/logexport.h"
#include "base/calllog/logreport.h"
#include "base/core/dateserial.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"

#include <QFileInfo>
#include <QTextStream>

#include <optional>

// Commands: report, log.
//
//   report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--provider NAME] [--user NAME] [-o FILE]
//   log --format csv|json [the same filters] [-o FILE]
//
// Both read the data files and change nothing. The filters and the text are
// those of the Internet Timer's call-log view for an administrator: the range
// defaults to today - 31 .. today + 31, all providers and all users.

namespace {

struct LogOptions
{
    std::optional<QDate> From;
    std::optional<QDate> To;
    std::optional<QString> Provider;
    std::optional<QString> User;
    QString Output;
    QString Format;
};

bool ParseLogOptions(const QString &command, const QStringList &args, LogOptions &o,
                     QTextStream &err)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool takesValue = a == u"--from" || a == u"--to" || a == u"--provider" ||
                                a == u"--user" || a == u"-o" || a == u"--output" ||
                                (command == u"log" && a == u"--format");
        if (!takesValue) {
            err << "tollbeam-cli: " << command << ": unknown argument " << a << "\n";
            return false;
        }
        if (i + 1 >= args.size()) {
            err << "tollbeam-cli: " << a << " needs a value\n";
            return false;
        }
        const QString value = args[++i];
        if (a == u"--from" || a == u"--to") {
            const QDate date = QDate::fromString(value, Qt::ISODate);
            if (!date.isValid()) {
                err << "tollbeam-cli: " << a << " needs a date as YYYY-MM-DD, not \"" << value
                    << "\"\n";
                return false;
            }
            (a == u"--from" ? o.From : o.To) = date;
        } else if (a == u"--provider") {
            o.Provider = value;
        } else if (a == u"--user") {
            o.User = value;
        } else if (a == u"--format") {
            if (value != u"csv" && value != u"json") {
                err << "tollbeam-cli: --format takes csv or json\n";
                return false;
            }
            o.Format = value;
        } else {
            o.Output = value;
        }
    }
    if (command == u"log" && o.Format.isEmpty()) {
        err << "tollbeam-cli: log needs --format csv or --format json\n";
        return false;
    }
    return true;
}

bool ApplyFilters(CallLogView &view, const LogOptions &o, QDate today, QTextStream &err)
{
    view.ResetFilters(today, true, QString());
    const Workspace &work = view.Work();
    if (o.Provider) {
        int index = -1;
        const int count = qMin(int(work.Providers().Count), ProviderTable::Capacity);
        for (int i = 0; i < count && index < 0; ++i) {
            if (work.Providers().Records[size_t(i)].ProviderName == *o.Provider)
                index = i;
        }
        if (index < 0) {
            err << "tollbeam-cli: no provider named \"" << *o.Provider << "\"\n";
            return false;
        }
        view.SetProviderFilter({*o.Provider, index});
    }
    if (o.User) {
        // A name that is no user's still selects that name's entries.
        const int index = work.FindUserByName(*o.User);
        view.SetUserFilter({*o.User, index >= 0 ? index : CallLogTags::OwnUser});
    }
    const double start = o.From ? DateToSerial(*o.From) : view.Filter().DateStart;
    const double end = o.To ? DateToSerial(*o.To) : view.Filter().DateEnd;
    if (end < start) {
        err << "tollbeam-cli: the range ends before it starts\n";
        return false;
    }
    view.SetRange(start, end);
    return true;
}

} // namespace

int RunCallLogCommand(const QString &command, const QStringList &args, const CliOptions &options,
                      QTextStream &out, QTextStream &err)
{
    if (command != u"report" && command != u"log")
        return NotMine;

    LogOptions o;
    if (!ParseLogOptions(command, args, o, err))
        return 2;

    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    if (!DataFolderReadable(work, err) || !LoadWithoutWriting(work, err))
        return 2;

    const QDate today = clock.Today();
    CallLogView view(work);
    if (!ApplyFilters(view, o, today, err))
        return 2;
    // Nothing is saved, so the totals rebuild changes nothing on disk.
    view.Refresh(false);

    if (command == u"report")
        return EmitOutput(LogReportText(LogReportLines(view, today)), o.Output, out, err);
    return EmitOutput(o.Format == u"csv" ? LogEntriesCsv(view) : LogEntriesJson(view), o.Output,
                      out, err);
}
