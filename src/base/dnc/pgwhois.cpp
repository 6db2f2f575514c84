/*
 * Runs one whois query at a time over a non-blocking socket watched by QSocketNotifier. Query
 * checks the request, then takes the given address or resolves the host name. ConnectNext tries
 * the addresses in turn, Connected sends the request with CR LF, and ReadChunks gathers the reply
 * until the server closes. Each path ends in End, which halts everything and emits Finished with
 * the text received and a code, while Abort halts with no Finished. Because a receiver may abort
 * inside any signal, handlers check m_running after each emission.
 */
#include "base/dnc/pgwhois.h"

#include "base/core/shortstring.h"
#include "base/dnc/domainname.h"
#include "base/dnc/whoiserrors.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The notifier may be the one whose signal runs now: it goes when that ends.
void DropNotifierLater(std::unique_ptr<QSocketNotifier> &notifier)
{
    if (!notifier)
        return;
    // Disabled and disconnected at once so it fires no more, and deleteLater frees it after the
    // current event returns.
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier.release()->deleteLater();
}

} // namespace

TPgWhois::TPgWhois(QObject *parent) : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_exchangeTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &TPgWhois::TimedOut);
    connect(&m_exchangeTimer, &QTimer::timeout, this, &TPgWhois::TimedOut);
}

TPgWhois::~TPgWhois()
{
    // Abort closes the socket and stops a host lookup without emitting Finished.
    Abort();
}

void TPgWhois::SetHostIPAddress(const QString &address)
{
    // Setting one host form clears the other, and Query uses the address form whenever it is set.
    m_hostIPAddress = address;
    m_hostName.clear();
}

void TPgWhois::SetHostName(const QString &name)
{
    m_hostName = name;
    m_hostIPAddress.clear();
}

void TPgWhois::SetTimeouts(int connectMs, int exchangeMs)
{
    m_connectTimeoutMs = connectMs;
    m_exchangeTimeoutMs = exchangeMs;
}

void TPgWhois::Query()
{
    // A second Query while one runs is ignored.
    if (m_running)
        return;
    m_running = true;
    m_reply.clear();
    m_sent = 0;
    m_addresses.clear();
    m_lastConnectCode = 0;
    m_connecting = false;
    // The exchange timer covers resolving, connecting and receiving together, and its timeout ends
    // the query at whatever step it reached.
    m_exchangeTimer.start(m_exchangeTimeoutMs);

    // What is not a domain name (a line break would make the server read a
    // second query) or is too long is refused before any traffic; the
    // result still comes from the loop.
    const DomainNameCheck name = DomainNames::Check(m_request);
    QString refusal;
    if (!name.Ok())
        refusal = QStringLiteral("Error: ") + name.Problem;
    else if (name.Ace.size() > MaxRequestLength)
        refusal = tr("Error: the request is longer than %1 characters.").arg(MaxRequestLength);
    if (!refusal.isEmpty()) {
        m_step = Step::Idle;
        // Finished comes from the event loop, after Query returns. An Abort before then clears
        // m_running, so nothing is emitted.
        QTimer::singleShot(0, this, [this, refusal] {
            if (!m_running)
                return;
            m_running = false;
            m_exchangeTimer.stop();
            Q_EMIT Finished(WhoisReply{refusal, WhoisCode::Unnamed});
        });
        return;
    }
    m_request = name.Ace;

    QHostAddress address;
    if (!m_hostIPAddress.isEmpty() && address.setAddress(m_hostIPAddress)) {
        m_addresses = {address};
        m_step = Step::Connecting;
        QTimer::singleShot(0, this, [this] {
            if (m_running && m_step == Step::Connecting && m_socket < 0)
                ConnectNext();
        });
        return;
    }
    if (!m_hostIPAddress.isEmpty()) {
        // An address that is not one cannot be reached.
        m_step = Step::Idle;
        QTimer::singleShot(0, this, [this] {
            if (m_running)
                End(WhoisCode::HostNotFound);
        });
        return;
    }
    m_step = Step::Resolving;
    Q_EMIT BeforeResolvingName(this);
    m_lookupId = QHostInfo::lookupHost(m_hostName, this, &TPgWhois::Resolved);
}

