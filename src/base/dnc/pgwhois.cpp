#include "base/dnc/pgwhois.h"

#include "base/dnc/domainname.h"
#include "base/platform/directsocket.h"

#include "base/core/shortstring.h"
#include "base/dnc/whoiserrors.h"

#include <QHostInfo>
#include <QTcpSocket>

TPgWhois::TPgWhois(QObject *parent) : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_exchangeTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &TPgWhois::TimedOut);
    connect(&m_exchangeTimer, &QTimer::timeout, this, &TPgWhois::TimedOut);
}

TPgWhois::~TPgWhois()
{
    Abort();
}

void TPgWhois::SetHostIPAddress(const QString &address)
{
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
    if (m_running)
        return;
    m_running = true;
    m_reply.clear();
    m_sent = 0;
    m_addresses.clear();
    m_lastConnectCode = 0;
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
        QTimer::singleShot(0, this, [this, refusal] {
            if (!m_running)
                return;
            m_running = false;
            m_exchangeTimer.stop();
            Q_EMIT Finished(refusal);
        });
        return;
    }
    m_request = name.Ace;

    QHostAddress address;
    if (!m_hostIPAddress.isEmpty() && address.setAddress(m_hostIPAddress)) {
        m_addresses = {address};
        m_step = Step::Connecting;
        QTimer::singleShot(0, this, [this] {
            if (m_running && m_step == Step::Connecting && !m_socket)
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
    if (!m_running || m_step != Step::Resolving || info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    m_addresses = info.addresses();
    int code = WhoisCodeOf(info.error());
    if (code == WhoisCode::None && m_addresses.isEmpty())
        code = WhoisCode::HostNotFound;
    Q_EMIT AfterResolvingName(this, code == WhoisCode::None, code);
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
    if (!m_socket)
        Q_EMIT BeforeConnect(this);
    if (!m_running)
        return;
    DropSocket();
    const QHostAddress address = m_addresses.takeFirst();
    m_socket = new QTcpSocket(this);
    UseNoProxy(*m_socket);
    m_socket->setReadBufferSize(0);
    connect(m_socket, &QTcpSocket::connected, this, &TPgWhois::Connected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TPgWhois::SocketFailed);
    connect(m_socket, &QTcpSocket::readyRead, this, &TPgWhois::ReadChunks);
    connect(m_socket, &QTcpSocket::disconnected, this, &TPgWhois::ServerClosed);
    m_connectTimer.start(m_connectTimeoutMs);
    m_socket->connectToHost(address, m_port);
}

void TPgWhois::Connected()
{
    m_connectTimer.stop();
    Q_EMIT AfterConnect(this, true, 0);
    if (!m_running)
        return;
    Q_EMIT BeforeSendInformation(this);
    if (!m_running)
        return;
    const QByteArray request = m_request.toUtf8() + "\r\n";
    const qint64 written = m_socket->write(request);
    m_sent = written < 0 ? -1 : int(written);
    Q_EMIT AfterSendInformation(this, written == request.size(), m_sent);
    if (!m_running)
        return;
    if (written != request.size()) {
        End(WhoisCodeOf(m_socket->error()));
        return;
    }
    m_step = Step::Receiving;
    Q_EMIT BeforeReciveInformation(this);
    if (!m_running)
        return;
    ReadChunks();
}

void TPgWhois::SocketFailed()
{
    if (!m_running || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    if (m_step == Step::Connecting) {
        m_lastConnectCode = WhoisCodeOf(error);
        if (!m_addresses.isEmpty()) {
            ConnectNext();
            return;
        }
        m_connectTimer.stop();
        Q_EMIT AfterConnect(this, false, -1);
        if (m_running)
            End(m_lastConnectCode);
        return;
    }
    if (m_step == Step::Receiving) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            ServerClosed();
            return;
        }
        ReadChunks();
        if (!m_running)
            return;
        const int code = WhoisCodeOf(error);
        Q_EMIT AfterReciveInformation(this, false, code);
        if (m_running)
            End(code);
    }
}

void TPgWhois::ReadChunks()
{
    if (!m_running || m_step != Step::Receiving || !m_socket)
        return;
    while (m_socket->bytesAvailable() > 0) {
        QByteArray chunk = m_socket->read(ReceiveChunk);
        // A zero byte ends what a receive gives.
        const qsizetype zero = chunk.indexOf('\0');
        if (zero >= 0)
            chunk.truncate(zero);
        const qint64 room = MaxReplyBytes - m_reply.size();
        if (chunk.size() > room) {
            m_reply += chunk.left(room);
            Q_EMIT AfterReciveInformation(this, false, WhoisCode::MessageTooLong);
            if (m_running)
                End(WhoisCode::MessageTooLong);
            return;
        }
        m_reply += chunk;
    }
}

void TPgWhois::ServerClosed()
{
    if (!m_running || !m_socket)
        return;
    if (m_step == Step::Connecting) {
        SocketFailed();
        return;
    }
    if (m_step != Step::Receiving)
        return;
    ReadChunks();
    if (!m_running)
        return;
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
        if (!m_addresses.isEmpty()) {
            ConnectNext();
            return;
        }
        Q_EMIT AfterConnect(this, false, -1);
        break;
    case Step::Receiving:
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
    QString result = DecodeText(m_reply);
    if (code != WhoisCode::None && result.isEmpty())
        result = WhoisErrorText(code);
    m_reply.clear();
    Q_EMIT Finished(result);
}

void TPgWhois::Abort()
{
    if (!m_running)
        return;
    Halt();
    m_reply.clear();
}

void TPgWhois::DropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
