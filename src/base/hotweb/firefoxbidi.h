#pragma once

#include "base/hotweb/browserbridge.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QWebSocket;

// The port of the WebDriver BiDi server of a running Firefox (started with
// --remote-debugging-port), from the file it writes into its profile; 0
// when there is none.
quint16 FirefoxBiDiPort(const QString &profile);

// Asks a running Firefox for the page it shows over WebDriver BiDi: a
// session of its own, the top-level browsing contexts, the address and
// title of the one the user sees (read in a sandbox, out of the page's
// reach), then the session ends. One question per object.
class FirefoxBiDiQuery final : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const BrowserAnswer &)>;

    // `done` runs once: with the page, or with an empty reply when the
    // server is not there, refuses a session (another client holds it) or
    // does not answer within `timeoutMs`.
    FirefoxBiDiQuery(quint16 port, int timeoutMs, Handler done, QObject *parent = nullptr);
    ~FirefoxBiDiQuery() override;

private:
    void Send(const QString &method, const QJsonObject &params);
    void OnMessage(const QString &text);
    void AskNextContext();
    // Gives `reply` to the caller (once), then ends the session.
    void Finish(const QString &reply);
    // A session this query made is ended, also one whose answer is still
    // to come: Firefox allows one session at a time, and one left open
    // would shut out the next question.
    void EndSession();
    void Close();

    Handler m_done;
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_timeout;
    int m_nextId = 1;
    int m_waitingFor = 0;
    enum class Step
    {
        Session,
        Tree,
        Evaluate,
        End,
        SessionToEnd, // answered already; the session's answer is awaited to end it
    } m_step = Step::Session;
    bool m_sessionAsked = false;
    QStringList m_contexts; // top-level, in the browser's order
    QStringList m_urls;
    qsizetype m_asked = -1;
    QString m_reply; // the page found, as a browser reply
    QString m_first; // the first context's page, when none says it is visible
    bool m_answered = false;
};
