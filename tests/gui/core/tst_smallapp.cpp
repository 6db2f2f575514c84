// The small-mode bar: its readouts and arrows, keys, connect controls and
// favourites menu; and, put together with the main window, the switch to
// small mode and back.

#include "base/core/displaytexts.h"
#include "base/hotweb/hotwebcollection.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/core/smallapp.h"
#include "gui/core/smallwiring.h"
#include "gui/hotweb/hotwebtool.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Display texts that differ from each other and from their start values.
DisplayTexts SampleTexts()
{
    // Every field gets a value unlike the others, so a readout caption shows which slot produced
    // it; arrowsWrap depends on this to prove the readout followed the slot.
    DisplayTexts t;
    t.StatusText = QStringLiteral("Online");
    t.TariffText = QStringLiteral("Evening");
    t.DurationText = QStringLiteral("00:01:02");
    t.CostText = QStringLiteral("1.25");
    t.TimeTodayText = QStringLiteral("02:00:00");
    t.CostTodayText = QStringLiteral("3.50");
    t.TimeMonthText = QStringLiteral("0010:00:00");
    t.CostMonthText = QStringLiteral("40.00");
    t.TimeTodateText = QStringLiteral("0100:00:00");
    t.CostTodateText = QStringLiteral("400.00");
    t.CallCountText = QStringLiteral("17");
    t.ClockText = QStringLiteral("3:05:09 pm - Wed, 16 December 2026");
    return t;
}

// The readout is a button, and its caption is the text the tests compare.
QString ReadoutText(const Tsmallapp &bar)
{
    return Child<QPushButton>(&bar, QStringLiteral("ReadoutPanel"))->text();
}

// Callers pass level 0 and parent -1 for a top folder, and level 1 with parent 0 for a folder that
// the tests expect to sit under the first folder.
rhotwebfolder Folder(qint32 id, const char *name, qint32 level, qint32 parent)
{
    rhotwebfolder f;
    f.FolderId = id;
    f.Name = name;
    f.Level = level;
    f.ParentPosition = parent;
    return f;
}

// A bookmark is tied to its folder through FolderId, not through its position in the list.
rhotweb Bookmark(qint32 folderId, const char *name, const char *url)
{
    rhotweb b;
    b.FolderId = folderId;
    b.Name = name;
    b.Url = url;
    return b;
}

// Only entries that carry a submenu match, so a bookmark with the same caption is never returned;
// the null result lets tests check that a folder is absent.
QMenu *SubMenu(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions()) {
        if (a->menu() && a->text() == caption)
            return a->menu();
    }
    return nullptr;
}

// The counterpart of SubMenu: only plain entries match, so a folder's own entry is skipped.
QAction *Item(QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions()) {
        if (!a->menu() && a->text() == caption)
            return a;
    }
    return nullptr;
}

// Looks among the top-level widgets, so it returns null before the first switch and once a closed
// bar has been freed; the first bar found is returned.
Tsmallapp *FindBar()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *bar = qobject_cast<Tsmallapp *>(w))
            return bar;
    }
    return nullptr;
}

} // namespace

class TestSmallApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrowsWrap_data();
    void arrowsWrap();
    void choiceShowsItsPrefixAndTheTickItsOwn();
    void keysReachTheBarWhateverHasTheFocus_data();
    void keysReachTheBarWhateverHasTheFocus();
    void buttonsFollowTheControls_data();
    void buttonsFollowTheControls();
    void favouritesMenu();
    void draggedByTheStatusOrTheBackground_data();
    void draggedByTheStatusOrTheBackground();
    void placedAtTheTopCentre_data();
    void placedAtTheTopCentre();
    void switchingToSmallModeAndBack();
};

