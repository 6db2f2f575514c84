/*
 * Asks one DNS question of a chosen name server, building and reading packets with ldns. Start
 * checks the name and the server and resolves the server's name unless it is already an address;
 * Resolved then binds a UDP socket. SendQuery asks for the type at the head of m_steps under a
 * fresh random ID. Replies are matched on port and ID, and a truncated one is asked again over
 * TCP. Reply merges the records and falls back from ANY to the single types when the server
 * declines it. Each lookup ends once, through Fail or Conclude, which drop the sockets and emit
 * Finished.
 */
#include "base/nettools/dnslookup.h"

#include "base/nettools/daytimereading.h"
#include "base/platform/directsocket.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

#include <ldns/ldns.h>

#include <memory>

namespace {

// Deleters that let unique_ptr release ldns packets and names.
struct PacketFree
{
    void operator()(ldns_pkt *p) const { ldns_pkt_free(p); }
};
struct RdfFree
{
    void operator()(ldns_rdf *r) const { ldns_rdf_deep_free(r); }
};
using PacketPtr = std::unique_ptr<ldns_pkt, PacketFree>;
using RdfPtr = std::unique_ptr<ldns_rdf, RdfFree>;

int LdnsType(DnsType type)
{
    switch (type) {
    case DnsType::A:
        return LDNS_RR_TYPE_A;
    case DnsType::NS:
        return LDNS_RR_TYPE_NS;
    case DnsType::CNAME:
        return LDNS_RR_TYPE_CNAME;
    case DnsType::SOA:
        return LDNS_RR_TYPE_SOA;
    case DnsType::PTR:
        return LDNS_RR_TYPE_PTR;
    case DnsType::MX:
        return LDNS_RR_TYPE_MX;
    case DnsType::AAAA:
        return LDNS_RR_TYPE_AAAA;
    case DnsType::TXT:
        return LDNS_RR_TYPE_TXT;
    case DnsType::SRV:
        return LDNS_RR_TYPE_SRV;
    case DnsType::CAA:
        return LDNS_RR_TYPE_CAA;
    case DnsType::All:
        return LDNS_RR_TYPE_ANY;
    }
    // Reached only for a value outside the enum.
    return LDNS_RR_TYPE_A;
}

RdfPtr NameOf(const QString &name)
{
    QByteArray text = name.trimmed().toUtf8();
    // Empty text or text with a space is no name. Otherwise a trailing dot makes the name
    // absolute: "example.org" becomes "example.org.".
    if (text.isEmpty() || text.contains(' '))
        return nullptr;
    if (!text.endsWith('.'))
        text += '.';
    // A null result from ldns also means the name is not valid, which is how Start tests it.
    return RdfPtr(ldns_dname_new_frm_str(text.constData()));
}

QString RrText(const ldns_rr *rr)
{
    char *text = ldns_rr2str(rr);
    if (!text)
        return {};
    QString s = QString::fromUtf8(text).trimmed();
    // The text comes from ldns allocated with malloc, so it is released with free.
    free(text);
    return s;
}

QString RcodeName(int rcode)
{
    switch (rcode) {
    case LDNS_RCODE_FORMERR:
        return QStringLiteral("FORMERR");
    case LDNS_RCODE_SERVFAIL:
        return QStringLiteral("SERVFAIL");
    case LDNS_RCODE_NOTIMPL:
        // LDNS_RCODE_NOTIMPL is shown as "NOTIMP"; a code not listed shows its number, as in
        // "RCODE 9".
        return QStringLiteral("NOTIMP");
    case LDNS_RCODE_REFUSED:
        return QStringLiteral("REFUSED");
    default:
        return QStringLiteral("RCODE %1").arg(rcode);
    }
}

// A reply to ANY that is no real answer: empty, or the one HINFO record of
// servers that no longer answer ANY in full.
bool AnyDeclined(const ldns_pkt *pkt)
{
    const ldns_rr_list *answer = ldns_pkt_answer(pkt);
    const size_t n = answer ? ldns_rr_list_rr_count(answer) : 0;
    if (n == 0)
        return true;
    for (size_t i = 0; i < n; ++i) {
        // Any record other than HINFO makes the reply a real answer.
        if (ldns_rr_get_type(ldns_rr_list_rr(answer, i)) != LDNS_RR_TYPE_HINFO)
            return false;
    }
    return true;
}

} // namespace

