// tollbeam-cli bookmarks import, export and capture on sources written here,
// with HOME pointing at a temporary folder.

#include "base/hotweb/browserbridge.h"
#include "base/hotweb/hotwebcollection.h"
#include "support/clirunner.h"
#include "support/fakebrowsers.h"
#include "support/testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Folder paths and bookmark names of a saved file, in tree order.
QStringList Describe(const QString &hwb)
{
    // Loads the file through HotWebCollection and walks Tree.PreOrder(). For each folder it adds
    // the folder's path, then, in collection order, every bookmark whose FolderId matches, as
    // "path: name <url>". A failed load yields the single entry "(not loaded)", so a comparison
    // shows a mismatch rather than an empty list.
    HotWebCollection c;
    if (c.LoadHotWebFile(hwb).Status != HotWebLoad::Loaded)
        return {QStringLiteral("(not loaded)")};
    QStringList out;
    for (int node : c.Tree.PreOrder()) {
        // PreOrder yields tree nodes, and PositionOf turns each one into an index into Folders.
        const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
        out << c.FolderPath(node);
        for (const rhotweb &b : c.Bookmarks) {
            if (b.FolderId == f.FolderId)
                out << c.FolderPath(node) + QStringLiteral(": ") + HotWebText(b.Name) +
                           QStringLiteral(" <") + HotWebText(b.Url) + u'>';
        }
    }
    return out;
}

} // namespace

class TestBookmarksImportCli : public QObject
{
    Q_OBJECT

private:
    // Serves as HOME for the child processes for the whole test case. m_realHome keeps the
    // previous value so that cleanupTestCase can put it back.
    QTemporaryDir m_home;
    QByteArray m_realHome;

private Q_SLOTS:
    void initTestCase()
    {
        // The child process reads this HOME: no real browser folder is read.
        m_realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }
    void cleanupTestCase() { qputenv("HOME", m_realHome); }

