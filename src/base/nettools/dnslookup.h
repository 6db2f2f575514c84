#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QTcpSocket;
class QUdpSocket;

// The record types the lookup offers; All asks for everything (ANY), and
// for the single types one by one when the server will not answer ANY.
enum class DnsType
{
    A,
    NS,
    CNAME,
    SOA,
    PTR,
    MX,
    AAAA,
    TXT,
    SRV,
    CAA,
    All,
};
inline constexpr DnsType DnsSingleTypes[] = {
    DnsType::A,  DnsType::NS,   DnsType::CNAME, DnsType::SOA, DnsType::PTR,
    DnsType::MX, DnsType::AAAA, DnsType::TXT,   DnsType::SRV, DnsType::CAA};
// Every type offered, in the order of the type list.
inline constexpr DnsType DnsOfferedTypes[] = {
    DnsType::A,    DnsType::NS,  DnsType::CNAME, DnsType::SOA, DnsType::PTR, DnsType::MX,
    DnsType::AAAA, DnsType::TXT, DnsType::SRV,   DnsType::CAA, DnsType::All};

// "A", "NS", ... "ALL" (the names of the type list, also the CLI's words).
QString DnsTypeName(DnsType type);
std::optional<DnsType> DnsTypeFromName(const QString &name);

// The section of a reply a record came from.
enum class DnsSection
{
    Answer,
    Authority,
    Additional,
};

struct DnsRecord
{
    DnsSection Section = DnsSection::Answer;
    // The record in zone-file form: name, TTL, class, type, data.
    QString Text;
};

struct DnsResult
{
    enum class Outcome
    {
        Answered,     // at least one answer record
        NoAnswer,     // the name exists but has no record of the type
        NxDomain,     // the name does not exist
        Refused,      // the server refused (or failed) the question
        TimedOut,     // no reply within the time-out
        NoSuchServer, // the name server's name did not resolve or is malformed
        BadName,      // the domain is no valid name
        Failed,       // anything else (a malformed reply, a socket error)
        Cancelled,
    };
    Outcome Result = Outcome::Failed;
    // The name asked for (for PTR of an address: the reverse name).
    QString QueryName;
    // Words for a failure (the resolver's or socket's text).
    QString Detail;
    QList<DnsRecord> Records;
    // The server refused ANY and the six types were asked one by one.
    bool AnyFellBack = false;
    // A reply came truncated over UDP and was asked again over TCP.
    bool UsedTcp = false;

    int AnswerCount() const;
};
Q_DECLARE_METATYPE(DnsResult)

// What one reply from a name server says, as read from its wire form.
struct DnsReply
{
    int Rcode = 0;
    // An answer to ANY that is no real answer (empty, or only HINFO).
    bool AnyDeclined = false;
    // The records of the answer, authority and additional sections, in
    // order, without EDNS's OPT pseudo-record.
    QList<DnsRecord> Records;
};

// The reply in `wire`, or nothing when it is no well-formed DNS message.
std::optional<DnsReply> ReadDnsReply(const QByteArray &wire);

// Why a lookup gave no answer, in plain words ("" when it answered).
QString DescribeDnsFailure(const DnsResult &result, DnsType type);

// The name a PTR question asks for: an IPv4 or IPv6 address becomes its
// in-addr.arpa / ip6.arpa name; anything else stays as it is.
QString ReverseLookupName(const QString &name);

// The name server to use when none is given: the first "nameserver" of
// resolv.conf (`path`), else 127.0.0.1.
QString SystemNameServer(const QString &path = QStringLiteral("/etc/resolv.conf"));

// One lookup at a chosen name server ("HOST", "HOST:PORT", "[V6]:PORT", or
// a bare address): UDP, again over TCP when the reply is truncated. All on
// the event loop; Finished comes exactly once per Start (also on Cancel).
class DnsLookup : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 10000;
    static constexpr int MaxReplyBytes = 65535;

    explicit DnsLookup(QObject *parent = nullptr);
    ~DnsLookup() override;

    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }
    bool Busy() const { return m_busy; }

    void Start(const QString &name, DnsType type, const QString &server);
    void Cancel();

Q_SIGNALS:
    void Finished(const DnsResult &result);

private:
    void Later(std::function<void()> step);
    void Resolved(const QHostAddress &address);
    void SendQuery();
    void ReadUdp();
    void ReadTcp();
    void Reply(const QByteArray &wire);
    void NextStep();
    void Fail(DnsResult::Outcome outcome, const QString &detail = {});
    void Conclude();
    void DropSockets();

    QUdpSocket *m_udp = nullptr;
    QTcpSocket *m_tcp = nullptr;
    QTimer m_timer;
    QHostAddress m_address;
    quint16 m_port = 53;
    int m_lookupId = -1;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_busy = false;
    // Bumped at every Start, so a step queued for an earlier lookup is dropped.
    int m_generation = 0;

    // The questions still to ask (ldns type numbers) and the one on the wire.
    QList<int> m_steps;
    int m_type = 0;
    quint16 m_id = 0;
    QByteArray m_query;
    QByteArray m_tcpBuffer;
    DnsResult m_result;
    bool m_sawNxDomain = false;
};
