/*
 * Finds the page the user is viewing in a running browser and turns it into a "url","title" reply
 * string, which SplitBrowserReply parses. Firefox is asked over a remote-debugging port when it
 * has one; otherwise its LZ4-compressed session store is read. Chromium and Opera are asked for
 * their DevTools JSON listing on the loopback address. AskBrowsersInOrder tries the known browsers
 * one after another and gathers the reasons for any failures. CheckCapturedPage then marks a page
 * already in the current folder. Answers arrive through callbacks tied to a context object, and
 * QueryBrowserNow waits for one in a local event loop.
 */
#include "base/hotweb/browserbridge.h"

#include "base/hotweb/firefoxbidi.h"
#include "base/hotweb/firefoximport.h"
#include "base/hotweb/netscapeimport.h"
#include "base/platform/directsocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

#include <lz4.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <signal.h>
#include <unistd.h>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

// The 8 bytes include the trailing NUL. After them come a 4-byte little-endian decompressed size
// and the LZ4 block, so the header is 12 bytes.
constexpr QByteArrayView MozLz4Magic("mozLz40\0", 8);
// A session store holds more than this only when something is wrong.
constexpr qint64 MaxSessionBytes = 256LL * 1024 * 1024;
constexpr qsizetype MaxListingBytes = 8 * 1024 * 1024;

// 1-based index from the store, clamped into the list; -1 for an empty list.
int Selected(const QJsonObject &o, const char *key, qsizetype count)
{
    if (count <= 0)
        return -1;
    // A missing key counts as 1. Example: with count 3, a stored 5 clamps to index 2, and 0 clamps
    // to index 0.
    const int chosen = o.value(QLatin1String(key)).toInt(1);
    return std::clamp(chosen, 1, int(count)) - 1;
}

} // namespace

const QList<KnownBrowser> &KnownBrowsers()
{
    // Built once. Its order is the order AskBrowsersInOrder tries, and BrowserAt uses the enum
    // value as the position, so the two must stay aligned.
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
    // The first program name found wins, so the listed order is the preference.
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
    // Commas and quotes in the URL are percent-encoded because they delimit the reply; the title
    // is left as it is. Example: a,b becomes a%2Cb.
    address.replace(u',', QStringLiteral("%2C")).replace(u'"', QStringLiteral("%22"));
    return u'"' + address + QStringLiteral("\",\"") + title + u'"';
}

