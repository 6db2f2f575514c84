#include "cli/cliparser.h"
#include "cli/commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
// "help", "help COMMAND", "COMMAND --help": the usage on stdout, status 0; an
// unknown command is one line on stderr and status 2.
int PrintHelp(const QString &command, const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (command.isEmpty()) {
        out << GlobalUsage();
        return 0;
    }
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
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Tollbeam"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLLBEAM_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);

    const GlobalOptions global = ParseGlobalOptions(QCoreApplication::arguments().mid(1));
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
        err << GlobalUsage();
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == u"help")
        return PrintHelp(args.value(0), args.mid(1), out, err);
    if (AsksForHelp(args))
        return PrintHelp(command, args, out, err);

    // Options the command does not declare are refused here; everything
    // else (values, positional arguments) is the command's to check.
    if (const CommandDeclaration *decl = FindCommand(command, args)) {
        const int nameWords = int(decl->Name.count(u' '));
        const QString unknown = UnknownOption(*decl, args.mid(nameWords));
        if (!unknown.isEmpty()) {
            err << "tollbeam-cli: " << decl->Name << ": unknown option " << unknown
                << " (usage: " << CommandSynopsis(*decl) << ")\n";
            return 2;
        }
    }
    CliOptions options;
    options.DataDir = global.DataDir;
    options.ConfigFile = global.ConfigFile;
    return RunCommand(command, args, options, out, err);
}
