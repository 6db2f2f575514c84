/*
 * Lets a later start on the same data folder reach the running instance through a per-user local
 * socket and ask it to show its window, using a one-line "show" request and a "shown" answer.
 * ServerName derives the socket path from a hash of the folder's canonical path. The instance
 * holding the folder constructs an InstanceChannel and calls Listen. From then on every connection
 * is served, and a valid request emits ShowRequested before the answer is written. The other start
 * calls the blocking AskToShow and treats anything but that answer within the timeout as failure.
 */
#include "base/platform/instancechannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
// One request and its answer, each one line.
constexpr char ShowRequest[] = "show\n";
constexpr char ShownAnswer[] = "shown\n";
} // namespace

QString InstanceChannel::ServerName(const QString &dataDir)
{
    // The same folder reached by another spelling (a trailing slash, a
    // symbolic link) is the same folder.
    const QFileInfo folder(dataDir);
    // canonicalFilePath is empty for a folder that does not exist yet, so the cleaned absolute
    // path stands in.
    QString path = folder.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(folder.absoluteFilePath());
    // The first 20 hex characters of the SHA-256 digest keep the socket path short while still
    // differing for different folders.
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("tollbeam-") + QString::fromLatin1(digest));
    // The user id in the name keeps users who share the temporary folder apart.
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("tollbeam-%1-%2").arg(getuid()).arg(QString::fromLatin1(digest)));
}

InstanceChannel::InstanceChannel(const QString &dataDir, QObject *parent)
    : QObject(parent), m_name(ServerName(dataDir)), m_server(new QLocalServer(this))
{
    // UserAccessOption limits the socket to the user who created it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may cover several pending connections, so the loop drains them
        // all.
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            Serve(socket);
    });
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::Listen(QString *error)
{
    if (m_server->isListening())
        return true;
    // Whoever holds the folder's lock owns its socket, so one that is still
    // there is a leftover.
    QLocalServer::removeServer(m_name);
    if (m_server->listen(m_name))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void InstanceChannel::Serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // readyRead can arrive with half a line, so the slot waits for more. Once over 64 bytes
        // without a newline, the peer is cut off.
        if (!socket->canReadLine()) {
            // A line never sent whole is not a request.
            if (socket->bytesAvailable() > 64)
                socket->abort();
            return;
        }
        // The comparison is exact, so "show\r\n" or any other text is refused and the connection
        // closed.
        const QByteArray line = socket->readLine(64);
        if (line != ShowRequest) {
            socket->disconnectFromServer();
            return;
        }
        // The signal is emitted before the answer is written.
        Q_EMIT ShowRequested();
        socket->write(ShownAnswer);
        socket->flush();
        // Disconnecting fires disconnected, which deleteLater ties to freeing the socket.
        socket->disconnectFromServer();
    });
}

bool InstanceChannel::AskToShow(const QString &dataDir, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName(dataDir));
    // Each wait may take the full timeoutMs, so a slow holder can keep the caller waiting several
    // times that long in all.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine(64) == ShownAnswer;
}
