/*
 * Holds the whois server for each top-level domain and the phrases by which servers report that a
 * name is free, and parses server texts. A WhoisServers starts from the built-in Defaults and
 * DefaultNotFound tables. LoadText, called through LoadFile, then changes entries line by line,
 * and SetOverride can name one server for every domain; ServerFor and NotFoundPhrases read the
 * result. ConfiguredWhoisServers applies these in order: table, configuration file, override.
 * TopLevelDomainOf picks the domain ending out of a custom entry, and ReferralServer picks a
 * server out of a referral reply.
 */
#include "base/dnc/whoisservers.h"

#include "base/core/fileread.h"
#include "base/core/settingsstore.h"
#include "base/core/shortstring.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>

namespace {

// One built-in row. WhoisTableEntries and the WhoisServers constructor both read the same rows, so
// the checker's list of domains and the server table always hold the same domains.
struct DefaultEntry
{
    const char *Tld;
    WhoisGroup Group;
    const char *Host; // today's registry server; "" when the registry runs none
};

// The registries' own servers as of this release. The domains of the first
// group no longer share one server, and some of them run none at all: those
// stay in the table with an empty server until whois-servers.conf names one.
constexpr DefaultEntry Defaults[] = {
    {".al", WhoisGroup::European, ""},
    {".az", WhoisGroup::European, ""},
    {".ba", WhoisGroup::European, ""},
    {".bg", WhoisGroup::European, "whois.register.bg"},
    {".by", WhoisGroup::European, "whois.cctld.by"},
    {".cy", WhoisGroup::European, ""},
    {".dz", WhoisGroup::European, "whois.nic.dz"},
    {".ee", WhoisGroup::European, "whois.tld.ee"},
    {".eg", WhoisGroup::European, ""},
    {".es", WhoisGroup::European, "whois.nic.es"},
    {".fi", WhoisGroup::European, "whois.fi"},
    {".fo", WhoisGroup::European, "whois.nic.fo"},
    {".gb", WhoisGroup::European, ""},
    {".ge", WhoisGroup::European, "whois.nic.ge"},
    {".gr", WhoisGroup::European, ""},
    {".hr", WhoisGroup::European, "whois.dns.hr"},
    {".hu", WhoisGroup::European, "whois.nic.hu"},
    {".il", WhoisGroup::European, "whois.isoc.org.il"},
    {".lt", WhoisGroup::European, "whois.domreg.lt"},
    {".lu", WhoisGroup::European, "whois.dns.lu"},
    {".lv", WhoisGroup::European, "whois.nic.lv"},
    {".ma", WhoisGroup::European, "whois.registre.ma"},
    {".md", WhoisGroup::European, "whois.nic.md"},
    {".mk", WhoisGroup::European, "whois.marnet.mk"},
    {".mt", WhoisGroup::European, ""},
    {".pl", WhoisGroup::European, "whois.dns.pl"},
    {".pt", WhoisGroup::European, "whois.dns.pt"},
    {".ro", WhoisGroup::European, "whois.rotld.ro"},
    {".si", WhoisGroup::European, "whois.register.si"},
    {".sk", WhoisGroup::European, "whois.sk-nic.sk"},
    {".sm", WhoisGroup::European, "whois.nic.sm"},
    {".su", WhoisGroup::European, "whois.tcinet.ru"},
    {".tn", WhoisGroup::European, "whois.ati.tn"},
    {".tr", WhoisGroup::European, "whois.trabis.gov.tr"},
    {".ua", WhoisGroup::European, "whois.ua"},
    {".va", WhoisGroup::European, ""},
    {".yu", WhoisGroup::European, ""},
    {".com", WhoisGroup::ComNetOrg, "whois.verisign-grs.com"},
    {".net", WhoisGroup::ComNetOrg, "whois.verisign-grs.com"},
    {".org", WhoisGroup::ComNetOrg, "whois.publicinterestregistry.org"},
    {".gs", WhoisGroup::FiveIslands, "whois.nic.gs"},
    {".ms", WhoisGroup::FiveIslands, "whois.nic.ms"},
    {".tc", WhoisGroup::FiveIslands, "whois.nic.tc"},
    {".tf", WhoisGroup::FiveIslands, "whois.nic.tf"},
    {".vg", WhoisGroup::FiveIslands, "whois.nic.vg"},
    {".int", WhoisGroup::IntUs, "whois.iana.org"},
    {".us", WhoisGroup::IntUs, "whois.nic.us"},
    {".ac", WhoisGroup::OwnServer, "whois.nic.ac"},
    {".am", WhoisGroup::OwnServer, "whois.amnic.net"},
    {".as", WhoisGroup::OwnServer, "whois.nic.as"},
    {".at", WhoisGroup::OwnServer, "whois.nic.at"},
    {".au", WhoisGroup::OwnServer, "whois.auda.org.au"},
    {".be", WhoisGroup::OwnServer, "whois.dns.be"},
    {".br", WhoisGroup::OwnServer, "whois.registro.br"},
    {".ca", WhoisGroup::OwnServer, "whois.cira.ca"},
    {".cc", WhoisGroup::OwnServer, "ccwhois.verisign-grs.com"},
    {".ch", WhoisGroup::OwnServer, "whois.nic.ch"},
    {".ck", WhoisGroup::OwnServer, ""},
    {".cn", WhoisGroup::OwnServer, "whois.cnnic.cn"},
    {".cx", WhoisGroup::OwnServer, "whois.nic.cx"},
    {".cz", WhoisGroup::OwnServer, "whois.nic.cz"},
    {".de", WhoisGroup::OwnServer, "whois.denic.de"},
    {".dk", WhoisGroup::OwnServer, "whois.punktum.dk"},
    {".edu", WhoisGroup::OwnServer, "whois.educause.edu"},
    {".fj", WhoisGroup::OwnServer, "www.whois.fj"},
    {".fr", WhoisGroup::OwnServer, "whois.nic.fr"},
    {".gov", WhoisGroup::OwnServer, "whois.nic.gov"},
    {".hk", WhoisGroup::OwnServer, "whois.hkirc.hk"},
    {".hm", WhoisGroup::OwnServer, "whois.registry.hm"},
    {".id", WhoisGroup::OwnServer, "whois.id"},
    {".ie", WhoisGroup::OwnServer, "whois.weare.ie"},
    {".is", WhoisGroup::OwnServer, "whois.isnic.is"},
    {".it", WhoisGroup::OwnServer, "whois.nic.it"},
    {".jp", WhoisGroup::OwnServer, "whois.jprs.jp"},
    {".ke", WhoisGroup::OwnServer, "whois.kenic.or.ke"},
    {".kg", WhoisGroup::OwnServer, "whois.kg"},
    {".kr", WhoisGroup::OwnServer, "whois.kr"},
    {".kz", WhoisGroup::OwnServer, "whois.nic.kz"},
    {".li", WhoisGroup::OwnServer, "whois.nic.li"},
    {".lk", WhoisGroup::OwnServer, "whois.nic.lk"},
    {".mil", WhoisGroup::OwnServer, ""},
    {".mx", WhoisGroup::OwnServer, "whois.mx"},
    {".nl", WhoisGroup::OwnServer, "whois.domain-registry.nl"},
    {".no", WhoisGroup::OwnServer, "whois.norid.no"},
    {".nu", WhoisGroup::OwnServer, "whois.iis.nu"},
    {".nz", WhoisGroup::OwnServer, "whois.irs.net.nz"},
    {".ru", WhoisGroup::OwnServer, "whois.tcinet.ru"},
    {".se", WhoisGroup::OwnServer, "whois.iis.se"},
    {".sg", WhoisGroup::OwnServer, "whois.sgnic.sg"},
    {".sh", WhoisGroup::OwnServer, "whois.nic.sh"},
    {".st", WhoisGroup::OwnServer, "whois.nic.st"},
    {".tj", WhoisGroup::OwnServer, "whois.nic.tj"},
    {".th", WhoisGroup::OwnServer, "whois.thnic.co.th"},
    {".to", WhoisGroup::OwnServer, "whois.tonic.to"},
    {".tw", WhoisGroup::OwnServer, "whois.twnic.net.tw"},
    {".uk", WhoisGroup::OwnServer, "whois.nic.uk"},
    {".ws", WhoisGroup::OwnServer, "whois.website.ws"},
    {".za", WhoisGroup::OwnServer, ""},
};

struct DefaultPhrases
{
    const char *Host;
    QStringList Phrases;
};

// How today's servers say that a name is not registered. A server without
// its own list is read with the common one.
QStringList CommonNotFound()
{
    return {QStringLiteral("No match for"),
            QStringLiteral("NOT FOUND"),
            QStringLiteral("Not found:"),
            QStringLiteral("No entries found"),
            QStringLiteral("No Data Found"),
            QStringLiteral("Status: free"),
            QStringLiteral("Status: AVAILABLE"),
            QStringLiteral("is available for registration"),
            QStringLiteral("This domain name has not been registered"),
            QStringLiteral("Domain not found")};
}

// Keyed by lower-case host, which is how NotFoundPhrases looks them up. A server listed here is
// read with its own phrases only, not with the common ones.
QHash<QString, QStringList> DefaultNotFound()
{
    return {
        {QStringLiteral("whois.verisign-grs.com"), {QStringLiteral("No match for")}},
        {QStringLiteral("ccwhois.verisign-grs.com"), {QStringLiteral("No match for")}},
        {QStringLiteral("whois.publicinterestregistry.org"),
         {QStringLiteral("NOT FOUND"), QStringLiteral("Domain not found")}},
        {QStringLiteral("whois.denic.de"), {QStringLiteral("Status: free")}},
        {QStringLiteral("whois.nic.uk"),
         {QStringLiteral("No match for"),
          QStringLiteral("This domain name has not been registered")}},
        {QStringLiteral("whois.nic.fr"), {QStringLiteral("No entries found")}},
        {QStringLiteral("whois.nic.it"), {QStringLiteral("Status:             AVAILABLE")}},
        {QStringLiteral("whois.domain-registry.nl"), {QStringLiteral("is free")}},
    };
}

} // namespace

