/*
 * Qt Test cases for the help viewer and its window, run against the help collection and
 * documentation files the build produces. Every topic string the program passes to the viewer is
 * listed in one table, written with backslashes, slashes or a "::/" prefix just as its callers
 * write them. Two data-driven tests check that each topic maps to a page with the expected title,
 * first through QHelpEngineCore directly and then through QtHelpViewer. The other tests cover
 * links between pages, a copied read-only collection, the fallback page, navigation, modal
 * messages, external links, the saved window size and a missing collection. init skips every test
 * except the last when the built files are absent.
 */
#include "base/platform/helpviewer.h"
#include "gui/core/dynamess.h"
#include "gui/help/helpwindow.h"
#include "support/fakeclock.h"
#include "support/testworkspace.h"

#include "base/core/settingskeys.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

QString BuiltCollection()
{
    // This is the path of the collection file the build generates, under the build directory given
    // by the compile-time macro.
    return QStringLiteral(TOLLBEAM_BINARY_DIR "/share/tollbeam/help/Tollbeam Help.qhc");
}

QString BuiltDocumentation()
{
    return QStringLiteral(TOLLBEAM_BINARY_DIR "/share/tollbeam/help/Tollbeam Help.qch");
}

// Every topic the program opens, written the way its callers write them.
struct Topic
{
    // Names the data row in the test output.
    const char *caller;
    // Passed to the viewer exactly as written; backslashes, spaces and the ::/ prefix are left for
    // the code under test to normalise.
    const char *topic;
    // The expected text of the page's title element and of the browser's document title.
    const char *title;
};

// The first and last rows both lead to Welcome.htm, so the 19 rows name 18 distinct pages.
const Topic ProgramTopics[] = {
    {"about box, empty help topic", "Welcome.htm", "Welcome to Tollbeam"},
    {"Customer Support", "Support/Support.htm", "Customer Support"},
    {"Other Velmora Applications", "Other Velmora Applications\\Tollbeam.htm", "Tollbeam"},
    {"call-log entry editor", "Using Tollbeam\\Internet Timer\\The Call Log Report.htm",
     "The Call Log Report"},
    {"no dial-up accounts", "::/Using Tollbeam\\Settings\\Providers.htm", "Providers"},
    {"HotWeb", "Using Tollbeam\\HotWeb\\Using the Hot Web.htm", "Using the Hot Web"},
    {"D.N.C.", "Using Tollbeam\\Domain Name Checker\\Using the Domain Name Checker.htm",
     "Using the Domain Name Checker"},
    {"Date and time", "Using Tollbeam\\Date and Time\\Using Date and Time.htm",
     "Using Date and Time"},
    {"NS Lookup", "Using Tollbeam\\NSLookup\\Using Name Server Lookup.htm",
     "Using Name Server Lookup"},
    {"Ping", "Using Tollbeam\\Ping\\Using Ping.htm", "Using Ping"},
    {"Trace route", "Using Tollbeam\\Trace\\Using Trace Route.htm", "Using Trace Route"},
    {"Internet Timer", "Using Tollbeam\\Internet Timer\\Using the Internet Timer.htm",
     "Using the Internet Timer"},
    {"settings", "Using Tollbeam\\Settings\\Settings.htm", "Settings"},
    {"HotWeb and D.N.C. save question", "::/Application Dialog Messages/Close without saving.htm",
     "Close without saving"},
    {"delete questions", "::/Application Dialog Messages/Deleting items.htm", "Deleting items"},
    {"exit question", "::/Application Dialog Messages/Exit TBM.htm", "Exit TBM"},
    {"connection refused", "::/Application Dialog Messages/Not possible to connect.htm",
     "Not possible to connect"},
    {"edit still open", "::/Application Dialog Messages/Save or Cancel.htm", "Save or Cancel"},
    {"message dialog without topic", "/usr/share/tollbeam/Tollbeam Help.chm::/Welcome.htm",
     "Welcome to Tollbeam"},
};

