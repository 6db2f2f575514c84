/*
 * Serves scripted replies over loopback TCP. Each accepted socket gets every chunk written by its
 * own single-shot timer, PauseMs apart, and then a disconnect unless KeepOpen is set.
 */
#include "support/daytimefixture.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

DaytimeFixture::DaytimeFixture(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DaytimeFixture::Serve);
}

bool DaytimeFixture::Listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void DaytimeFixture::Serve()
{
    while (QTcpSocket *raw = m_server.nextPendingConnection()) {
        ++m_connections;
        // QPointer lets a later timer skip its write if the socket is gone by then. Parenting the
        // socket to the fixture ends it with the fixture.
        QPointer<QTcpSocket> socket(raw);
        raw->setParent(this);
        int delay = 0;
        for (const QByteArray &chunk : std::as_const(Chunks)) {
            QTimer::singleShot(delay, this, [socket, chunk] {
                if (socket) {
                    socket->write(chunk);
                    socket->flush();
                }
            });
            // With three chunks and PauseMs 60, the writes fire at 0, 60 and 120 ms and the
            // disconnect at 180 ms.
            delay += PauseMs;
        }
        if (!KeepOpen) {
            QTimer::singleShot(delay, this, [socket] {
                if (socket)
                    socket->disconnectFromHost();
            });
        }
    }
}

quint16 UnusedTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
