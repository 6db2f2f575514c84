/*
 * Defines the declaration model and the parser of tollbeam-cli. CliDecl builds OptionDeclaration
 * and ArgumentDeclaration values. CommandLine::Parse runs a QCommandLineParser prepared from one
 * CommandDeclaration, then checks required options, option values and the count of positional
 * arguments, storing each option's values under every one of its names. The accessors Value,
 * Given, Number, Date and Format read those stored values afterwards. CommandDeclarations gathers
 * every command group once, and the lookup, synopsis and usage functions all read that list.
 * Global options are parsed separately and stop at the command word.
 */
#include "cli/cliparser.h"
#include "cli/commands.h"

#include <QCommandLineParser>

// The first multi-letter name wins: Names {o, output} gives "--output", and {h} gives "-h". With
// no names at all the result is a bare "-".
QString OptionDeclaration::Spelling() const
{
    for (const QString &name : Names) {
        if (name.size() > 1)
            return QStringLiteral("--") + name;
    }
    return u'-' + Names.value(0);
}

// Any of an option's names matches. When two options share a name, the first declared one is
// returned.
const OptionDeclaration *CommandDeclaration::FindOption(QStringView name) const
{
    for (const OptionDeclaration &option : Options) {
        if (option.Names.contains(name))
            return &option;
    }
    return nullptr;
}

namespace {

// "a, b or c".
QString ChoiceList(const QStringList &choices)
{
    // {csv, json} gives "csv or json", and {a, b, c} gives "a, b or c". One choice is returned as
    // it is, and none gives an empty text.
    QString list;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        if (i > 0)
            list += i + 1 == choices.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        list += choices[i];
    }
    return list;
}

} // namespace

