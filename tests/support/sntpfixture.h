#pragma once

#include <QObject>
#include <QUdpSocket>

#include <functional>

// An SNTP server on loopback for tests. Its clock is the client's request
// time plus `OffsetMs`: it "receives" the request `OneWayMs` after the
// client's transmit stamp, holds it `HoldMs` and answers. `BeforeReply`
// runs first, so a test can move the client's fake clock on by the whole
// round trip. `Stratum` 0 answers with a kiss-o'-death; `Silent` never
// answers.
class SntpFixture : public QObject
{
    Q_OBJECT

public:
    explicit SntpFixture(QObject *parent = nullptr);

    bool Listen();
    quint16 Port() const { return m_socket.localPort(); }
    int Requests() const { return m_requests; }

    qint64 OffsetMs = 0;
    qint64 OneWayMs = 0;
    qint64 HoldMs = 0;
    int Stratum = 2;
    bool Silent = false;
    std::function<void()> BeforeReply;

private:
    void Answer();

    QUdpSocket m_socket;
    int m_requests = 0;
};
