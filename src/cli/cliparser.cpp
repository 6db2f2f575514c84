#include "cli/cliparser.h"

#include <QCommandLineParser>

namespace {
QCommandLineOption Value(const QStringList &names, const QString &description,
                         const QString &valueName)
{
    return QCommandLineOption(names, description, valueName);
}
QCommandLineOption Flag(const QString &name, const QString &description)
{
    return QCommandLineOption(name, description);
}
QCommandLineOption Output(const QString &what)
{
    return Value({QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("Write %1 to <file>.").arg(what), QStringLiteral("file"));
}
QList<QCommandLineOption> CallLogFilters()
{
    return {Value({QStringLiteral("from")}, QStringLiteral("First day (YYYY-MM-DD)."),
                  QStringLiteral("date")),
            Value({QStringLiteral("to")}, QStringLiteral("Last day (YYYY-MM-DD)."),
                  QStringLiteral("date")),
            Value({QStringLiteral("provider")}, QStringLiteral("Only this provider's entries."),
                  QStringLiteral("name")),
            Value({QStringLiteral("user")}, QStringLiteral("Only this user's entries."),
                  QStringLiteral("name"))};
}
QCommandLineOption Server(const QString &what)
{
    return Value({QStringLiteral("server")}, QStringLiteral("Ask %1 <host[:port]>.").arg(what),
                 QStringLiteral("host"));
}

QList<CommandDeclaration> MakeDeclarations()
{
    using L = QList<QCommandLineOption>;
    QList<CommandDeclaration> decls;
    decls.append({QStringLiteral("init"),
                  {},
                  QStringLiteral("Prepare the data folder as a first start does."),
                  {}});
    decls.append({QStringLiteral("dump"),
                  QStringLiteral("FILE"),
                  QStringLiteral("Print a data file as JSON (Providers.data, Log.data, "
                                 "Tariffs.data, Alerts.data, Users.data)."),
                  {Flag(QStringLiteral("all"), QStringLiteral("Print every slot."))}});
    decls.append({QStringLiteral("tariff-at"),
                  QStringLiteral("\"YYYY-MM-DD HH:MM:SS\""),
                  QStringLiteral("The tariff in force at that moment."),
                  {}});
    decls.append(
        {QStringLiteral("simulate"),
         {},
         QStringLiteral("Time and price one session on a simulated clock."),
         {Value({QStringLiteral("start")},
                QStringLiteral("Start at <moment> (YYYY-MM-DD HH:MM:SS)."),
                QStringLiteral("moment")),
          Value({QStringLiteral("seconds")}, QStringLiteral("Run for <n> seconds."),
                QStringLiteral("n")),
          Value({QStringLiteral("provider")}, QStringLiteral("The session's provider."),
                QStringLiteral("name")),
          Value({QStringLiteral("user")}, QStringLiteral("The signed-in user."),
                QStringLiteral("name")),
          Value({QStringLiteral("tick-ms")}, QStringLiteral("Milliseconds between ticks."),
                QStringLiteral("ms")),
          Value({QStringLiteral("counter-start")},
                QStringLiteral("Start value of the millisecond counter."), QStringLiteral("c")),
          Value({QStringLiteral("rx-bytes")},
                QStringLiteral("The session receives <n> bytes, spread evenly over it."),
                QStringLiteral("n")),
          Value({QStringLiteral("tx-bytes")},
                QStringLiteral("The session sends <n> bytes, spread evenly over it."),
                QStringLiteral("n")),
          Flag(QStringLiteral("commit"), QStringLiteral("Save the session in the data folder."))}});
    decls.append({QStringLiteral("tariffs export"),
                  {},
                  QStringLiteral("Write the tariff table as JSON."),
                  {Value({QStringLiteral("o")}, QStringLiteral("Write the JSON to <file>."),
                         QStringLiteral("file"))}});
    decls.append({QStringLiteral("tariffs import"),
                  QStringLiteral("FILE"),
                  QStringLiteral("Add the tariffs of a JSON file."),
                  {}});
    decls.append({QStringLiteral("report"),
                  {},
                  QStringLiteral("The call-log report."),
                  CallLogFilters() + L{Output(QStringLiteral("the report"))}});
    decls.append({QStringLiteral("log"),
                  {},
                  QStringLiteral("The call-log entries for spreadsheets and scripts."),
                  L{Value({QStringLiteral("format")}, QStringLiteral("csv or json."),
                          QStringLiteral("format"))} +
                      CallLogFilters() + L{Output(QStringLiteral("the entries"))}});
    decls.append(
        {QStringLiteral("usage"),
         {},
         QStringLiteral("Time, cost and data volume per day or per billing period."),
         {Value({QStringLiteral("days")}, QStringLiteral("The last <n> days (default 31)."),
                QStringLiteral("n")),
          Value({QStringLiteral("months")},
                QStringLiteral("The last <n> months; a provider's billing periods start on its "
                               "allowance's start day."),
                QStringLiteral("n")),
          Value({QStringLiteral("provider")}, QStringLiteral("Only this provider."),
                QStringLiteral("name")),
          Value({QStringLiteral("end")}, QStringLiteral("Last day (YYYY-MM-DD, default today)."),
                QStringLiteral("date")),
          Value({QStringLiteral("format")}, QStringLiteral("text, csv or json."),
                QStringLiteral("format")),
          Output(QStringLiteral("the figures"))}});
    decls.append({QStringLiteral("counters"),
                  QStringLiteral("[IFACE]"),
                  QStringLiteral("An interface's byte counters as the timer reads them (the "
                                 "default route's unless named)."),
                  {Flag(QStringLiteral("json"), QStringLiteral("Print JSON."))}});
    decls.append({QStringLiteral("users report"),
                  {},
                  QStringLiteral("The users report."),
                  {Output(QStringLiteral("the report"))}});
    const QCommandLineOption wait =
        Value({QStringLiteral("W")}, QStringLiteral("Wait up to <seconds> for each reply."),
              QStringLiteral("seconds"));
    const QCommandLineOption json = Flag(QStringLiteral("json"), QStringLiteral("Print JSON."));
    decls.append({QStringLiteral("ping"),
                  QStringLiteral("HOST"),
                  QStringLiteral("Echo requests with time-to-live 1..N until HOST answers."),
                  {Value({QStringLiteral("c")}, QStringLiteral("At most <n> requests."),
                         QStringLiteral("n")),
                   wait, json}});
    decls.append({QStringLiteral("trace"),
                  QStringLiteral("HOST"),
                  QStringLiteral("The route to HOST, at most 64 hops."),
                  {Value({QStringLiteral("s")}, QStringLiteral("<size> bytes of echo data."),
                         QStringLiteral("size")),
                   wait, json}});
    decls.append({QStringLiteral("bookmarks dump"),
                  QStringLiteral("FILE.hwb"),
                  QStringLiteral("Print a bookmark file as JSON."),
                  {}});
    decls.append({QStringLiteral("bookmarks resave"),
                  QStringLiteral("IN.hwb"),
                  QStringLiteral("Load and save a bookmark file as the manager does."),
                  {Output(QStringLiteral("the bookmark file"))}});
    decls.append({QStringLiteral("bookmarks find"),
                  QStringLiteral("FILE.hwb TEXT"),
                  QStringLiteral("Bookmarks whose name, address or description hold TEXT."),
                  {}});
    decls.append(
        {QStringLiteral("bookmarks import"),
         QStringLiteral("[SRC]"),
         QStringLiteral("A browser's bookmarks as a new bookmark file (SRC: a file, a "
                        "folder or a profile folder; the default one when left out)."),
         {Flag(QStringLiteral("netscape"), QStringLiteral("An HTML bookmark file.")),
          Flag(QStringLiteral("opera"), QStringLiteral("An Opera hotlist (.adr).")),
          Flag(QStringLiteral("folder"),
               QStringLiteral("A Favorites folder of .url and .desktop links.")),
          Flag(QStringLiteral("firefox"), QStringLiteral("A Firefox profile.")),
          Flag(QStringLiteral("chromium"), QStringLiteral("A Chromium or Chrome profile.")),
          Output(QStringLiteral("the bookmark file"))}});
    decls.append({QStringLiteral("bookmarks export"),
                  QStringLiteral("IN.hwb"),
                  QStringLiteral("A bookmark file as HTML that browsers import."),
                  {Flag(QStringLiteral("netscape"), QStringLiteral("As an HTML bookmark file.")),
                   Output(QStringLiteral("the HTML file"))}});
    decls.append({QStringLiteral("bookmarks capture"),
                  {},
                  QStringLiteral("The page a running browser shows (url<TAB>title)."),
                  {Value({QStringLiteral("browser")}, QStringLiteral("firefox, chromium or opera."),
                         QStringLiteral("name")),
                   Value({QStringLiteral("port")},
                         QStringLiteral("The browser's remote debugging port on 127.0.0.1."),
                         QStringLiteral("n"))}});
    decls.append({QStringLiteral("whois"),
                  QStringLiteral("NAME"),
                  QStringLiteral("Ask the whois server of NAME's top-level domain."),
                  {Server(QStringLiteral("the whois server"))}});
    const QCommandLineOption tlds =
        Value({QStringLiteral("tlds")},
              QStringLiteral("Top-level domains (.com,.net,.org,CUSTOM)."), QStringLiteral("list"));
    decls.append({QStringLiteral("dnc check"),
                  QStringLiteral("FILE.dnc"),
                  QStringLiteral("Look up the ticked names of a domain list, as CSV."),
                  {tlds, Server(QStringLiteral("the whois server")),
                   Flag(QStringLiteral("all"), QStringLiteral("Look up every name.")),
                   Output(QStringLiteral("the list with its results"))}});
    decls.append(
        {QStringLiteral("dnc export"),
         QStringLiteral("FILE.dnc"),
         QStringLiteral("The selected-domains report."),
         {tlds,
          Flag(QStringLiteral("available"), QStringLiteral("Only the pairs found available.")),
          Output(QStringLiteral("the report"))}});
    decls.append({QStringLiteral("daytime"),
                  QStringLiteral("HOST[:PORT]"),
                  QStringLiteral("Ask a daytime (or NTP) server for the time."),
                  {Flag(QStringLiteral("ntp"), QStringLiteral("Ask an NTP server (SNTP).")),
                   Flag(QStringLiteral("set"), QStringLiteral("Set the clock from the reply."))}});
    decls.append(
        {QStringLiteral("dns"),
         QStringLiteral("NAME"),
         QStringLiteral("Look a name up at a name server."),
         {Value({QStringLiteral("type")}, QStringLiteral("A, NS, CNAME, SOA, PTR, MX or ALL."),
                QStringLiteral("type")),
          Server(QStringLiteral("the name server"))}});
    return decls;
}

// A parser for one command's declared options; single-dash words are whole
// option names ("-o", "-W").
void Prepare(QCommandLineParser &parser, const CommandDeclaration &decl)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(decl.Options);
}

} // namespace