namespace CliDecl {

// A flag has no value name, and Qt treats an option without one as a switch.
OptionDeclaration Flag(const QString &name, const QString &description)
{
    OptionDeclaration o;
    o.Names = {name};
    o.Description = description;
    return o;
}

OptionDeclaration Value(const QStringList &names, const QString &description,
                        const QString &valueName, ValueKind kind)
{
    OptionDeclaration o;
    o.Names = names;
    o.Description = description;
    o.ValueName = valueName;
    o.Kind = kind;
    return o;
}

OptionDeclaration Number(const QStringList &names, const QString &description,
                         const QString &valueName, qint64 low, qint64 high)
{
    OptionDeclaration o = Value(names, description, valueName, ValueKind::Number);
    o.Low = low;
    o.High = high;
    return o;
}

OptionDeclaration Choice(const QStringList &names, const QString &description,
                         const QStringList &choices, const QString &defaultChoice)
{
    // The value name is the option's last name, so --format shows as FORMAT in synopses.
    OptionDeclaration o = Value(names, description, names.constLast(), ValueKind::Choice);
    o.Choices = choices;
    o.Default = defaultChoice;
    return o;
}

OptionDeclaration Output(const QString &what)
{
    return Value({QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("Write %1 to <file> (- for standard output).").arg(what),
                 QStringLiteral("file"), ValueKind::File);
}

// For {text, json}, not required, the description is "Print text or json (default text)." and the
// default is "text". A required Format has no default, so Parse refuses a command line without it.
OptionDeclaration Format(const QStringList &formats, bool required)
{
    QString description;
    if (formats.size() == 1)
        description = QStringLiteral("Print %1 (the only format).").arg(formats.first());
    else if (required)
        description = QStringLiteral("Print %1.").arg(ChoiceList(formats));
    else
        description =
            QStringLiteral("Print %1 (default %2).").arg(ChoiceList(formats), formats.first());
    OptionDeclaration o = Choice({QStringLiteral("format")}, description, formats,
                                 required ? QString() : formats.first());
    o.Required = required;
    return o;
}

OptionDeclaration JsonSwitch()
{
    return Flag(QStringLiteral("json"), QStringLiteral("The same as --format json."));
}

OptionDeclaration Server(const QString &what)
{
    return Value({QStringLiteral("server")}, QStringLiteral("Ask %1 <host[:port]>.").arg(what),
                 QStringLiteral("host"));
}

ArgumentDeclaration Argument(const QString &name, ValueKind kind)
{
    // Arguments declared this way carry no completion choices.
    return ArgumentDeclaration{name, kind, false, {}};
}

ArgumentDeclaration OptionalArgument(const QString &name, ValueKind kind)
{
    return ArgumentDeclaration{name, kind, true, {}};
}

} // namespace CliDecl

namespace {

QCommandLineOption ToQt(const OptionDeclaration &o)
{
    // An empty ValueName makes Qt treat the option as a switch that takes no value.
    return QCommandLineOption(o.Names, o.Description, o.ValueName);
}

// Single letters are short options that may be compacted ("-c3").
void Prepare(QCommandLineParser &parser, const CommandDeclaration &decl)
{
    // With options after positional arguments parsed as options, "find FILE TEXT --format json"
    // reads --format as an option.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const OptionDeclaration &o : decl.Options)
        parser.addOption(ToQt(o));
}

// An option named as the user wrote it.
QString AsWritten(const QString &name, const QStringList &args)
{
    // Qt reports unknown names without dashes. This finds how the user wrote one, so "--out=x" is
    // reported as "--out". A one-letter name matches any single-dash word containing that letter,
    // as in "-xq" for q. The scan stops at "--", and the fallback uses the name's length.
    for (const QString &arg : args) {
        if (arg == u"--")
            break;
        if (arg == QStringLiteral("--") + name ||
            arg.startsWith(QStringLiteral("--") + name + u'='))
            return QStringLiteral("--") + name;
        if (name.size() == 1 && arg.startsWith(u'-') && !arg.startsWith(QStringLiteral("--")) &&
            arg.contains(name))
            return u'-' + name;
    }
    return name.size() == 1 ? u'-' + name : QStringLiteral("--") + name;
}

// The value option at the end of `args` that has no value, if any.
QString OptionWithoutValue(const CommandDeclaration &decl, const QStringList &args)
{
    // Walks the words and skips the value after each value option. A value option in last place is
    // returned as written: ["f", "-o"] gives "-o". Words with "=" carry their value and are passed
    // over.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--")
            break;
        QString name;
        if (arg.startsWith(QStringLiteral("--")) && !arg.contains(u'='))
            name = arg.mid(2);
        else if (arg.startsWith(u'-') && arg.size() >= 2 && !arg.startsWith(QStringLiteral("--")))
            name = arg.right(1); // "-c" or the last of "-xc"
        const OptionDeclaration *o = name.isEmpty() ? nullptr : decl.FindOption(name);
        if (o && o->TakesValue()) {
            if (i + 1 >= args.size())
                return arg;
            ++i; // its value
        }
    }
    return {};
}

// The declared choice that `value` names in any case.
std::optional<QString> DeclaredChoice(const OptionDeclaration &o, const QString &value)
{
    // Matching ignores case, so "JSON" yields the declared "json".
    for (const QString &choice : o.Choices) {
        if (choice.compare(value, Qt::CaseInsensitive) == 0)
            return choice;
    }
    return std::nullopt;
}

// Why `value` does not suit the option, or an empty text.
QString CheckValue(const OptionDeclaration &o, const QString &value)
{
    switch (o.Kind) {
    case ValueKind::Number: {
        bool ok = false;
        // Text that is not a whole number fails like an out-of-range one. For example, --port
        // 70000 gives "--port takes a number from 1 to 65535, not "70000"".
        const qint64 n = value.toLongLong(&ok);
        if (ok && n >= o.Low && n <= o.High)
            return {};
        return QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"")
            .arg(o.Spelling())
            .arg(o.Low)
            .arg(o.High)
            .arg(value);
    }
    case ValueKind::Date:
        // Besides Qt accepting it as an ISO date, the text must be exactly ten characters long, so
        // only the zero-padded YYYY-MM-DD form passes.
        if (QDate::fromString(value, Qt::ISODate).isValid() && value.size() == 10)
            return {};
        return QStringLiteral("%1 needs a date as YYYY-MM-DD, not \"%2\"").arg(o.Spelling(), value);
    case ValueKind::Choice:
        if (DeclaredChoice(o, value))
            return {};
        return QStringLiteral("%1 takes %2, not \"%3\"")
            .arg(o.Spelling(), ChoiceList(o.Choices), value);
    case ValueKind::Text:
    case ValueKind::File:
    case ValueKind::Folder:
    case ValueKind::Interface:
    case ValueKind::DataFile:
        break;
    }
    return {};
}

