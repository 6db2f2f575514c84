/*
 * Runs a loopback whois server for tests: Accept hooks up each new connection, Serve waits for one
 * request line, records it and picks a behaviour from the word before its first dash, and ReplyFor
 * builds the reply text from that word and the domain's ending. A reply set for an exact request
 * overrides both the text and the misbehaviours. Sockets left open are kept in m_hanging so the
 * destructor can abort them.
 */
#include "whoisfixture.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

// Returns the text before the first dash in lower case, so "Split-a.com" gives "split"; with no
// dash it is empty and the request falls through to a taken reply.
QString Kind(const QString &request)
{
    const qsizetype dash = request.indexOf(u'-');
    return dash < 0 ? QString() : request.left(dash).toLower();
}

// Returns the part from the last dot on, dot included, in lower case: "free-name.co.uk" gives
// ".uk"; with no dot it is empty, which the free rule answers with no entries found.
QString TldOf(const QString &request)
{
    const qsizetype dot = request.lastIndexOf(u'.');
    return dot < 0 ? QString() : request.mid(dot).toLower();
}

// Writes `piece` bytes and flushes them so each goes out as its own write, then schedules the rest
// one millisecond later; after the last piece it closes, and a socket no longer connected ends the
// chain.
void SendInPieces(QTcpSocket *socket, QByteArray rest, int piece)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(rest.left(piece));
    socket->flush();
    rest.remove(0, piece);
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    // The guard turns null once the socket is deleted after a disconnect, and with the socket as
    // timer context a pending timer goes with it.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(1, socket, [guard, rest, piece] { SendInPieces(guard, rest, piece); });
}

} // namespace

WhoisFixture::WhoisFixture(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &WhoisFixture::Accept);
}

WhoisFixture::~WhoisFixture()
{
    // Sockets kept open by hang or stall are aborted if they still exist; the QPointer is null for
    // those already deleted.
    for (const QPointer<QTcpSocket> &s : m_hanging) {
        if (s)
            s->abort();
    }
}

bool WhoisFixture::Start(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

QString WhoisFixture::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(Port());
}

QByteArray WhoisFixture::TakenReply(const QString &domain)
{
    // The domain appears in upper case in the reply.
    const QByteArray d = domain.toUpper().toUtf8();
    return "   Domain Name: " + d +
           "\r\n   Registry Domain ID: 2336799_DOMAIN_COM-VRSN\r\n"
           "   Registrar WHOIS Server: whois.registrar.example\r\n"
           "   Updated Date: 2024-08-14T07:01:34Z\r\n"
           "   Creation Date: 1995-08-14T04:00:00Z\r\n"
           "   Registrar: Example Registrar, Inc.\r\n"
           "   Domain Status: clientTransferProhibited\r\n"
           "   Name Server: A.IANA-SERVERS.NET\r\n"
           "   Name Server: B.IANA-SERVERS.NET\r\n"
           ">>> Last update of whois database: 2026-12-16T10:00:00Z <<<\r\n";
}

QByteArray WhoisFixture::ReplyFor(const QString &request)
{
    const QString kind = Kind(request);
    // The prefix and its dash are cut off and the rest is answered by the rules, so
    // "reset-free-x.org" gets the free .org reply.
    if (kind == u"reset" || kind == u"stall")
        return ReplyFor(request.mid(kind.size() + 1));
    if (kind == u"huge") {
        QByteArray reply = ReplyFor(request.mid(kind.size() + 1));
        const QByteArray padding = "   Remark: this reply goes on and on.\r\n";
        // Whole padding lines are appended until the size reaches 2 MiB, so the reply ends at or
        // just past it.
        while (reply.size() < 2 * 1024 * 1024)
            reply += padding;
        return reply;
    }
    const QString tld = TldOf(request);
    if (kind == u"free") {
        if (tld == u".com" || tld == u".net")
            return "No match for \"" + request.toUpper().toUtf8() +
                   "\".\r\n>>> Last update of whois database: 2026-12-16T10:00:00Z <<<\r\n";
        if (tld == u".org")
            return "NOT FOUND\r\n>>> Last update of WHOIS database: 2026-12-16T10:00:00Z <<<\r\n";
        if (tld == u".de")
            return "Domain: " + request.toUtf8() + "\nStatus: free\n";
        if (tld == u".uk")
            return "\r\n    No match for \"" + request.toUtf8() +
                   "\".\r\n\r\n    This domain name has not been registered.\r\n";
        return "No entries found for the selected source(s).\r\n";
    }
    if (kind == u"limit")
        return "WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS\r\n";
    if (kind == u"split") {
        QByteArray reply = TakenReply(request);
        // Numbered remark lines are added until the reply is at least 2048 bytes.
        for (int i = 0; reply.size() < 2048; ++i)
            reply += "   Remark " + QByteArray::number(i) + ": the registry keeps this line.\r\n";
        return reply;
    }
    if (kind == u"zero") {
        // Short enough to arrive in one piece: the zero byte ends it.
        static const char reply[] = "Domain Name: ZERO\r\nafter the zero\0hidden tail\r\n";
        // Subtracting one drops the array's own terminator but keeps the zero inside, which the
        // length-taking constructor keeps as data.
        return QByteArray(reply, sizeof reply - 1);
    }
    if (kind == u"silent" || kind == u"hang")
        return {};
    return TakenReply(request);
}

void WhoisFixture::Accept()
{
    // Takes every pending connection; each socket deletes itself after disconnecting and is served
    // on each readyRead.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
    }
}

void WhoisFixture::Serve(QTcpSocket *socket)
{
    // Nothing happens until a whole line has arrived; a later readyRead tries again.
    if (!socket->canReadLine())
        return;
    // Trimming drops the CR LF, so the recorded request and the key looked up in m_fixed are the
    // bare text.
    const QString request = QString::fromUtf8(socket->readLine()).trimmed();
    m_requests.append(request);
    const QString kind = Kind(request);
    // A reply set for the exact request skips the misbehaviours below, so a fixed "hang-x" is
    // answered and closed.
    if (!m_fixed.contains(request)) {
        if (kind == u"hang") {
            m_hanging.append(socket);
            return;
        }
        if (kind == u"silent") {
            socket->disconnectFromHost();
            return;
        }
        if (kind == u"stall") {
            // The socket stays open and in m_hanging until the client gives up or the destructor
            // aborts it.
            socket->write(ReplyFor(request));
            m_hanging.append(socket);
            return;
        }
        if (kind == u"reset") {
            // The client gets exactly the first half of the full reply before the reset.
            const QByteArray reply = ReplyFor(request);
            socket->write(reply.left(reply.size() / 2));
            socket->flush();
            // Closing with a zero linger time sends a reset, not the end of
            // the stream, once what was written has gone out.
            QPointer<QTcpSocket> guard(socket);
            // A socket already deleted by the time the timer fires is left alone.
            QTimer::singleShot(50, socket, [guard] {
                if (!guard)
                    return;
                const linger now{1, 0};
                ::setsockopt(int(guard->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now,
                             sizeof now);
                guard->abort();
            });
            return;
        }
    }
    const QByteArray reply = m_fixed.value(request, ReplyFor(request));
    // A fixed reply is sent whole even for a split request; only the rules' split reply goes out
    // in pieces.
    if (kind == u"split" && !m_fixed.contains(request)) {
        SendInPieces(socket, reply, 7);
        return;
    }
    socket->write(reply);
    // disconnectFromHost closes only after the written data has gone out, and the disconnected
    // signal then deletes the socket.
    socket->disconnectFromHost();
}
