#include "cli/commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {
void PrintUsage(QTextStream &out)
{
    out << "Usage: tollbeam-cli [--data-dir DIR] [--config FILE] COMMAND [ARGS]\n"
           "\n"
           "Commands:\n"
           "  init                       prepare the data folder as a first start does\n"
           "  dump FILE [--all]          print a data file as JSON (Providers.data, Log.data,\n"
           "                             Tariffs.data, Alerts.data, Users.data)\n"
           "  tariff-at \"YYYY-MM-DD HH:MM:SS\"\n"
           "                             the tariff in force at that moment\n"
           "  simulate --start \"YYYY-MM-DD HH:MM:SS\" --seconds N [--provider NAME]\n"
           "           [--user NAME] [--tick-ms MS] [--counter-start C] [--commit]\n"
           "                             time and price one session on a simulated clock\n"
           "  tariffs export [-o FILE]   write the tariff table as JSON\n"
           "  tariffs import FILE        add the tariffs of a JSON file\n"
           "  report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--provider NAME] [--user NAME]\n"
           "         [-o FILE]           the call-log report\n"
           "  log --format csv|json [same filters] [-o FILE]\n"
           "                             the call-log entries for spreadsheets and scripts\n"
           "  users report [-o FILE]     the users report\n"
           "  ping HOST [-c N] [-W SECONDS] [--json]\n"
           "                             echo requests with time-to-live 1..N until HOST answers\n"
           "  trace HOST [-s SIZE] [-W SECONDS] [--json]\n"
           "                             the route to HOST, at most 64 hops\n"
           "  bookmarks dump FILE.hwb    print a bookmark file as JSON\n"
           "  bookmarks resave IN.hwb -o OUT.hwb\n"
           "                             load and save a bookmark file as the manager does\n"
           "  bookmarks find FILE.hwb TEXT\n"
           "                             bookmarks whose name, address or description hold TEXT\n"
           "  whois NAME [--server HOST[:PORT]]\n"
           "                             ask the whois server of NAME's top-level domain\n"
           "  dnc check FILE.dnc [--tlds .com,.net,.org,CUSTOM] [--server HOST[:PORT]]\n"
           "            [--all] [-o OUT.dnc]\n"
           "                             look up the ticked names (--all: every name), CSV\n"
           "  dnc export FILE.dnc [--tlds LIST] [--available] -o OUT.txt\n"
           "                             the selected-domains report\n"
           "  daytime HOST[:PORT] [--ntp] [--set]\n"
           "                             ask a daytime (or, with --ntp or ntp://HOST, an NTP)\n"
           "                             server for the time; --set sets the clock from it\n"
           "  dns NAME [--type A|NS|CNAME|SOA|PTR|MX|ALL] [--server HOST[:PORT]]\n"
           "                             look a name up at a name server\n";
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Tollbeam"));

    QTextStream out(stdout);
    QTextStream err(stderr);

    CliOptions options;
    QStringList args = QCoreApplication::arguments().mid(1);
    while (!args.isEmpty() && args.first().startsWith(u"--")) {
        const QString option = args.takeFirst();
        if (option == u"--help") {
            PrintUsage(out);
            return 0;
        }
        if ((option == u"--data-dir" || option == u"--config") && args.isEmpty()) {
            err << "tollbeam-cli: " << option << " needs a value\n";
            return 2;
        }
        if (option == u"--data-dir")
            options.DataDir = args.takeFirst();
        else if (option == u"--config")
            options.ConfigFile = args.takeFirst();
        else {
            err << "tollbeam-cli: unknown option " << option << "\n";
            return 2;
        }
    }
    if (args.isEmpty()) {
        PrintUsage(err);
        return 2;
    }
    const QString command = args.takeFirst();
    return RunCommand(command, args, options, out, err);
}
