/*
 * Implements the whois, dnc check and dnc export commands. Each handler checks its arguments first
 * and returns 2 on bad input before any lookup starts. whois and dnc check then build the whois
 * server set with LoadServers, which reads the configured servers and lets --server override them.
 * Each runs a nested QEventLoop until the asynchronous lookup signals that it has finished. dnc
 * check and dnc export read a .dnc domain list through ReadList and narrow its columns with
 * ApplyTlds. dnc check prints the results as CSV or JSON and, with -o, also writes the list file,
 * while dnc export emits the selected-domains report.
 */
#include "cli/commands.h"

#include "base/core/csvfield.h"
#include "base/dnc/availability.h"
#include "base/dnc/dncfile.h"
#include "base/dnc/dnclookup.h"
#include "base/dnc/domainname.h"
#include "base/dnc/whoisservers.h"
#include "base/platform/clock.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <array>

// Commands: whois, dnc check, dnc export.
namespace {

// The configured servers, with --server over everything.
bool LoadServers(const CliOptions &options, const QString &server, WhoisServers &servers,
                 QTextStream &err)
{
    // The workspace is built only to supply the data folder and settings store that the configured
    // server list is read from, and it is dropped when the function returns.
    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    QStringList problems;
    // Problems in the configured server list are not fatal: each goes to stderr as its own line,
    // and the function still succeeds unless --server is bad.
    servers = ConfiguredWhoisServers(work.Paths().DataDir, work.Store(), &problems);
    for (const QString &p : problems)
        err << "tollbeam-cli: " << p << "\n";
    // An empty --server keeps the configured servers. A value that does not parse fails the whole
    // command, and the caller returns status 2 rather than ignoring it.
    if (!server.isEmpty()) {
        const auto parsed = WhoisServer::Parse(server);
        if (!parsed) {
            err << "tollbeam-cli: --server: not a server: " << server << "\n";
            return false;
        }
        servers.SetOverride(parsed);
    }
    return true;
}

// Turns a DncResult value into the word used in both the CSV and the JSON output. Any other value
// becomes "-", the same placeholder the CSV uses for an unselected column.
QString ResultWord(int result)
{
    switch (result) {
    case DncResult::Available:
        return QStringLiteral("available");
    case DncResult::Taken:
        return QStringLiteral("taken");
    case DncResult::Error:
        return QStringLiteral("error");
    default:
        return QStringLiteral("-");
    }
}

// A server's text as it may reach a terminal: control characters other
// than tab, CR and LF (an escape sequence could rewrite the screen, set the
// window's title, ...) are shown as "?".
QString ShownOnTerminal(QString text)
{
    // Works on UTF-16 code units in place, replacing C0 controls below 0x20, DEL and the C1 range
    // up to 0x9f. For example, ESC (0x1b) becomes '?', while printable text, including non-ASCII
    // letters, is kept.
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u < 0xa0);
        if (control && u != u'\t' && u != u'\r' && u != u'\n')
            c = u'?';
    }
    return text;
}

int RunWhois(const CommandLine &line, const CliOptions &options, QTextStream &out, QTextStream &err)
{
    // A bad name is status 2 before any server list is read. Ace is the form that is sent to the
    // server and used to pick the top-level domain.
    const DomainNameCheck checked = DomainNames::Check(line.Argument(0));
    if (!checked.Ok()) {
        err << "tollbeam-cli: whois: " << checked.Problem << "\n";
        return 2;
    }
    WhoisServers servers;
    if (!LoadServers(options, line.Value(QStringLiteral("server")), servers, err))
        return 2;
    const QString name = checked.Ace;
    // The key is everything from the last dot, lowercased, so "shop.example.co.uk" gives ".uk". A
    // name without a dot gives an empty key, which yields the "No top-level domain" text when
    // ServerFor finds no server.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString tld = dot < 0 ? QString() : name.mid(dot).toLower();
    const WhoisServer server = servers.ServerFor(tld);

    Availability found;
    // With no server nothing is sent. The outcome is built as an Error so that it takes the same
    // printing path, and the same exit status 1, as a failed lookup.
    if (server.IsEmpty()) {
        found = {DncResult::Error,
                 tld.isEmpty() ? QStringLiteral("No top-level domain to look up.")
                               : QStringLiteral("No whois server is known for ") + tld + u'.'};
    } else {
        TPgWhois whois;
        // A literal IP address is set as an address so that no name resolution is needed; anything
        // else is given as a host name.
        if (QHostAddress().setAddress(server.Host))
            whois.SetHostIPAddress(server.Host);
        else
            whois.SetHostName(server.Host);
        whois.SetPort(server.Port);
        whois.SetRequest(name);
        // Query is asynchronous: the nested loop blocks here until Finished delivers the reply,
        // which the lambda copies out before quitting. The connection is made before Query so that
        // the reply cannot be missed.
        QEventLoop loop;
        WhoisReply reply;
        QObject::connect(&whois, &TPgWhois::Finished, &loop, [&](const WhoisReply &answer) {
            reply = answer;
            loop.quit();
        });
        whois.Query();
        loop.exec();
        // The not-found phrases are chosen per top-level domain, and they decide whether the reply
        // text reads as available or taken.
        found = ReadAvailability(reply, servers.NotFoundPhrases(tld));
    }
    // The server's text is sanitised before it is printed and gets a final newline if it lacks
    // one, so "result:" always starts its own line. Empty text gives the result line alone.
    QByteArray text = ShownOnTerminal(found.Text).toUtf8();
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    // Written raw so the UTF-8 bytes pass through unchanged. A write failure is recorded on the
    // stream and reported at the end of the program, not here.
    WriteRaw(out, text + "result: " + ResultWord(found.Result).toUtf8() + '\n');
    // Available and taken both return 0. Only an Error prints a stderr line, made from the first
    // line of the text sanitised and trimmed, and returns 1.
    if (found.Result != DncResult::Error)
        return 0;
    // A failed lookup is said where scripts look for failures too.
    err << "tollbeam-cli: whois: " << name << ": "
        << ShownOnTerminal(found.Text.section(u'\n', 0, 0)).trimmed() << "\n";
    return 1;
}

