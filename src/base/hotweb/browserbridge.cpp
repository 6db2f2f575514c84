#include "base/hotweb/browserbridge.h"

#include "base/hotweb/firefoximport.h"
#include "base/platform/directsocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtEndian>

#include <lz4.h>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

constexpr QByteArrayView MozLz4Magic("mozLz40\0", 8);
// A session store holds more than this only when something is wrong.
constexpr qint64 MaxSessionBytes = 256LL * 1024 * 1024;
constexpr qsizetype MaxListingBytes = 8 * 1024 * 1024;

// 1-based index from the store, clamped into the list; -1 for an empty list.
int Selected(const QJsonObject &o, const char *key, qsizetype count)
{
    if (count <= 0)
        return -1;
    const int chosen = o.value(QLatin1String(key)).toInt(1);
    return std::clamp(chosen, 1, int(count)) - 1;
}

} // namespace

const QList<KnownBrowser> &KnownBrowsers()
{
    static const QList<KnownBrowser> browsers{
        {BrowserIndex::Firefox,
         QT_TRANSLATE_NOOP("HotWeb", "Firefox"),
         "firefox",
         {QStringLiteral("firefox"), QStringLiteral("firefox-esr")}},
        {BrowserIndex::Chromium,
         QT_TRANSLATE_NOOP("HotWeb", "Chromium"),
         "chromium",
         {QStringLiteral("chromium"), QStringLiteral("chromium-browser"),
          QStringLiteral("google-chrome")}},
        {BrowserIndex::Opera,
         QT_TRANSLATE_NOOP("HotWeb", "Opera"),
         "opera",
         {QStringLiteral("opera")}},
    };
    return browsers;
}

const KnownBrowser &BrowserAt(BrowserIndex index)
{
    return KnownBrowsers()[int(index)];
}