// Each character of presses is one click, and expected holds the slot after each click, in order.
void TestSmallApp::arrowsWrap_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("presses"); // n next, p previous
    QTest::addColumn<QList<int>>("expected");

    // From 1, ten nexts reach 11 and the eleventh gives 1, so next never lands on slot 0.
    QTest::newRow("eleven nexts from 1 come back to 1, never 0")
        << 1 << QStringLiteral("nnnnnnnnnnn") << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1};
    // Previous still reaches 0 from 1, and from 0 it wraps to 11.
    QTest::newRow("previous twice from 1: 0 then 11")
        << 1 << QStringLiteral("pp") << QList<int>{0, 11};
    QTest::newRow("next from 0 and back") << 0 << QStringLiteral("np") << QList<int>{1, 0};
}

// Records the slot and the caption after every click, then goes back to each slot to check that
// the recorded caption is the one that slot shows.
void TestSmallApp::arrowsWrap()
{
    QFETCH(int, start);
    QFETCH(QString, presses);
    QFETCH(QList<int>, expected);
    const DisplayTexts texts = SampleTexts();
    HotWebCollection favourites;
    Tsmallapp bar(texts, favourites);
    bar.ChooseSlot(start);
    auto *next = Child<QToolButton>(&bar, QStringLiteral("NextReadout"));
    auto *previous = Child<QToolButton>(&bar, QStringLiteral("PreviousReadout"));
    QList<int> seen;
    QStringList shown;
    // Each press clicks the real arrow button, so the button's wiring is tested, not only the slot
    // arithmetic.
    for (QChar press : presses) {
        (press == QLatin1Char('n') ? next : previous)->click();
        seen << bar.Slot();
        shown << ReadoutText(bar);
    }
    QCOMPARE(seen, expected);
    // Every slot shows a different text, so the readout followed the slot.
    for (int i = 0; i < expected.size(); ++i) {
        bar.ChooseSlot(expected[i]);
        QCOMPARE(shown[i], ReadoutText(bar));
    }
}

// The readout list has one entry for each of the twelve slots; an entry chosen from the list shows
// its long caption, and the tick shows a short one.
void TestSmallApp::choiceShowsItsPrefixAndTheTickItsOwn()
{
    DisplayTexts texts = SampleTexts();
    HotWebCollection favourites;
    Tsmallapp bar(texts, favourites);
    QCOMPARE(bar.Slot(), 0);

    // Chosen from the list: the prefix of a fresh choice at once.
    QMenu *list = bar.ReadoutMenu();
    // Twelve entries, one for each slot from 0 to 11.
    QCOMPARE(list->actions().size(), 12);
    QAction *month = Item(list, QStringLiteral("Total Time this month"));
    QVERIFY(month);
    month->trigger();
    // In this list "Total Time this month" is slot 5.
    QCOMPARE(bar.Slot(), 5);
    QCOMPARE(ReadoutText(bar), QStringLiteral(" Total Time this month: ") + texts.TimeMonthText);

    // The tick writes its own prefix and the newest text, and the status.
    texts.TimeMonthText = QStringLiteral("0010:00:01");
    texts.StatusText = QStringLiteral("Connected");
    bar.RefreshReadout();
    QCOMPARE(ReadoutText(bar), QStringLiteral(" Time this month: ") + texts.TimeMonthText);
    QCOMPARE(Child<QLabel>(&bar, QStringLiteral("StatusLabel"))->text(), texts.StatusText);

    // A number past the last slot counts as the last.
    bar.ChooseSlot(40);
    QCOMPARE(bar.Slot(), 11);
    QCOMPARE(ReadoutText(bar), QStringLiteral(" Status: ") + texts.StatusText);
}