void TPgWhois::Resolved(const QHostInfo &info)
{
    // Answers of an aborted or earlier lookup are dropped by their lookup id.
    if (!m_running || m_step != Step::Resolving || info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    m_addresses = info.addresses();
    int code = WhoisCodeOf(info.error());
    // No error but no addresses counts as host not found, so ConnectNext never takes from an empty
    // list.
    if (code == WhoisCode::None && m_addresses.isEmpty())
        code = WhoisCode::HostNotFound;
    Q_EMIT AfterResolvingName(this, code == WhoisCode::None, code);
    // Checked again because a receiver of AfterResolvingName may have aborted.
    if (!m_running)
        return;
    if (code != WhoisCode::None) {
        End(code);
        return;
    }
    m_step = Step::Connecting;
    ConnectNext();
}

void TPgWhois::ConnectNext()
{
    // The first address first; a server with several (IPv4 and IPv6) is
    // tried at the next one when a connection cannot be made.
    if (!m_connecting) {
        m_connecting = true;
        Q_EMIT BeforeConnect(this);
    }
    if (!m_running)
        return;
    DropSocket();
    // Each address gets its own connect timer, restarted here.
    const QHostAddress address = m_addresses.takeFirst();
    m_connectTimer.start(m_connectTimeoutMs);

    sockaddr_storage peer{};
    socklen_t peerSize = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(&peer);
        in->sin_family = AF_INET;
        in->sin_port = htons(m_port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        peerSize = sizeof(sockaddr_in);
    } else {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&peer);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(m_port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        // A scoped IPv6 address, such as a link-local one, needs the interface index of its scope
        // name.
        in6->sin6_scope_id = address.scopeId().isEmpty()
                                 ? 0
                                 : ::if_nametoindex(address.scopeId().toLatin1().constData());
        peerSize = sizeof(sockaddr_in6);
    }
    m_socket = ::socket(peer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        ConnectFailed(WhoisCodeOfErrno(errno));
        return;
    }
    // A connect that completes at once goes straight on to sending.
    if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&peer), peerSize) == 0) {
        Connected();
        return;
    }
    if (errno != EINPROGRESS) {
        ConnectFailed(WhoisCodeOfErrno(errno));
        return;
    }
    // The connection is made (or refused) when the socket becomes writable.
    m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Write, this);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TPgWhois::ConnectDone);
}

void TPgWhois::ConnectDone()
{
    if (!m_running || m_step != Step::Connecting || m_socket < 0)
        return;
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the result of the connect that was in progress; a failing getsockopt is read
    // as its own errno.
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error != 0) {
        ConnectFailed(WhoisCodeOfErrno(error));
        return;
    }
    Connected();
}

void TPgWhois::ConnectFailed(int code)
{
    m_lastConnectCode = code;
    // While addresses remain the next one is tried, and the last failure code is kept for when
    // none is left.
    if (!m_addresses.isEmpty()) {
        ConnectNext();
        return;
    }
    m_connectTimer.stop();
    DropSocket();
    Q_EMIT AfterConnect(this, false, -1);
    if (m_running)
        End(m_lastConnectCode);
}

void TPgWhois::Connected()
{
    m_connectTimer.stop();
    DropNotifierLater(m_notifier);
    Q_EMIT AfterConnect(this, true, 0);
    if (!m_running)
        return;
    Q_EMIT BeforeSendInformation(this);
    if (!m_running)
        return;
    // One send of a few dozen bytes on a fresh connection: the socket's
    // buffer takes it whole, or the send failed.
    const QByteArray request = m_request.toUtf8() + "\r\n";
    ssize_t written;
    do {
        written = ::send(m_socket, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    } while (written < 0 && errno == EINTR);
    // A short send with no errno is reported as EMSGSIZE: if 10 of 30 bytes went out, m_sent is 10
    // and End gets EMSGSIZE's code. A failed send makes m_sent -1.
    const int sendError = written < 0 ? errno : EMSGSIZE;
    m_sent = written < 0 ? -1 : int(written);
    Q_EMIT AfterSendInformation(this, written == request.size(), m_sent);
    if (!m_running)
        return;
    if (written != request.size()) {
        End(WhoisCodeOfErrno(sendError));
        return;
    }
    m_step = Step::Receiving;
    Q_EMIT BeforeReciveInformation(this);
    if (!m_running)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TPgWhois::ReadChunks);
    // Read at once, since the reply may already be waiting before the notifier first fires.
    ReadChunks();
}