QString ArgumentSynopsis(const CommandDeclaration &decl)
{
    QStringList parts;
    // Gives "FILE.hwb TEXT", or "[SRC]" when the argument is optional.
    for (const ArgumentDeclaration &a : decl.Arguments)
        parts << (a.Optional ? u'[' + a.Name + u']' : a.Name);
    return parts.join(u' ');
}

} // namespace

std::optional<CommandLine> CommandLine::Parse(const CommandDeclaration &decl,
                                              const QStringList &args, QString &error)
{
    QCommandLineParser parser;
    Prepare(parser, decl);
    // Qt takes the first list element as the program name, so one is put in front. Errors are
    // reported in this order: an unknown option, then a value option without its value, then Qt's
    // own text.
    if (!parser.parse(QStringList{QStringLiteral("tollbeam-cli")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            error = QStringLiteral("unknown option ") + AsWritten(unknown.first(), args);
        else if (const QString bare = OptionWithoutValue(decl, args); !bare.isEmpty())
            error = bare + QStringLiteral(" needs a value");
        else
            error = parser.errorText();
        return std::nullopt;
    }
    CommandLine line;
    line.m_decl = &decl;
    line.m_arguments = parser.positionalArguments();
    for (const OptionDeclaration &o : decl.Options) {
        if (!parser.isSet(o.Names.first())) {
            // For example, "bookmarks import needs --output FILE".
            if (o.Required) {
                error = QStringLiteral("%1 needs %2").arg(decl.Name, o.Spelling());
                if (o.TakesValue())
                    error += u' ' + o.ValueName.toUpper();
                return std::nullopt;
            }
            continue;
        }
        // A set flag is stored as one empty string. IsSet is then true, and Given returns that
        // empty string rather than nothing.
        QStringList values =
            o.TakesValue() ? parser.values(o.Names.first()) : QStringList{QString()};
        // A repeated option keeps every value, and each one is checked. A Choice value is
        // rewritten in place to its declared spelling.
        for (QString &value : values) {
            if (const QString problem = CheckValue(o, value); !problem.isEmpty()) {
                error = problem;
                return std::nullopt;
            }
            // A choice is taken in any case and kept as declared.
            if (o.Kind == ValueKind::Choice)
                value = *DeclaredChoice(o, value);
        }
        // Stored under every name, so IsSet("o") and IsSet("output") agree.
        for (const QString &name : o.Names)
            line.m_values.insert(name, values);
    }
    qsizetype required = 0;
    for (const ArgumentDeclaration &a : decl.Arguments)
        required += a.Optional ? 0 : 1;
    // The first argument not given is named; "bookmarks find" with one argument reports "TEXT is
    // missing".
    if (line.m_arguments.size() < required) {
        error = QStringLiteral("%1 is missing").arg(decl.Arguments[line.m_arguments.size()].Name);
        return std::nullopt;
    }
    // The first argument beyond the declared ones is named.
    if (line.m_arguments.size() > decl.Arguments.size()) {
        error = QStringLiteral("unexpected argument \"%1\"")
                    .arg(line.m_arguments[decl.Arguments.size()]);
        return std::nullopt;
    }
    return line;
}

bool CommandLine::IsSet(const QString &option) const
{
    // True only for declared options that appeared on the command line; a declared default does
    // not count.
    return m_values.contains(option);
}

// Returns the last given value, or the declared default, or an empty text, including for a name no
// option declares.
QString CommandLine::Value(const QString &option) const
{
    if (const auto given = Given(option))
        return *given;
    const OptionDeclaration *o = m_decl->FindOption(option);
    return o ? o->Default : QString();
}

std::optional<QString> CommandLine::Given(const QString &option) const
{
    const auto it = m_values.constFind(option);
    // Nothing is returned when the option was not given or has no stored value.
    if (it == m_values.constEnd() || it->isEmpty())
        return std::nullopt;
    return it->constLast();
}

qint64 CommandLine::Number(const QString &option, qint64 fallback) const
{
    const auto given = Given(option);
    // Given values already passed the range check in Parse; the fallback applies only when the
    // option is absent.
    return given ? given->toLongLong() : fallback;
}

std::optional<QDate> CommandLine::Date(const QString &option) const
{
    const auto given = Given(option);
    if (!given)
        return std::nullopt;
    // Parse already validated the date, so a given value yields a valid QDate.
    return QDate::fromString(*given, Qt::ISODate);
}

QString CommandLine::Format() const
{
    // A --json switch wins over --format. For commands that do not declare it, the declared
    // --format value or its default is returned.
    if (IsSet(QStringLiteral("json")))
        return QStringLiteral("json");
    return Value(QStringLiteral("format"));
}

QString CommandSynopsis(const CommandDeclaration &decl)
{
    // Required options are spelled out and all others collapse into one "[options]" at the end.
    // Bookmark import gives "bookmarks import [SRC] --output FILE [options]".
    QString line = decl.Name;
    if (const QString arguments = ArgumentSynopsis(decl); !arguments.isEmpty())
        line += u' ' + arguments;
    bool optional = false;
    for (const OptionDeclaration &o : decl.Options) {
        if (!o.Required) {
            optional = true;
            continue;
        }
        line += u' ' + o.Spelling();
        if (o.Kind == ValueKind::Choice)
            line += u' ' + o.Choices.join(u'|');
        else if (o.TakesValue())
            line += u' ' + o.ValueName.toUpper();
    }
    if (optional)
        line += QStringLiteral(" [options]");
    return line;
}

const QList<CommandDeclaration> &CommandDeclarations()
{
    // Built on the first call. The declaration order, group by group, is the order that help, the
    // man page and completion show. Returned pointers stay valid because the list never changes
    // afterwards.
    static const QList<CommandDeclaration> decls = [] {
        QList<CommandDeclaration> all;
        for (auto group :
             {DataFileCommands, TimingCommands, TariffCommands, CallLogCommands, UsageCommands,
              UsersCommands, ProbeCommands, BookmarkCommands, DncCommands, TimeDnsCommands})
            all += group();
        return all;
    }();
    return decls;
}

QList<const CommandDeclaration *> CommandsNamed(const QString &command)
{
    QList<const CommandDeclaration *> found;
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        // "bookmarks" matches every bookmarks command. A prefix such as "book" matches none,
        // because a space must follow the whole word.
        if (decl.Name == command || decl.Name.startsWith(command + u' '))
            found.append(&decl);
    }
    return found;
}

const CommandDeclaration *FindCommand(const QString &command, const QStringList &args)
{
    // The first matching declaration wins, tested either as the one word given or as that word
    // plus the first argument. For example, "bookmarks" with ["find", …] finds "bookmarks find".
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        if (decl.Name == command)
            return &decl;
        if (!args.isEmpty() && decl.Name == command + u' ' + args.first())
            return &decl;
    }
    return nullptr;
}