// The signal column holds an old-style SIGNAL() string, because QSignalSpy can take a signature
// from test data but not a member pointer.
void TestSmallApp::keysReachTheBarWhateverHasTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("signal");

    const QByteArray connect = SIGNAL(ConnectRequested());
    const QByteArray disconnect = SIGNAL(DisconnectRequested());
    const QByteArray back = SIGNAL(BackRequested());
    QTest::newRow("F2 on the readout") << "ReadoutPanel" << int(Qt::Key_F2) << connect;
    QTest::newRow("F2 on the close button") << "CloseButton" << int(Qt::Key_F2) << connect;
    QTest::newRow("F3 on HotWeb") << "HotWebButton" << int(Qt::Key_F3) << disconnect;
    QTest::newRow("F3 on the connect button") << "ConnectButton" << int(Qt::Key_F3) << disconnect;
    QTest::newRow("F12 on an arrow") << "NextReadout" << int(Qt::Key_F12) << back;
    QTest::newRow("F12 on the menu button") << "MenuButton" << int(Qt::Key_F12) << back;
    QTest::newRow("F12 in the open command list") << "CommandMenu" << int(Qt::Key_F12) << back;
}

// Besides the wanted signal, all three request signals are spied on, so a key that fired two of
// them would fail the check on the sum.
void TestSmallApp::keysReachTheBarWhateverHasTheFocus()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QByteArray, signal);
    const DisplayTexts texts = SampleTexts();
    HotWebCollection favourites;
    Tsmallapp bar(texts, favourites);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy wanted(&bar, signal.constData());
    QSignalSpy connects(&bar, &Tsmallapp::ConnectRequested);
    QSignalSpy disconnects(&bar, &Tsmallapp::DisconnectRequested);
    QSignalSpy backs(&bar, &Tsmallapp::BackRequested);

    QWidget *target = Child<QWidget>(&bar, focus);
    // The command list is a popup menu, which is given focus by opening it with OpenCommandMenu
    // rather than by setFocus.
    if (auto *menu = qobject_cast<QMenu *>(target)) {
        bar.OpenCommandMenu();
        QVERIFY(menu->isVisible());
    } else {
        target->setFocus();
    }
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(wanted.count(), 1);
    QCOMPARE(connects.count() + disconnects.count() + backs.count(), 1);
    // A key handled by the bar must also close any open list.
    QVERIFY2(!bar.CommandMenu()->isVisible(), "a key of the bar closes the lists");
}

// The first three columns set the controls; the last three say which button should show and
// whether the shown one is enabled.
void TestSmallApp::buttonsFollowTheControls_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("buttonsEnabled");
    QTest::addColumn<bool>("connectShown");
    QTest::addColumn<bool>("disconnectShown");
    QTest::addColumn<bool>("shownEnabled");

    QTest::newRow("offline") << true << false << true << true << false << true;
    QTest::newRow("online") << true << true << true << false << true << true;
    QTest::newRow("buttons disabled") << true << true << false << false << true << false;
    // Without commands neither button shows, whatever the other flags say.
    QTest::newRow("nothing to control") << false << false << true << false << false << false;
}

void TestSmallApp::buttonsFollowTheControls()
{
    QFETCH(bool, available);
    QFETCH(bool, online);
    QFETCH(bool, buttonsEnabled);
    QFETCH(bool, connectShown);
    QFETCH(bool, disconnectShown);
    QFETCH(bool, shownEnabled);
    const DisplayTexts texts = SampleTexts();
    HotWebCollection favourites;
    Tsmallapp bar(texts, favourites);
    bar.show();
    ConnectControls controls;
    controls.CommandsAvailable = available;
    controls.Online = online;
    controls.SmallButtonsEnabled = buttonsEnabled;
    bar.ShowControls(controls);
    auto *connect = Child<QPushButton>(&bar, QStringLiteral("ConnectButton"));
    auto *disconnect = Child<QPushButton>(&bar, QStringLiteral("DisconnectButton"));
    QCOMPARE(connect->isVisible(), connectShown);
    QCOMPARE(disconnect->isVisible(), disconnectShown);
    QCOMPARE(connect->text(), controls.ConnectCaption());
    QCOMPARE(disconnect->text(), controls.DisconnectCaption());
    // A hidden button's enabled state is not checked; only the visible one's is.
    if (connectShown || disconnectShown)
        QCOMPARE((connectShown ? connect : disconnect)->isEnabled(), shownEnabled);
    // The command list's Begin and End follow the main window's commands.
    QCOMPARE(Child<QAction>(&bar, QStringLiteral("BeginConnection"))->isEnabled(),
             controls.ConnectEnabled());
    QCOMPARE(Child<QAction>(&bar, QStringLiteral("EndConnection"))->isEnabled(),
             controls.DisconnectEnabled());
}