// Three shapes are told apart. A leading "[" means a bracketed address with an optional ":port"
// after the "]". More than one colon means a bare IPv6 address, which can carry no port. Otherwise
// the first colon splits the host from the port. So "[::1]:4343" gives host "::1" on port 4343,
// and "2001:db8::1" gives that host on port 43.
std::optional<WhoisServer> WhoisServer::Parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    WhoisServer server;
    QString portText;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        server.Host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            portText = rest.mid(1);
        }
    } else if (t.count(u':') > 1) {
        server.Host = t; // a bare IPv6 address
    } else {
        const qsizetype colon = t.indexOf(u':');
        server.Host = colon < 0 ? t : t.left(colon);
        if (colon >= 0)
            portText = t.mid(colon + 1);
    }
    // Rejects "[]", ":43" and any host containing a blank.
    if (server.Host.isEmpty() || server.Host.contains(QRegularExpression(QStringLiteral("\\s"))))
        return std::nullopt;
    // portText stays null when there was no colon. A colon with nothing after it leaves an empty
    // text that fails to convert, so "host:" is refused; port 0 and values above 65535 are refused
    // as well.
    if (!portText.isNull()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return std::nullopt;
        server.Port = quint16(port);
    }
    return server;
}

QString WhoisServer::ToString() const
{
    // A host containing a colon is bracketed, and port 43 is left out, so the text parses back to
    // the same server. For example, {"::1", 4343} gives "[::1]:4343".
    const QString host = Host.contains(u':') ? u'[' + Host + u']' : Host;
    return Port == 43 ? host : host + u':' + QString::number(Port);
}

