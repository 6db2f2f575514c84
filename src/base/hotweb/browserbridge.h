#pragma once

#include "base/hotweb/hotwebcollection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QObject;

// The browsers known by name, in the order they are asked when none is
// named. The index is what the menu items naming a browser carry.
enum class BrowserIndex
{
    Firefox = 0,
    Chromium = 1,
    Opera = 2,
};

struct KnownBrowser
{
    BrowserIndex Index;
    const char *Caption;  // the name shown in captions, e.g. "Get URL from Firefox"
    const char *CliName;  // the name on the command line
    QStringList Programs; // program names looked up on PATH, first found wins
};

const QList<KnownBrowser> &KnownBrowsers();
const KnownBrowser &BrowserAt(BrowserIndex index);
// The program of a browser found on `searchPath` (a PATH value; empty:
// the process's PATH), or empty when it is not installed.
QString FindBrowserProgram(BrowserIndex index, const QString &searchPath = {});

// What a browser answered.
struct BrowserAnswer
{
    // The quoted address, a comma and the quoted title; empty when the
    // browser is not running or does not answer.
    QString Reply;
    // Taken from a file the browser writes now and then (Firefox's session
    // store), not from the browser itself: the page may be a little old.
    bool FromSessionFile = false;
    // Why there is no reply, when that is worth telling the user (a browser
    // that ended and left its last page behind); empty otherwise.
    QString Why;
};

// Asks a running browser for the page it shows.
class BrowserPageSource
{
public:
    using AnswerHandler = std::function<void(const BrowserAnswer &)>;
    virtual ~BrowserPageSource() = default;
    // Asks `browser`; `done` runs once with the answer on the calling
    // thread, perhaps before this returns. Nothing runs once `context` is
    // gone.
    virtual void QueryBrowserPage(BrowserIndex browser, QObject *context, AnswerHandler done) = 0;
};

// The real browsers: Firefox through the session store of its default
// profile while that profile's Firefox runs, Chromium and Opera through the
// DevTools endpoint on loopback (present when the browser was started with
// --remote-debugging-port), asked over HTTP/1.1 without blocking.
class BrowserBridge final : public BrowserPageSource
{
public:
    struct Config
    {
        QString Home; // whose Firefox profiles are read
        quint16 ChromiumPort = 9222;
        quint16 OperaPort = 9222;
        int TimeoutMs = 1500; // for one DevTools request
    };

    explicit BrowserBridge(Config config);
    ~BrowserBridge() override;
    void QueryBrowserPage(BrowserIndex browser, QObject *context, AnswerHandler done) override;

private:
    void AskDevTools(quint16 port, QObject *context, AnswerHandler done);

    Config m_config;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// Whether the Firefox that owns `profile` runs now: its `.parentlock` is
// locked or its `lock` link names a running process. A profile left by a
// Firefox that crashed keeps a `lock` link to a process that is gone.
bool FirefoxProfileInUse(const QString &profile);

// The reply of a browser, shaped as a running browser answers: the quoted
// address, a comma, the quoted title. A comma or a double quote in the
// address is percent-encoded, so the first comma always ends the address.
QString BrowserReply(const QString &url, const QString &title);

// The current page of a Firefox session store file ("mozLz40" header and an
// LZ4 block holding JSON): selected window, selected tab, its current entry.
// Empty reply when the file is missing, damaged or shows no page.
QString FirefoxSessionReply(const QString &sessionFile);
// The session store's bytes for `json`, as Firefox writes them.
QByteArray EncodeMozLz4(const QByteArray &json);
// The first "page" of a DevTools /json listing, as a reply; empty if none.
// The listing escapes titles as HTML text; the reply holds them as shown.
QString DevToolsReply(const QByteArray &listing);

struct BrowserPage
{
    QString Url;
    QString Title;
};

// Every double quote removed; the address is the text before the first
// comma and the title all after it. Without a comma both are empty.
BrowserPage SplitBrowserReply(const QString &reply);

enum class CaptureStatus
{
    Captured,
    NoBrowser, // no browser answered
    Duplicate, // the address is already in the current folder
};

struct CaptureResult
{
    CaptureStatus Status = CaptureStatus::NoBrowser;
    BrowserPage Page;
    QString Message; // for the user when not captured
    // Why browsers that might have answered did not (see BrowserAnswer::Why).
    QStringList Details;
    // The browser that answered, and whether the page came from a file it
    // writes every few seconds.
    std::optional<BrowserIndex> From;
    bool FromSessionFile = false;
};

// Asks the browsers in their order until one answers; `done` runs once with
// the first answer (or the last empty one, its Why gathered from all).
void AskBrowsersInOrder(BrowserPageSource &source, QObject *context,
                        std::function<void(const CaptureResult &)> done);
// The answer checked against the current folder of `c` for the same address
// (or it followed by "/").
CaptureResult CheckCapturedPage(CaptureResult r, const HotWebCollection &c);
// Asks one named browser; an empty page when it does not answer.
void QueryOneBrowser(BrowserPageSource &source, BrowserIndex browser, QObject *context,
                     std::function<void(const BrowserPage &, const BrowserAnswer &)> done);
// The same, waiting for the answer in a local event loop (command line).
BrowserAnswer QueryBrowserNow(BrowserPageSource &source, BrowserIndex browser);

// What the user is told about a page from a session file.
QString SessionFileNotice(BrowserIndex browser);