std::optional<DnsReply> ReadDnsReply(const QByteArray &wire)
{
    ldns_pkt *raw = nullptr;
    // Any ldns parse failure gives nothing, which Reply reports as a malformed reply.
    if (ldns_wire2pkt(&raw, reinterpret_cast<const uint8_t *>(wire.constData()),
                      size_t(wire.size())) != LDNS_STATUS_OK ||
        !raw)
        return std::nullopt;
    PacketPtr pkt(raw);
    DnsReply reply;
    reply.Rcode = ldns_pkt_get_rcode(pkt.get());
    reply.AnyDeclined = AnyDeclined(pkt.get());
    // The records keep the packet's order: answer, then authority, then additional.
    const std::pair<DnsSection, ldns_rr_list *> sections[] = {
        {DnsSection::Answer, ldns_pkt_answer(pkt.get())},
        {DnsSection::Authority, ldns_pkt_authority(pkt.get())},
        {DnsSection::Additional, ldns_pkt_additional(pkt.get())},
    };
    for (const auto &[section, list] : sections) {
        const size_t n = list ? ldns_rr_list_rr_count(list) : 0;
        for (size_t i = 0; i < n; ++i) {
            const ldns_rr *rr = ldns_rr_list_rr(list, i);
            // OPT is the EDNS pseudo-record, which carries no data about the name.
            if (ldns_rr_get_type(rr) == LDNS_RR_TYPE_OPT)
                continue;
            const QString text = RrText(rr);
            // A record that ldns cannot print is dropped.
            if (!text.isEmpty())
                reply.Records.append({section, text});
        }
    }
    return reply;
}

QString DnsTypeName(DnsType type)
{
    switch (type) {
    case DnsType::A:
        return QStringLiteral("A");
    case DnsType::NS:
        return QStringLiteral("NS");
    case DnsType::CNAME:
        return QStringLiteral("CNAME");
    case DnsType::SOA:
        return QStringLiteral("SOA");
    case DnsType::PTR:
        return QStringLiteral("PTR");
    case DnsType::MX:
        return QStringLiteral("MX");
    case DnsType::AAAA:
        return QStringLiteral("AAAA");
    case DnsType::TXT:
        return QStringLiteral("TXT");
    case DnsType::SRV:
        return QStringLiteral("SRV");
    case DnsType::CAA:
        return QStringLiteral("CAA");
    case DnsType::All:
        return QStringLiteral("ALL");
    }
    return {};
}

std::optional<DnsType> DnsTypeFromName(const QString &name)
{
    // Only the names of DnsOfferedTypes are found, in any letter case.
    for (DnsType t : DnsOfferedTypes) {
        if (name.compare(DnsTypeName(t), Qt::CaseInsensitive) == 0)
            return t;
    }
    return std::nullopt;
}

int DnsResult::AnswerCount() const
{
    int n = 0;
    for (const DnsRecord &r : Records)
        n += r.Section == DnsSection::Answer ? 1 : 0;
    return n;
}

QString DescribeDnsFailure(const DnsResult &result, DnsType type)
{
    using Outcome = DnsResult::Outcome;
    switch (result.Result) {
    case Outcome::Answered:
        return {};
    case Outcome::NoAnswer:
        return DnsLookup::tr("The name exists but has no %1 record.").arg(DnsTypeName(type));
    case Outcome::NxDomain:
        return DnsLookup::tr("NXDOMAIN: the domain does not exist.");
    case Outcome::Refused:
        return DnsLookup::tr("The name server refused the question (%1).").arg(result.Detail);
    case Outcome::TimedOut:
        return DnsLookup::tr("The name server did not answer (%1).").arg(result.Detail);
    case Outcome::NoSuchServer:
        return DnsLookup::tr("No such name server: %1.").arg(result.Detail);
    case Outcome::BadName:
        return DnsLookup::tr("The domain is not a valid name.");
    case Outcome::Cancelled:
        return DnsLookup::tr("The lookup was cancelled.");
    case Outcome::Failed:
        break;
    }
    // Failed, and any value not listed above, gets the generic text with its detail.
    return DnsLookup::tr("The lookup failed: %1.").arg(result.Detail);
}

