/*
 * Asks a Firefox on loopback over WebDriver BiDi through a small state machine. On connecting it
 * sends session.new; success asks for the top-level browsing contexts, and each context is
 * evaluated in turn until one reports itself visible. Each request has a fresh id, and only the
 * answer to the latest is handled. Finish answers the caller once, EndSession then ends the BiDi
 * session, waiting for a session.new still in flight, and Close disconnects and deletes the
 * object.
 */
#include "base/hotweb/firefoxbidi.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QWebSocket>

namespace {

// Runs in a sandbox of the page: the page's own scripts cannot change what
// these names answer.
constexpr QLatin1String PageFacts("[document.title, document.visibilityState]");

QString StringValue(const QJsonValue &remote)
{
    const QJsonObject o = remote.toObject();
    return o.value(QLatin1String("type")).toString() == u"string"
               ? o.value(QLatin1String("value")).toString()
               : QString();
}

} // namespace

quint16 FirefoxBiDiPort(const QString &profile)
{
    if (profile.isEmpty())
        return 0;
    // At most 64 KiB is read; a missing or unreadable file gives 0.
    QFile file(QDir(profile).filePath(QStringLiteral("WebDriverBiDiServer.json")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QJsonObject server = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    const int port = server.value(QLatin1String("ws_port")).toInt();
    const QString host = server.value(QLatin1String("ws_host")).toString();
    // Only a server on this machine's loopback is asked.
    if (port <= 0 || port > 65535 ||
        (host != u"127.0.0.1" && host != u"localhost" && host != u"::1"))
        return 0;
    return quint16(port);
}

FirefoxBiDiQuery::FirefoxBiDiQuery(quint16 port, int timeoutMs, Handler done, QObject *parent)
    : QObject(parent), m_done(std::move(done)), m_socket(std::make_unique<QWebSocket>())
{
    // No proxy, so the loopback connection goes straight to Firefox.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // After the caller is answered the timer only bounds ending the session; on expiry the
        // socket is just closed.
        if (m_answered)
            return Close();
        Finish(m_reply);
    });
    connect(m_socket.get(), &QWebSocket::connected, this, [this] {
        m_sessionAsked = true;
        Send(QStringLiteral("session.new"), {{QStringLiteral("capabilities"), QJsonObject()}});
    });
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &FirefoxBiDiQuery::OnMessage);
    connect(m_socket.get(), &QWebSocket::disconnected, this, [this] {
        m_step = Step::End; // no session outlives its connection's end
        Finish(m_reply);
    });
    // Handled like a disconnect: with m_step at End, Finish closes instead of sending session.end.
    connect(m_socket.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this] {
                m_step = Step::End;
                Finish(m_reply);
            });
    m_timeout.start(timeoutMs);
    m_socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/session").arg(port)));
}

FirefoxBiDiQuery::~FirefoxBiDiQuery()
{
    // The socket goes after this body and tells of its closing then: by that
    // time nobody is to be answered (the asker is gone), and the timer is
    // gone already.
    m_socket->disconnect(this);
}

void FirefoxBiDiQuery::Send(const QString &method, const QJsonObject &params)
{
    // Ids rise from 1 and only the latest is awaited, so an answer to an earlier request is
    // dropped.
    m_waitingFor = m_nextId++;
    m_socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("id"), m_waitingFor},
                                                    {QStringLiteral("method"), method},
                                                    {QStringLiteral("params"), params}})
                              .toJson(QJsonDocument::Compact)));
}

