// The bookmark manager against the real browsers Debian ships: pages taken
// from a running Chromium and Firefox (both places Firefox keeps its
// profiles, a Firefox that crashed, a Firefox asked over its debugging
// port) and bookmarks a browser wrote itself. Each browser runs headless
// with a fresh profile in the test's folder; this process and the browsers
// sit in a network namespace that has nothing but loopback, where the test
// serves the pages itself.

#include "base/hotweb/browserbridge.h"
#include "base/hotweb/chromiumimport.h"
#include "base/hotweb/firefoximport.h"
#include "base/hotweb/netscapeexport.h"
#include "base/hotweb/netscapeimport.h"
#include "support/realbrowsers.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double ImportMoment = 46000.5;

// The title as the page's HTML writes it, and the page's address with a
// query that needs escaping.
const QByteArray TomPage = "<!doctype html><html><head><meta charset=utf-8>"
                           "<title>Tom &amp; Jerry \"live\" &lt;b&gt; \xc3\xa9t\xc3\xa9</title>"
                           "</head><body>Tom</body></html>";
// What a reply gives for that title: the reply form drops double quotes.
const QString TomTitle = QStringLiteral("Tom & Jerry live <b> \u00e9t\u00e9");
const QByteArray TomPath = "/tom?a=1&b=2";

// "folder path | name | address" of every bookmark, sorted.
QStringList Listing(const HotWebCollection &c)
{
    QStringList out;
    for (const rhotweb &b : c.Bookmarks) {
        for (int i = 0; i < c.Folders.size(); ++i) {
            if (c.Folders[i].FolderId == b.FolderId)
                out << c.FolderPath(c.NodeOfFolder(i)) + QStringLiteral(" | ") +
                           HotWebText(b.Name) + QStringLiteral(" | ") + HotWebText(b.Url);
        }
    }
    out.sort();
    return out;
}

// "name: date added" of every bookmark, sorted, to the second.
QStringList Dates(const HotWebCollection &c)
{
    QStringList out;
    for (const rhotweb &b : c.Bookmarks)
        out << HotWebText(b.Name) + QStringLiteral(": ") +
                   QString::number(qRound64(b.Created * 86400.0));
    out.sort();
    return out;
}

// Asks until `browser` gives a page whose address is `url` (browsers take
// a moment to load a page and to write their session).
BrowserAnswer WaitForPage(BrowserPageSource &source, BrowserIndex browser, const QString &url,
                          const QString &title, int timeoutMs)
{
    BrowserAnswer last;
    (void)QTest::qWaitFor(
        [&] {
            last = QueryBrowserNow(source, browser);
            const BrowserPage page = SplitBrowserReply(last.Reply);
            if (page.Url == url && page.Title == title)
                return true;
            QTest::qWait(200);
            return false;
        },
        timeoutMs);
    return last;
}

} // namespace

class TestRealBrowsers : public QObject
{
    Q_OBJECT

public:
    explicit TestRealBrowsers(QString noNamespace) : m_noNamespace(std::move(noNamespace)) {}

private:
    QString m_noNamespace;
    std::unique_ptr<LocalPages> m_pages;