QString ReverseLookupName(const QString &name)
{
    const QString text = name.trimmed();
    const QHostAddress address(text);
    // Only a whole dotted quad is an IPv4 address here ("192.0.2" is a name).
    static const QRegularExpression quad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (address.protocol() == QAbstractSocket::IPv4Protocol && quad.match(text).hasMatch()) {
        const quint32 v4 = address.toIPv4Address();
        return QStringLiteral("%1.%2.%3.%4.in-addr.arpa.")
            .arg(v4 & 0xff)
            .arg((v4 >> 8) & 0xff)
            .arg((v4 >> 16) & 0xff)
            .arg(v4 >> 24);
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol && text.contains(u':')) {
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        QString reverse;
        // The name runs from the last byte to the first, each byte giving its low nibble and then
        // its high one. For "::1" the name starts "1.0." and continues with 30 more zero labels
        // before "ip6.arpa.".
        for (int i = 15; i >= 0; --i) {
            reverse += QString::number(v6[i] & 0xf, 16) + u'.';
            reverse += QString::number(v6[i] >> 4, 16) + u'.';
        }
        return reverse + QStringLiteral("ip6.arpa.");
    }
    // Anything else, a host name included, is asked as it stands.
    return name.trimmed();
}

QString SystemNameServer(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            // simplified folds tabs and runs of spaces, so "nameserver\t::1" still matches.
            const QString line = QString::fromUtf8(file.readLine()).simplified();
            if (line.startsWith(QLatin1String("nameserver "))) {
                const QString address = line.section(u' ', 1, 1);
                // The first line with a parseable address wins. An IPv6 address is put in brackets
                // so that SplitHostPort can read it.
                if (!QHostAddress(address).isNull())
                    return address.contains(u':') ? u'[' + address + u']' : address;
            }
        }
    }
    // With no readable file or no usable line, the local host is asked.
    return QStringLiteral("127.0.0.1");
}

DnsLookup::DnsLookup(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        Fail(DnsResult::Outcome::TimedOut,
             tr("no reply within %1 seconds").arg(m_timeoutMs / 1000.0));
    });
}

DnsLookup::~DnsLookup()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

void DnsLookup::Start(const QString &name, DnsType type, const QString &server)
{
    // A running lookup ends as Cancelled, with Finished, before the new one starts.
    if (m_busy)
        Cancel();
    ++m_generation;
    m_busy = true;
    m_result = DnsResult();
    m_sawNxDomain = false;
    // For PTR an address becomes its reverse name; any other name is only trimmed.
    m_result.QueryName = type == DnsType::PTR ? ReverseLookupName(name) : name.trimmed();
    // The first step is the requested type alone, ANY included.
    m_steps = {LdnsType(type)};

    QString host;
    if (!NameOf(m_result.QueryName)) {
        // Reported on the event loop, like every other end.
        Later([this] { Fail(DnsResult::Outcome::BadName, tr("not a valid domain name")); });
        return;
    }
    // A name server defaults to port 53.
    if (!SplitHostPort(server, host, m_port, 53)) {
        Later([this] { Fail(DnsResult::Outcome::NoSuchServer, tr("not a name server address")); });
        return;
    }
    // The timer starts before the server's name is looked up, so the time-out covers that too.
    // SendQuery restarts it for each question.
    m_timer.start(m_timeoutMs);
    const QHostAddress address(host);
    if (!address.isNull()) {
        Later([this, address] { Resolved(address); });
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) {
        m_lookupId = -1;
        // A lookup that was cancelled or ended meanwhile ignores the answer.
        if (!m_busy)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            Fail(DnsResult::Outcome::NoSuchServer, info.errorString());
            return;
        }
        // The first address is used and the others are ignored.
        Resolved(info.addresses().constFirst());
    });
}

void DnsLookup::Later(std::function<void()> step)
{
    // Only for the lookup still running: a step queued for an earlier one is
    // dropped.
    const int generation = m_generation;
    QTimer::singleShot(0, this, [this, generation, step = std::move(step)] {
        if (m_busy && m_generation == generation)
            step();
    });
}

void DnsLookup::Cancel()
{
    if (m_busy)
        Fail(DnsResult::Outcome::Cancelled);
}