// The looked-up rows as JSON: one object per name with the result of each
// selected top-level domain.
QByteArray ResultsJson(const DomainList &list, const QList<int> &rows)
{
    // The order matches the Results array: .com, .net, .org, then the list's custom ending, which
    // may be empty.
    const std::array<QString, DncColumnCount> tlds{QStringLiteral(".com"), QStringLiteral(".net"),
                                                   QStringLiteral(".org"), list.CustomTld};
    QJsonArray names;
    for (int row : rows) {
        const rdncGridOutput &r = list.Row(row);
        QJsonObject results;
        for (int c = 0; c < DncColumnCount; ++c) {
            // Only a selected column with a non-empty ending appears. An unselected column, or a
            // selected custom column with no ending, is left out of the object instead of being
            // shown as "-" as in the CSV.
            if (list.Selected[size_t(c)] && !tlds[size_t(c)].isEmpty())
                results.insert(tlds[size_t(c)], ResultWord(r.Results[size_t(c)]));
        }
        // The objects follow the order of `rows`, which for dnc check is the order in which
        // RowDone reported the rows.
        names.append(
            QJsonObject{{QStringLiteral("name"), r.Name}, {QStringLiteral("results"), results}});
    }
    return QJsonDocument(names).toJson(QJsonDocument::Indented);
}

bool ReadList(const QString &path, DomainList &list, QTextStream &err)
{
    // There are three outcomes: an I/O error, a file that is not a domain list (Ok false), or
    // success. Success may come with records past the row limit dropped, which only warns.
    const DncReadResult read = ReadDncFile(path, list);
    if (!read.Error.isEmpty()) {
        err << "tollbeam-cli: cannot read " << path << ": " << read.Error << "\n";
        return false;
    }
    if (!read.Ok) {
        err << "tollbeam-cli: " << path << " is not a domain list\n";
        return false;
    }
    if (read.LeftOut > 0)
        err << "tollbeam-cli: " << path << ": " << read.LeftOut << " records past row "
            << DomainList::RowCount << " were left out\n";
    return true;
}

// --tlds .com,.org,.co.uk: the columns to use; a name other than .com, .net
// and .org is the custom top-level domain.
bool ApplyTlds(const QString &tlds, DomainList &list, QTextStream &err)
{
    // An empty --tlds keeps the selection the list was read with.
    if (tlds.isEmpty())
        return true;
    // A non-empty --tlds replaces the selection entirely: every column starts off and only the
    // named ones are turned on, so ".org" alone leaves .com and .net unselected.
    list.Selected = {false, false, false, false};
    for (const QString &item : tlds.split(u',', Qt::SkipEmptyParts)) {
        const QString t = item.trimmed().toLower();
        // The custom column is named by its ending itself; a word such as
        // "custom" would become the list's ending and be written to its file.
        if (!t.startsWith(u'.') || !DomainNames::Check(QStringLiteral("x") + t).Ok()) {
            err << "tollbeam-cli: --tlds: " << item.trimmed()
                << " is not a top-level domain; name the custom ending itself, e.g. .co.uk\n";
            return false;
        }
        // The item was lowercased above, so ".COM" still selects the .com column.
        const int column = t == u".com"   ? ComColumn
                           : t == u".net" ? NetColumn
                           : t == u".org" ? OrgColumn
                                          : CustomColumn;
        if (column == CustomColumn) {
            // Repeating the same custom ending, as in ".co.uk,.co.uk", is allowed, but a second,
            // different one fails. Because the selection was cleared, the first custom ending
            // named replaces any ending the file had.
            if (list.Selected[CustomColumn] && list.CustomTld != t) {
                err << "tollbeam-cli: --tlds: one custom top-level domain only\n";
                return false;
            }
            list.CustomTld = t;
        }
        list.Selected[size_t(column)] = true;
    }
    return true;
}

