#include "cli/commands.h"

#include "base/calllog/calllogview.h"
#include "base/platform/clock.h"
#include "base/users/usersreport.h"

#include <QFileInfo>
#include <QTextStream>

// Commands: users report [-o FILE].
namespace {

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
    if (!DataFolderReadable(work, err) || !LoadWithoutWriting(work, err))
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
    WriteRaw(out, UsersReportText(work.Users(), work.Formats(), today).toUtf8());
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