void DnsLookup::Resolved(const QHostAddress &address)
{
    m_address = address;
    m_udp = new QUdpSocket(this);
    UseNoProxy(*m_udp);
    connect(m_udp, &QUdpSocket::readyRead, this, &DnsLookup::ReadUdp);
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    // The socket is bound to any local address of the server's family, on a port the system picks.
    if (!m_udp->bind(v6 ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4, 0)) {
        Fail(DnsResult::Outcome::Failed, m_udp->errorString());
        return;
    }
    SendQuery();
}

void DnsLookup::SendQuery()
{
    // The type asked is always the head of m_steps; NextStep removes it once it is answered.
    m_type = m_steps.constFirst();
    RdfPtr name = NameOf(m_result.QueryName);
    PacketPtr pkt(
        ldns_pkt_query_new(name.release(), ldns_rr_type(m_type), LDNS_RR_CLASS_IN, LDNS_RD));
    if (!pkt) {
        Fail(DnsResult::Outcome::Failed, tr("cannot build the question"));
        return;
    }
    // Each question gets a new ID, so ReadUdp skips a late reply to an earlier step.
    m_id = quint16(QRandomGenerator::global()->bounded(65536));
    ldns_pkt_set_id(pkt.get(), m_id);
    uint8_t *wire = nullptr;
    size_t size = 0;
    if (ldns_pkt2wire(&wire, pkt.get(), &size) != LDNS_STATUS_OK) {
        Fail(DnsResult::Outcome::Failed, tr("cannot build the question"));
        return;
    }
    // The wire form is kept so that a truncated reply can send the same bytes again over TCP.
    m_query = QByteArray(reinterpret_cast<const char *>(wire), qsizetype(size));
    free(wire);
    m_timer.start(m_timeoutMs);
    // A short write counts as a failure.
    if (m_udp->writeDatagram(m_query, m_address, m_port) != m_query.size())
        Fail(DnsResult::Outcome::Failed, m_udp->errorString());
}

void DnsLookup::ReadUdp()
{
    while (m_udp && m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram(MaxReplyBytes);
        // Twelve bytes make the fixed DNS header, and its first two hold the ID. While a TCP retry
        // runs, UDP datagrams are skipped.
        const QByteArray data = datagram.data();
        // Only the server's reply to the question on the wire counts.
        if (datagram.senderPort() != m_port || data.size() < 12 ||
            qFromBigEndian<quint16>(data.constData()) != m_id || m_tcp)
            continue;
        // The TC flag in the third header byte marks an answer cut down to fit the datagram.
        const bool truncated = (quint8(data.at(2)) & 0x02) != 0;
        if (!truncated) {
            // Reply may send the next step on this same socket, and the loop then reads on,
            // skipping datagrams with the old ID. The loop stops once Fail or Conclude has dropped
            // the socket.
            Reply(data);
            continue;
        }
        // Truncated: the same question again over TCP.
        m_result.UsedTcp = true;
        m_tcpBuffer.clear();
        m_tcp = new QTcpSocket(this);
        UseNoProxy(*m_tcp);
        connect(m_tcp, &QTcpSocket::connected, this, [this] {
            // A DNS message over TCP carries a two-byte big-endian length first.
            QByteArray framed(2, '\0');
            qToBigEndian<quint16>(quint16(m_query.size()), framed.data());
            m_tcp->write(framed + m_query);
        });
        connect(m_tcp, &QTcpSocket::readyRead, this, &DnsLookup::ReadTcp);
        connect(m_tcp, &QTcpSocket::errorOccurred, this, [this] {
            if (m_tcp)
                Fail(DnsResult::Outcome::Failed, m_tcp->errorString());
        });
        m_tcp->connectToHost(m_address, m_port);
    }
}

void DnsLookup::ReadTcp()
{
    if (!m_tcp)
        return;
    // No more than the length prefix plus MaxReplyBytes is read in all.
    m_tcpBuffer += m_tcp->read(2 + MaxReplyBytes - m_tcpBuffer.size());
    if (m_tcpBuffer.size() < 2)
        return;
    // A prefix of 0x01 0x2C means 300 bytes, so the message is complete once the buffer holds 302;
    // bytes past that are ignored.
    const int length = qFromBigEndian<quint16>(m_tcpBuffer.constData());
    if (m_tcpBuffer.size() < 2 + length)
        return;
    const QByteArray wire = m_tcpBuffer.mid(2, length);
    // The TCP socket is dropped before Reply, so the next step goes out over UDP and its reply is
    // accepted there again.
    QTcpSocket *tcp = m_tcp;
    m_tcp = nullptr;
    tcp->disconnect(this);
    tcp->abort();
    tcp->deleteLater();
    Reply(wire);
}

