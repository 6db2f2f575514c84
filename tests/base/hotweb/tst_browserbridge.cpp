// Asking running browsers for their page: the reply form, the order the
// browsers are asked in, the duplicate check, and the two real channels (a
// Firefox session store file, a DevTools endpoint on loopback).

#include "base/hotweb/browserbridge.h"
#include "base/hotweb/firefoximport.h"
#include "support/fakebrowsers.h"
#include "support/testfiles.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Answers one HTTP request on 127.0.0.1 from its own thread (the bridge
// waits for the reply on the caller's thread).
class DevToolsEndpoint
{
public:
    // Starts the server thread and spins until it signals readiness, so Port() is final when the
    // constructor returns. Listening on port 0 lets the system pick a free loopback port. If
    // listening fails, Port() stays 0, which devTools() checks.
    explicit DevToolsEndpoint(QByteArray response) : m_response(std::move(response))
    {
        m_thread = std::thread([this] {
            QTcpServer server;
            if (!server.listen(QHostAddress::LocalHost, 0)) {
                // The port is stored before the ready flag, so the spinning constructor never
                // reads a stale port.
                m_port = 0;
                m_ready = true;
                return;
            }
            m_port = server.serverPort();
            m_ready = true;
            // Only one connection is served. If no client connects within 10 s, the thread ends,
            // nothing is written and Request() stays empty.
            if (!server.waitForNewConnection(10000))
                return;
            QTcpSocket *socket = server.nextPendingConnection();
            QByteArray request;
            // Reads until the blank line that ends the headers, and stops early if no data arrives
            // for 5 s. The bridge's GET is expected to carry no body.
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            m_request = request;
            // The canned response is sent whatever the request said, so each row controls the
            // exact bytes the bridge parses, including a missing Content-Length.
            socket->write(m_response);
            socket->waitForBytesWritten(5000);
            socket->disconnectFromHost();
            // disconnectFromHost() can finish at once when nothing is left to send, so the wait
            // happens only if the socket is still connected.
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(2000);
        });
        while (!m_ready)
            std::this_thread::yield();
    }
    // Joining ties the thread's life to the object. If no client ever connects, destruction blocks
    // until the 10 s connection wait runs out.
    ~DevToolsEndpoint() { m_thread.join(); }
    quint16 Port() const { return m_port; }
    // Valid once the exchange is over (after the bridge returned).
    QByteArray Request() const { return m_request; }

private:
    QByteArray m_response;
    QByteArray m_request;
    // Both flags are atomic because the worker thread writes them while the constructing thread
    // reads them.
    std::atomic<bool> m_ready{false};
    std::atomic<quint16> m_port{0};
    std::thread m_thread;
};

