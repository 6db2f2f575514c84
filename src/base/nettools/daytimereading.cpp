#include "base/nettools/daytimereading.h"

#include <QHostAddress>

bool SplitHostPort(const QString &text, QString &host, quint16 &port, quint16 defaultPort)
{
    const QString t = text.trimmed();
    host.clear();
    port = defaultPort;
    QString portText;
    // Bracketed form: "[::1]:123" gives host "::1" and port 123; any text after "]" must begin
    // with a colon.
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            return false;
        host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            portText = rest.mid(1);
        }
    } else if (t.count(u':') == 1) {
        host = t.section(u':', 0, 0);
        portText = t.section(u':', 1);
    } else {
        // No colon, or a bare IPv6 address.
        host = t;
        if (t.contains(u':') && QHostAddress(t).protocol() != QAbstractSocket::IPv6Protocol)
            return false;
    }
    if (host.isEmpty() || host.contains(u' ')) {
        host.clear();
        return false;
    }
    if (!portText.isNull()) {
        bool ok = false;
        const uint value = portText.toUInt(&ok);
        // Port 0, anything above 65535 and text that is no number all fail.
        if (!ok || value == 0 || value > 65535) {
            host.clear();
            return false;
        }
        port = quint16(value);
    }
    return true;
}

TimeServer ParseTimeServer(const QString &entry, TimeProtocol fallback)
{
    TimeServer server;
    QString text = entry.trimmed();
    server.Protocol = fallback;
    static const QLatin1String ntpScheme("ntp://");
    // The scheme matches in any letter case and sets SNTP whatever `fallback` says; a trailing
    // slash is dropped.
    if (text.startsWith(ntpScheme, Qt::CaseInsensitive)) {
        server.Protocol = TimeProtocol::Sntp;
        text = text.mid(ntpScheme.size());
        if (text.endsWith(u'/'))
            text.chop(1);
    }
    const quint16 defaultPort = server.Protocol == TimeProtocol::Sntp ? 123 : 13;
    if (!SplitHostPort(text, server.Host, server.Port, defaultPort))
        server.Host.clear();
    return server;
}
