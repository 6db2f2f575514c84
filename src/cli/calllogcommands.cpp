/*
 * Implements the report and log commands, which share one path: options read into LogOptions, then
 * LoadFilteredView loads the data files and applies the filters to a CallLogView. Report turns the
 * view into report text, and log turns it into CSV or JSON entries. Both write through EmitOutput
 * to a file or standard output and return 2 when loading or filtering fails.
 */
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
// Both read the data files and change nothing. The filters and the text are
// those of the Internet Timer's call-log view for an administrator: the range
// defaults to today - 31 .. today + 31, all providers and all users.

namespace {

// Each field stays empty when its option is not given, so the view's default for that filter
// applies.
struct LogOptions
{
    std::optional<QDate> From;
    std::optional<QDate> To;
    std::optional<QString> Provider;
    std::optional<QString> User;
};

// The parser has already checked dates as YYYY-MM-DD, so Date() returns either nothing or a parsed
// day.
LogOptions ReadLogOptions(const CommandLine &line)
{
    return {line.Date(QStringLiteral("from")), line.Date(QStringLiteral("to")),
            line.Given(QStringLiteral("provider")), line.Given(QStringLiteral("user"))};
}

bool ApplyFilters(CallLogView &view, const LogOptions &o, QDate today, QTextStream &err)
{
    // Starts from the view's default filters for today, so each option only overrides its own
    // filter.
    view.ResetFilters(today, true, QString());
    const Workspace &work = view.Work();
    if (o.Provider) {
        int index = -1;
        // The count is capped at the table's Capacity, so a stored Count larger than the table
        // never indexes past Records. The first exact, case-sensitive name match wins.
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
    // Either end may be given alone; the other keeps the view's default. For example, a --to more
    // than 31 days before today, with no --from, ends before the default start and is refused.
    const double start = o.From ? DateToSerial(*o.From) : view.Filter().DateStart;
    const double end = o.To ? DateToSerial(*o.To) : view.Filter().DateEnd;
    // A range that starts and ends on the same day is allowed.
    if (end < start) {
        err << "tollbeam-cli: the range ends before it starts\n";
        return false;
    }
    view.SetRange(start, end);
    return true;
}

// Loads the data files and shows the entries the filters select, as the
// call-log view does; false after saying why not.
bool LoadFilteredView(Workspace &work, CallLogView &view, const LogOptions &o, QDate today,
                      QTextStream &err)
{
    // The data files are loaded only when the folder can be read; either failure has already
    // printed its reason.
    if (!DataFolderReadable(work, err) || !LoadWithoutWriting(work, err))
        return false;
    if (!ApplyFilters(view, o, today, err))
        return false;
    // Nothing is saved, so the totals rebuild changes nothing on disk.
    view.Refresh(false);
    return true;
}

int RunReport(const CommandLine &line, const CliOptions &options, QTextStream &out,
              QTextStream &err)
{
    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    CallLogView view(work);
    // Today is read once, so the filters and the report use the same day even across midnight.
    const QDate today = clock.Today();
    if (!LoadFilteredView(work, view, ReadLogOptions(line), today, err))
        return 2;
    return EmitOutput(LogReportText(LogReportLines(view, today)),
                      line.Value(QStringLiteral("output")), out, err);
}

int RunLog(const CommandLine &line, const CliOptions &options, QTextStream &out, QTextStream &err)
{
    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    CallLogView view(work);
    if (!LoadFilteredView(work, view, ReadLogOptions(line), clock.Today(), err))
        return 2;
    // Format is required and limited to csv or json, so anything other than "csv" here is "json".
    const QByteArray bytes = line.Format() == u"csv" ? LogEntriesCsv(view) : LogEntriesJson(view);
    return EmitOutput(bytes, line.Value(QStringLiteral("output")), out, err);
}

// Shared by both commands, so report and log accept the same filters.
QList<OptionDeclaration> CallLogFilterOptions()
{
    using namespace CliDecl;
    return {Value({QStringLiteral("from")}, QStringLiteral("First day (YYYY-MM-DD)."),
                  QStringLiteral("date"), ValueKind::Date),
            Value({QStringLiteral("to")}, QStringLiteral("Last day (YYYY-MM-DD)."),
                  QStringLiteral("date"), ValueKind::Date),
            Value({QStringLiteral("provider")}, QStringLiteral("Only this provider's entries."),
                  QStringLiteral("name")),
            Value({QStringLiteral("user")}, QStringLiteral("Only this user's entries."),
                  QStringLiteral("name"))};
}

} // namespace

QList<CommandDeclaration> CallLogCommands()
{
    using namespace CliDecl;
    return {
        {QStringLiteral("report"),
         QStringLiteral("The call-log report."),
         {},
         CallLogFilterOptions() + QList{Output(QStringLiteral("the report"))},
         RunReport,
         QStringLiteral("The range defaults to today - 31 .. today + 31, all providers and all "
                        "users, as the call-log view shows them to an administrator.")},
        {QStringLiteral("log"),
         QStringLiteral("The call-log entries for spreadsheets and scripts."),
         {},
         QList{Format({QStringLiteral("csv"), QStringLiteral("json")}, true)} +
             CallLogFilterOptions() + QList{Output(QStringLiteral("the entries"))},
         RunLog,
         {}},
    };
}
