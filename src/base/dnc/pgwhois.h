#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "base/dnc/whoiserrors.h"

#include <memory>

class QHostInfo;
class QSocketNotifier;

// One whois exchange over TCP: resolve the server's name (unless an address
// is given), connect, send the request followed by CR LF, read until the
// server closes. Query() starts the exchange and returns at once; Finished
// carries the reply, or an error text ("Error WSAECONNREFUSED", "Error: Host
// not found", ...), with the code the exchange ended with. The Before/After
// signals mark each step in that order; a step that fails ends the exchange
// after its After signal. The socket is the system's own, read directly, so
// a connection the server resets is told apart from one it closes.
class TPgWhois : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRequestLength = 47;
    static constexpr int ReceiveChunk = 500;
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;
    static constexpr int DefaultConnectTimeoutMs = 15000;
    static constexpr int DefaultExchangeTimeoutMs = 30000;

    explicit TPgWhois(QObject *parent = nullptr);
    ~TPgWhois() override;

    QString HostIPAddress() const { return m_hostIPAddress; }
    // Assigning an address clears the host name, and the other way round.
    void SetHostIPAddress(const QString &address);
    QString HostName() const { return m_hostName; }
    void SetHostName(const QString &name);
    QString Request() const { return m_request; }
    void SetRequest(const QString &request) { m_request = request; }
    quint16 Port() const { return m_port; }
    void SetPort(quint16 port) { m_port = port; }
    // Free for the caller, e.g. the row a query is for.
    int Tag = 0;

    void SetTimeouts(int connectMs, int exchangeMs);

    // Starts one exchange; Finished follows (never within this call). Does
    // nothing while an exchange runs.
    void Query();
    // Abandons the exchange in progress: no further signal comes from it.
    void Abort();
    bool Running() const { return m_running; }

Q_SIGNALS:
    void BeforeResolvingName(TPgWhois *sender);
    void AfterResolvingName(TPgWhois *sender, bool theResult, int errorNumb);
    void BeforeConnect(TPgWhois *sender);
    void AfterConnect(TPgWhois *sender, bool theResult, int errorNumb);
    void BeforeSendInformation(TPgWhois *sender);
    void AfterSendInformation(TPgWhois *sender, bool theResult, int errorNumb);
    void BeforeReciveInformation(TPgWhois *sender);
    void AfterReciveInformation(TPgWhois *sender, bool theResult, int errorNumb);
    // The result of Query.
    void Finished(const WhoisReply &reply);

private:
    enum class Step
    {
        Idle,
        Resolving,
        Connecting,
        Receiving
    };

    void Resolved(const QHostInfo &info);
    void ConnectNext();
    void ConnectFailed(int code);
    void ConnectDone();
    void Connected();
    void ReadChunks();
    void ReceiveFailed(int code);
    void ServerClosed();
    void TimedOut();
    // Ends the exchange with `code` (0: success) and emits Finished.
    // Stops the timers, the name lookup and the connection.
    void Halt();
    void End(int code);
    void DropSocket();

    QString m_hostIPAddress;
    QString m_hostName;
    QString m_request;
    quint16 m_port = 43;
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    int m_exchangeTimeoutMs = DefaultExchangeTimeoutMs;

    bool m_running = false;
    Step m_step = Step::Idle;
    int m_lookupId = -1;
    QList<QHostAddress> m_addresses;
    int m_lastConnectCode = 0;
    bool m_connecting = false; // BeforeConnect was signalled
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_reply;
    int m_sent = 0;
    QTimer m_connectTimer;
    QTimer m_exchangeTimer;
};