QString CommandSynopsis(const CommandDeclaration &decl)
{
    QString line = decl.Name;
    if (!decl.Arguments.isEmpty())
        line += u' ' + decl.Arguments;
    if (!decl.Options.isEmpty())
        line += QStringLiteral(" [options]");
    return line;
}

const QList<CommandDeclaration> &CommandDeclarations()
{
    static const QList<CommandDeclaration> decls = MakeDeclarations();
    return decls;
}

QList<const CommandDeclaration *> CommandsNamed(const QString &command)
{
    QList<const CommandDeclaration *> found;
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        if (decl.Name == command || decl.Name.startsWith(command + u' '))
            found.append(&decl);
    }
    return found;
}

const CommandDeclaration *FindCommand(const QString &command, const QStringList &args)
{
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
                       "Options:\n"
                       "  --data-dir DIR   keep the data files in DIR\n"
                       "  --config FILE    read and write the settings in FILE\n"
                       "  -h, --help       print this text\n"
                       "  --version        print the version\n"
                       "\n"
                       "Commands:\n");
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        const QString synopsis = CommandSynopsis(decl);
        text += QStringLiteral("  ") + synopsis.leftJustified(32) +
                (synopsis.size() > 32 ? QStringLiteral("\n") + QString(35, u' ') : QString(u' ')) +
                decl.Summary + u'\n';
    }
    return text;
}