    void import_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file"); // below the temporary folder; empty: no SRC given
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        // The Netscape import must decode &amp; in the link text, so the expected name is "R & R".
        QTest::newRow("netscape")
            << QStringLiteral("--netscape") << QStringLiteral("b.html")
            << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Read</H3>\n"
                          "<DL><p>\n<DT><A HREF=\"http://r/\">R &amp; R</A>\n</DL><p>\n")
            << QStringList{QStringLiteral("Read"), QStringLiteral("Read: R & R <http://r/>")};
        QTest::newRow("opera")
            << QStringLiteral("--opera") << QStringLiteral("o.adr")
            << QByteArray("Opera Hotlist version 2.0\n#FOLDER\n\tNAME=Op\n#URL\n\tNAME=O\n"
                          "\tURL=http://o/\n\tSHORT NAME=o\n-\n")
            << QStringList{QStringLiteral("Op"), QStringLiteral("Op: O <http://o/>")};
        // With --folder the argument is the Fav folder itself. Its sub-folder Sub becomes a
        // folder, and the file S.url becomes a bookmark named by its base name, with the URL from
        // its URL= line.
        QTest::newRow("folder") << QStringLiteral("--folder") << QStringLiteral("Fav/Sub/S.url")
                                << QByteArray("[InternetShortcut]\nURL=http://s/\n")
                                << QStringList{QStringLiteral("Sub"),
                                               QStringLiteral("Sub: S <http://s/>")};
        // An empty file column means no SRC argument is given. The row's JSON is written to the
        // default Chromium profile below the fake HOME, where the import is expected to find it.
        QTest::newRow("chromium, default profile")
            << QStringLiteral("--chromium") << QString()
            << QByteArray(
                   "{\"roots\":{\"bookmark_bar\":{\"type\":\"folder\",\"name\":\"Bar\","
                   "\"children\":[{\"type\":\"url\",\"name\":\"C\",\"url\":\"http://c/\"}]}}}")
            << QStringList{QStringLiteral("Bar"), QStringLiteral("Bar: C <http://c/>")};
    }
    void import()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        // Each row gets a fresh folder, so the sources and out.hwb of one row never reach another.
        QTemporaryDir dir;
        QStringList args{QStringLiteral("bookmarks"), QStringLiteral("import"), kind};
        if (file.isEmpty()) {
            const QString profile = m_home.filePath(QStringLiteral(".config/chromium/Default"));
            QVERIFY(QDir().mkpath(profile));
            QVERIFY(WriteWholeFile(profile + QStringLiteral("/Bookmarks"), content));
        } else {
            const QString path = dir.filePath(file);
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(WriteWholeFile(path, content));
            // --folder gets the folder root as its argument, and every other kind gets the written
            // file.
            args << (kind == u"--folder" ? dir.filePath(QStringLiteral("Fav")) : path);
        }
        const QString out = dir.filePath(QStringLiteral("out.hwb"));
        args << QStringLiteral("-o") << out;
        const CliResult r = RunCli(args);
        // Stderr is checked before the status so that a failing run shows its message in the test
        // log.
        QVERIFY2(r.Err.isEmpty(), r.Err.constData());
        QCOMPARE(r.Status, 0);
        QCOMPARE(Describe(out), expected);
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("args");   // %1 stands for the temporary folder
        QTest::addColumn<QByteArray>("content"); // of %1/src
        QTest::addColumn<QString>("message");
        QTest::newRow("foreign netscape")
            << QStringList{QStringLiteral("import"), QStringLiteral("--netscape"),
                           QStringLiteral("%1/src"), QStringLiteral("-o"), QStringLiteral("%1/out")}
            << QByteArray("<html></html>\n")
            << QStringLiteral("This doesn't appear to be a valid Netscape bookmarks file.");
        QTest::newRow("foreign opera")
            << QStringList{QStringLiteral("import"), QStringLiteral("--opera"),
                           QStringLiteral("%1/src"), QStringLiteral("-o"), QStringLiteral("%1/out")}
            << QByteArray("hello\n")
            << QStringLiteral("This doesn't appear to be a valid Opera Hotlist file.");
        // %1/none is never written, unlike src, which refused creates in every row even when its
        // content is empty.
        QTest::newRow("missing source")
            << QStringList{QStringLiteral("import"), QStringLiteral("--netscape"),
                           QStringLiteral("%1/none"), QStringLiteral("-o"),
                           QStringLiteral("%1/out")}
            << QByteArray() << QStringLiteral("no such file");
        QTest::newRow("unknown kind")
            << QStringList{QStringLiteral("import"), QStringLiteral("--lynx"),
                           QStringLiteral("%1/src"), QStringLiteral("-o"), QStringLiteral("%1/out")}
            << QByteArray() << QStringLiteral("usage");
        // Without -o the command is a usage error, even though src exists.
        QTest::newRow("no output")
            << QStringList{QStringLiteral("import"), QStringLiteral("--netscape"),
                           QStringLiteral("%1/src")}
            << QByteArray() << QStringLiteral("usage");
        QTest::newRow("export of a missing file")
            << QStringList{QStringLiteral("export"), QStringLiteral("--netscape"),
                           QStringLiteral("%1/none.hwb"), QStringLiteral("-o"),
                           QStringLiteral("%1/out")}
            << QByteArray() << QStringLiteral("no such file");
        // Export accepts only --netscape in these rows; --opera is refused as a usage error.
        QTest::newRow("export to another format")
            << QStringList{QStringLiteral("export"), QStringLiteral("--opera"),
                           QStringLiteral("%1/src"), QStringLiteral("-o"), QStringLiteral("%1/out")}
            << QByteArray() << QStringLiteral("usage");
    }
    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Written before the run in every row, so each row fails for the reason under test and not
        // because src is missing.
        QVERIFY(WriteWholeFile(dir.filePath(QStringLiteral("src")), content));
        QStringList full{QStringLiteral("bookmarks")};
        for (const QString &a : args)
            full << QString(a).replace(QStringLiteral("%1"), dir.path());
        const CliResult r = RunCli(full);
        QCOMPARE(r.Status, 2);
        QVERIFY(r.Out.isEmpty());
        // The message only has to appear somewhere within the single stderr line.
        QVERIFY2(QString::fromUtf8(r.Err).contains(message), r.Err.constData());
        QCOMPARE(r.Err.count('\n'), 1);
        // A refused run must leave no output file behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out"))));
    }

    void exportThenImport()
    {
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("src.html"));
        // The source mixes entity forms (&amp;, &#39;), a double quote in a title and a folder
        // nested inside another, all of which have to survive export and re-import.
        QVERIFY(WriteWholeFile(src, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                                    "<DT><H3>Top</H3>\n<DL><p>\n<DT><A HREF=\"http://t/?a&amp;b\">"
                                    "T&#39;s \"page\"</A>\n<DT><H3>Inner</H3>\n<DL><p>\n"
                                    "<DT><A HREF=\"http://i/\">I</A>\n</DL><p>\n</DL><p>\n"));
        const QString first = dir.filePath(QStringLiteral("first.hwb"));
        const QString html = dir.filePath(QStringLiteral("export.html"));
        const QString second = dir.filePath(QStringLiteral("second.hwb"));
        QCOMPARE(RunCli({QStringLiteral("bookmarks"), QStringLiteral("import"),
                         QStringLiteral("--netscape"), src, QStringLiteral("-o"), first})
                     .Status,
                 0);
        const CliResult exported =
            RunCli({QStringLiteral("bookmarks"), QStringLiteral("export"),
                    QStringLiteral("--netscape"), first, QStringLiteral("-o"), html});
        QCOMPARE(exported.Status, 0);
        // The exported page must begin with the Netscape doctype line.
        QVERIFY(ReadWholeFile(html).startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"));
        QCOMPARE(RunCli({QStringLiteral("bookmarks"), QStringLiteral("import"),
                         QStringLiteral("--netscape"), html, QStringLiteral("-o"), second})
                     .Status,
                 0);
        const QStringList before = Describe(first);
        // The four entries are Top, its bookmark, Inner and Inner's bookmark. This shows that both
        // levels and both links were imported before the round trip is compared.
        QCOMPARE(before.size(), 4);
        // Equal lists mean that names, URLs and nesting came back unchanged through the HTML
        // export.
        QCOMPARE(Describe(second), before);
    }

    void capture_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("session"); // a Firefox session is on disk
        QTest::addColumn<bool>("running"); // its Firefox runs (else it crashed)
        // The rows below expect 0 when a page is printed, 1 when none is taken and 2 for an
        // unknown browser.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<int>("said"); // lines on stderr
        // With Firefox running, the selected tab's current entry is printed as its URL, a tab
        // character and its title, together with one stderr line.
        QTest::newRow("Firefox answers, from its session store")
            << QStringList() << true << true << 0 << QByteArray("https://now.example/\tNow, here\n")
            << 1;
        QTest::newRow("Firefox named")
            << QStringList{QStringLiteral("--browser"), QStringLiteral("firefox")} << true << true
            << 0 << QByteArray("https://now.example/\tNow, here\n") << 1;
        // A lock held by an ended process counts as a crash. Nothing is printed, the status is 1,
        // and a second stderr line gives the reason.
        QTest::newRow("Firefox crashed: its page is not taken, and why")
            << QStringList() << true << false << 1 << QByteArray() << 2;
        // The Firefox session exists and its lock is live, yet naming only Opera leaves it unread,
        // so the status is 1.
        QTest::newRow("only Opera asked, not running")
            << QStringList{QStringLiteral("--browser"), QStringLiteral("opera")} << true << true
            << 1 << QByteArray() << 1;
        QTest::newRow("no browser running")
            << QStringList() << false << false << 1 << QByteArray() << 1;
        // An unknown browser name is a usage error, with status 2.
        QTest::newRow("unknown browser")
            << QStringList{QStringLiteral("--browser"), QStringLiteral("mosaic")} << false << false
            << 2 << QByteArray() << 1;
    }
    void capture()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, session);
        QFETCH(bool, running);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(int, said);
        QDir base(m_home.filePath(QStringLiteral(".mozilla/firefox")));
        // Each row starts from an empty Firefox folder, so a previous row's profile or lock cannot
        // leak in.
        base.removeRecursively();
        if (session) {
            QVERIFY(
                QDir().mkpath(base.filePath(QStringLiteral("p1.default/sessionstore-backups"))));
            // profiles.ini names p1.default, relative to this folder and marked as default, as the
            // profile whose session store and lock are read.
            QVERIFY(WriteWholeFile(base.filePath(QStringLiteral("profiles.ini")),
                                   "[Profile0]\nPath=p1.default\nIsRelative=1\nDefault=1\n"));
            const QJsonObject entry{{QStringLiteral("url"), QStringLiteral("https://now.example/")},
                                    {QStringLiteral("title"), QStringLiteral("Now, here")}};
            // index, selected and selectedWindow are all 1, which picks the only entry, tab and
            // window.
            const QJsonObject tab{{QStringLiteral("entries"), QJsonArray{entry}},
                                  {QStringLiteral("index"), 1}};
            const QJsonObject window{{QStringLiteral("tabs"), QJsonArray{tab}},
                                     {QStringLiteral("selected"), 1}};
            const QJsonObject store{{QStringLiteral("windows"), QJsonArray{window}},
                                    {QStringLiteral("selectedWindow"), 1}};
            // The store is compressed through EncodeMozLz4 and written as recovery.jsonlz4, the
            // only session file this profile has.
            QVERIFY(WriteWholeFile(
                base.filePath(QStringLiteral("p1.default/sessionstore-backups/recovery.jsonlz4")),
                EncodeMozLz4(QJsonDocument(store).toJson())));
            // Firefox's lock names the process that holds the profile: this
            // test while it "runs", a process that is gone after a crash.
            qint64 owner = QCoreApplication::applicationPid();
            if (!running) {
                // Starts true and waits for it to finish, so owner ends up holding the id of a
                // process that has already ended.
                QProcess ended;
                ended.start(QStringLiteral("true"), {});
                QVERIFY(ended.waitForStarted());
                owner = ended.processId();
                QVERIFY(ended.waitForFinished());
            }
            // The lock is a symbolic link whose target text ends in "+" followed by the owner's
            // process id; no real file is linked.
            QVERIFY(QFile::link(QStringLiteral("127.0.1.1:+%1").arg(owner),
                                base.filePath(QStringLiteral("p1.default/lock"))));
        }
        const CliResult r =
            RunCli(QStringList{QStringLiteral("bookmarks"), QStringLiteral("capture")} + options +
                   QStringList{QStringLiteral("--port"), QString::number(ClosedPort())});
        QCOMPARE(r.Status, status);
        QCOMPARE(r.Out, out);
        // said counts stderr lines, so the crash row's extra explanation is checked as a second
        // line.
        QCOMPARE(r.Err.count('\n'), said);
    }
};

QTEST_GUILESS_MAIN(TestBookmarksImportCli)
#include "tst_bookmarksimportcli.moc"
