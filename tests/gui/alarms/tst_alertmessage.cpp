/*
 * Drives the alarm window through an AlarmMonitor and its AlertWindowHost. A harness loads one
 * alarm into a table, runs a check against an active 100-second session, and picks out the window
 * the host parented to a plain main window. The tests then find its widgets by object name to
 * check its look, the countdown that ends in a disconnection, and the two buttons. Disconnections
 * reach the test only through the callback counted in Harness::disconnects. The countdown timer is
 * set to 200 ms per tick so the waits stay short.
 */
#include "base/alarms/alarmcheck.h"
#include "gui/alarms/alertmessage.h"
#include "support/findchild.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Builds an active alarm with a three-second grace; the three flags are copied into the record as
// given.
ralert Alarm(bool autoDisconnect, bool grace, bool userCanDeactivate)
{
    ralert a;
    a.AlarmActive = true;
    a.TriggerKind = 1;
    a.TriggerTime = 10;
    a.AutoDisconnect = autoDisconnect;
    a.GraceOn = grace;
    a.GraceSeconds = 3;
    a.UserCanDeactivate = userCanDeactivate;
    return a;
}

// The facts every check uses: an active session already 100 seconds long.
AlarmFacts Due()
{
    AlarmFacts f;
    f.SessionActive = true;
    f.SessionSeconds = 100;
    return f;
}

// The window's widgets, found by object name.
QLabel *Heading(const TAlertMessage &w)
{
    return Child<QLabel>(&w, QStringLiteral("LabelHeading"));
}
QLabel *Message(const TAlertMessage &w)
{
    return Child<QLabel>(&w, QStringLiteral("LabelMessage"));
}
SegmentGauge *Gauge(const TAlertMessage &w)
{
    return Child<SegmentGauge>(&w, QStringLiteral("AlertGauge"));
}
QPushButton *DisconnectButton(const TAlertMessage &w)
{
    return Child<QPushButton>(&w, QStringLiteral("ButtonDisconnect"));
}
QPushButton *DeactivateButton(const TAlertMessage &w)
{
    return Child<QPushButton>(&w, QStringLiteral("ButtonDeactivate"));
}
QTimer *CountdownTimer(const TAlertMessage &w)
{
    return Child<QTimer>(&w, QStringLiteral("TimerCountdown"));
}

// The host's windows belong to a main window, as in the program.
struct Harness
{
    // Members are built in declaration order, so disconnects exists before the monitor's callback
    // can touch it, and the host is destroyed before the monitor and main window it refers to.
    explicit Harness(const ralert &a)
        : monitor(alerts, AlarmActions{.Disconnect = [this] { ++disconnects; }}),
          host(monitor, &mainWindow)
    {
        // Only slot 0 is used; a Count of 1 makes it the table's only record.
        alerts.Records[0] = a;
        alerts.Count = 1;
    }

    // The alert window on display after a check, or null.
    TAlertMessage *Fire()
    {
        // A non-zero result from the check is taken as no window to find.
        if (monitor.CheckAlarms(Due()) != 0)
            return nullptr;
        TAlertMessage *shown = nullptr;
        // Only direct children named "AlertMessage" are scanned; a window still closing from an
        // earlier alarm is skipped, and the last open one wins.
        for (TAlertMessage *w : mainWindow.findChildren<TAlertMessage *>(
                 QStringLiteral("AlertMessage"), Qt::FindDirectChildrenOnly)) {
            if (!w->IsClosing())
                shown = w;
        }
        if (shown)
            CountdownTimer(*shown)->setInterval(200); // a quicker second
        return shown;
    }

    // Parent of every alert window the host creates.
    QWidget mainWindow;
    AlertTable alerts;
    int disconnects = 0;
    AlarmMonitor monitor;
    AlertWindowHost host;
};

} // namespace

class TestAlertMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looks()
    {
        // Automatic disconnection, grace and user deactivation all on, so every widget is shown.
        Harness h(Alarm(true, true, true));
        TAlertMessage *w = h.Fire();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("AlertMessage"));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(Heading(*w)->text(), QStringLiteral("Tollbeam Alarm"));
        QCOMPARE(Message(*w)->text(),
                 QStringLiteral("Your current connection session time has expired."));
        QCOMPARE(DisconnectButton(*w)->text(), QStringLiteral("Disconnect Now"));
        QCOMPARE(DeactivateButton(*w)->text(), QStringLiteral("DeActivate Alarm"));
        QVERIFY(DeactivateButton(*w)->isVisible());
        QVERIFY(Gauge(*w)->isVisible());
        // At the start of the three-second grace the gauge is full at 50 segments.
        QCOMPARE(Gauge(*w)->LitSegments(), 50);
        // Escape and a close request leave the alarm on screen.
        QTest::keyClick(w, Qt::Key_Escape);
        w->close();
        QVERIFY(w->isVisible());
        // Dismisses the alarm so the test ends without a window waiting.
        DeactivateButton(*w)->click();
    }

    // The countdown runs the gauge down and acts as "Disconnect Now" at zero.
    void countdown()
    {
        // The user may not deactivate this alarm, so only the countdown can end it.
        Harness h(Alarm(true, true, false));
        QPointer<TAlertMessage> w = h.Fire();
        QVERIFY(w);
        QVERIFY(CountdownTimer(*w)->isActive());
        QVERIFY(!DeactivateButton(*w)->isVisible());
        // QTRY_COMPARE polls while the 200 ms ticks run; with 2 of 3 seconds left, 34 segments are
        // lit.
        QTRY_COMPARE(Gauge(*w)->Value(), 2);
        QCOMPARE(Gauge(*w)->LitSegments(), 34);
        QTRY_COMPARE(h.disconnects, 1);
        // Disconnecting leaves the alarm armed; only DeActivate clears AlarmActive, as the buttons
        // test shows.
        QVERIFY(h.alerts.Records[0].AlarmActive);
        QTRY_VERIFY(w.isNull()); // closing freed it
    }

    // One row per button; the column says whether Disconnect Now is clicked.
    void buttons_data()
    {
        QTest::addColumn<bool>("disconnectNow");
        QTest::newRow("Disconnect Now") << true;
        QTest::newRow("DeActivate Alarm") << false;
    }
    void buttons()
    {
        QFETCH(bool, disconnectNow);
        Harness h(Alarm(false, false, false));
        QPointer<TAlertMessage> w = h.Fire();
        QVERIFY(w);
        // No automatic disconnection: no countdown, no gauge, but the choice.
        QVERIFY(!CountdownTimer(*w)->isActive());
        QVERIFY(!Gauge(*w)->isVisible());
        QVERIFY(DeactivateButton(*w)->isVisible());
        // Lets any timer fire first, proving no disconnection happens without a click.
        QTest::qWait(100);
        QCOMPARE(h.disconnects, 0);
        (disconnectNow ? DisconnectButton(*w) : DeactivateButton(*w))->click();
        QCOMPARE(h.disconnects, disconnectNow ? 1 : 0);
        // Disconnect Now keeps the alarm armed while DeActivate Alarm clears it.
        QCOMPARE(h.alerts.Records[0].AlarmActive, disconnectNow);
        // Either button also clears the monitor's visible alert state, besides freeing the window.
        QVERIFY(!h.monitor.Alert().Visible);
        QTRY_VERIFY(w.isNull());

        // The next alarm gets a window of its own.
        h.alerts.Records[0].AlarmActive = true;
        // Re-arming the record lets the same harness fire again; the old window was freed, so Fire
        // can find only the new one.
        TAlertMessage *again = h.Fire();
        QVERIFY(again);
        QVERIFY(again->isVisible());
    }
};

QTEST_MAIN(TestAlertMessage)
#include "tst_alertmessage.moc"