QString UnknownOption(const CommandDeclaration &decl, const QStringList &args)
{
    QCommandLineParser parser;
    Prepare(parser, decl);
    parser.parse(QStringList{QStringLiteral("tollbeam-cli")} + args);
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return {};
    // Name it as it was written.
    const QString name = unknown.first();
    for (const QString &arg : args) {
        if (arg == u'-' + name || arg == QStringLiteral("--") + name ||
            arg.startsWith(QStringLiteral("--") + name + u'='))
            return arg;
    }
    return name.size() == 1 ? u'-' + name : QStringLiteral("--") + name;
}

bool AsksForHelp(const QStringList &args)
{
    for (const QString &arg : args) {
        if (arg == u"--")
            return false;
        if (arg == u"--help" || arg == u"-h")
            return true;
    }
    return false;
}

GlobalOptions ParseGlobalOptions(const QStringList &args)
{
    GlobalOptions global;
    QCommandLineParser parser;
    // Options end at the command: what follows is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("dir"));
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("file"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({dataDir, config, help, version});
    if (!parser.parse(QStringList{QStringLiteral("tollbeam-cli")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString name = unknown.first();
            global.Error = QStringLiteral("unknown option ") +
                           (name.size() == 1 ? u'-' + name : QStringLiteral("--") + name);
        } else {
            // The only other fault: a value option at the end without its value.
            global.Error = args.last() + QStringLiteral(" needs a value");
        }
        return global;
    }
    global.DataDir = parser.value(dataDir);
    global.ConfigFile = parser.value(config);
    global.Help = parser.isSet(help);
    global.Version = parser.isSet(version);
    global.Rest = parser.positionalArguments();
    return global;
}