    void NeedNamespace()
    {
        if (!m_noNamespace.isEmpty())
            QSKIP(qPrintable(m_noNamespace));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_noNamespace.isEmpty())
            return;
        m_pages = std::make_unique<LocalPages>();
        QVERIFY(m_pages->Port() != 0);
        m_pages->Add(TomPath, TomPage);
        m_pages->Add("/second", "<html><head><title>Second page</title></head></html>");
    }

    void chromiumCapture()
    {
        NeedNamespace();
        QString why;
        if (RealBrowser::Chromium(why).isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        RealBrowser chromium;
        const QString url = m_pages->Url(QString::fromUtf8(TomPath));
        QVERIFY2(chromium.StartChromium(dir.filePath(QStringLiteral("chromium")), {url}, why),
                 qPrintable(why));
        const quint16 port = chromium.ChromiumPort();
        QVERIFY2(port != 0, qPrintable(chromium.Output()));

        // No Firefox in this home: Chromium's page is the one taken.
        BrowserBridge bridge({dir.filePath(QStringLiteral("home")), port, 0, 3000});
        const BrowserAnswer answer =
            WaitForPage(bridge, BrowserIndex::Chromium, url, TomTitle, 30000);
        QCOMPARE(SplitBrowserReply(answer.Reply).Url, url);
        QCOMPARE(SplitBrowserReply(answer.Reply).Title, TomTitle);
        QVERIFY(!answer.FromSessionFile);

        QObject context;
        std::optional<CaptureResult> captured;
        AskBrowsersInOrder(bridge, &context, [&](const CaptureResult &r) { captured = r; });
        QVERIFY(QTest::qWaitFor([&] { return captured.has_value(); }, 10000));
        QCOMPARE(captured->Status, CaptureStatus::Captured);
        QCOMPARE(captured->From, std::optional(BrowserIndex::Chromium));
        QCOMPARE(captured->Page.Url, url);
    }

    void firefoxCapture_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("debuggingPort");
        QTest::newRow("XDG layout") << QStringLiteral(".config/mozilla/firefox") << false;
        QTest::newRow("~/.mozilla layout") << QStringLiteral(".mozilla/firefox") << false;
        QTest::newRow("asked over its debugging port")
            << QStringLiteral(".config/mozilla/firefox") << true;
    }
    void firefoxCapture()
    {
        QFETCH(QString, root);
        QFETCH(bool, debuggingPort);
        NeedNamespace();
        QString why;
        if (RealBrowser::Firefox(why).isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir home;
        // Asked over its port, Firefox answers at once: its session store,
        // written only every ten minutes here, cannot be what answers.
        const QString profile = RealBrowser::MakeFirefoxProfile(
            home.filePath(root), QStringLiteral("t1.default-esr"),
            debuggingPort ? QStringList{QStringLiteral("browser.sessionstore.interval\", 600000")}
                          : QStringList{});
        QCOMPARE(DefaultFirefoxProfile(home.path()), profile);
        RealBrowser firefox;
        const QString url = m_pages->Url(QString::fromUtf8(TomPath));
        QStringList args{url};
        if (debuggingPort)
            args =
                QStringList{QStringLiteral("--remote-debugging-port"), QStringLiteral("0")} + args;
        QVERIFY2(firefox.StartFirefox(home.path(), args, why), qPrintable(why));

        BrowserBridge bridge({home.path(), 0, 0, 5000});
        const BrowserAnswer answer =
            WaitForPage(bridge, BrowserIndex::Firefox, url, TomTitle, 60000);
        QVERIFY2(SplitBrowserReply(answer.Reply).Url == url, qPrintable(firefox.Output()));
        QCOMPARE(SplitBrowserReply(answer.Reply).Title, TomTitle);
        QCOMPARE(answer.FromSessionFile, !debuggingPort);
        QCOMPARE(DefaultFirefoxProfile(home.path()), profile);

        // Killed as a crash ends it: the page it left behind is not taken,
        // and the user is told why.
        firefox.Kill();
        const QDir store(QDir(profile).filePath(QStringLiteral("sessionstore-backups")));
        QVERIFY2(
            debuggingPort || !store.entryList({QStringLiteral("recovery.*")}).isEmpty(),
            qPrintable(store.entryList().join(u' ') + u'|' + QDir(profile).entryList().join(u' ')));
        const BrowserAnswer after = QueryBrowserNow(bridge, BrowserIndex::Firefox);
        QVERIFY2(after.Reply.isEmpty(), qPrintable(after.Reply));
        if (!debuggingPort)
            QVERIFY(!after.Why.isEmpty());
    }

    // Our export, read by Firefox itself (its first start imports the
    // bookmark file its prefs name), then read back from the places.sqlite
    // Firefox wrote: folders, the toolbar, names and addresses with & and
    // quotes, and the dates added come through.
    void exportReadByFirefox()
    {
        NeedNamespace();
        QString why;
        if (RealBrowser::Firefox(why).isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir home;
        const QString source = home.filePath(QStringLiteral("source.html"));
        QVERIFY(WriteWholeFile(
            source, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<DL><p>\n"
                    "<DT><A HREF=\"http://127.0.0.1/menu?a=1&amp;b=%22q%22\" "
                    "ADD_DATE=\"1700000000\">Menu &amp; \"more\"</A>\n"
                    "<DT><H3 ADD_DATE=\"1700000000\" PERSONAL_TOOLBAR_FOLDER=\"true\">"
                    "Bookmarks Toolbar</H3>\n<DL><p>\n"
                    "<DT><A HREF=\"http://127.0.0.1/bar\" ADD_DATE=\"1710000000\">"
                    "On the bar &lt;1&gt;</A>\n"
                    "<DT><H3>Work</H3>\n<DL><p>\n"
                    "<DT><A HREF=\"http://127.0.0.1/w\" ADD_DATE=\"1720000000\">"
                    "Z\xc3\xbcrich</A>\n</DL><p>\n"
                    "<DT><A HREF=\"http://127.0.0.1/after\" ADD_DATE=\"1730000000\">"
                    "After Work</A>\n</DL><p>\n</DL><p>\n"));
        const HotWebImportResult ours = ImportNetscapeFile(source, 1, ImportMoment);
        QCOMPARE(ours.Status, HotWebImport::Imported);
        const QString exported = home.filePath(QStringLiteral("exported.html"));
        QVERIFY(WriteWholeFile(exported, EncodeNetscapeFile(ours.Collection)));

        const QString profile = RealBrowser::MakeFirefoxProfile(
            home.filePath(QStringLiteral(".config/mozilla/firefox")),
            QStringLiteral("t2.default-esr"),
            {QStringLiteral("browser.places.importBookmarksHTML\", true"),
             QStringLiteral("browser.bookmarks.file\", \"%1\"").arg(exported)});
        RealBrowser firefox;
        QVERIFY2(firefox.StartFirefox(home.path(), {QStringLiteral("about:blank")}, why),
                 qPrintable(why));
        HotWebImportResult theirs;
        const bool arrived = QTest::qWaitFor(
            [&] {
                theirs = ImportFirefoxPlaces(profile, 1, ImportMoment);
                if (theirs.Status == HotWebImport::Imported &&
                    Listing(theirs.Collection).size() >= Listing(ours.Collection).size())
                    return true;
                QTest::qWait(500);
                return false;
            },
            60000);
        QVERIFY2(arrived, qPrintable(theirs.Message + u'\n' + firefox.Output()));
        const QStringList expected = Listing(ours.Collection);
        QVERIFY2(expected.size() == 4 && expected.join(u'\n').contains(QStringLiteral(
                                             "/Work | Z\u00fcrich | http://127.0.0.1/w")),
                 qPrintable(expected.join(u'\n')));
        QCOMPARE(Listing(theirs.Collection), expected);
        // The dates added, to the second.
        QCOMPARE(Dates(theirs.Collection), Dates(ours.Collection));
    }

    void chromiumBookmarksImported()
    {
        NeedNamespace();
        QString why;
        if (RealBrowser::Chromium(why).isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("chromium"));
        RealBrowser chromium;
        QVERIFY2(chromium.StartChromium(data, {QStringLiteral("about:blank")}, why),
                 qPrintable(why));
        const quint16 port = chromium.ChromiumPort();
        QVERIFY2(port != 0, qPrintable(chromium.Output()));
        // Added the way a user's clicks add them: through the browser's own
        // bookmarks page and its bookmarks API.
        const QString added = EvaluateInChromiumTab(
            port, QStringLiteral("chrome://bookmarks/"),
            QStringLiteral(
                "(async () => {"
                " const bar = (await chrome.bookmarks.getTree())[0].children[0];"
                " const work = await chrome.bookmarks.create({parentId: bar.id, title: 'Work & "
                "Play'});"
                " await chrome.bookmarks.create({parentId: work.id, title: 'A & B \"quoted\" "
                "<tag>',"
                "   url: 'http://127.0.0.1/q?a=1&b=%22x%22'});"
                " const deep = await chrome.bookmarks.create({parentId: work.id, title: 'Deeper'});"
                " await chrome.bookmarks.create({parentId: deep.id, title: 'Z\u00fcrich \u2713',"
                "   url: 'http://127.0.0.1/z'});"
                " await chrome.bookmarks.create({parentId: bar.id, title: 'After the folder',"
                "   url: 'http://127.0.0.1/after'});"
                " return 'added'; })()"),
            why);
        QVERIFY2(added == u"added", qPrintable(why));
        // Chromium writes its Bookmarks file a moment after a change.
        const QString file = QDir(data).filePath(QStringLiteral("Default/Bookmarks"));
        (void)QTest::qWaitFor([&file] { return QFileInfo::exists(file); }, 20000);
        chromium.Close();
        QVERIFY2(QFileInfo::exists(file),
                 qPrintable(QDir(data).entryList().join(u' ') + u'\n' +
                            QDir(data + QStringLiteral("/Default")).entryList().join(u' ')));
        const HotWebImportResult r = ImportChromiumBookmarks(file, 1, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        const QStringList listing = Listing(r.Collection);
        // The bar's own name is whatever Chromium calls it; what is below
        // it must come through whole.
        QCOMPARE(listing.size(), 3);
        const QString bar = listing.first().section(QStringLiteral(" | "), 0, 0);
        QCOMPARE(listing,
                 (QStringList{bar + QStringLiteral(" | After the folder | http://127.0.0.1/after"),
                              bar + QStringLiteral("/Work & Play | A & B \"quoted\" <tag> | "
                                                   "http://127.0.0.1/q?a=1&b=%22x%22"),
                              bar + QStringLiteral("/Work & Play/Deeper | Z\u00fcrich \u2713 | "
                                                   "http://127.0.0.1/z")}));
    }
};

int main(int argc, char **argv)
{
    // Before Qt starts any thread: every thread of the test is then inside.
    QString noNamespace = EnterLoopbackOnlyNamespace();
    QCoreApplication app(argc, argv);
    TestRealBrowsers test(std::move(noNamespace));
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realbrowsers.moc"