// Both data functions share these rows, so the engine check and the viewer check cover the same
// topics.
void AddTopicRows()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("title");
    for (const Topic &t : ProgramTopics)
        QTest::newRow(t.caller) << QString::fromUtf8(t.topic) << QString::fromUtf8(t.title);
}

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void CollectionHasEveryPage_data();
    void CollectionHasEveryPage();
    void LinksBetweenPagesResolve();
    void CopiedCollectionStillFindsPages();

    void ShowsTopicPage_data();
    void ShowsTopicPage();
    void UnknownTopicShowsWelcome();
    void BackForwardAndHome();
    void HelpStaysUsableBesideDialogs();
    void ExternalLinksLeaveTheHelp();
    void RemembersWindowSize();
    void MissingCollectionIsReportedNotCreated();
};

void TestHelpWindow::init()
{
    const QString name = QString::fromLatin1(QTest::currentTestFunction());
    // The missing-collection test supplies its own path and needs no built files, so it is exempt.
    // Every other test is skipped, not failed, when either file is absent.
    if (name == QLatin1String("MissingCollectionIsReportedNotCreated"))
        return;
    if (!QFileInfo::exists(BuiltCollection()) || !QFileInfo::exists(BuiltDocumentation()))
        QSKIP("the help collection was not built (qhelpgenerator missing at configure time)");
}

void TestHelpWindow::CollectionHasEveryPage_data()
{
    AddTopicRows();
}

void TestHelpWindow::CollectionHasEveryPage()
{
    QFETCH(QString, topic);
    QFETCH(QString, title);

    QHelpEngineCore engine(BuiltCollection());
    // Read-only keeps setupData from writing to the built collection.
    engine.setReadOnly(true);
    QVERIFY(engine.setupData());
    // HelpPagePath turns the caller's topic into a page path, and HelpPageUrl turns that into the
    // qthelp URL the engine reads. An empty result means the documentation has no such page.
    const QByteArray page = engine.fileData(HelpPageUrl(HelpPagePath(topic)));
    QVERIFY2(!page.isEmpty(), qPrintable(HelpPagePath(topic)));
    // Matching the whole title element catches a topic that resolves to the wrong page.
    QVERIFY2(page.contains(QByteArray("<title>") + title.toUtf8() + "</title>"),
             qPrintable(HelpPagePath(topic)));
}

