#pragma once

#include "base/hotweb/hotwebcollection.h"

#include <QString>
#include <QStringList>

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

// Asks a running browser for the page it shows. The reply is the quoted
// address, a comma and the quoted title; empty when the browser is not
// running or does not answer.
class BrowserPageSource
{
public:
    virtual ~BrowserPageSource() = default;
    virtual QString QueryBrowserPage(BrowserIndex browser) = 0;
};

// The real browsers: Firefox through the session store of its default
// profile, Chromium and Opera through the DevTools endpoint on loopback
// (present when the browser was started with --remote-debugging-port).
class BrowserBridge final : public BrowserPageSource
{
public:
    struct Config
    {
        QString Home; // whose ~/.mozilla is read
        quint16 ChromiumPort = 9222;
        quint16 OperaPort = 9222;
        int TimeoutMs = 1500; // for one DevTools request
    };

    explicit BrowserBridge(Config config) : m_config(std::move(config)) {}
    QString QueryBrowserPage(BrowserIndex browser) override;

private:
    Config m_config;
};

// The reply of a browser, shaped as a running browser answers: the quoted
// address, a comma, the quoted title. A comma or a double quote in the
// address is percent-encoded, so the first comma always ends the address.
QString BrowserReply(const QString &url, const QString &title);

// The current page of a Firefox session store file ("mozLz40" header and an
// LZ4 block holding JSON): selected window, selected tab, its current entry.
// Empty reply when the file is missing, damaged or shows no page.
QString FirefoxSessionReply(const QString &sessionFile);
// The file read for the default profile under `home`.
QString FirefoxSessionFile(const QString &home);
// The session store's bytes for `json`, as Firefox writes them.
QByteArray EncodeMozLz4(const QByteArray &json);
// The first "page" of a DevTools /json listing, as a reply; empty if none.
QString DevToolsReply(const QByteArray &listing);
// GET /json on 127.0.0.1:`port`; empty when nothing answers in time.
QByteArray FetchDevToolsListing(quint16 port, int timeoutMs);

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
};

// Asks the browsers in their order until one answers, then checks the
// current folder of `c` for the same address (or it followed by "/").
CaptureResult CaptureBrowserPage(BrowserPageSource &source, const HotWebCollection &c);
// Asks one named browser; an empty page when it does not answer.
BrowserPage QueryOneBrowser(BrowserPageSource &source, BrowserIndex browser);