const QList<WhoisTableEntry> &WhoisTableEntries()
{
    // Built once, on the first call, in the order of Defaults.
    static const QList<WhoisTableEntry> entries = [] {
        QList<WhoisTableEntry> list;
        for (const DefaultEntry &e : Defaults)
            list.append({QString::fromLatin1(e.Tld), e.Group});
        return list;
    }();
    return entries;
}

WhoisServers::WhoisServers() : m_notFound(DefaultNotFound())
{
    // Every table domain gets an entry on port 43. A domain with an empty Host is present but has
    // no server; callers see it the same as a domain that is not in the table.
    for (const DefaultEntry &e : Defaults)
        m_servers.insert(QString::fromLatin1(e.Tld), {QString::fromLatin1(e.Host), 43});
}

QStringList WhoisServers::LoadFile(const QString &path)
{
    // A servers file is a few kilobytes; a device or a pipe is refused.
    const FileRead read = ReadRegularFile(path, 1024 * 1024);
    // A missing file yields no problems. Any other read failure yields its error text alone,
    // without a line number; the size limit is one MiB.
    if (read.Result == FileRead::Outcome::Missing)
        return {};
    if (!read.Ok())
        return {read.Error};
    return LoadText(DecodeText(read.Bytes));
}

QStringList WhoisServers::LoadText(const QString &text)
{
    // Compiled once for all calls. Both patterns see the trimmed line, so a CR before the newline
    // and any surrounding blanks are already gone.
    static const QRegularExpression notFoundLine(
        QStringLiteral("^not-found\\s+(\\S+)\\s*=\\s*(.+)$"));
    static const QRegularExpression serverLine(QStringLiteral("^(\\.\\S+)\\s*=\\s*(.*)$"));
    QStringList problems;
    const QStringList lines = text.split(u'\n');
    QSet<QString> phrasesSetHere;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (const auto m = notFoundLine.match(line); m.hasMatch()) {
            // Lower-cased because NotFoundPhrases looks hosts up in lower case; the phrase itself
            // keeps its case.
            const QString host = m.captured(1).toLower();
            // A file's phrases for a server replace the built-in ones.
            if (!phrasesSetHere.contains(host)) {
                // Only the first not-found line for a host in this text clears that host's list;
                // later lines for it add phrases, so three lines give three phrases. A later
                // LoadText call starts a new set and replaces the list again.
                m_notFound[host].clear();
                phrasesSetHere.insert(host);
            }
            m_notFound[host].append(m.captured(2).trimmed());
            continue;
        }
        if (const auto m = serverLine.match(line); m.hasMatch()) {
            const QString value = m.captured(2).trimmed();
            if (value.isEmpty()) {
                // An empty value removes the domain's server. The entry stays with an empty Host,
                // which also overrides a built-in server.
                m_servers.insert(m.captured(1), {});
                continue;
            }
            const auto server = WhoisServer::Parse(value);
            if (!server) {
                // Line numbers count from 1 and include blank and comment lines. The rejected line
                // changes nothing.
                problems.append(QStringLiteral("line %1: not a server: %2").arg(i + 1).arg(value));
                continue;
            }
            // The domain is used as written, without lower-casing, so ".DE" makes a key of its own
            // that a lookup for ".de" does not find.
            m_servers.insert(m.captured(1), *server);
            continue;
        }
        // Anything else is reported, including a domain line whose name lacks the leading dot.
        problems.append(QStringLiteral("line %1: not understood: %2").arg(i + 1).arg(line));
    }
    return problems;
}

