#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>

// dnsmasq on a loopback port of its own, answering from a small
// configuration written by the test (no upstream servers, no hosts file).
// The process is stopped (by its own QProcess) when the fixture goes.
class DnsmasqFixture
{
public:
    DnsmasqFixture() = default;
    ~DnsmasqFixture();

    DnsmasqFixture(const DnsmasqFixture &) = delete;
    DnsmasqFixture &operator=(const DnsmasqFixture &) = delete;

    // The zone of the tests: example.test with its SOA and NS (answered
    // with authority), www (A, and the PTR of its address), web (CNAME to
    // www), mail exchanger, plus `extraLines` of dnsmasq configuration.
    static QStringList ExampleZone();

    // Starts dnsmasq with `lines`; false with `why` when dnsmasq is missing
    // or does not come up.
    bool Start(const QStringList &lines, QString &why);
    quint16 Port() const { return m_port; }
    QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

// A name server in front of another that answers REFUSED to every ANY
// question and passes all others on (as many public servers do today).
class AnyRefusingFront : public QObject
{
    Q_OBJECT

public:
    explicit AnyRefusingFront(quint16 backendPort, QObject *parent = nullptr);
    bool Listen();
    quint16 Port() const { return m_front.localPort(); }
    int RefusedCount() const { return m_refused; }

private:
    void FromClient();
    void FromBackend();

    QUdpSocket m_front;
    QUdpSocket m_back;
    quint16 m_backendPort;
    QHostAddress m_clientAddress;
    quint16 m_clientPort = 0;
    int m_refused = 0;
};

// A UDP port on loopback bound by a socket that never answers.
class SilentUdpPort
{
public:
    bool Listen() { return m_socket.bind(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return m_socket.localPort(); }

private:
    QUdpSocket m_socket;
};