// The bar keeps the collection it was given, so each press of HotWeb rebuilds the menu from the
// current folders and bookmarks.
void TestSmallApp::favouritesMenu()
{
    const DisplayTexts texts = SampleTexts();
    HotWebCollection favourites;
    Tsmallapp bar(texts, favourites);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto *hotWeb = Child<QPushButton>(&bar, QStringLiteral("HotWebButton"));
    QMenu *menu = bar.FavouritesMenu();

    // Bookmarks without folders: nothing opens.
    favourites.Bookmarks = {Bookmark(1, "Orphan", "http://orphan.invalid/")};
    hotWeb->click();
    QVERIFY(!menu->isVisible());
    QVERIFY(menu->actions().isEmpty());

    favourites.Folders = {Folder(1, "News", 0, -1), Folder(2, "Local", 1, 0)};
    favourites.Bookmarks = {Bookmark(2, "Town", "http://town.invalid/"),
                            Bookmark(1, "World", "http://world.invalid/")};
    // The tree is rebuilt after both lists change and before the click that reads them.
    favourites.BuildFolderTree();
    hotWeb->click();
    QVERIFY(menu->isVisible());
    // The menu is expected to open 23 pixels below the button's top-left corner.
    QCOMPARE(menu->pos(), hotWeb->mapToGlobal(QPoint(0, 23)));
    QCOMPARE(menu->actions().at(0)->objectName(), QStringLiteral("ManageHotWebFavourites"));
    QVERIFY(menu->actions().at(1)->isSeparator());
    QMenu *news = SubMenu(menu, QStringLiteral("News"));
    QVERIFY(news);
    QMenu *local = SubMenu(news, QStringLiteral("Local"));
    QVERIFY(local);
    // Town belongs to folder 2, Local, so it must appear only in Local's submenu.
    QVERIFY2(!Item(news, QStringLiteral("Town")), "a sub-folder's bookmark stays in its folder");
    QAction *town = Item(local, QStringLiteral("Town"));
    QVERIFY(town);
    QCOMPARE(town->toolTip(), QString::fromLatin1(favourites.Bookmarks[0].Url));
    QVERIFY(!town->icon().isNull());

    QSignalSpy chosen(&bar, &Tsmallapp::BookmarkChosen);
    town->trigger();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QString::fromLatin1(favourites.Bookmarks[0].Url));

    // A second press rebuilds the menu, not adds to it.
    hotWeb->click();
    // Three entries: the manage command, the separator and News, since World sits inside News. Any
    // leftovers from the earlier press would raise the count.
    QCOMPARE(menu->actions().size(), 3);
    QSignalSpy manage(&bar, &Tsmallapp::ManageFavouritesRequested);
    menu->actions().at(0)->trigger();
    QCOMPARE(manage.count(), 1);

    // A folder deleted in the manager is gone, with its bookmarks.
    favourites.DeleteFolder(favourites.NodeOfFolder(1));
    hotWeb->click();
    news = SubMenu(menu, QStringLiteral("News"));
    QVERIFY(news);
    QVERIFY(!SubMenu(news, QStringLiteral("Local")));
    QVERIFY(Item(news, QStringLiteral("World")));

    // Opening another list closes this one.
    bar.OpenReadoutMenu();
    QVERIFY(!menu->isVisible());
    QVERIFY(bar.ReadoutMenu()->isVisible());
    bar.CloseDropDowns();
}