QByteArray EncodeMozLz4(const QByteArray &json)
{
    // Writes the same layout that FirefoxSessionReply reads back.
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

QString FirefoxSessionReply(const QString &sessionFile)
{
    QFile file(sessionFile);
    // The file size is checked before anything is read, so an oversized store is never loaded.
    if (sessionFile.isEmpty() || file.size() > MaxSessionBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    if (content.size() < 12 || !content.startsWith(MozLz4Magic))
        return {};
    const quint32 size = qFromLittleEndian<quint32>(content.constData() + 8);
    // The declared size caps the buffer allocated for decompression.
    if (size == 0 || size > MaxSessionBytes)
        return {};
    QByteArray json(qsizetype(size), Qt::Uninitialized);
    const int got = LZ4_decompress_safe(content.constData() + 12, json.data(),
                                        int(content.size() - 12), int(size));
    // A negative result means a malformed block. Otherwise the buffer is cut to the bytes actually
    // produced.
    if (got < 0)
        return {};
    json.truncate(got);
    const QJsonObject session = QJsonDocument::fromJson(json).object();
    const QJsonArray windows = session.value(QStringLiteral("windows")).toArray();
    // Goes from the selected window to its selected tab, then to that tab's current history entry;
    // all three indexes are stored 1-based.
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
    // The first target of type "page" wins; targets of other types are skipped.
    for (const QJsonValue &value : targets) {
        const QJsonObject target = value.toObject();
        if (target.value(QStringLiteral("type")).toString() == u"page")
            return BrowserReply(target.value(QStringLiteral("url")).toString(),
                                // The bookmark files' decoding: the same references.
                                QString::fromUtf8(DecodeBookmarkEntities(
                                    target.value(QStringLiteral("title")).toString().toUtf8())));
    }
    return {};
}

namespace {

// The page in the session store of `profile`, taken only while its Firefox
// runs: a Firefox that crashed leaves its last session behind, and that
// page is not the one the user sees now.
BrowserAnswer FirefoxStoreAnswer(const QString &profile, bool running)
{
    BrowserAnswer answer;
    // Why is filled only when Firefox is not running. A missing profile or store gives an empty
    // answer with no reason.
    if (profile.isEmpty())
        return answer;
    // Firefox moves the last store to recovery.baklz4 just before it writes
    // the next one.
    const QDir backups(QDir(profile).filePath(QStringLiteral("sessionstore-backups")));
    const QStringList stores{backups.filePath(QStringLiteral("recovery.jsonlz4")),
                             backups.filePath(QStringLiteral("recovery.baklz4"))};
    if (!QFileInfo::exists(stores[0]) && !QFileInfo::exists(stores[1]))
        return answer;
    if (!running) {
        answer.Why = Translate(
            "Firefox is not running: the page its last session left behind was not taken.");
        return answer;
    }
    for (const QString &store : stores) {
        // The first store that yields a reply wins. FromSessionFile marks the answer so the caller
        // can show SessionFileNotice.
        answer.Reply = FirefoxSessionReply(store);
        if (!answer.Reply.isEmpty())
            break;
    }
    answer.FromSessionFile = !answer.Reply.isEmpty();
    return answer;
}

} // namespace

BrowserBridge::BrowserBridge(Config config) : m_config(std::move(config)) {}

BrowserBridge::~BrowserBridge() = default;

void BrowserBridge::QueryBrowserPage(BrowserIndex browser, QObject *context, AnswerHandler done)
{
    switch (browser) {
    case BrowserIndex::Firefox: {
        const QString profile = DefaultFirefoxProfile(m_config.Home);
        const bool running = FirefoxProfileInUse(profile);
        // A Firefox started with a remote-debugging port is asked itself;
        // otherwise its session store tells, a few seconds late.
        if (const quint16 port = running ? FirefoxBiDiPort(profile) : 0) {
            new FirefoxBiDiQuery(
                port, m_config.TimeoutMs,
                [profile, done = std::move(done)](const BrowserAnswer &live) {
                    // An empty live answer falls back to the store with running set to true, since
                    // a port was found for a running profile.
                    done(live.Reply.isEmpty() ? FirefoxStoreAnswer(profile, true) : live);
                },
                context);
            return;
        }
        done(FirefoxStoreAnswer(profile, running));
        return;
    }
    case BrowserIndex::Chromium:
        AskDevTools(m_config.ChromiumPort, context, std::move(done));
        return;
    case BrowserIndex::Opera:
        AskDevTools(m_config.OperaPort, context, std::move(done));
        return;
    }
    // Reached only for an index outside the named cases; it answers empty.
    done({});
}

void BrowserBridge::AskDevTools(quint16 port, QObject *context, AnswerHandler done)
{
    // Port 0 means not configured, and the handler is called at once, before this returns.
    if (port == 0) {
        done({});
        return;
    }
    // Created on the first DevTools request and reused for later ones.
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        // Loopback only: never ask the system for a proxy.
        m_network->setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(port)));
    request.setTransferTimeout(m_config.TimeoutMs);
    request.setRawHeader("Accept", "application/json");
    // Redirects are not followed, so a redirect's status is not 200 and yields an empty answer.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 got, qint64) {
        // Once more than MaxListingBytes have arrived, the reply is aborted; the resulting error
        // gives an empty answer.
        if (got > MaxListingBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Tied to context, so if context is destroyed first, done is never called.
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        BrowserAnswer answer;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200)
            answer.Reply = DevToolsReply(reply->read(MaxListingBytes));
        done(answer);
    });
}

