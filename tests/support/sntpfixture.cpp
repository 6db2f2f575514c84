/*
 * Serves SNTP on a loopback UDP port: every datagram that arrives is counted, and, unless Silent
 * is set, each one of at least 48 bytes is answered at once with stamps derived from the client's
 * own transmit stamp.
 */
#include "support/sntpfixture.h"

#include "base/nettools/sntp.h"

#include <QNetworkDatagram>
#include <QtEndian>

SntpFixture::SntpFixture(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &SntpFixture::Answer);
}

bool SntpFixture::Listen()
{
    return m_socket.bind(QHostAddress::LocalHost, 0);
}

void SntpFixture::Answer()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram request = m_socket.receiveDatagram();
        ++m_requests;
        if (Silent || request.data().size() < 48)
            continue;
        // Bytes 40 to 47 hold the client's transmit stamp, echoed back as the originate stamp;
        // with OneWayMs 100, OffsetMs 5000 and HoldMs 20 the receive stamp is that time plus 5100
        // ms and the transmit stamp plus 5120 ms.
        const quint64 sent = qFromBigEndian<quint64>(request.data().constData() + 40);
        const qint64 t1 = NtpToMSecs(sent);
        const qint64 t2 = t1 + OneWayMs + OffsetMs;
        const qint64 t3 = t2 + HoldMs;
        QByteArray reply(48, '\0');
        reply[0] = char((0 << 6) | (4 << 3) | 4); // version 4, server
        reply[1] = char(Stratum);
        qToBigEndian<quint64>(MSecsToNtp(t2), reply.data() + 16); // reference
        qToBigEndian<quint64>(sent, reply.data() + 24);           // originate
        qToBigEndian<quint64>(MSecsToNtp(t2), reply.data() + 32); // receive
        qToBigEndian<quint64>(MSecsToNtp(t3), reply.data() + 40); // transmit
        if (BeforeReply)
            BeforeReply();
        m_socket.writeDatagram(reply, request.senderAddress(), request.senderPort());
    }
}
