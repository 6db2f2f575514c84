/*
 * Runs a dnsmasq process on a loopback port of its own and provides a small UDP relay that refuses
 * ANY questions, both as test fixtures. Start writes the fixed options followed by the test's
 * lines into a file in a fresh temporary folder, launches dnsmasq in the foreground and waits
 * until its TCP port accepts a connection. The process is stopped when the fixture is destroyed.
 * The relay forwards every other query from its front socket through its back socket to a backend
 * port, and passes the backend's replies to the client that last sent a forwarded query.
 */
#include "support/dnsmasqfixture.h"

#include "support/processes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

namespace {

// A port free for both UDP and TCP on loopback just now.
quint16 FreePort()
{
    // Binds UDP to port 0 to get a port from the system, then checks that TCP can listen on the
    // same number. Both sockets close on return, so the port is known free only at that moment.
    // After 20 failed attempts the result is 0, which Start treats as failure.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QUdpSocket udp;
        if (!udp.bind(QHostAddress::LocalHost, 0))
            continue;
        QTcpServer tcp;
        if (tcp.listen(QHostAddress::LocalHost, udp.localPort()))
            return udp.localPort();
    }
    return 0;
}

} // namespace

DnsmasqFixture::~DnsmasqFixture()
{
    StopProcess(m_process);
}

QStringList DnsmasqFixture::ExampleZone()
{
    return {
        QStringLiteral("host-record=www.example.test,192.0.2.10,2001:db8::10"),
        QStringLiteral("txt-record=example.test,\"v=spf1 -all\""),
        QStringLiteral("srv-host=_sip._udp.example.test,sip.example.test,5060,10,20"),
        // CAA 0 issue "ca.example.test"
        QStringLiteral("dns-rr=example.test,257,0005697373756563612e6578616d706c652e74657374"),
        QStringLiteral("host-record=ns1.example.test,192.0.2.53"),
        QStringLiteral("mx-host=example.test,mail.example.test,10"),
        QStringLiteral("cname=web.example.test,www.example.test"),
        QStringLiteral("auth-server=ns1.example.test,lo"),
        QStringLiteral("auth-zone=example.test,192.0.2.0/24,2001:db8::/64"),
        QStringLiteral("auth-soa=2026121601,hostmaster.example.test,1200,120,604800"),
    };
}

bool DnsmasqFixture::Start(const QStringList &lines, QString &why)
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"));
    // dnsmasq often lives in an sbin folder that is not on the user's PATH, so those folders are
    // searched next.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(
            QStringLiteral("dnsmasq"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty()) {
        why = QStringLiteral("dnsmasq is not installed (package dnsmasq-base)");
        return false;
    }
    // Replacing the folder removes any one from an earlier Start; QTemporaryDir deletes its folder
    // when destroyed.
    m_dir = std::make_unique<QTemporaryDir>();
    m_port = FreePort();
    if (!m_dir->isValid() || m_port == 0) {
        why = QStringLiteral("no temporary folder or free port for dnsmasq");
        return false;
    }
    const QString config = m_dir->filePath(QStringLiteral("dnsmasq.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        why = QStringLiteral("cannot write the dnsmasq configuration");
        return false;
    }
    // The fixed options come first and the test's lines after them: this port, loopback only, no
    // upstream servers and no hosts file.
    QStringList all = {
        QStringLiteral("port=%1").arg(m_port),
        QStringLiteral("listen-address=127.0.0.1"),
        QStringLiteral("bind-interfaces"),
        QStringLiteral("no-resolv"),
        QStringLiteral("no-hosts"),
        QStringLiteral("no-poll"),
        QStringLiteral("pid-file="),
    };
    all += lines;
    file.write((all.join(u'\n') + u'\n').toUtf8());
    file.close();

    m_process = std::make_unique<QProcess>();
    // Merging stderr into stdout lets the readAll below report dnsmasq's own error text.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // With --keep-in-foreground dnsmasq does not detach, so this QProcess keeps owning it and can
    // stop it.
    m_process->start(
        program, {QStringLiteral("--keep-in-foreground"), QStringLiteral("--conf-file=") + config});
    if (!m_process->waitForStarted(10000)) {
        why = QStringLiteral("dnsmasq did not start: ") + m_process->errorString();
        StopProcess(m_process);
        return false;
    }
    // Up when its TCP port takes a connection.
    QDeadlineTimer deadline(10000);
    // About every 250 ms it tries a connection: up to 200 ms to connect plus 50 ms waiting. If
    // dnsmasq exits, for example over a bad configuration line, the state leaves Running and the
    // loop ends early.
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        m_process->waitForFinished(50);
    }
    why = QStringLiteral("dnsmasq did not come up: ") +
          QString::fromUtf8(m_process->readAll()).trimmed();
    StopProcess(m_process);
    return false;
}

AnyRefusingFront::AnyRefusingFront(quint16 backendPort, QObject *parent)
    : QObject(parent), m_backendPort(backendPort)
{
    // Queries arrive on the front socket, and replies from the backend arrive on the back socket,
    // which is also the socket queries are forwarded from.
    connect(&m_front, &QUdpSocket::readyRead, this, &AnyRefusingFront::FromClient);
    connect(&m_back, &QUdpSocket::readyRead, this, &AnyRefusingFront::FromBackend);
}

bool AnyRefusingFront::Listen()
{
    return m_front.bind(QHostAddress::LocalHost, 0) && m_back.bind(QHostAddress::LocalHost, 0);
}

void AnyRefusingFront::FromClient()
{
    while (m_front.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_front.receiveDatagram();
        QByteArray query = d.data();
        // 17 bytes is the least a question can take: a 12-byte header, a one-byte root name, then
        // two bytes each of type and class.
        if (query.size() < 17)
            continue;
        // The question's type follows its name, which starts at byte 12.
        int at = 12;
        // Skips the length-prefixed labels up to the terminating zero, e.g. 3 www 7 example 4 test
        // 0: at moves 12, 16, 24, 29, and the type starts at 30.
        while (at < query.size() && query.at(at) != 0)
            at += 1 + quint8(query.at(at));
        if (at + 3 > query.size())
            continue;
        const quint16 type = qFromBigEndian<quint16>(query.constData() + at + 1);
        if (type == 255) {
            ++m_refused;
            // Keeps the header and the question through its class. Setting the response bit and
            // rcode 5 and clearing the additional count leaves no claim of an OPT record that is
            // no longer there.
            QByteArray reply = query.left(at + 5);
            reply[2] = char(quint8(reply.at(2)) | 0x80);          // a response
            reply[3] = char((quint8(reply.at(3)) & 0xf0) | 0x05); // REFUSED
            qToBigEndian<quint16>(0, reply.data() + 10);          // no additional (EDNS)
            m_front.writeDatagram(reply, d.senderAddress(), d.senderPort());
            continue;
        }
        // Only one client is remembered, so backend replies go to whoever sent the latest
        // forwarded query.
        m_clientAddress = d.senderAddress();
        m_clientPort = d.senderPort();
        m_back.writeDatagram(query, QHostAddress::LocalHost, m_backendPort);
    }
}

void AnyRefusingFront::FromBackend()
{
    while (m_back.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_back.receiveDatagram();
        m_front.writeDatagram(d.data(), m_clientAddress, m_clientPort);
    }
}
