#include "cli/commands.h"

#include "base/dnc/availability.h"
#include "base/dnc/dncfile.h"
#include "base/dnc/dnclookup.h"
#include "base/dnc/whoisservers.h"
#include "base/platform/clock.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTextStream>

// Commands: whois NAME [--server HOST[:PORT]];
// dnc check FILE.dnc [--tlds LIST] [--server HOST[:PORT]] [--all] [-o OUT.dnc];
// dnc export FILE.dnc [--tlds LIST] [--available] -o OUT.txt.
namespace {

struct DncArgs
{
    QString File;
    QString Output;
    QString Server;
    QString Tlds;
    bool All = false;
    bool Available = false;
};

// Reads the options a command allows; false after telling what is wrong.
bool ParseArgs(const QString &command, const QStringList &args, const QStringList &allowed,
               DncArgs &parsed, QTextStream &err)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool takesValue =
            a == u"-o" || a == u"--output" || a == u"--server" || a == u"--tlds";
        if (!a.startsWith(u'-')) {
            if (!parsed.File.isEmpty()) {
                err << "tollbeam-cli: " << command << ": one name only, not also " << a << "\n";
                return false;
            }
            parsed.File = a;
            continue;
        }
        if (!allowed.contains(a)) {
            err << "tollbeam-cli: " << command << ": unknown argument " << a << "\n";
            return false;
        }
        if (takesValue && i + 1 >= args.size()) {
            err << "tollbeam-cli: " << a << " needs a value\n";
            return false;
        }
        if (a == u"-o" || a == u"--output")
            parsed.Output = args[++i];
        else if (a == u"--server")
            parsed.Server = args[++i];
        else if (a == u"--tlds")
            parsed.Tlds = args[++i];
        else if (a == u"--all")
            parsed.All = true;
        else if (a == u"--available")
            parsed.Available = true;
    }
    if (parsed.File.isEmpty()) {
        err << "tollbeam-cli: " << command << " needs a name\n";
        return false;
    }
    return true;
}

