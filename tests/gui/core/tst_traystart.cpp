#include "base/core/workspace.h"
#include "gui/core/mainform.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A program start with or without a tray and with the two tray settings,
// its window shown as the program shows it.
struct TrayStart
{
    TrayStart(bool tray, bool loadMinimised, bool minimiseToTray) : h(dir.path())
    {
        h.tray.Present = tray;
        window = h.Open();
        h.work.Settings().LoadMinimised = loadMinimised;
        h.work.Settings().MinimiseToTray = minimiseToTray;
        window->ShowAtStart();
    }
    QSystemTrayIcon *Icon() const
    {
        return Child<QSystemTrayIcon>(window.get(), QStringLiteral("TrayIcon"));
    }

    QTemporaryDir dir;
    MainHarness h;
    std::unique_ptr<TMainForm> window;
};

} // namespace

// The main window and the desktop's tray: how the window comes up at the
// start, and where minimising takes it.
class TestTrayStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startingWindow_data();
    void startingWindow();
    void minimisingGoesToTheTray_data();
    void minimisingGoesToTheTray();
};

void TestTrayStart::startingWindow_data()
{
    QTest::addColumn<bool>("loadMinimised");
    QTest::addColumn<bool>("minimiseToTray");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("shown") << false << true << true << true << false;
    QTest::newRow("shown without a tray") << false << true << false << true << false;
    QTest::newRow("in the tray") << true << true << true << false << false;
    QTest::newRow("no tray: minimised") << true << true << false << true << true;
    QTest::newRow("tray not wanted: minimised") << true << false << true << true << true;
}

// "Load in a minimised state" hides the window in the tray, or minimises it
// when the tray is not there or not wanted; the tray icon shows whenever the
// desktop has a tray, and brings a hidden window up whole.
void TestTrayStart::startingWindow()
{
    QFETCH(bool, loadMinimised);
    QFETCH(bool, minimiseToTray);
    QFETCH(bool, tray);
    QFETCH(bool, visible);
    QFETCH(bool, minimised);
    TrayStart start(tray, loadMinimised, minimiseToTray);
    TMainForm *window = start.window.get();
    QCoreApplication::processEvents();
    QCOMPARE(window->isVisible(), visible);
    QCOMPARE(window->isMinimized(), minimised);
    QCOMPARE(start.Icon()->isVisible(), tray);

    // The first tool opens when the window is first seen, whenever that is.
    Q_EMIT start.Icon()->activated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
    QVERIFY(window->Caption().contains(QStringLiteral("Internet Timer")));
}

void TestTrayStart::minimisingGoesToTheTray_data()
{
    QTest::addColumn<bool>("minimiseToTray");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("to the tray") << true << true << true;
    QTest::newRow("no tray") << true << false << false;
    QTest::newRow("tray not wanted") << false << true << false;
}

// Minimising (by the user or the on-connect action) hides the window when it
// goes to the tray, and the tray icon restores it; otherwise it stays
// minimised on the task bar. The program goes on either way.
void TestTrayStart::minimisingGoesToTheTray()
{
    QFETCH(bool, minimiseToTray);
    QFETCH(bool, tray);
    QFETCH(bool, hidden);
    TrayStart start(tray, false, minimiseToTray);
    TMainForm *window = start.window.get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy closed(window, &TMainForm::Closed);

    window->showMinimized();
    QTest::qWait(50);
    QCOMPARE(window->isVisible(), !hidden);
    QVERIFY(window->isMinimized() || hidden);
    QCOMPARE(closed.count(), 0);

    Q_EMIT start.Icon()->activated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());

    // Closing is the program's end, hidden or not.
    start.h.work.Settings().ConfirmExit = false;
    QVERIFY(window->close());
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(TestTrayStart)
#include "tst_traystart.moc"
