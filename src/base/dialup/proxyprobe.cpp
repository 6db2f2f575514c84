/*
 * Answers whether the system's proxy settings route web traffic through a proxy. The last answer
 * is kept in state shared with a thread-pool worker, so callers never block.
 */
#include "base/dialup/proxyprobe.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QThreadPool>
#include <QUrl>

namespace {

bool SystemUsesProxy()
{
    // The answer for one http URL is taken as the answer for web traffic in general.
    const QNetworkProxyQuery query(QUrl(QStringLiteral("http://www.example.com/")));
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(query);
    for (const QNetworkProxy &proxy : proxies) {
        if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy)
            return true;
    }
    return false;
}

} // namespace

ProxyProbe::ProxyProbe(int maxAgeMs) : m_shared(std::make_shared<Shared>()), m_maxAgeMs(maxAgeMs) {}

bool ProxyProbe::Answer()
{
    // An invalid timer means nothing has been asked yet.
    if (!m_sinceAsked.isValid() || m_sinceAsked.hasExpired(m_maxAgeMs))
        Ask();
    return m_shared->Result.load() == 1;
}

void ProxyProbe::Ask()
{
    // exchange sets Busy and returns its old value, so at most one worker runs. The timer restarts
    // only when a worker starts, so a call made while busy asks again next time.
    if (m_shared->Busy.exchange(true))
        return;
    m_sinceAsked.start();
    // The worker holds its own reference, so it may finish after the probe is gone.
    std::shared_ptr<Shared> shared = m_shared;
    QThreadPool::globalInstance()->start([shared] {
        shared->Result.store(SystemUsesProxy() ? 1 : 0);
        shared->Busy.store(false);
    });
}