void TPgWhois::ReadChunks()
{
    // Receives until the socket has nothing more for now: the server closed
    // it (a receive of 0 bytes), it failed (a reset among others), or the
    // reply passed its cap.
    while (m_running && m_step == Step::Receiving && m_socket >= 0) {
        char buffer[ReceiveChunk];
        const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                ReceiveFailed(WhoisCodeOfErrno(errno));
            return;
        }
        if (got == 0) {
            ServerClosed();
            return;
        }
        // A zero byte ends what a receive gives.
        QByteArray chunk(buffer, got);
        const qsizetype zero = chunk.indexOf('\0');
        if (zero >= 0)
            chunk.truncate(zero);
        // The reply is held to MaxReplyBytes: the part of a chunk that fits is kept, the rest is
        // dropped, and the query ends with MessageTooLong.
        const qint64 room = MaxReplyBytes - m_reply.size();
        if (chunk.size() > room) {
            m_reply += chunk.left(room);
            ReceiveFailed(WhoisCode::MessageTooLong);
            return;
        }
        m_reply += chunk;
    }
}

void TPgWhois::ReceiveFailed(int code)
{
    Q_EMIT AfterReciveInformation(this, false, code);
    if (m_running)
        End(code);
}

void TPgWhois::ServerClosed()
{
    // On success the code argument carries m_sent, the bytes sent.
    Q_EMIT AfterReciveInformation(this, true, m_sent);
    if (m_running)
        End(WhoisCode::None);
}

void TPgWhois::TimedOut()
{
    if (!m_running)
        return;
    switch (m_step) {
    case Step::Connecting:
        // A connect timeout moves on to the next address when one is left, and the exchange timer
        // still bounds the whole attempt.
        if (!m_addresses.isEmpty()) {
            ConnectNext();
            return;
        }
        Q_EMIT AfterConnect(this, false, -1);
        break;
    case Step::Receiving:
        // Whatever already waits is read first. If that ends the query, no timeout is reported.
        ReadChunks();
        if (!m_running)
            return;
        Q_EMIT AfterReciveInformation(this, false, WhoisCode::TimedOut);
        break;
    case Step::Resolving:
        Q_EMIT AfterResolvingName(this, false, WhoisCode::TimedOut);
        break;
    case Step::Idle:
        break;
    }
    if (m_running)
        End(WhoisCode::TimedOut);
}

void TPgWhois::Halt()
{
    // Halt stops timers, lookup and socket without emitting, for End and Abort alike.
    m_running = false;
    m_step = Step::Idle;
    m_connectTimer.stop();
    m_exchangeTimer.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    DropSocket();
}

void TPgWhois::End(int code)
{
    Halt();
    // What arrived is kept; the error text stands only for an empty reply.
    WhoisReply reply{DecodeText(m_reply), code, m_reply.size()};
    if (code != WhoisCode::None && reply.Text.isEmpty())
        reply.Text = WhoisErrorText(code);
    m_reply.clear();
    Q_EMIT Finished(reply);
}

void TPgWhois::Abort()
{
    if (!m_running)
        return;
    Halt();
    // Abort also drops the partial reply, and no Finished follows.
    m_reply.clear();
}

void TPgWhois::DropSocket()
{
    // The notifier goes before the socket is closed, so it never watches a closed descriptor.
    DropNotifierLater(m_notifier);
    if (m_socket < 0)
        return;
    ::close(m_socket);
    m_socket = -1;
}