QString FindBrowserProgram(BrowserIndex index, const QString &searchPath)
{
    const QStringList paths =
        searchPath.isEmpty() ? QStringList() : searchPath.split(u':', Qt::SkipEmptyParts);
    for (const QString &name : BrowserAt(index).Programs) {
        const QString found = QStandardPaths::findExecutable(name, paths);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString BrowserReply(const QString &url, const QString &title)
{
    if (url.isEmpty())
        return {};
    QString address = url;
    address.replace(u',', QStringLiteral("%2C")).replace(u'"', QStringLiteral("%22"));
    return u'"' + address + QStringLiteral("\",\"") + title + u'"';
}

QByteArray EncodeMozLz4(const QByteArray &json)
{
    QByteArray out(MozLz4Magic.data(), MozLz4Magic.size());
    char size[4];
    qToLittleEndian<quint32>(quint32(json.size()), size);
    out.append(size, 4);
    QByteArray block(LZ4_compressBound(int(json.size())), Qt::Uninitialized);
    const int written =
        LZ4_compress_default(json.constData(), block.data(), int(json.size()), int(block.size()));
    out.append(block.constData(), written);
    return out;
}

QString FirefoxSessionFile(const QString &home)
{
    const QString profile = DefaultFirefoxProfile(home);
    if (profile.isEmpty())
        return {};
    return QDir(profile).filePath(QStringLiteral("sessionstore-backups/recovery.jsonlz4"));
}

QString FirefoxSessionReply(const QString &sessionFile)
{
    QFile file(sessionFile);
    if (sessionFile.isEmpty() || file.size() > MaxSessionBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    if (content.size() < 12 || !content.startsWith(MozLz4Magic))
        return {};
    const quint32 size = qFromLittleEndian<quint32>(content.constData() + 8);
    if (size == 0 || size > MaxSessionBytes)
        return {};
    QByteArray json(qsizetype(size), Qt::Uninitialized);
    const int got = LZ4_decompress_safe(content.constData() + 12, json.data(),
                                        int(content.size() - 12), int(size));
    if (got < 0)
        return {};
    json.truncate(got);
    const QJsonObject session = QJsonDocument::fromJson(json).object();
    const QJsonArray windows = session.value(QStringLiteral("windows")).toArray();
    const int w = Selected(session, "selectedWindow", windows.size());
    if (w < 0)
        return {};
    const QJsonObject window = windows[w].toObject();
    const QJsonArray tabs = window.value(QStringLiteral("tabs")).toArray();
    const int t = Selected(window, "selected", tabs.size());
    if (t < 0)
        return {};
    const QJsonObject tab = tabs[t].toObject();
    const QJsonArray entries = tab.value(QStringLiteral("entries")).toArray();
    const int e = Selected(tab, "index", entries.size());
    if (e < 0)
        return {};
    const QJsonObject entry = entries[e].toObject();
    return BrowserReply(entry.value(QStringLiteral("url")).toString(),
                        entry.value(QStringLiteral("title")).toString());
}

QString DevToolsReply(const QByteArray &listing)
{
    const QJsonArray targets = QJsonDocument::fromJson(listing).array();
    for (const QJsonValue &value : targets) {
        const QJsonObject target = value.toObject();
        if (target.value(QStringLiteral("type")).toString() == u"page")
            return BrowserReply(target.value(QStringLiteral("url")).toString(),
                                target.value(QStringLiteral("title")).toString());
    }
    return {};
}

QByteArray FetchDevToolsListing(quint16 port, int timeoutMs)
{
    if (port == 0)
        return {};
    const QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    UseNoProxy(socket);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return {};
    socket.write("GET /json HTTP/1.0\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                 "\r\nAccept: application/json\r\n\r\n");
    QByteArray reply;
    qsizetype bodyStart = -1;
    qint64 length = -1;
    while (reply.size() <= MaxListingBytes) {
        if (bodyStart < 0) {
            bodyStart = reply.indexOf("\r\n\r\n");
            if (bodyStart >= 0) {
                bodyStart += 4;
                for (const QByteArray &h : reply.left(bodyStart).split('\n')) {
                    if (h.toLower().startsWith("content-length:"))
                        length = h.mid(15).trimmed().toLongLong();
                }
            }
        }
        if (bodyStart >= 0 && length >= 0 && reply.size() - bodyStart >= length)
            break;
        if (deadline.hasExpired() || socket.state() != QAbstractSocket::ConnectedState)
            break;
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            reply.append(socket.readAll());
    }
    reply.append(socket.readAll());
    socket.abort();
    if (bodyStart < 0 || !reply.startsWith("HTTP/1.") || reply.split(' ').value(1) != "200")
        return {};
    return reply.mid(bodyStart, length >= 0 ? length : -1);
}

QString BrowserBridge::QueryBrowserPage(BrowserIndex browser)
{
    switch (browser) {
    case BrowserIndex::Firefox:
        return FirefoxSessionReply(FirefoxSessionFile(m_config.Home));
    case BrowserIndex::Chromium:
        return DevToolsReply(FetchDevToolsListing(m_config.ChromiumPort, m_config.TimeoutMs));
    case BrowserIndex::Opera:
        return DevToolsReply(FetchDevToolsListing(m_config.OperaPort, m_config.TimeoutMs));
    }
    return {};
}

BrowserPage SplitBrowserReply(const QString &reply)
{
    QString text = reply;
    text.remove(u'"');
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return {};
    return {text.left(comma), text.mid(comma + 1)};
}

BrowserPage QueryOneBrowser(BrowserPageSource &source, BrowserIndex browser)
{
    const QString reply = source.QueryBrowserPage(browser);
    return reply.isEmpty() ? BrowserPage{} : SplitBrowserReply(reply);
}

CaptureResult CaptureBrowserPage(BrowserPageSource &source, const HotWebCollection &c)
{
    QString reply;
    for (const KnownBrowser &b : KnownBrowsers()) {
        reply = source.QueryBrowserPage(b.Index);
        if (!reply.isEmpty())
            break;
    }
    CaptureResult r;
    if (reply.isEmpty()) {
        r.Message = Translate(
            "Please launch your default browser and navigate to the URL you wish to add.");
        return r;
    }
    r.Page = SplitBrowserReply(reply);
    if (c.HasCurrentFolder()) {
        const qint32 folder = c.Folders[c.CurrentFolderPosition].FolderId;
        const QString slashed = r.Page.Url + u'/';
        for (const rhotweb &b : c.Bookmarks) {
            if (b.FolderId != folder)
                continue;
            const QString url = HotWebText(b.Url);
            if (url == r.Page.Url || url == slashed) {
                r.Status = CaptureStatus::Duplicate;
                r.Message = Translate("This URL already exists in your current HotWeb folder.");
                return r;
            }
        }
    }
    r.Status = CaptureStatus::Captured;
    return r;
}
