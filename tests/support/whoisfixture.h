#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A whois server on loopback that answers like today's registries. What it
// answers depends on the request's first word before "-":
//   free-NAME.com / .net  Verisign style: No match for "FREE-NAME.COM".
//   free-NAME.org         PIR style: NOT FOUND
//   free-NAME.de          DENIC style: Status: free
//   free-NAME.uk          Nominet style: No match for "free-name.co.uk".
//   free-NAME.(other)     No entries found
//   limit-...             a rate-limit refusal
//   silent-...            closes the connection without a word
//   hang-...              never answers (the client's time-out ends it)
//   split-...             a taken reply of about 2 KiB in 7-byte writes
//   zero-...              a taken reply with a zero byte inside
//   anything else         a taken reply naming the domain
// and three that misbehave, answering what the rest of the request (after
// "reset-", "stall-" or "huge-") would be answered:
//   reset-REST            half of that reply, then a reset of the connection
//   stall-REST            all of it, then never closes (the client's time-out)
//   huge-REST             it followed by padding to 2 MiB, past the client's cap
// A reply can also be set for one exact request.
class WhoisFixture : public QObject
{
public:
    explicit WhoisFixture(QObject *parent = nullptr);
    ~WhoisFixture() override;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool Start(quint16 port = 0);
    quint16 Port() const { return m_server.serverPort(); }
    // "127.0.0.1:PORT", as the server override takes it.
    QString Address() const;

    // The reply to one exact request (without CR LF); replaces the rules.
    void SetReply(const QString &request, const QByteArray &reply) { m_fixed[request] = reply; }
    // The requests received, in order.
    QStringList Requests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }

    // The reply the rules give for a request (nothing for silent or hang;
    // for reset, stall and huge, the reply they cut or keep open).
    static QByteArray ReplyFor(const QString &request);
    static QByteArray TakenReply(const QString &domain);

private:
    void Accept();
    void Serve(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_fixed;
    QStringList m_requests;
    QList<QPointer<QTcpSocket>> m_hanging;
};