QString WhoisServers::WhoisServerForTld(const QString &tld) const
{
    const auto it = m_servers.constFind(tld);
    // A table entry without a server also gives an empty text, since an empty Host on port 43
    // prints as empty.
    return it == m_servers.constEnd() ? QString() : it->ToString();
}

WhoisServer WhoisServers::ServerFor(const QString &tld) const
{
    // An empty domain gets no server even while an override is set. Any other domain, listed or
    // not, gets the override.
    if (tld.isEmpty())
        return {};
    if (m_override)
        return *m_override;
    return m_servers.value(tld);
}

QStringList WhoisServers::NotFoundPhrases(const QString &tld) const
{
    // One server asked for every name may be any registry's: every phrase
    // known is tried, so the answer does not depend on the name's ending.
    if (m_override) {
        // The common phrases come first, then each server's list in hash order. removeDuplicates
        // keeps the first occurrence of each phrase.
        QStringList all = CommonNotFound();
        for (auto it = m_notFound.constBegin(); it != m_notFound.constEnd(); ++it)
            all += *it;
        all.removeDuplicates();
        return all;
    }
    const QString host = m_servers.value(tld).Host.toLower();
    const auto it = m_notFound.constFind(host);
    // A domain without a server, or whose server has no list of its own, gets the common phrases.
    return it == m_notFound.constEnd() || host.isEmpty() ? CommonNotFound() : *it;
}

void WhoisServers::SetServer(const QString &tld, const WhoisServer &server)
{
    // Replaces any entry for the domain; an override set with SetOverride still takes precedence
    // in ServerFor.
    m_servers.insert(tld, server);
}

QString TopLevelDomainOf(const QString &customTld)
{
    // " Co.UK " gives ".uk", "uk" gives an empty text, and a trailing dot, as in "name.", gives
    // ".".
    const QString t = customTld.trimmed().toLower();
    const qsizetype dot = t.lastIndexOf(u'.');
    return dot < 0 ? QString() : t.mid(dot);
}

QString ReferralServer(const QString &reply)
{
    static const QRegularExpression refer(QStringLiteral("^refer:\\s*(\\S+)\\s*$"),
                                          QRegularExpression::MultilineOption |
                                              QRegularExpression::CaseInsensitiveOption);
    // CR is removed so that "$" with MultilineOption matches at each line end of a CR LF reply.
    // The first "refer:" line wins, whatever its case. A refer line with more than one word after
    // the colon does not match.
    const auto m = refer.match(QString(reply).remove(u'\r'));
    return m.hasMatch() ? m.captured(1) : QString();
}

WhoisServers ConfiguredWhoisServers(const QString &dataDir, const SettingsStore &store,
                                    QStringList *problems)
{
    WhoisServers servers;
    const QString fileName = store.Text(SettingsKeys::Whois::ServersFile);
    if (!fileName.isEmpty()) {
        // A relative name is taken inside dataDir; QDir::filePath returns an absolute name
        // unchanged.
        const QString path = QDir(dataDir).filePath(fileName);
        const QStringList found = servers.LoadFile(path);
        if (problems) {
            // Each problem is prefixed with the file's path. Without a problems list, the problems
            // are dropped.
            for (const QString &p : found)
                problems->append(path + QStringLiteral(": ") + p);
        }
    }
    // Read after the file but independent of it: the override takes the place of every domain's
    // server at lookup time and leaves the table unchanged.
    const QString override = store.Text(SettingsKeys::Whois::ServerOverride).trimmed();
    if (!override.isEmpty()) {
        // A bad override is reported, and no override is set.
        const auto server = WhoisServer::Parse(override);
        if (server)
            servers.SetOverride(server);
        else if (problems)
            problems->append(QStringLiteral("Whois/ServerOverride: not a server: ") + override);
    }
    return servers;
}