// A page that links to a page, a style sheet or an anchor the help does not
// hold shows the reader an empty page; check every link of every page.
void TestHelpWindow::LinksBetweenPagesResolve()
{
    QHelpEngineCore engine(BuiltCollection());
    engine.setReadOnly(true);
    QVERIFY(engine.setupData());

    const QList<QUrl> files =
        engine.files(QString::fromLatin1(HelpNamespace), QString(), QStringLiteral("htm"));
    // This follows from the table: 19 rows with Welcome.htm twice give at least 18 pages.
    QVERIFY(files.size() >= int(std::size(ProgramTopics)) - 1);

    // Captures the quoted value of each href and src attribute, so style sheets and images are
    // included.
    const QRegularExpression links(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    int checked = 0;
    for (const QUrl &file : files) {
        const QString html = QString::fromUtf8(engine.fileData(file));
        QVERIFY2(!html.isEmpty(), qPrintable(file.toString()));
        for (auto it = links.globalMatch(html); it.hasNext();) {
            // Resolving against the page's own URL turns relative links into qthelp URLs. Links
            // with other schemes, such as mail or web addresses, are skipped.
            const QUrl target = file.resolved(QUrl(it.next().captured(1)));
            if (target.scheme() != QLatin1String("qthelp"))
                continue;
            QUrl page = target;
            // The fragment is removed so that fileData fetches the page itself.
            page.setFragment(QString());
            const QByteArray data = engine.fileData(page);
            const QString where = file.path() + QStringLiteral(" -> ") + target.toString();
            QVERIFY2(!data.isEmpty(), qPrintable(where));
            // Anchors into another page must appear as name="..." attributes in that page; anchors
            // within the same page are not checked.
            if (target.hasFragment() && page != file) {
                const QByteArray anchor = "name=\"" + target.fragment().toUtf8() + '"';
                QVERIFY2(data.contains(anchor), qPrintable(where));
            }
            ++checked;
        }
    }
    // This guards against a pattern that matches nothing, which would let the loop pass without
    // checking anything.
    QVERIFY(checked > 0);
}

// The collection names its documentation file relative to itself; a copy of
// the pair elsewhere (as an installation makes) must still find the pages.
void TestHelpWindow::CopiedCollectionStillFindsPages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString qhc = dir.filePath(QStringLiteral("Tollbeam Help.qhc"));
    QVERIFY(QFile::copy(BuiltCollection(), qhc));
    QVERIFY(QFile::copy(BuiltDocumentation(), dir.filePath(QStringLiteral("Tollbeam Help.qch"))));
    // A copy gets a new modification time; the collection must not depend on
    // being able to write to re-register the documentation.
    QVERIFY(QFile::setPermissions(qhc, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    // ResolveTopic drops the ::/ prefix and turns backslashes into slashes, as the expected URL
    // shows.
    QtHelpViewer viewer(qhc);
    QCOMPARE(viewer.ResolveTopic(QStringLiteral("::/Using Tollbeam\\Ping\\Using Ping.htm")),
             HelpPageUrl(QStringLiteral("Using Tollbeam/Ping/Using Ping.htm")));
    viewer.ShowHelpTopic(QStringLiteral("::/Using Tollbeam\\Ping\\Using Ping.htm"));
    QCOMPARE(viewer.Window()->Browser()->documentTitle(), QStringLiteral("Using Ping"));
}

void TestHelpWindow::ShowsTopicPage_data()
{
    AddTopicRows();
}

void TestHelpWindow::ShowsTopicPage()
{
    QFETCH(QString, topic);
    QFETCH(QString, title);

    QtHelpViewer viewer(BuiltCollection());
    // No window exists until the first topic is shown.
    QVERIFY(viewer.Window() == nullptr);
    viewer.ShowHelpTopic(topic);
    THelpWindow *window = viewer.Window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->Browser()->documentTitle(), title);
    QVERIFY(window->windowTitle().contains(title));

    // The page's own style sheet, named relative to the page, reaches the
    // browser from inside the help.
    HelpBrowser *browser = window->Browser();
    // The page's raw HTML is read back through the browser's own resource loader, so the
    // style-sheet link is taken exactly as written.
    const QString html = QString::fromUtf8(
        browser->loadResource(QTextDocument::HtmlResource, browser->source()).toByteArray());
    const QRegularExpressionMatch sheet =
        QRegularExpression(QStringLiteral("<link rel=\"stylesheet\"[^>]*href=\"([^\"]+)\""))
            .match(html);
    QVERIFY2(sheet.hasMatch(), "the page names no style sheet");
    // The href is passed as written, which leaves resolving it against the shown page to the
    // browser.
    const QVariant css =
        browser->loadResource(QTextDocument::StyleSheetResource, QUrl(sheet.captured(1)));
    // font-family is taken as evidence that a real style sheet came back rather than an empty
    // result.
    QVERIFY(css.toString().contains(QStringLiteral("font-family")));
}

void TestHelpWindow::UnknownTopicShowsWelcome()
{
    QtHelpViewer viewer(BuiltCollection());
    // A topic with no page falls back to the welcome page, shown at its own URL rather than the
    // requested one.
    viewer.ShowHelpTopic(QStringLiteral("::/Using Tollbeam\\Nowhere\\No Such Page.htm"));
    QCOMPARE(viewer.Window()->Browser()->documentTitle(), QStringLiteral("Welcome to Tollbeam"));
    QCOMPARE(viewer.Window()->Browser()->source(), HelpPageUrl(QStringLiteral("Welcome.htm")));

    // A later known topic reuses the same window.
    THelpWindow *first = viewer.Window();
    viewer.ShowHelpTopic(QStringLiteral("Using Tollbeam\\Ping\\Using Ping.htm"));
    QCOMPARE(viewer.Window(), first);
    QCOMPARE(first->Browser()->documentTitle(), QStringLiteral("Using Ping"));
}

void TestHelpWindow::BackForwardAndHome()
{
    QtHelpViewer viewer(BuiltCollection());
    viewer.ShowHelpTopic(QStringLiteral("Using Tollbeam\\Ping\\Using Ping.htm"));
    THelpWindow *window = viewer.Window();
    auto *back = window->findChild<QAction *>(QStringLiteral("ActionBack"));
    auto *forward = window->findChild<QAction *>(QStringLiteral("ActionForward"));
    auto *home = window->findChild<QAction *>(QStringLiteral("ActionHome"));
    // The actions are found by object name, and all three must exist.
    QVERIFY(back && forward && home);
    // With only one page in the history, Back is disabled.
    QVERIFY(!back->isEnabled());

    // Follow a relative link of the page, as a click would.
    emit window->Browser()->anchorClicked(window->Browser()->source().resolved(
        QUrl(QStringLiteral("../Trace/Using%20Trace%20Route.htm"))));
    QCOMPARE(window->Browser()->documentTitle(), QStringLiteral("Using Trace Route"));
    QVERIFY(back->isEnabled());

    // Back and Forward step through the history in order, and each step changes the document
    // title.
    back->trigger();
    QCOMPARE(window->Browser()->documentTitle(), QStringLiteral("Using Ping"));
    QVERIFY(forward->isEnabled());
    forward->trigger();
    QCOMPARE(window->Browser()->documentTitle(), QStringLiteral("Using Trace Route"));

    home->trigger();
    // Home goes to the welcome page, whatever page is shown.
    QCOMPARE(window->Browser()->documentTitle(), QStringLiteral("Welcome to Tollbeam"));
}

// A message's help opens while the message waits: the help window takes
// clicks, the window the message belongs to does not, and closing the
// program closes the help.
void TestHelpWindow::HelpStaysUsableBesideDialogs()
{
    QtHelpViewer viewer(BuiltCollection());
    QWidget owner;
    auto *ownerButton = new QPushButton(QStringLiteral("Owner"), &owner);
    int ownerClicks = 0;
    connect(ownerButton, &QPushButton::clicked, this, [&ownerClicks] { ++ownerClicks; });
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // The prompter's help callback opens topics in this viewer, so a message's help reaches the
    // same window.
    DialogPrompter prompts(&owner, [&viewer](const QString &t) { viewer.ShowHelpTopic(t); });

    QString pageAfterClick;
    bool messageWasModal = false;
    // ShowNotice below waits while its message is open, so the checks run from this zero-delay
    // timer inside that wait.
    QTimer::singleShot(0, this, [&] {
        QWidget *message = QApplication::activeModalWidget();
        // The message must be modal and parented to owner for the blocking checked below to mean
        // anything.
        messageWasModal = message && message->parentWidget() == &owner;
        viewer.ShowHelpTopic(QStringLiteral("Using Tollbeam\\Ping\\Using Ping.htm"));
        THelpWindow *help = viewer.Window();
        // If the window never appears, pageAfterClick stays empty and the comparison below fails.
        if (QTest::qWaitForWindowExposed(help)) {
            auto *toolbar = help->findChild<QToolBar *>(QStringLiteral("HelpToolbar"));
            QWidget *home =
                toolbar->widgetForAction(help->findChild<QAction *>(QStringLiteral("ActionHome")));
            // Through the window system, as a user's click comes: a window
            // blocked by a modal dialog would drop it.
            QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {},
                              home->mapTo(help, home->rect().center()));
            // Home was clicked, so the welcome title here shows that the click got through.
            pageAfterClick = help->Browser()->documentTitle();
        }
        // The same kind of click sent to owner must be dropped while the message is open, which
        // leaves ownerClicks at 0.
        QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {},
                          ownerButton->mapTo(&owner, ownerButton->rect().center()));
        // Closing the message ends ShowNotice's wait and lets the test go on.
        if (message)
            message->close();
    });
    prompts.ShowNotice(Prompter::Information, QStringLiteral("A message with help."),
                       QStringLiteral("Welcome.htm"));
    QVERIFY(messageWasModal);
    QCOMPARE(pageAfterClick, QStringLiteral("Welcome to Tollbeam"));
    QCOMPARE(ownerClicks, 0);

    QVERIFY(viewer.Window()->isVisible());
    viewer.CloseHelp();
    // After CloseHelp the window may be gone or only hidden; either passes.
    QVERIFY(!viewer.Window() || !viewer.Window()->isVisible());
}