// Builds a minimal 200 reply whose Content-Length is the body's byte count. For a body of "[]" the
// header reads "Content-Length: 2".
QByteArray HttpOk(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QJsonObject Tab(const QStringList &urls, int index)
{
    QJsonArray entries;
    for (const QString &u : urls)
        entries.append(QJsonObject{{QStringLiteral("url"), u},
                                   {QStringLiteral("title"), QStringLiteral("Title of ") + u}});
    return {{QStringLiteral("entries"), entries}, {QStringLiteral("index"), index}};
}

// Where a profile's Firefox is: running (the lock names this test's own
// process), ended after a crash (the lock names a process that is gone), or
// closed (no lock).
enum class FirefoxState
{
    Running,
    Crashed,
    Closed,
};

// A process id that no process has now.
qint64 EndedProcessId()
{
    // Runs the `true` program, which exits at once, and reads its id while it is running. Once it
    // has been waited for, that id names no live process. Returns 0 when the program cannot be
    // started.
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted())
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// A profile under `home` (in `root`, below home) whose session shows the
// given windows.
QString WriteFirefoxProfile(const QString &home, const QByteArray &sessionBytes,
                            FirefoxState state = FirefoxState::Running,
                            const QString &root = QStringLiteral(".mozilla/firefox"))
{
    // The profile folder name is fixed, and profiles.ini below points at it as the relative
    // default profile.
    const QDir base(QDir(home).filePath(root));
    const QString profile = base.filePath(QStringLiteral("xk3.default-esr"));
    // mkpath creates the profile folder and its sessionstore-backups folder in one call.
    QDir().mkpath(profile + QStringLiteral("/sessionstore-backups"));
    WriteWholeFile(base.filePath(QStringLiteral("profiles.ini")),
                   "[Profile0]\nName=default-esr\nIsRelative=1\nPath=xk3.default-esr\nDefault=1\n");
    // The bytes are written unchanged, so rows can hand in damaged or wrongly formatted stores.
    WriteWholeFile(profile + QStringLiteral("/sessionstore-backups/recovery.jsonlz4"),
                   sessionBytes);
    // Running uses this test's own pid, which is certainly alive. Crashed uses a pid whose process
    // has already ended.
    const qint64 owner =
        state == FirefoxState::Running ? QCoreApplication::applicationPid() : EndedProcessId();
    if (state != FirefoxState::Closed)
        QFile::link(QStringLiteral("127.0.1.1:+%1").arg(owner), profile + QStringLiteral("/lock"));
    return profile;
}

// Asks the browsers in order through `source` and checks the answer
// against `c`, waiting for the answer.
CaptureResult CaptureNow(BrowserPageSource &source, const HotWebCollection &c)
{
    // The callback only stores the answer. qWaitFor runs the event loop until it arrives, or for
    // at most 10 s, after which a default CaptureResult is returned. Only then is the duplicate
    // check against `c` applied.
    QObject context;
    std::optional<CaptureResult> r;
    AskBrowsersInOrder(source, &context, [&r](const CaptureResult &answer) { r = answer; });
    if (!QTest::qWaitFor([&r] { return r.has_value(); }, 10000))
        return {};
    return CheckCapturedPage(*r, c);
}

// Queries a single browser directly: no fallback to other browsers and no duplicate check.
BrowserPage PageNow(BrowserPageSource &source, BrowserIndex browser)
{
    return SplitBrowserReply(QueryBrowserNow(source, browser).Reply);
}

HotWebCollection TwoFolders()
{
    HotWebCollection c;
    for (qint32 id : {1, 2}) {
        rhotwebfolder f;
        f.FolderId = id;
        f.Name = "F" + QByteArray::number(id);
        c.Folders.append(f);
    }
    rhotweb b;
    b.FolderId = 1;
    b.Url = "http://here.example/";
    c.Bookmarks.append(b);
    b.FolderId = 2;
    b.Url = "http://there.example";
    c.Bookmarks.append(b);
    c.BuildFolderTree();
    c.CurrentFolderPosition = 0;
    c.CurrentFolderId = 1;
    return c;
}

} // namespace

class TestBrowserBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reply is split at its first comma. Every quote character is then removed from both
    // halves.
    void split_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::newRow("quoted pair") << QStringLiteral("\"http://a/\",\"A page\"")
                                     << QStringLiteral("http://a/") << QStringLiteral("A page");
        // The title is everything after the first comma: "One, two, three","extra" loses its
        // quotes and becomes "One, two, three,extra".
        QTest::newRow("title with commas kept whole")
            << QStringLiteral("\"http://a/\",\"One, two, three\",\"extra\"")
            << QStringLiteral("http://a/") << QStringLiteral("One, two, three,extra");
        // A reply without any comma yields an empty address and an empty title.
        QTest::newRow("no comma: nothing")
            << QStringLiteral("\"http://a/\"") << QString() << QString();
        QTest::newRow("every quote removed")
            << QStringLiteral("\"http://a/\",\"Say \"hi\"\"") << QStringLiteral("http://a/")
            << QStringLiteral("Say hi");
    }
    void split()
    {
        QFETCH(QString, reply);
        QFETCH(QString, url);
        QFETCH(QString, title);
        const BrowserPage page = SplitBrowserReply(reply);
        QCOMPARE(page.Url, url);
        QCOMPARE(page.Title, title);
    }

    // BrowserReply percent-encodes the address, so its own comma cannot be mistaken for the
    // separator. Decoding restores the original address, and the title keeps its comma because
    // only the first comma splits.
    void replyKeepsAddressWhole()
    {
        // An address holding a comma or a quote still splits back whole.
        const QString url = QStringLiteral("http://a/x,y?q=\"z\"");
        const BrowserPage page = SplitBrowserReply(BrowserReply(url, QStringLiteral("T, U")));
        QVERIFY(!page.Url.contains(u','));
        QCOMPARE(QUrl::fromPercentEncoding(page.Url.toUtf8()), url);
        QCOMPARE(page.Title, QStringLiteral("T, U"));
    }

    // `asked` counts the browsers queried before one answered, in the order Firefox, Chromium,
    // Opera. An empty reply counts as "not running", so "only Opera" and "none" both ask all 3.
    void capture_data()
    {
        QTest::addColumn<QString>("firefox");
        QTest::addColumn<QString>("chromium");
        QTest::addColumn<QString>("opera");
        QTest::addColumn<CaptureStatus>("status");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("asked");
        const QString ff = QStringLiteral("\"http://ff.example/\",\"Fox\"");
        const QString op = QStringLiteral("\"http://op.example/\",\"Op\"");
        QTest::newRow("Firefox and Opera: Firefox")
            << ff << QString() << op << CaptureStatus::Captured
            << QStringLiteral("http://ff.example/") << 1;
        QTest::newRow("only Opera") << QString() << QString() << op << CaptureStatus::Captured
                                    << QStringLiteral("http://op.example/") << 3;
        QTest::newRow("none") << QString() << QString() << QString() << CaptureStatus::NoBrowser
                              << QString() << 3;
        QTest::newRow("same address with a final / in the current folder")
            << QString() << QStringLiteral("\"http://here.example\",\"Here\"") << QString()
            << CaptureStatus::Duplicate << QStringLiteral("http://here.example") << 2;
        QTest::newRow("same address exactly")
            << QStringLiteral("\"http://here.example/\",\"Here\"") << QString() << QString()
            << CaptureStatus::Duplicate << QStringLiteral("http://here.example/") << 1;
        // The same address lives in folder 2, but only the current folder (1) is searched, so the
        // page is captured.
        QTest::newRow("same address in another folder is added")
            << QStringLiteral("\"http://there.example\",\"There\"") << QString() << QString()
            << CaptureStatus::Captured << QStringLiteral("http://there.example") << 1;
    }
    void capture()
    {
        QFETCH(QString, firefox);
        QFETCH(QString, chromium);
        QFETCH(QString, opera);
        QFETCH(CaptureStatus, status);
        QFETCH(QString, url);
        QFETCH(int, asked);
        FakeBrowsers browsers;
        browsers.Replies = {{BrowserIndex::Firefox, firefox},
                            {BrowserIndex::Chromium, chromium},
                            {BrowserIndex::Opera, opera}};
        const CaptureResult r = CaptureNow(browsers, TwoFolders());
        QCOMPARE(r.Status, status);
        QCOMPARE(r.Page.Url, url);
        // Firefox is always asked first, whatever the row.
        QCOMPARE(browsers.Asked.size(), asked);
        QCOMPARE(browsers.Asked.first(), BrowserIndex::Firefox);
        // Each status carries its own fixed message, and Captured carries none.
        switch (status) {
        case CaptureStatus::Captured:
            QVERIFY(r.Message.isEmpty());
            break;
        case CaptureStatus::NoBrowser:
            QCOMPARE(r.Message, QStringLiteral("Please launch your default browser and navigate "
                                               "to the URL you wish to add."));
            break;
        case CaptureStatus::Duplicate:
            QCOMPARE(r.Message,
                     QStringLiteral("This URL already exists in your current HotWeb folder."));
            break;
        }
    }

    void firefoxSession_data()
    {
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QString>("url");
        // Produces a store in Firefox's compressed format from compact JSON, the form the reader
        // is expected to accept.
        const auto lz4 = [](const QJsonObject &o) {
            return EncodeMozLz4(QJsonDocument(o).toJson(QJsonDocument::Compact));
        };
        const QJsonObject firstWindow{
            {QStringLiteral("tabs"), QJsonArray{Tab({QStringLiteral("http://w1/")}, 1)}},
            {QStringLiteral("selected"), 1}};
        const QJsonObject secondWindow{
            {QStringLiteral("tabs"),
             QJsonArray{Tab({QStringLiteral("http://w2t1/")}, 1),
                        Tab({QStringLiteral("http://back/"), QStringLiteral("http://now/"),
                             QStringLiteral("http://forward/")},
                            2)}},
            {QStringLiteral("selected"), 2}};
        QTest::newRow("selected window, tab and entry")
            << lz4({{QStringLiteral("windows"), QJsonArray{firstWindow, secondWindow}},
                    {QStringLiteral("selectedWindow"), 2}})
            << QStringLiteral("http://now/");
        QTest::newRow("no selected window: the first")
            << lz4({{QStringLiteral("windows"), QJsonArray{firstWindow, secondWindow}},
                    {QStringLiteral("selectedWindow"), 0}})
            << QStringLiteral("http://w1/");
        QTest::newRow("no windows")
            << lz4({{QStringLiteral("windows"), QJsonArray{}}}) << QString();
        // Uncompressed JSON is refused even though it would parse.
        QTest::newRow("plain JSON, not the store's format")
            << QByteArray("{\"windows\":[]}") << QString();
        QByteArray damaged = lz4({{QStringLiteral("windows"), QJsonArray{firstWindow}}});
        damaged.truncate(damaged.size() / 2);
        QTest::newRow("cut short") << damaged << QString();
        // Overwrites bytes 8 to 11 of an otherwise valid store. The row expects an empty reply.
        QByteArray lying = lz4({{QStringLiteral("windows"), QJsonArray{firstWindow}}});
        lying[8] = '\xff';
        lying[9] = '\xff';
        lying[10] = '\xff';
        lying[11] = '\x7f';
        QTest::newRow("size beyond reason") << lying << QString();
    }
    void firefoxSession()
    {
        QFETCH(QByteArray, session);
        QFETCH(QString, url);
        QTemporaryDir home;
        WriteFirefoxProfile(home.path(), session);
        // Both ports are closed, so only the session file can answer. This file always passes
        // ClosedPort() as the third field.
        BrowserBridge bridge({home.path(), ClosedPort(), ClosedPort(), 2000});
        const BrowserAnswer answer = QueryBrowserNow(bridge, BrowserIndex::Firefox);
        const BrowserPage page = SplitBrowserReply(answer.Reply);
        QCOMPARE(page.Url, url);
        // The expected title comes from Tab's "Title of " prefix.
        QCOMPARE(page.Title, url.isEmpty() ? QString() : QStringLiteral("Title of ") + url);
        // FromSessionFile is set only when the file actually yielded a page.
        QCOMPARE(answer.FromSessionFile, !url.isEmpty());
    }

    // Both profile roots are searched. A lock naming a dead process counts as not running, just as
    // a missing lock does.
    void firefoxOnlyWhileRunning_data()
    {
        QTest::addColumn<FirefoxState>("state");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("taken");
        const QString xdg = QStringLiteral(".config/mozilla/firefox");
        const QString old = QStringLiteral(".mozilla/firefox");
        QTest::newRow("running, XDG layout") << FirefoxState::Running << xdg << true;
        QTest::newRow("running, ~/.mozilla") << FirefoxState::Running << old << true;
        QTest::newRow("crashed: its last page is not taken")
            << FirefoxState::Crashed << xdg << false;
        QTest::newRow("closed: nothing") << FirefoxState::Closed << old << false;
    }
    void firefoxOnlyWhileRunning()
    {
        QFETCH(FirefoxState, state);
        QFETCH(QString, root);
        QFETCH(bool, taken);
        QTemporaryDir home;
        const QJsonObject window{
            {QStringLiteral("tabs"), QJsonArray{Tab({QStringLiteral("http://old.example/")}, 1)}}};
        WriteFirefoxProfile(
            home.path(),
            EncodeMozLz4(QJsonDocument(QJsonObject{{QStringLiteral("windows"), QJsonArray{window}}})
                             .toJson(QJsonDocument::Compact)),
            state, root);
        // A live Chromium behind a dead Firefox is found.
        std::optional<DevToolsEndpoint> chromium;
        if (!taken)
            chromium.emplace(HttpOk(
                "[{\"type\":\"page\",\"url\":\"http://live.example/\",\"title\":\"Live\"}]"));
        BrowserBridge bridge(
            {home.path(), chromium ? chromium->Port() : ClosedPort(), ClosedPort(), 5000});
        const CaptureResult r = CaptureNow(bridge, TwoFolders());
        QCOMPARE(r.Status, CaptureStatus::Captured);
        QCOMPARE(r.Page.Url, taken ? QStringLiteral("http://old.example/")
                                   : QStringLiteral("http://live.example/"));
        QCOMPARE(r.FromSessionFile, taken);
        if (!taken) {
            // Nobody else running: the user learns why Firefox's page was not
            // taken.
            BrowserBridge alone({home.path(), ClosedPort(), ClosedPort(), 2000});
            const CaptureResult none = CaptureNow(alone, TwoFolders());
            QCOMPARE(none.Status, CaptureStatus::NoBrowser);
            // Exactly one detail entry accompanies NoBrowser here.
            QCOMPARE(none.Details.size(), 1);
        }
    }

    // DevTools replies are JSON lists. Only entries whose type is "page" count, and the first of
    // those wins.
    void devTools_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        // The service worker entry is skipped and the second page is ignored. The comma in the
        // address comes back as %2C, while the title keeps its comma.
        QTest::newRow("first page after a worker")
            << HttpOk("[{\"type\":\"service_worker\",\"url\":\"https://sw/\",\"title\":\"sw\"},\n"
                      "{\"type\":\"page\",\"url\":\"https://news.example/a,b\",\"title\":\"News, "
                      "today\",\"id\":\"1\"},\n"
                      "{\"type\":\"page\",\"url\":\"https://second/\",\"title\":\"2\"}]")
            << QStringLiteral("https://news.example/a%2Cb") << QStringLiteral("News, today");
        QTest::newRow("no page") << HttpOk("[{\"type\":\"background_page\",\"url\":\"x\"}]")
                                 << QString() << QString();
        // A non-200 status gives no page, even with a parseable body.
        QTest::newRow("error status")
            << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n[]") << QString() << QString();
        // Entities are decoded and then the split strips every quote. So &quot;live&quot; ends as
        // plain live, while &#233; becomes é.
        QTest::newRow("title escaped as HTML")
            << HttpOk("[{\"type\":\"page\",\"url\":\"http://q/?a=1&b=2\",\"title\":"
                      "\"Tom &amp; Jerry &quot;live&quot; &lt;b&gt; &#39;x&#39; &#233;\"}]")
            << QStringLiteral("http://q/?a=1&b=2")
            << QStringLiteral("Tom & Jerry live <b> 'x' \u00e9");
        // With HTTP/1.0 and no Content-Length, the body runs until the server closes the
        // connection.
        QTest::newRow("reply without a length")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\n[{\"type\":\"page\",\"url\":\"http://p/\","
                          "\"title\":\"P\"}]")
            << QStringLiteral("http://p/") << QStringLiteral("P");
    }
    void devTools()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, url);
        QFETCH(QString, title);
        QTemporaryDir home;
        BrowserPage page;
        QByteArray request;
        {
            DevToolsEndpoint endpoint(response);
            QVERIFY(endpoint.Port() != 0);
            BrowserBridge bridge({home.path(), endpoint.Port(), ClosedPort(), 5000});
            page = PageNow(bridge, BrowserIndex::Chromium);
            request = endpoint.Request();
        }
        // Current Chromium answers HTTP/1.1 requests only.
        QVERIFY2(request.startsWith("GET /json HTTP/1.1\r\n"), request.constData());
        QCOMPARE(page.Url, url);
        QCOMPARE(page.Title, title);
    }

    // The home folder is empty, so no Firefox profile exists and Chromium's endpoint is the first
    // to answer.
    void captureThroughTheRealChannels()
    {
        QTemporaryDir home;
        {
            // Firefox has no profile here: the Chromium endpoint answers.
            DevToolsEndpoint endpoint(
                HttpOk("[{\"type\":\"page\",\"url\":\"http://here.example\",\"title\":\"Here\"}]"));
            BrowserBridge bridge({home.path(), endpoint.Port(), ClosedPort(), 5000});
            const CaptureResult r = CaptureNow(bridge, TwoFolders());
            QCOMPARE(r.Status, CaptureStatus::Duplicate);
            QCOMPARE(r.Page.Title, QStringLiteral("Here"));
        }
        BrowserBridge nobody({home.path(), ClosedPort(), ClosedPort(), 2000});
        QCOMPARE(CaptureNow(nobody, TwoFolders()).Status, CaptureStatus::NoBrowser);
    }

    // Each column is the text of one ini file, and an empty text means that file is not written.
    // `expected` is relative to home.
    void profileLayouts_data()
    {
        QTest::addColumn<QByteArray>("xdgProfiles");
        QTest::addColumn<QByteArray>("xdgInstalls");
        QTest::addColumn<QByteArray>("oldProfiles");
        QTest::addColumn<QString>("expected"); // below home
        const QByteArray marked = "[Profile1]\nPath=sm5.default\nIsRelative=1\nDefault=1\n"
                                  "[Profile0]\nPath=19y.default-esr\nIsRelative=1\n";
        // installs.ini names 19y.default-esr, which wins over the Default=1 that profiles.ini puts
        // on sm5.default.
        QTest::newRow("installs.ini names the installation's profile")
            << marked << QByteArray("[3B6073811A6ABF12]\nDefault=19y.default-esr\nLocked=1\n")
            << QByteArray() << QStringLiteral(".config/mozilla/firefox/19y.default-esr");
        QTest::newRow("XDG before ~/.mozilla")
            << marked << QByteArray()
            << QByteArray("[Profile0]\nPath=old.default\nIsRelative=1\nDefault=1\n")
            << QStringLiteral(".config/mozilla/firefox/sm5.default");
        QTest::newRow("only ~/.mozilla")
            << QByteArray() << QByteArray()
            << QByteArray("[Profile0]\nPath=old.default\nIsRelative=1\nDefault=1\n")
            << QStringLiteral(".mozilla/firefox/old.default");
        // An XDG profiles.ini without any profile section sends the search to ~/.mozilla. There,
        // the only profile is taken even without Default=1.
        QTest::newRow("an XDG folder without profiles: ~/.mozilla")
            << QByteArray("[General]\nStartWithLastProfile=1\n") << QByteArray()
            << QByteArray("[Profile0]\nPath=old.default\nIsRelative=1\n")
            << QStringLiteral(".mozilla/firefox/old.default");
    }
    void profileLayouts()
    {
        QFETCH(QByteArray, xdgProfiles);
        QFETCH(QByteArray, xdgInstalls);
        QFETCH(QByteArray, oldProfiles);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const QDir xdg(home.filePath(QStringLiteral(".config/mozilla/firefox")));
        const QDir old(home.filePath(QStringLiteral(".mozilla/firefox")));
        QVERIFY(QDir().mkpath(xdg.path()) && QDir().mkpath(old.path()));
        // Empty text counts as success without creating the file.
        const auto write = [](const QDir &dir, const char *name, const QByteArray &text) {
            return text.isEmpty() || WriteWholeFile(dir.filePath(QLatin1String(name)), text);
        };
        QVERIFY(write(xdg, "profiles.ini", xdgProfiles));
        QVERIFY(write(xdg, "installs.ini", xdgInstalls));
        QVERIFY(write(old, "profiles.ini", oldProfiles));
        QCOMPARE(DefaultFirefoxProfile(home.path()), home.filePath(expected));
    }

    // A file with owner read and execute permission is found by its program name in the given
    // folder. A browser with no such file gives an empty string.
    void programsOnPath()
    {
        QTemporaryDir bin;
        const QString chromium = bin.filePath(QStringLiteral("chromium-browser"));
        QVERIFY(WriteWholeFile(chromium, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(chromium, QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(FindBrowserProgram(BrowserIndex::Chromium, bin.path()), chromium);
        QCOMPARE(FindBrowserProgram(BrowserIndex::Opera, bin.path()), QString());
        // The menu order of the browsers is the table's.
        for (int i = 0; i < KnownBrowsers().size(); ++i)
            QCOMPARE(int(KnownBrowsers()[i].Index), i);
    }
};

QTEST_GUILESS_MAIN(TestBrowserBridge)
#include "tst_browserbridge.moc"
