/*
 * Entry point of tollbeam-cli. It parses the global options, finds the command (including two-word
 * names such as "dnc check") among the declarations, parses the rest of the line against that
 * declaration and calls its handler. Usage errors end with status 2, and help goes to stdout.
 * After the handler returns, main checks that everything written to standard output really got
 * there and turns a failed write into status 1.
 */
#include "cli/cliparser.h"
#include "cli/commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <QFileDevice>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {
// "help", "help COMMAND", "COMMAND --help": the usage on stdout, status 0; an
// unknown command is one line on stderr and status 2.
int PrintHelp(const QString &command, const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (command.isEmpty()) {
        out << GlobalUsage();
        return 0;
    }
    // A full name such as "help dnc check" shows only that command's usage. A group name alone,
    // such as "help dnc", falls through and prints every member's usage, separated by blank lines.
    if (const CommandDeclaration *decl = FindCommand(command, args)) {
        out << CommandUsage(*decl);
        return 0;
    }
    const QList<const CommandDeclaration *> group = CommandsNamed(command);
    if (group.isEmpty()) {
        err << "tollbeam-cli: unknown command \"" << command << "\"\n";
        return 2;
    }
    for (int i = 0; i < group.size(); ++i)
        out << (i ? "\n" : "") << CommandUsage(*group[i]);
    return 0;
}
// Runs the command line; returns the exit status.
int Run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Global options come before the command, and their errors, help and version are settled
    // before any command is looked up.
    const GlobalOptions global = ParseGlobalOptions(arguments);
    if (!global.Error.isEmpty()) {
        err << "tollbeam-cli: " << global.Error << "\n";
        return 2;
    }
    if (global.Help)
        return PrintHelp({}, {}, out, err);
    if (global.Version) {
        out << "tollbeam-cli " << TOLLBEAM_VERSION << "\n";
        return 0;
    }
    QStringList args = global.Rest;
    if (args.isEmpty()) {
        // A line with no command prints the usage to stderr with status 2, unlike an explicit help
        // request, which goes to stdout with status 0.
        err << GlobalUsage();
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == u"help")
        return PrintHelp(args.value(0), args.mid(1), out, err);
    // When the rest of the line asks for help, the usage is printed and the command is neither
    // parsed nor run.
    if (AsksForHelp(args))
        return PrintHelp(command, args, out, err);

    const CommandDeclaration *decl = FindCommand(command, args);
    if (!decl) {
        // A group name given with a missing or unknown subcommand lists the group's subcommands;
        // for "dnc" it names "check, export".
        const QList<const CommandDeclaration *> group = CommandsNamed(command);
        if (group.isEmpty()) {
            err << "tollbeam-cli: unknown command \"" << command << "\"\n";
            return 2;
        }
        QStringList subcommands;
        for (const CommandDeclaration *member : group)
            subcommands << member->Name.section(u' ', 1);
        err << "tollbeam-cli: " << command << " needs a subcommand: " << subcommands.join(", ")
            << "\n";
        return 2;
    }
    // The extra words of the command's name are still at the front of args. "dnc check" has one
    // space, so one word is skipped before option parsing.
    const int nameWords = int(decl->Name.count(u' '));
    QString error;
    const std::optional<CommandLine> line = CommandLine::Parse(*decl, args.mid(nameWords), error);
    if (!line) {
        err << "tollbeam-cli: " << decl->Name << ": " << error
            << " (usage: " << CommandSynopsis(*decl) << ")\n";
        return 2;
    }
    CliOptions options;
    options.DataDir = global.DataDir;
    options.ConfigFile = global.ConfigFile;
    return decl->Run(*line, options, out, err);
}

// Whatever a command printed must have reached standard output: a full disk
// or a closed pipe is a failure, not a success with nothing said. Returns
// why it did not, or nullopt.
std::optional<QString> StandardOutputProblem(QTextStream &out)
{
    // Flushing first sends buffered text to the device now, so a failure shows up here.
    out.flush();
    bool failed = out.status() != QTextStream::Ok;
    // A reason that WriteRaw stored on the device comes before the file's own error string.
    QString reason =
        out.device() ? out.device()->property(WriteErrorProperty).toString() : QString();
    if (const auto *file = qobject_cast<QFileDevice *>(out.device());
        file && file->error() != QFileDevice::NoError) {
        failed = true;
        if (reason.isEmpty())
            reason = file->errorString();
    }
    // The stream was built on stdout, so its bytes may still sit in the C library's buffer. fflush
    // pushes them out and ferror catches an earlier failure. errno is cleared so that a value left
    // by earlier calls is not taken as the cause.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        failed = true;
        if (errno != 0 && reason.isEmpty())
            reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!failed)
        return std::nullopt;
    // A failure with no known reason returns an empty string, which main prints as the message
    // without a reason.
    return reason;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Tollbeam"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLLBEAM_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Run's status is replaced by WriteFailedStatus when standard output failed, even if the
    // command itself succeeded.
    int status = Run(QCoreApplication::arguments().mid(1), out, err);
    if (const std::optional<QString> problem = StandardOutputProblem(out)) {
        err << "tollbeam-cli: cannot write to standard output"
            << (problem->isEmpty() ? QString() : QStringLiteral(": ") + *problem) << "\n";
        status = WriteFailedStatus;
    }
    err.flush();
    return status;
}