void TestHelpWindow::ExternalLinksLeaveTheHelp()
{
    QtHelpViewer viewer(BuiltCollection());
    viewer.ShowHelpTopic(QStringLiteral("Support/Support.htm"));
    THelpWindow *window = viewer.Window();
    QList<QUrl> opened;
    // The handler records the URLs instead of opening them outside the program.
    window->SetExternalLinkHandler([&opened](const QUrl &url) { opened.append(url); });
    const QUrl before = window->Browser()->source();

    // Emitting anchorClicked directly acts as a click on a mail link and then on a web link.
    emit window->Browser()->anchorClicked(QUrl(QStringLiteral("mailto:support@velmora.example")));
    emit window->Browser()->anchorClicked(
        QUrl(QStringLiteral("https://www.velmora.example/tollbeam")));

    QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:support@velmora.example")),
                                  QUrl(QStringLiteral("https://www.velmora.example/tollbeam"))}));
    // Neither link changes the page or its title.
    QCOMPARE(window->Browser()->source(), before);
    QCOMPARE(window->Browser()->documentTitle(), QStringLiteral("Customer Support"));
}

void TestHelpWindow::RemembersWindowSize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeClock clock;
    Workspace work(TestEnvironment(dir.path()), clock);
    // SaveFailed must not fire while the geometry is written.
    QSignalSpy failed(&work, &Workspace::SaveFailed);
    {
        // The inner scope destroys the viewer after its window closes and before the file is read.
        QtHelpViewer viewer(BuiltCollection(), &work);
        viewer.ShowHelpTopic(QString());
        viewer.Window()->resize(711, 433);
        QVERIFY(viewer.Window()->close());
    }
    QCOMPARE(failed.count(), 0);
    // Written to the file, so a new run finds it.
    SettingsStore onDisk(work.Store().FilePath());
    QVERIFY(onDisk.Contains(SettingsKeys::Help::Geometry));

    // A second workspace on the same folder acts as the next run, and its window must open at the
    // remembered 711 x 433.
    Workspace nextRun(TestEnvironment(dir.path()), clock);
    QtHelpViewer again(BuiltCollection(), &nextRun);
    again.ShowHelpTopic(QString());
    QCOMPARE(again.Window()->size(), QSize(711, 433));
}

void TestHelpWindow::MissingCollectionIsReportedNotCreated()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder in this path does not exist.
    const QString missing = dir.filePath(QStringLiteral("help/Tollbeam Help.qhc"));

    QtHelpViewer viewer(missing);
    // With no collection, no topic resolves.
    QVERIFY(viewer.ResolveTopic(QStringLiteral("Welcome.htm")).isEmpty());
    viewer.ShowHelpTopic(QStringLiteral("::/Using Tollbeam\\Ping\\Using Ping.htm"));
    QVERIFY(viewer.Window());
    QVERIFY(viewer.Window()->isVisible());
    // The window still opens, and its text names the missing file.
    QVERIFY(viewer.Window()->Browser()->toPlainText().contains(missing));
    // Opening the viewer must not create the collection file.
    QVERIFY(!QFileInfo::exists(missing));
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