QString CommandUsage(const CommandDeclaration &decl)
{
    QCommandLineParser parser;
    Prepare(parser, decl);
    parser.setApplicationDescription(decl.Summary);
    // The generated text starts with a usage line naming the program as it
    // was called; ours names the command.
    QString help = parser.helpText();
    // Everything up to and including the first newline is dropped, which removes Qt's usage line.
    const qsizetype firstLineEnd = help.indexOf(u'\n');
    help.remove(0, firstLineEnd + 1);
    return QStringLiteral("Usage: tollbeam-cli [--data-dir DIR] [--config FILE] ") +
           CommandSynopsis(decl) + QStringLiteral("\n\n") + help;
}

QString GlobalUsage()
{
    QString text =
        QStringLiteral("Usage: tollbeam-cli [--data-dir DIR] [--config FILE] COMMAND [ARGS]\n"
                       "       tollbeam-cli help COMMAND\n"
                       "       tollbeam-cli COMMAND --help\n"
                       "\n"
                       "Options:\n");
    for (const OptionDeclaration &o : GlobalOptionDeclarations()) {
        QString names;
        for (const QString &name : o.Names)
            names += (names.isEmpty() ? QString() : QStringLiteral(", ")) +
                     (name.size() == 1 ? u'-' + name : QStringLiteral("--") + name);
        if (o.TakesValue())
            names += u' ' + o.ValueName.toUpper();
        // Names are padded to 16 columns.
        text += QStringLiteral("  ") + names.leftJustified(16) + u' ' + o.Description + u'\n';
    }
    text += QStringLiteral("\nCommands:\n");
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        const QString synopsis = CommandSynopsis(decl);
        // A synopsis longer than 32 characters puts its summary on the next line, indented 35
        // spaces to match the column of the others (2 + 32 + 1).
        text += QStringLiteral("  ") + synopsis.leftJustified(32) +
                (synopsis.size() > 32 ? QStringLiteral("\n") + QString(35, u' ') : QString(u' ')) +
                decl.Summary + u'\n';
    }
    return text;
}

