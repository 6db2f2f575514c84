#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

// tollbeam-cli's command line: global options, then a command with the
// options it declares here. The usage texts are generated from these
// declarations by QCommandLineParser, and an option a command does not
// declare is refused before the command runs. Each command still reads its
// own arguments (its messages and exit codes stay its own).
//
// A new command adds one entry to CommandDeclarations() and its Run... function.
struct CommandDeclaration
{
    QString Name;      // "dump", "tariffs export"
    QString Arguments; // the positional part of the synopsis: "FILE"
    QString Summary;   // one line
    QList<QCommandLineOption> Options;
};

// Every command, in the order of the usage text.
const QList<CommandDeclaration> &CommandDeclarations();

// The command named by `command` and, for a group ("tariffs", "users",
// "bookmarks", "dnc"), the first of `args`; nullptr when there is none.
const CommandDeclaration *FindCommand(const QString &command, const QStringList &args);
// The commands of a group, or the one command of that name.
QList<const CommandDeclaration *> CommandsNamed(const QString &command);

// "Usage: tollbeam-cli [global options] dump FILE [options]", the summary,
// then the options and their descriptions.
QString CommandUsage(const CommandDeclaration &decl);
// "dump FILE [options]".
QString CommandSynopsis(const CommandDeclaration &decl);
// The global usage: the global options and every command's synopsis.
QString GlobalUsage();

// The first option in `args` that the command does not declare ("--fast"),
// or an empty string. The command's own name words are not part of `args`.
QString UnknownOption(const CommandDeclaration &decl, const QStringList &args);
// Whether `args` ask for the command's usage (-h or --help among them).
bool AsksForHelp(const QStringList &args);

// The global options and what they set.
struct GlobalOptions
{
    QString DataDir;
    QString ConfigFile;
    bool Help = false;
    bool Version = false;
    QStringList Rest; // the command and its arguments
    QString Error;    // one line for stderr when the options are wrong
};
GlobalOptions ParseGlobalOptions(const QStringList &args);
