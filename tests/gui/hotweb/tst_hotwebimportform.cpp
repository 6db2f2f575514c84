// The manager's import, export and browser items on the offscreen platform:
// what each reads, what a refused source leaves, and the page of a browser
// taken into a new bookmark.

#include "base/core/dateserial.h"
#include "base/hotweb/browserbridge.h"
#include "gui/core/toolstores.h"
#include "gui/hotweb/hotwebform.h"
#include "support/fakebrowsers.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "support/testworkspace.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// Each test builds a Harness, which seeds the shared ToolStores collection with one folder, opens
// a THotWebForm whose context routes file choices, browser queries and program starts into
// recording fakes, and then fires a form action by its object name. The harness field chosen is
// what the file-choice callback returns, and asked records the source kind of each call, so a test
// sets chosen before Open and reads asked afterwards. Results are checked on the collection, the
// prompter's call log and named child widgets. The Netscape text lists News, holding one link,
// before Art, yet the expected folder lists put Art first.
const QByteArray Netscape =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>News</H3>\n"
    "<DL><p>\n<DT><A HREF=\"http://n/\">N</A>\n</DL><p>\n<DT><H3>Art</H3>\n";

struct Harness
{
    // dir and clock are declared before work, so they are constructed first and are ready to be
    // handed to it; moving those fields below work would pass an unconstructed directory and
    // clock.
    Harness() : work(TestEnvironment(dir.path()), clock)
    {
        // A fixed time lets the tests compare Created and LastVisited stamps exactly against
        // clock.Now().
        clock.Set(QDateTime(QDate(2026, 5, 4), QTime(10, 30)));
    }

    std::unique_ptr<THotWebForm> Open()
    {
        // The context takes its callbacks by position; apart from the two that record calls, each
        // one ignores its input and answers true, an empty string or 0.
        HotWebContext ctx{work,
                          tools.HotWeb(),
                          prompter,
                          [](const QString &) {},
                          [](const QString &) { return true; },
                          [](QWidget *, bool, const QString &) { return QString(); },
                          [](QDialog &) { return 0; },
                          [this](QWidget *, std::optional<HotWebSource> kind, const QString &) {
                              // Export passes no source kind, so it records std::nullopt, as
                              // exportItem checks.
                              asked << kind;
                              return chosen;
                          },
                          &browsers,
                          [this](const QString &program, const QStringList &args) {
                              // The program and its arguments are joined with spaces into one
                              // string, and the start is always reported as successful.
                              started << program + u' ' + args.join(u' ');
                              return true;
                          }};
        auto w = std::make_unique<THotWebForm>(ctx);
        w->resize(900, 640);
        w->show();
        return w;
    }

    // A collection with one folder "Mine" holding one bookmark, current.
    void StartWithOneFolder()
    {
        HotWebCollection &c = tools.HotWeb();
        // Import must leave this name untouched, so Save writes over mine.hwb rather than over the
        // imported file.
        c.HotWebFileName = dir.filePath(QStringLiteral("mine.hwb"));
        rhotwebfolder f;
        f.FolderId = 3;
        f.Name = "Mine";
        c.Folders.append(f);
        rhotweb b;
        b.FolderId = 3;
        b.Name = "Here";
        b.Url = "http://here.example/";
        c.Bookmarks.append(b);
        c.NextFolderId = 3;
        // The tree is rebuilt after the folder is appended; Folders() reads only the Tree, so
        // without this call it would list nothing.
        c.BuildFolderTree();
        c.CurrentFolderPosition = 0;
        c.CurrentFolderId = 3;
    }

    // Returns the path of every folder in tree pre-order, so an import that nested folders would
    // show up as multi-part paths.
    QStringList Folders() const
    {
        const HotWebCollection &c = tools.HotWeb();
        QStringList out;
        for (int node : c.Tree.PreOrder())
            out << c.FolderPath(node);
        return out;
    }