bool FirefoxProfileInUse(const QString &profile)
{
    if (profile.isEmpty())
        return false;
    const QDir dir(profile);
    // A running Firefox holds a write lock on .parentlock ...
    const QByteArray parentLock = QFile::encodeName(dir.filePath(QStringLiteral(".parentlock")));
    // F_GETLK with a zeroed range asks about the whole file. It reports a conflicting lock held by
    // another process, or leaves l_type as F_UNLCK.
    const int fd = ::open(parentLock.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        ::close(fd);
        if (held)
            return true;
    }
    // ... and a link "lock" to "address:+pid"; after a crash the link stays
    // and names a process that is gone.
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("lock")));
    char target[256];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    const QByteArray text(target, n);
    bool ok = false;
    const qint64 pid = text.mid(text.lastIndexOf('+') + 1).toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 only tests that the process exists; EPERM means it exists under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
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

namespace {

// Asks the browsers from position `at` of the known order on.
void AskFrom(BrowserPageSource &source, QObject *context, qsizetype at, QStringList why,
             std::function<void(const CaptureResult &)> done)
{
    const QList<KnownBrowser> &browsers = KnownBrowsers();
    // Past the last browser, the failure message carries every reason gathered along the way.
    if (at >= browsers.size()) {
        CaptureResult r;
        r.Message = Translate(
            "Please launch your default browser and navigate to the URL you wish to add.");
        r.Details = why;
        done(r);
        return;
    }
    const BrowserIndex index = browsers[at].Index;
    source.QueryBrowserPage(
        index, context,
        [&source, context, at, index, why, done = std::move(done)](const BrowserAnswer &a) mutable {
            if (a.Reply.isEmpty()) {
                if (!a.Why.isEmpty())
                    why.append(a.Why);
                AskFrom(source, context, at + 1, std::move(why), std::move(done));
                return;
            }
            CaptureResult r;
            r.Status = CaptureStatus::Captured;
            r.Page = SplitBrowserReply(a.Reply);
            r.From = index;
            r.FromSessionFile = a.FromSessionFile;
            done(r);
        });
}

} // namespace

void AskBrowsersInOrder(BrowserPageSource &source, QObject *context,
                        std::function<void(const CaptureResult &)> done)
{
    AskFrom(source, context, 0, {}, std::move(done));
}

void QueryOneBrowser(BrowserPageSource &source, BrowserIndex browser, QObject *context,
                     std::function<void(const BrowserPage &, const BrowserAnswer &)> done)
{
    source.QueryBrowserPage(browser, context, [done = std::move(done)](const BrowserAnswer &a) {
        done(a.Reply.isEmpty() ? BrowserPage{} : SplitBrowserReply(a.Reply), a);
    });
}

BrowserAnswer QueryBrowserNow(BrowserPageSource &source, BrowserIndex browser)
{
    QObject context;
    QEventLoop loop;
    std::optional<BrowserAnswer> answer;
    source.QueryBrowserPage(browser, &context, [&](const BrowserAnswer &a) {
        answer = a;
        loop.quit();
    });
    // The loop runs only when the handler was not already called synchronously, as happens for
    // port 0 or a Firefox that answers from its store.
    if (!answer)
        loop.exec();
    return answer.value_or(BrowserAnswer{});
}

QString SessionFileNotice(BrowserIndex browser)
{
    return Translate("The page was read from %1's session store, which it writes every 15 "
                     "seconds: it may be up to 15 s old.")
        .arg(Translate(BrowserAt(browser).Caption));
}

CaptureResult CheckCapturedPage(CaptureResult r, const HotWebCollection &c)
{
    if (r.Status != CaptureStatus::Captured)
        return r;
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
    return r;
}