int RunDncCheck(const CommandLine &line, const CliOptions &options, QTextStream &out,
                QTextStream &err)
{
    // Both a bad list and a bad --tlds return 2 before any server is contacted.
    DomainList list;
    if (!ReadList(line.Argument(0), list, err) ||
        !ApplyTlds(line.Value(QStringLiteral("tlds")), list, err))
        return 2;
    WhoisServers servers;
    if (!LoadServers(options, line.Value(QStringLiteral("server")), servers, err))
        return 2;

    // RowDone collects each finished row index in completion order, and Finished ends the nested
    // loop. Both are connected before Run so that no signal is lost.
    DncLookup lookup(list, servers);
    QList<int> rows;
    QEventLoop loop;
    QObject::connect(&lookup, &DncLookup::RowDone, &loop, [&rows](int row) { rows << row; });
    QObject::connect(&lookup, &DncLookup::Finished, &loop, &QEventLoop::quit);
    // When Run returns false the loop is not entered and no rows are collected, so only the header
    // line is output. --all is passed on to look up every name.
    if (lookup.Run(line.IsSet(QStringLiteral("all"))))
        loop.exec();

    // The header's last column is the custom ending, CSV-quoted as needed, or the word "custom"
    // when there is none. All four result columns are always written, with "-" for an unselected
    // one.
    QByteArray csv =
        "name,.com,.net,.org," +
        (list.CustomTld.isEmpty() ? QByteArray("custom") : CsvField(list.CustomTld).toUtf8()) +
        '\n';
    for (int row : rows) {
        const rdncGridOutput &r = list.Row(row);
        csv += CsvField(r.Name).toUtf8();
        for (int c = 0; c < DncColumnCount; ++c)
            csv += ',' + (list.Selected[size_t(c)] ? ResultWord(r.Results[size_t(c)]).toUtf8()
                                                   : QByteArray("-"));
        csv += '\n';
    }
    // An empty value means no -o was given; IsStandardOutput tells "-" apart from a file name.
    const QString output = line.Value(QStringLiteral("output"));
    // With "-o -" the list itself goes to standard output, in place of the table.
    if (output.isEmpty() || !IsStandardOutput(output))
        WriteRaw(out, line.Format() == u"json" ? ResultsJson(list, rows) : csv);
    // With -o, the list with its results is written through EmitOutput, and its status (1 when the
    // file cannot be written) becomes the command's status.
    if (!output.isEmpty())
        return EmitOutput(DncFileBytes(list), output, out, err);
    return 0;
}

int RunDncExport(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    DomainList list;
    if (!ReadList(line.Argument(0), list, err) ||
        !ApplyTlds(line.Value(QStringLiteral("tlds")), list, err))
        return 2;
    // The report covers the columns selected after --tlds, and --available narrows it to pairs
    // found available. Without -o, EmitOutput writes to standard output.
    return EmitOutput(SelectedDomainsReport(list, line.IsSet(QStringLiteral("available"))),
                      line.Value(QStringLiteral("output")), out, err);
}

} // namespace

// The --tlds and --server declarations are built once and shared, so every command that uses them
// describes them the same way. dnc export takes no --server because it does no lookup.
QList<CommandDeclaration> DncCommands()
{
    using namespace CliDecl;
    const OptionDeclaration tlds =
        Value({QStringLiteral("tlds")},
              QStringLiteral("The top-level domains to look up, each with its leading dot, e.g. "
                             ".com,.org,.co.uk. The custom column is named by its ending (here "
                             ".co.uk), which becomes the list's custom ending; at most one ending "
                             "other than .com, .net and .org."),
              QStringLiteral("list"));
    const OptionDeclaration server = Server(QStringLiteral("the whois server"));
    return {
        {QStringLiteral("whois"),
         QStringLiteral("Ask the whois server of NAME's top-level domain."),
         {Argument(QStringLiteral("NAME"))},
         {server},
         RunWhois,
         {}},
        {QStringLiteral("dnc check"),
         QStringLiteral("Look up the ticked names of a domain list, as CSV."),
         {Argument(QStringLiteral("FILE.dnc"), ValueKind::File)},
         {tlds, server, Flag(QStringLiteral("all"), QStringLiteral("Look up every name.")),
          Format({QStringLiteral("csv"), QStringLiteral("json")}),
          Output(QStringLiteral("the list with its results"))},
         RunDncCheck,
         QStringLiteral("With -o - the list with its results goes to standard output in place "
                        "of the table.")},
        {QStringLiteral("dnc export"),
         QStringLiteral("The selected-domains report."),
         {Argument(QStringLiteral("FILE.dnc"), ValueKind::File)},
         {tlds,
          Flag(QStringLiteral("available"), QStringLiteral("Only the pairs found available.")),
          Output(QStringLiteral("the report"))},
         RunDncExport,
         {}},
    };
}