// The configured servers, with --server over everything.
bool LoadServers(const CliOptions &options, const QString &server, WhoisServers &servers,
                 QTextStream &err)
{
    SystemClock clock;
    Workspace work(MakeEnvironment(options), clock);
    QStringList problems;
    servers = ConfiguredWhoisServers(work.Paths().DataDir, work.Store(), &problems);
    for (const QString &p : problems)
        err << "tollbeam-cli: " << p << "\n";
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

int RunWhois(const QStringList &args, const CliOptions &options, QTextStream &out, QTextStream &err)
{
    DncArgs a;
    if (!ParseArgs(QStringLiteral("whois"), args, {QStringLiteral("--server")}, a, err))
        return 2;
    WhoisServers servers;
    if (!LoadServers(options, a.Server, servers, err))
        return 2;
    const QString name = a.File.trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString tld = dot < 0 ? QString() : name.mid(dot).toLower();
    const WhoisServer server = servers.ServerFor(tld);

    Availability found;
    if (server.IsEmpty()) {
        found = {DncResult::Error,
                 tld.isEmpty() ? QStringLiteral("No top-level domain to look up.")
                               : QStringLiteral("No whois server is known for ") + tld + u'.'};
    } else {
        TPgWhois whois;
        if (QHostAddress().setAddress(server.Host))
            whois.SetHostIPAddress(server.Host);
        else
            whois.SetHostName(server.Host);
        whois.SetPort(server.Port);
        whois.SetRequest(name);
        QEventLoop loop;
        QString reply;
        QObject::connect(&whois, &TPgWhois::Finished, &loop, [&](const QString &text) {
            reply = text;
            loop.quit();
        });
        whois.Query();
        loop.exec();
        found = ReadAvailability(reply, servers.NotFoundPhrases(tld));
    }
    QByteArray text = found.Text.toUtf8();
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    WriteRaw(out, text + "result: " + ResultWord(found.Result).toUtf8() + '\n');
    return found.Result == DncResult::Error ? 1 : 0;
}

bool ReadList(const QString &path, DomainList &list, QTextStream &err)
{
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
    if (tlds.isEmpty())
        return true;
    list.Selected = {false, false, false, false};
    for (const QString &item : tlds.split(u',', Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        const int column = t == u".com"   ? ComColumn
                           : t == u".net" ? NetColumn
                           : t == u".org" ? OrgColumn
                                          : CustomColumn;
        if (column == CustomColumn) {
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

int RunDncCheck(const QStringList &args, const CliOptions &options, QTextStream &out,
                QTextStream &err)
{
    DncArgs a;
    if (!ParseArgs(QStringLiteral("dnc check"), args,
                   {QStringLiteral("--tlds"), QStringLiteral("--server"), QStringLiteral("--all"),
                    QStringLiteral("-o"), QStringLiteral("--output")},
                   a, err))
        return 2;
    DomainList list;
    if (!ReadList(a.File, list, err) || !ApplyTlds(a.Tlds, list, err))
        return 2;
    WhoisServers servers;
    if (!LoadServers(options, a.Server, servers, err))
        return 2;

    DncLookup lookup(list, servers);
    QList<int> rows;
    QEventLoop loop;
    QObject::connect(&lookup, &DncLookup::RowDone, &loop, [&rows](int row) { rows << row; });
    QObject::connect(&lookup, &DncLookup::Finished, &loop, &QEventLoop::quit);
    if (lookup.Run(a.All))
        loop.exec();

    QByteArray csv = "name,.com,.net,.org," +
                     (list.CustomTld.isEmpty() ? QByteArray("custom") : list.CustomTld.toUtf8()) +
                     '\n';
    for (int row : rows) {
        const rdncGridOutput &r = list.Row(row);
        csv += r.Name.toUtf8();
        for (int c = 0; c < DncColumnCount; ++c)
            csv += ',' + (list.Selected[size_t(c)] ? ResultWord(r.Results[size_t(c)]).toUtf8()
                                                   : QByteArray("-"));
        csv += '\n';
    }
    WriteRaw(out, csv);
    if (!a.Output.isEmpty()) {
        const SaveResult saved = WriteDncFile(a.Output, list);
        if (!saved.Ok) {
            err << "tollbeam-cli: cannot write " << a.Output << ": " << saved.Error << "\n";
            return 2;
        }
    }
    return 0;
}

int RunDncExport(const QStringList &args, QTextStream &err)
{
    DncArgs a;
    if (!ParseArgs(QStringLiteral("dnc export"), args,
                   {QStringLiteral("--tlds"), QStringLiteral("--available"), QStringLiteral("-o"),
                    QStringLiteral("--output")},
                   a, err))
        return 2;
    if (a.Output.isEmpty()) {
        err << "tollbeam-cli: dnc export needs -o OUT.txt\n";
        return 2;
    }
    DomainList list;
    if (!ReadList(a.File, list, err) || !ApplyTlds(a.Tlds, list, err))
        return 2;
    const SaveResult saved = WriteSelectedDomainsReport(a.Output, list, a.Available);
    if (!saved.Ok) {
        err << "tollbeam-cli: cannot write " << a.Output << ": " << saved.Error << "\n";
        return 2;
    }
    return 0;
}

} // namespace

int RunDncCommand(const QString &command, const QStringList &args, const CliOptions &options,
                  QTextStream &out, QTextStream &err)
{
    if (command == u"whois")
        return RunWhois(args, options, out, err);
    if (command != u"dnc")
        return NotMine;
    if (!args.isEmpty() && args.first() == u"check")
        return RunDncCheck(args.mid(1), options, out, err);
    if (!args.isEmpty() && args.first() == u"export")
        return RunDncExport(args.mid(1), err);
    err << "tollbeam-cli: dnc needs a subcommand: dnc check FILE.dnc ... | dnc export FILE.dnc "
           "...\n";
    return 2;
}