bool AsksForHelp(const QStringList &args)
{
    // A "--help" or "-h" after "--" is an argument, not a request for help.
    for (const QString &arg : args) {
        if (arg == u"--")
            return false;
        if (arg == u"--help" || arg == u"-h")
            return true;
    }
    return false;
}

QList<OptionDeclaration> GlobalOptionDeclarations()
{
    using namespace CliDecl;
    return {Value({QStringLiteral("data-dir")}, QStringLiteral("keep the data files in DIR"),
                  QStringLiteral("dir"), ValueKind::Folder),
            Value({QStringLiteral("config")}, QStringLiteral("read and write the settings in FILE"),
                  QStringLiteral("file"), ValueKind::File),
            Value({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("print this text"),
                  QString()),
            Flag(QStringLiteral("version"), QStringLiteral("print the version"))};
}

GlobalOptions ParseGlobalOptions(const QStringList &args)
{
    GlobalOptions global;
    QCommandLineParser parser;
    // Options end at the command: what follows is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    for (const OptionDeclaration &o : GlobalOptionDeclarations())
        parser.addOption(ToQt(o));
    if (!parser.parse(QStringList{QStringLiteral("tollbeam-cli")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            global.Error = QStringLiteral("unknown option ") + AsWritten(unknown.first(), args);
        else // the only other fault: a value option at the end without its value
            global.Error = args.last() + QStringLiteral(" needs a value");
        return global;
    }
    // Each value is empty when its option was not given.
    global.DataDir = parser.value(QStringLiteral("data-dir"));
    global.ConfigFile = parser.value(QStringLiteral("config"));
    global.Help = parser.isSet(QStringLiteral("help"));
    global.Version = parser.isSet(QStringLiteral("version"));
    global.Rest = parser.positionalArguments();
    return global;
}
