#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A whois server: host name or address, and port.
struct WhoisServer
{
    QString Host;
    quint16 Port = 43;

    bool IsEmpty() const { return Host.trimmed().isEmpty(); }
    // "host", "host:port", "[v6]:port" or a bare IPv6 address; nothing for
    // an empty text or a bad port.
    static std::optional<WhoisServer> Parse(const QString &text);
    QString ToString() const;
    bool operator==(const WhoisServer &) const = default;
};

// How the top-level domains of the table were first grouped by server.
enum class WhoisGroup
{
    European,    // 37 domains once answered by the European regional registry
    ComNetOrg,   // .com, .net, .org
    FiveIslands, // .gs, .ms, .tc, .tf, .vg
    IntUs,       // .int, .us
    OwnServer,   // 51 domains, each with a server of its own
};

struct WhoisTableEntry
{
    QString Tld; // lower case, leading dot
    WhoisGroup Group;
};

// The 98 top-level domains of the checker, in their groups.
const QList<WhoisTableEntry> &WhoisTableEntries();

// The whois server of each top-level domain, with today's registry servers
// as defaults, changed by the lines of whois-servers.conf:
//   .tld = host[:port]
//   not-found host = phrase      (a reply saying the name is free)
// and, for every domain, by one override server (a whois proxy, or a local
// server in tests).
class WhoisServers
{
public:
    WhoisServers();

    // Reads the lines of a configuration file; lines it cannot use are
    // returned as "line N: reason" and change nothing. A missing file is
    // not an error.
    QStringList LoadFile(const QString &path);
    QStringList LoadText(const QString &text);
    void SetOverride(const std::optional<WhoisServer> &server) { m_override = server; }
    const std::optional<WhoisServer> &Override() const { return m_override; }

    // The server of the table for exactly this top-level domain (lower case,
    // leading dot); empty when the table has none. The override is not used.
    QString WhoisServerForTld(const QString &tld) const;
    // The server to ask: the override when one is set, else the table's. Empty
    // for a domain without one (and for an empty domain).
    WhoisServer ServerFor(const QString &tld) const;
    // The phrases by which the table's server for this domain says a name is
    // free; with an override, every phrase known (the one server asked may
    // be any registry's).
    QStringList NotFoundPhrases(const QString &tld) const;
    // Sets or replaces one domain's server.
    void SetServer(const QString &tld, const WhoisServer &server);

    // The server that names the whois server of a top-level domain (its
    // "refer:" line), asked only when the user allows it.
    WhoisServer Referral{QStringLiteral("whois.iana.org"), 43};

private:
    QHash<QString, WhoisServer> m_servers;
    QHash<QString, QStringList> m_notFound; // by host, lower case
    std::optional<WhoisServer> m_override;
};

// The top-level domain a custom entry asks about: from its last "." to the
// end, lower case (".uk" for ".co.uk"); empty when there is no dot.
QString TopLevelDomainOf(const QString &customTld);

// The server named by the "refer:" line of a referral reply, or empty.
QString ReferralServer(const QString &reply);

class SettingsStore;
// The servers as the program uses them: the table, the data folder's
// configuration file (setting Whois/ServersFile) and the override (setting
// Whois/ServerOverride). Lines or an override that cannot be used are added
// to `problems`.
WhoisServers ConfiguredWhoisServers(const QString &dataDir, const SettingsStore &store,
                                    QStringList *problems = nullptr);