void FirefoxBiDiQuery::OnMessage(const QString &text)
{
    // A message over 4 Mi characters is not parsed; the question ends with what was found.
    if (text.size() > 4 * 1024 * 1024)
        return Finish(m_reply);
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    // Events and answers to other questions are not ours.
    if (message.value(QLatin1String("id")).toInt() != m_waitingFor)
        return;
    if (m_step == Step::SessionToEnd) {
        // The late session.new answer: on success the session is ended at once, and the answer to
        // session.end then closes in Step::End.
        if (message.value(QLatin1String("type")).toString() != u"success")
            return Close();
        m_step = Step::End;
        Send(QStringLiteral("session.end"), {});
        return;
    }
    if (message.value(QLatin1String("type")).toString() != u"success") {
        // No session (another client has one), or a step failed: what was
        // found so far stands.
        switch (m_step) {
        case Step::Session:
            m_sessionAsked = false; // none was made
            return Finish(m_reply);
        case Step::Evaluate:
            // A context that fails to evaluate is skipped, not fatal.
            return AskNextContext();
        case Step::Tree:
            return Finish(m_reply);
        case Step::End:
        case Step::SessionToEnd:
            return Close();
        }
    }
    const QJsonObject result = message.value(QLatin1String("result")).toObject();
    switch (m_step) {
    case Step::Session:
        m_step = Step::Tree;
        // maxDepth 0 limits the tree to top-level contexts.
        Send(QStringLiteral("browsingContext.getTree"), {{QStringLiteral("maxDepth"), 0}});
        return;
    case Step::Tree:
        // Context ids and addresses are parallel lists, both indexed by m_asked.
        for (const QJsonValue &c : result.value(QLatin1String("contexts")).toArray()) {
            m_contexts << c.toObject().value(QLatin1String("context")).toString();
            m_urls << c.toObject().value(QLatin1String("url")).toString();
        }
        m_step = Step::Evaluate;
        return AskNextContext();
    case Step::Evaluate: {
        const QJsonArray facts = result.value(QLatin1String("result"))
                                     .toObject()
                                     .value(QLatin1String("value"))
                                     .toArray();
        // The address comes from the tree, title and visibility from the sandboxed script; a
        // missing or non-string value gives an empty text.
        const QString page = BrowserReply(m_urls[m_asked], StringValue(facts.at(0)));
        // A visible page ends the search, since AskNextContext sees m_reply set; otherwise the
        // first hidden page is kept. With contexts hidden, visible, hidden, the second one's page
        // is the reply.
        if (StringValue(facts.at(1)) == u"visible") {
            m_reply = page;
            return AskNextContext();
        }
        if (m_first.isEmpty())
            m_first = page;
        return AskNextContext();
    }
    case Step::End:
    case Step::SessionToEnd:
        return Close();
    }
}

void FirefoxBiDiQuery::AskNextContext()
{
    ++m_asked;
    // m_asked starts at -1, so the first call asks context 0; with no contexts the reply is empty.
    if (!m_reply.isEmpty() || m_asked >= m_contexts.size())
        return Finish(m_reply.isEmpty() ? m_first : m_reply);
    Send(QStringLiteral("script.evaluate"),
         {{QStringLiteral("expression"), PageFacts},
          {QStringLiteral("target"),
           QJsonObject{{QStringLiteral("context"), m_contexts[m_asked]},
                       {QStringLiteral("sandbox"), QStringLiteral("tollbeam")}}},
          {QStringLiteral("awaitPromise"), false},
          {QStringLiteral("resultOwnership"), QStringLiteral("none")}});
}

void FirefoxBiDiQuery::Finish(const QString &reply)
{
    // Later calls skip the handler and only move the session towards its end.
    if (!m_answered) {
        m_answered = true;
        BrowserAnswer answer;
        answer.Reply = reply;
        m_done(answer);
    }
    EndSession();
}

void FirefoxBiDiQuery::EndSession()
{
    // Without a connection, or with session.new never sent, there is no session to end.
    if (m_socket->state() != QAbstractSocket::ConnectedState || !m_sessionAsked)
        return Close();
    switch (m_step) {
    case Step::Session:
        // Its answer is still to come; the session it makes is ended then.
        m_step = Step::SessionToEnd;
        // On expiry m_answered is already set, so the timer just closes the object.
        m_timeout.start(30000);
        return;
    case Step::Tree:
    case Step::Evaluate:
        m_step = Step::End;
        m_timeout.start(3000);
        Send(QStringLiteral("session.end"), {});
        return;
    case Step::End:
    case Step::SessionToEnd:
        return Close();
    }
}

void FirefoxBiDiQuery::Close()
{
    m_timeout.stop();
    // Signals are cut before closing so the socket's disconnected signal cannot re-enter Finish;
    // the object then deletes itself, so nothing may use it after Close.
    m_socket->disconnect(this);
    m_timeout.disconnect(this);
    m_socket->close();
    deleteLater();
}