void DnsLookup::Reply(const QByteArray &wire)
{
    const std::optional<DnsReply> reply = ReadDnsReply(wire);
    if (!reply) {
        Fail(DnsResult::Outcome::Failed, tr("the server's reply is malformed"));
        return;
    }
    const int rcode = reply->Rcode;
    const bool any = m_type == LDNS_RR_TYPE_ANY;
    // ANY counts as declined on REFUSED, NOTIMP or FORMERR, or on a NOERROR answer that is empty
    // or holds only HINFO.
    if (any &&
        (rcode == LDNS_RCODE_REFUSED || rcode == LDNS_RCODE_NOTIMPL ||
         rcode == LDNS_RCODE_FORMERR || (rcode == LDNS_RCODE_NOERROR && reply->AnyDeclined))) {
        // The server will not answer ANY: ask for the single types instead.
        m_result.AnyFellBack = true;
        m_steps.clear();
        for (DnsType t : DnsSingleTypes)
            m_steps.append(LdnsType(t));
        // SendQuery is used rather than NextStep because the steps were just replaced and their
        // head is the first single type. m_type is never ANY again, so the fallback happens only
        // once.
        SendQuery();
        return;
    }
    if (rcode != LDNS_RCODE_NOERROR && rcode != LDNS_RCODE_NXDOMAIN) {
        // One of the six types refused leaves the others to ask.
        if (m_result.AnyFellBack) {
            NextStep();
            return;
        }
        // Outside the fallback, such a code ends the lookup, for example with "SERVFAIL".
        Fail(DnsResult::Outcome::Refused, RcodeName(rcode));
        return;
    }
    // Duplicates are dropped by section and text, both across the steps and within one reply.
    QSet<QString> seen;
    for (const DnsRecord &r : std::as_const(m_result.Records))
        seen.insert(QString::number(int(r.Section)) + r.Text);
    for (const DnsRecord &r : reply->Records) {
        const QString key = QString::number(int(r.Section)) + r.Text;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        m_result.Records.append(r);
    }
    if (rcode == LDNS_RCODE_NXDOMAIN) {
        // A name that does not exist has no record of any other type either.
        m_sawNxDomain = true;
        // With the steps cleared, NextStep concludes at once.
        m_steps.clear();
    }
    NextStep();
}

void DnsLookup::NextStep()
{
    if (!m_steps.isEmpty())
        m_steps.removeFirst();
    if (m_steps.isEmpty()) {
        Conclude();
        return;
    }
    SendQuery();
}

void DnsLookup::Fail(DnsResult::Outcome outcome, const QString &detail)
{
    // Only the first end counts, and the records gathered so far stay in the result.
    if (!m_busy)
        return;
    m_result.Result = outcome;
    m_result.Detail = detail;
    m_busy = false;
    DropSockets();
    Q_EMIT Finished(m_result);
}

void DnsLookup::Conclude()
{
    if (!m_busy)
        return;
    // Answer records decide first, so NXDOMAIN is reported only when no answer was gathered.
    if (m_result.AnswerCount() > 0)
        m_result.Result = DnsResult::Outcome::Answered;
    else if (m_sawNxDomain)
        m_result.Result = DnsResult::Outcome::NxDomain;
    else
        m_result.Result = DnsResult::Outcome::NoAnswer;
    m_busy = false;
    DropSockets();
    Q_EMIT Finished(m_result);
}

void DnsLookup::DropSockets()
{
    m_timer.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    // The signals are cut before abort, so abort's error or disconnect signals never reach this
    // object. deleteLater is used because this may run inside one of the sockets' own handlers.
    for (QAbstractSocket *socket :
         {static_cast<QAbstractSocket *>(m_udp), static_cast<QAbstractSocket *>(m_tcp)}) {
        if (!socket)
            continue;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_udp = nullptr;
    m_tcp = nullptr;
}
