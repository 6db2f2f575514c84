/*
 * Registers the "users report" command. RunUsersReport loads the data folder without writing to
 * it, brings the call-log view's usage figures up to date, and writes the users report to the
 * chosen output or to the output stream.
 */
#include "cli/commands.h"

#include "base/calllog/calllogview.h"
#include "base/platform/clock.h"
#include "base/users/usersreport.h"

#include <QFileInfo>
#include <QTextStream>

// Commands: users report.
namespace {

int RunUsersReport(const CommandLine &line, const CliOptions &options, QTextStream &out,
                   QTextStream &err)
{
    const QString output = line.Value(QStringLiteral("output"));
    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    // Status 2 when the folder cannot be read or loaded. Both checks are given err for their
    // messages.
    if (!DataFolderReadable(work, err) || !LoadWithoutWriting(work, err))
        return 2;
    work.ApplyFormats();
    // The usage figures as the call-log window computes them at start.
    CallLogView view(work);
    view.Refresh(false);

    const QDate today = clock.Today();
    return EmitOutput(UsersReportText(work.Users(), work.Formats(), today).toUtf8(), output, out,
                      err);
}

} // namespace

QList<CommandDeclaration> UsersCommands()
{
    return {{QStringLiteral("users report"),
             QStringLiteral("The users report."),
             {},
             {CliDecl::Output(QStringLiteral("the report"))},
             RunUsersReport,
             {}}};
}