// shift is how far the mouse moves between press and release, and the bar is expected to move by
// exactly as much.
void TestSmallApp::draggedByTheStatusOrTheBackground_data()
{
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QPoint>("shift");

    QTest::newRow("status label") << QStringLiteral("StatusLabel") << QPoint(40, 7);
    QTest::newRow("logo, part of the background") << QStringLiteral("Logo") << QPoint(-25, 12);
}

void TestSmallApp::draggedByTheStatusOrTheBackground()
{
    QFETCH(QString, handle);
    QFETCH(QPoint, shift);
    const DisplayTexts texts = SampleTexts();
    HotWebCollection favourites;
    Tsmallapp bar(texts, favourites);
    bar.move(200, 100);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QWidget *grip = Child<QWidget>(&bar, handle);
    const QPoint start = bar.pos();
    const QPoint at(5, 5);
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    // Some window managers move the window themselves, so positions can only be compared under the
    // offscreen platform when the press has not already moved the bar.
    if (bar.pos() != start || !QGuiApplication::platformName().contains(QLatin1String("offscreen")))
        QSKIP("the window manager moves the bar on this platform");
    QTest::mouseMove(grip, at + shift);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at + shift);
    QCOMPARE(bar.pos(), start + shift);
}

// The rows agree with a bar 633 wide, rounded down: (1024 - 633) / 2 = 195.5 gives 195, and (1920
// - 633) / 2 = 643.5 gives 1024 + 643.
void TestSmallApp::placedAtTheTopCentre_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("topLeft");

    // The screen's left edge is added, so the bar centres on the screen it is given, not on the
    // whole desktop.
    QTest::newRow("1024 wide") << QRect(0, 0, 1024, 768) << QPoint(195, 0);
    QTest::newRow("second screen to the right")
        << QRect(1024, 0, 1920, 1080) << QPoint(1024 + 643, 0);
}

void TestSmallApp::placedAtTheTopCentre()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);
    QCOMPARE(Tsmallapp::TopCentre(screen), topLeft);
}