    QTemporaryDir dir;
    FakeClock clock;
    Workspace work;
    // tools is built from work, which is declared and constructed before it.
    ToolStores tools{work};
    ScriptedPrompter prompter;
    FakeBrowsers browsers;
    QList<std::optional<HotWebSource>> asked;
    QStringList started;
    QString chosen;
};

void Trigger(QWidget *w, const QString &action)
{
    Child<QAction>(w, action)->trigger();
}

} // namespace

class TestHotWebImportForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns: the action's object name, the source kind the chooser must be asked for, a file
    // path relative to the temporary folder, its contents, and the folder paths expected after
    // import. The two Netscape rows show that the File menu item and the folder popup item lead to
    // the same import.
    void importItems_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<HotWebSource>("kind");
        QTest::addColumn<QString>("file"); // written below the temporary folder
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("File menu, Netscape")
            << QStringLiteral("HwImportNetscape") << HotWebSource::Netscape
            << QStringLiteral("b.html") << Netscape
            << QStringList{QStringLiteral("Art"), QStringLiteral("News")};
        QTest::newRow("folder menu, Netscape")
            << QStringLiteral("PopImportNetscape") << HotWebSource::Netscape
            << QStringLiteral("b.html") << Netscape
            << QStringList{QStringLiteral("Art"), QStringLiteral("News")};
        QTest::newRow("Opera") << QStringLiteral("HwImportOpera") << HotWebSource::Opera
                               << QStringLiteral("o.adr")
                               << QByteArray("Opera Hotlist version 2.0\n#FOLDER\n\tNAME=Op\n-\n")
                               << QStringList{QStringLiteral("Op")};
        // The file sits two levels down so that the Fav folder, not the .url file, is what gets
        // chosen, and its Tools subfolder becomes the one imported folder.
        QTest::newRow("Favorites folder")
            << QStringLiteral("HwImportFavorites") << HotWebSource::Favorites
            << QStringLiteral("Fav/Tools/t.url")
            << QByteArray("[InternetShortcut]\nURL=http://t/\n")
            << QStringList{QStringLiteral("Tools")};
        // Only the bookmark bar root is given, holding no children, so just its folder appears.
        QTest::newRow("Chromium") << QStringLiteral("HwImportChromium") << HotWebSource::Chromium
                                  << QStringLiteral("Bookmarks")
                                  << QByteArray("{\"roots\":{\"bookmark_bar\":{\"type\":\"folder\","
                                                "\"name\":\"Bar\",\"children\":[]}}}")
                                  << QStringList{QStringLiteral("Bar")};
    }
    void importItems()
    {
        QFETCH(QString, action);
        QFETCH(HotWebSource, kind);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, folders);
        Harness h;
        h.StartWithOneFolder();
        const QString path = h.dir.filePath(file);
        // This creates Fav/Tools for the Favorites row; for the other rows the parent is the
        // temporary folder itself.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(WriteWholeFile(path, content));
        // Favorites is imported from a directory; every other source is imported from the file
        // just written.
        h.chosen = kind == HotWebSource::Favorites ? h.dir.filePath(QStringLiteral("Fav")) : path;
        auto w = h.Open();
        QVERIFY(Child<QAction>(w.get(), action)->isEnabled());
        Trigger(w.get(), action);
        // The chooser is asked exactly once, with the row's source kind.
        QCOMPARE(h.asked.size(), 1);
        QCOMPARE(h.asked.first(), std::optional<HotWebSource>(kind));
        // "Mine" is absent from every expected list, so the import replaces the whole collection
        // rather than merging into it.
        QCOMPARE(h.Folders(), folders);
        QCOMPARE(h.prompter.CallCount(), 0);
        // The window shows the new collection; the file name stays, so Save
        // writes over the file that was open.
        QCOMPARE(Child<QTreeView>(w.get(), QStringLiteral("vst"))->model()->rowCount(),
                 int(folders.size()));
        QVERIFY(h.tools.HotWeb().HotWebModified);
        QCOMPARE(h.tools.HotWeb().HotWebFileName, h.dir.filePath(QStringLiteral("mine.hwb")));
        // Each imported bookmark is stamped with the fixed clock time; the Opera and Chromium rows
        // import no bookmarks, so for them this loop checks nothing.
        for (const rhotweb &b : h.tools.HotWeb().Bookmarks)
            QCOMPARE(b.Created, DateTimeToSerial(h.clock.Now()));
    }

    // A file that is not Netscape format must bring exactly one notice; a cancelled dialog must
    // bring none. In both cases the collection must stay as it was.
    void refusedOrCancelled_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("choose"); // false: the dialog is cancelled
        QTest::addColumn<int>("notices");
        QTest::newRow("foreign file") << QByteArray("<html>\n") << true << 1;
        QTest::newRow("cancelled") << Netscape << false << 0;
    }
    void refusedOrCancelled()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, choose);
        QFETCH(int, notices);
        Harness h;
        h.StartWithOneFolder();
        const QString path = h.dir.filePath(QStringLiteral("x.html"));
        QVERIFY(WriteWholeFile(path, content));
        // A cancelled dialog is modelled by the chooser returning an empty path.
        h.chosen = choose ? path : QString();
        auto w = h.Open();
        Trigger(w.get(), QStringLiteral("HwImportNetscape"));
        QCOMPARE(h.Folders(), QStringList{QStringLiteral("Mine")});
        QCOMPARE(h.tools.HotWeb().Bookmarks.size(), 1);
        // Neither case may mark the collection as modified.
        QVERIFY(!h.tools.HotWeb().HotWebModified);
        QCOMPARE(h.prompter.CallCount(), notices);
        if (notices) {
            QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Information));
            QCOMPARE(h.prompter.LastCall().text,
                     QStringLiteral("This doesn't appear to be a valid Netscape bookmarks file."));
        }
    }

    // Export asks the chooser with no source kind, writes to the chosen path in Netscape format,
    // and includes the existing folder and its URL.
    void exportItem()
    {
        Harness h;
        h.StartWithOneFolder();
        h.chosen = h.dir.filePath(QStringLiteral("out.html"));
        auto w = h.Open();
        Trigger(w.get(), QStringLiteral("HwExportHtml"));
        QCOMPARE(h.asked, QList<std::optional<HotWebSource>>{std::nullopt});
        const QByteArray written = ReadWholeFile(h.chosen);
        QVERIFY(written.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));
        QVERIFY(written.contains("<DT><H3>Mine</H3>"));
        QVERIFY(written.contains("HREF=\"http://here.example/\""));
    }

    // Each reply is a quoted URL followed by a quoted title; the "New, page" title holds a comma,
    // so it checks that a comma inside quotes does not split the reply.
    void addFromBrowser_data()
    {
        QTest::addColumn<QString>("chromium");
        QTest::addColumn<QString>("opera");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("notice");
        // Both browsers answer, yet Chromium's page is the one expected, so Chromium's answer wins
        // when both have one.
        QTest::newRow("Chromium's page is added")
            << QStringLiteral("\"http://new.example/\",\"New, page\"")
            << QStringLiteral("\"http://op.example/\",\"Op\"") << true << QString();
        // Chromium gives no answer, so Opera's is used; its URL differs from the stored one only
        // by the final slash and still counts as a duplicate in the current folder.
        QTest::newRow("already in the folder, without the final /")
            << QString() << QStringLiteral("\"http://here.example\",\"Here again\"") << false
            << QStringLiteral("This URL already exists in your current HotWeb folder.");
        QTest::newRow("no browser")
            << QString() << QString() << false
            << QStringLiteral(
                   "Please launch your default browser and navigate to the URL you wish to add.");
    }
    void addFromBrowser()
    {
        QFETCH(QString, chromium);
        QFETCH(QString, opera);
        QFETCH(bool, added);
        QFETCH(QString, notice);
        Harness h;
        h.StartWithOneFolder();
        // Replies maps each browser to the text it answers with; browsers that are not listed get
        // no entry.
        h.browsers.Replies = {{BrowserIndex::Chromium, chromium}, {BrowserIndex::Opera, opera}};
        auto w = h.Open();
        QTest::mouseClick(Child<QPushButton>(w.get(), QStringLiteral("AddFromBrowser")),
                          Qt::LeftButton);
        const HotWebCollection &c = h.tools.HotWeb();
        // Whether the page was added or refused, the form must not stay in edit mode, unlike the
        // single-browser action below.
        QVERIFY(!w->IsEditing());
        QCOMPARE(c.Bookmarks.size(), added ? 2 : 1);
        if (added) {
            const rhotweb &b = c.Bookmarks.last();
            QCOMPARE(b.Url, QByteArray("http://new.example/"));
            QCOMPARE(b.Name, QByteArray("New, page"));
            // The new bookmark goes into the current folder, id 3, set by StartWithOneFolder.
            QCOMPARE(b.FolderId, 3);
            QCOMPARE(b.LastVisited, DateTimeToSerial(h.clock.Now()));
            // The visit shows under "Last visited".
            QVERIFY(!Child<QLabel>(w.get(), QStringLiteral("LastVisited"))->text().isEmpty());
            QCOMPARE(h.prompter.CallCount(), 0);
        } else {
            QCOMPARE(h.prompter.CallCount(), 1);
            QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Information));
            QCOMPARE(h.prompter.LastCall().text, notice);
        }
    }

    // Opera's reply repeats the existing bookmark's URL, yet it is still filled in, because this
    // action does no duplicate check.
    void getUrlFromOneBrowser_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::newRow("Opera answers")
            << QStringLiteral("\"http://here.example/\",\"Same, again\"")
            << QStringLiteral("http://here.example/") << QStringLiteral("Same, again");
        QTest::newRow("Opera not running") << QString() << QString() << QString();
    }
    void getUrlFromOneBrowser()
    {
        QFETCH(QString, reply);
        QFETCH(QString, url);
        QFETCH(QString, title);
        Harness h;
        h.StartWithOneFolder();
        // Firefox also has an answer ready, so asked being exactly [Opera] proves the named action
        // does not fall back to other browsers.
        h.browsers.Replies = {{BrowserIndex::Firefox, QStringLiteral("\"http://ff/\",\"F\"")},
                              {BrowserIndex::Opera, reply}};
        auto w = h.Open();
        Trigger(w.get(), QStringLiteral("HwGetUrl_opera"));
        // Only the named browser is asked; no duplicate check, no save.
        QCOMPARE(h.browsers.Asked, QList<BrowserIndex>{BrowserIndex::Opera});
        // The form is left in edit mode with the fields filled; when Opera does not answer, the
        // fields are left empty and no notice is shown.
        QVERIFY(w->IsEditing());
        QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("SiteUrl"))->text(), url);
        QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("SiteName"))->text(), title);
        QCOMPARE(h.tools.HotWeb().Bookmarks.size(), 1);
        QCOMPARE(h.prompter.CallCount(), 0);
    }

    // Every known browser must have both a get-URL action and an open-with action, each named by
    // prefix plus CliName, whose text ends with the browser's Caption.
    void browserCaptionsNameTheLinuxBrowsers()
    {
        Harness h;
        h.StartWithOneFolder();
        auto w = h.Open();
        for (const KnownBrowser &b : KnownBrowsers()) {
            const QString name = QString::fromLatin1(b.CliName);
            for (const QString &prefix :
                 {QStringLiteral("HwGetUrl_"), QStringLiteral("HwOpenWith_")}) {
                const QString text = Child<QAction>(w.get(), prefix + name)->text();
                // On failure, the action's actual text is printed.
                QVERIFY2(text.endsWith(QLatin1String(b.Caption)), qPrintable(text));
            }
        }
    }
};

QTEST_MAIN(TestHotWebImportForm)
#include "tst_hotwebimportform.moc"
