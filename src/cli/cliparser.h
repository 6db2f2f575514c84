#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;
struct CliOptions;
class CommandLine;

// tollbeam-cli's command line. Every command is declared once: its name, its
// positional arguments, its options with what their values must be, and the
// function that runs it. From that one declaration come the parsing (GNU
// forms: options anywhere, --opt=value, -c3, -- ends the options), the usage
// texts, the bash completion and the manual page's command list.
//
// A new command is one entry in its group's declarations (the Commands()
// function of the file that runs it) and its handler.

// What a value must be: how it is checked and how the shell completes it.
enum class ValueKind
{
    Text,
    File,      // a file name; "-" is standard input or output where the command says so
    Folder,    // a folder name
    Number,    // a whole number from Low to High
    Date,      // YYYY-MM-DD
    Choice,    // one of Choices
    Interface, // a network interface's name
    DataFile,  // one of the five data files' names
};

struct OptionDeclaration
{
    QStringList Names; // {"o", "output"}: one letter is a short name
    QString Description;
    QString ValueName; // empty for a switch
    ValueKind Kind = ValueKind::Text;
    QStringList Choices;
    qint64 Low = 0;
    qint64 High = 0;
    QString Default; // the value when the option is not given
    bool Required = false;

    bool TakesValue() const { return !ValueName.isEmpty(); }
    // "--output" (the long name), else "-o".
    QString Spelling() const;
};

struct ArgumentDeclaration
{
    QString Name; // as the synopsis shows it: "FILE.hwb"
    ValueKind Kind = ValueKind::Text;
    bool Optional = false;
    QStringList Choices; // ValueKind::Choice and ValueKind::DataFile
};

using CommandHandler = int (*)(const CommandLine &line, const CliOptions &options, QTextStream &out,
                               QTextStream &err);

struct CommandDeclaration
{
    QString Name; // "dump", "tariffs export"
    QString Summary;
    QList<ArgumentDeclaration> Arguments;
    QList<OptionDeclaration> Options;
    CommandHandler Run = nullptr;
    QString Details; // more for the manual page, when the summary is not enough

    const OptionDeclaration *FindOption(QStringView name) const;
};

// Builders for the options many commands share.
namespace CliDecl {
OptionDeclaration Flag(const QString &name, const QString &description);
OptionDeclaration Value(const QStringList &names, const QString &description,
                        const QString &valueName, ValueKind kind = ValueKind::Text);
OptionDeclaration Number(const QStringList &names, const QString &description,
                         const QString &valueName, qint64 low, qint64 high);
OptionDeclaration Choice(const QStringList &names, const QString &description,
                         const QStringList &choices, const QString &defaultChoice = {});
// -o, --output FILE; "-" is standard output.
OptionDeclaration Output(const QString &what);
// --format with the formats a command prints; the first is the default
// unless `required`.
OptionDeclaration Format(const QStringList &formats, bool required = false);
// --json: the same as --format json, kept for the commands that had it.
OptionDeclaration JsonSwitch();
OptionDeclaration Server(const QString &what);
ArgumentDeclaration Argument(const QString &name, ValueKind kind = ValueKind::Text);
ArgumentDeclaration OptionalArgument(const QString &name, ValueKind kind = ValueKind::Text);
} // namespace CliDecl

// One command's parsed command line: its positional arguments and the values
// of its options, checked against the declaration.
class CommandLine
{
public:
    // Parses `args` (the words after the command's name); on a mistake,
    // nullopt and one line in `error` (without the program's name).
    static std::optional<CommandLine> Parse(const CommandDeclaration &decl, const QStringList &args,
                                            QString &error);

    const CommandDeclaration &Declaration() const { return *m_decl; }
    const QStringList &Arguments() const { return m_arguments; }
    // The positional argument at `index`, empty when not given.
    QString Argument(int index) const { return m_arguments.value(index); }

    bool IsSet(const QString &option) const;
    // The last value given, else the declared default.
    QString Value(const QString &option) const;
    // The value when the option was given.
    std::optional<QString> Given(const QString &option) const;
    // A Number option's value (checked against its range), else `fallback`.
    qint64 Number(const QString &option, qint64 fallback = 0) const;
    // A Date option's value, when given.
    std::optional<QDate> Date(const QString &option) const;
    // --format's value, or "json" when --json was given.
    QString Format() const;

private:
    const CommandDeclaration *m_decl = nullptr;
    QStringList m_arguments;
    QHash<QString, QStringList> m_values; // by every name of the option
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

// Whether `args` ask for the command's usage (-h or --help before any "--").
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
// The global options as declarations (for the completion and the manual).
QList<OptionDeclaration> GlobalOptionDeclarations();