// Runs the bar with the harness's main window, fake dial-up, clock and shell, from the first
// switch to the bar being freed and made again.
void TestSmallApp::switchingToSmallModeAndBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainHarness h(dir.path());
    FakeClock &clock = h.clock;
    Workspace &work = h.work;
    TimingEngine &engine = h.engine;
    FakeDialUp &dialUp = h.dialUp;
    RecordingShell &shell = h.shell;
    dialUp.SetEntries({QStringLiteral("Demo Mobile")});
    dialUp.SetConnectedState(true, ConnectionFlag::Modem | ConnectionFlag::ServiceInstalled);
    dialUp.SetDialScript({{DialState::Connected, 0, 0}});
    auto window = h.Open();
    // Hooks small mode into the window before it is shown and before the SmallMode command is
    // first used.
    RegisterSmallMode(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QAction *small = window->Commands().SmallMode;
    QVERIFY(small->isEnabled());
    // The bar does not exist before the first switch; it is created on demand.
    QVERIFY(!FindBar());

    small->trigger();
    Tsmallapp *bar = FindBar();
    QVERIFY2(bar, "the first switch creates the bar");
    QVERIFY(bar->isVisible());
    QVERIFY(!window->isVisible());
    // The 633-pixel width is the same one the TopCentre rows assume.
    QCOMPARE(bar->size(), QSize(633, 31));
    QVERIFY(bar->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(bar->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRect screen = window->screen()->geometry();
    QCOMPARE(bar->geometry().top(), screen.top());
    // The tolerance of 1 pixel covers the half pixel lost when an odd width is centred.
    QVERIFY(qAbs(bar->geometry().center().x() - screen.center().x()) <= 1);

    // F2 and F3 reach the engine from whatever control has the focus.
    auto *readout = Child<QPushButton>(bar, QStringLiteral("ReadoutPanel"));
    QVERIFY(window->Commands().Connect->isEnabled());
    // One F2 must lead to exactly one dial on the fake service.
    QTest::keyClick(readout, Qt::Key_F2);
    QCOMPARE(dialUp.CountOf(QStringLiteral("Dial")), 1);
    // Dialling does not finish by itself: FinishScripts plays the scripted states, and the engine
    // sees the session only after events have run, hence the polling check.
    dialUp.FinishScripts();
    QTRY_VERIFY(engine.SessionActive());
    QVERIFY(Child<QPushButton>(bar, QStringLiteral("DisconnectButton"))->isVisible());
    QVERIFY(!Child<QPushButton>(bar, QStringLiteral("ConnectButton"))->isVisible());

    // The main window's tick refreshes the readout and the status.
    bar->ChooseSlot(1);
    clock.AdvanceSeconds(5);
    engine.Tick();
    QCOMPARE(ReadoutText(*bar),
             QStringLiteral(" Current duration: ") + work.Display().DurationText);
    QCOMPARE(Child<QLabel>(bar, QStringLiteral("StatusLabel"))->text(), work.Display().StatusText);

    // F3 on the HotWeb button ends the session instead of opening favourites.
    QTest::keyClick(Child<QPushButton>(bar, QStringLiteral("HotWebButton")), Qt::Key_F3);
    QVERIFY(!engine.SessionActive());

    // F12 goes back; the bar is kept with its slot.
    bar->ChooseSlot(7);
    QTest::keyClick(Child<QToolButton>(bar, QStringLiteral("NextReadout")), Qt::Key_F12);
    QVERIFY(window->isVisible());
    QVERIFY(!bar->isVisible());
    small->trigger();
    QCOMPARE(FindBar(), bar);
    QCOMPARE(bar->Slot(), 7);
    QVERIFY(!window->isVisible());

    // A favourite opens through the shell; managing them goes back to the
    // main window and opens the bookmark manager.
    window->RegisterTool(ToolKind::HotWeb, [](QWidget *parent) { return new QWidget(parent); });
    HotWebCollection &favourites = h.tools.HotWeb();
    favourites.Folders = {Folder(1, "Daily", 0, -1)};
    favourites.Bookmarks = {Bookmark(1, "Paper", "https://paper.invalid/")};
    favourites.BuildFolderTree();
    auto *hotWeb = Child<QPushButton>(bar, QStringLiteral("HotWebButton"));
    hotWeb->click();
    QMenu *daily = SubMenu(bar->FavouritesMenu(), QStringLiteral("Daily"));
    QVERIFY(daily);
    Item(daily, QStringLiteral("Paper"))->trigger();
    // Choosing a favourite goes to the shell with its URL, and the recording shell keeps a list of
    // what it was asked to open.
    QCOMPARE(shell.Opened(), QStringList{QString::fromLatin1(favourites.Bookmarks[0].Url)});
    hotWeb->click();
    Child<QAction>(bar, QStringLiteral("ManageHotWebFavourites"))->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(!bar->isVisible());
    QVERIFY(window->Tools().Window(ToolKind::HotWeb));
    small->trigger();
    QVERIFY(bar->isVisible());

    // Closing the bar frees it and brings the main window back; the next
    // switch makes a new one.
    QPointer<Tsmallapp> closed(bar);
    bar->close();
    QTRY_VERIFY(closed.isNull());
    QVERIFY(window->isVisible());
    small->trigger();
    bar = FindBar();
    QVERIFY(bar);
    // The new bar starts at slot 0, so the kept slot lived in the freed bar and was not stored
    // elsewhere.
    QCOMPARE(bar->Slot(), 0);
    QVERIFY(bar->isVisible());
}

QTEST_MAIN(TestSmallApp)
#include "tst_smallapp.moc"
