#include "cli/commands.h"

#include "base/calllog/calllogview.h"
#include "base/platform/clock.h"
#include "base/users/usersreport.h"

#include <QFileInfo>
#include <QTextStream>

// Commands: users report [-o FILE].
namespace {

// The settings (for the formats), the providers, the call log and the users,
// as the program's start loads them; nothing is written.
bool LoadUsersAndLog(Workspace &work, QTextStream &err)
{
    const QFileInfo folder(work.Paths().DataDir);
    if (!folder.isDir() || !folder.isReadable()) {
        err << "tollbeam-cli: cannot read the data folder " << work.Paths().DataDir << "\n";
        return false;
    }
    work.Settings() = MainSettings();
    work.Formats().System().StartUserFormats(work.Settings());
    work.LoadSettings();

    ClearProviderTable(work.Providers());
    ClearCallLogTable(work.CallLog());
    const DataFiles &files = work.Files();
    const struct
    {
        DataFileId Id;
        LoadOutcome Outcome;
    } loaded[] = {
        {DataFileId::Providers, files.LoadProviders(work.Providers())},
        {DataFileId::CallLog, files.LoadCallLog(work.CallLog())},
        {DataFileId::Users, files.LoadUsers(work.Users())},
    };
    for (const auto &l : loaded) {
        switch (l.Outcome) {
        case LoadOutcome::Loaded:
        case LoadOutcome::Missing:
            break;
        case LoadOutcome::Unreadable:
            err << "tollbeam-cli: cannot read " << files.PathOf(l.Id) << "\n";
            return false;
        case LoadOutcome::SetAside:
            err << "tollbeam-cli: " << files.PathOf(l.Id)
                << " has a wrong signature or size; it was set aside as "
                << files.SetAsidePathOf(l.Id) << "\n";
            return false;
        }
    }
    return true;
}

int RunUsersReport(const QStringList &args, const CliOptions &options, QTextStream &out,
                   QTextStream &err)
{
    QString output;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a != u"-o" && a != u"--output") {
            err << "tollbeam-cli: users report: unknown argument " << a << "\n";
            return 2;
        }
        if (i + 1 >= args.size()) {
            err << "tollbeam-cli: " << a << " needs a value\n";
            return 2;
        }
        output = args[++i];
    }

    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    if (!LoadUsersAndLog(work, err))
        return 2;
    work.ApplyFormats();
    // The usage figures as the call-log window computes them at start.
    CallLogView view(work);
    view.Refresh(false);

    const QDate today = clock.Today();
    if (!output.isEmpty()) {
        const SaveResult result = WriteUsersReport(output, work.Users(), work.Formats(), today);
        if (!result.Ok) {
            err << "tollbeam-cli: cannot write the report: " << result.Error << "\n";
            return 2;
        }
        return 0;
    }
    const QByteArray bytes = UsersReportText(work.Users(), work.Formats(), today).toUtf8();
    out.flush();
    if (out.device())
        out.device()->write(bytes);
    else
        out << QString::fromUtf8(bytes);
    out.flush();
    return 0;
}

} // namespace

int RunUsersCommand(const QString &command, const QStringList &args, const CliOptions &options,
                    QTextStream &out, QTextStream &err)
{
    if (command != u"users")
        return NotMine;
    if (args.isEmpty() || args.first() != u"report") {
        err << "tollbeam-cli: users needs a subcommand: users report [-o FILE]\n";
        return 2;
    }
    return RunUsersReport(args.mid(1), options, out, err);
}
