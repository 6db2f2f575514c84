#pragma once

#include "base/hotweb/browserbridge.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>

// Browsers that answer from a table (an empty reply: that browser is not
// running), noting which were asked in which order.
class FakeBrowsers final : public BrowserPageSource
{
public:
    QHash<BrowserIndex, QString> Replies;
    QList<BrowserIndex> Asked;

    void QueryBrowserPage(BrowserIndex browser, QObject *, AnswerHandler done) override
    {
        Asked.append(browser);
        done(BrowserAnswer{Replies.value(browser), false, {}});
    }
};

// A loopback port nothing listens on: a browser's debugging port when no
// browser runs.
inline quint16 ClosedPort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = s.serverPort();
    s.close();
    return port;
}
