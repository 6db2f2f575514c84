#include "base/alarms/alarmcheck.h"
#include "gui/alarms/alertmessage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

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

AlarmFacts Due()
{
    AlarmFacts f;
    f.SessionActive = true;
    f.SessionSeconds = 100;
    return f;
}

struct Harness
{
    explicit Harness(const ralert &a)
        : monitor(alerts, AlarmActions{{}, {}, {}, {}, [this] { ++disconnects; }}), host(monitor)
    {
        alerts.Records[0] = a;
        alerts.Count = 1;
    }

    TAlertMessage *Fire()
    {
        if (monitor.CheckAlarms(Due()) != 0)
            return nullptr;
        TAlertMessage *w = host.Window();
        if (w)
            w->CountdownTimer()->setInterval(200); // a quicker second
        return w;
    }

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
        Harness h(Alarm(true, true, true));
        TAlertMessage *w = h.Fire();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("AlertMessage"));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(w->Heading()->text(), QStringLiteral("Tollbeam Alarm"));
        QCOMPARE(w->Message()->text(),
                 QStringLiteral("Your current connection session time has expired."));
        QCOMPARE(w->DisconnectButton()->text(), QStringLiteral("Disconnect Now"));
        QCOMPARE(w->DeactivateButton()->text(), QStringLiteral("DeActivate Alarm"));
        QVERIFY(w->DeactivateButton()->isVisible());
        QVERIFY(w->Gauge()->isVisible());
        QCOMPARE(w->Gauge()->LitSegments(), 50);
        // Escape and a close request leave the alarm on screen.
        QTest::keyClick(w, Qt::Key_Escape);
        w->close();
        QVERIFY(w->isVisible());
        w->DeactivateButton()->click();
    }

    // The countdown runs the gauge down and acts as "Disconnect Now" at zero.
    void countdown()
    {
        Harness h(Alarm(true, true, false));
        QPointer<TAlertMessage> w = h.Fire();
        QVERIFY(w);
        QVERIFY(w->CountdownTimer()->isActive());
        QVERIFY(!w->DeactivateButton()->isVisible());
        QTRY_COMPARE(w->Gauge()->Value(), 2);
        QCOMPARE(w->Gauge()->LitSegments(), 34);
        QTRY_COMPARE(h.disconnects, 1);
        QVERIFY(h.alerts.Records[0].AlarmActive);
        QTRY_VERIFY(w.isNull()); // closing freed it
    }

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
        QVERIFY(!w->CountdownTimer()->isActive());
        QVERIFY(!w->Gauge()->isVisible());
        QVERIFY(w->DeactivateButton()->isVisible());
        QTest::qWait(100);
        QCOMPARE(h.disconnects, 0);
        (disconnectNow ? w->DisconnectButton() : w->DeactivateButton())->click();
        QCOMPARE(h.disconnects, disconnectNow ? 1 : 0);
        QCOMPARE(h.alerts.Records[0].AlarmActive, disconnectNow);
        QVERIFY(!h.monitor.Alert().Visible);
        QTRY_VERIFY(w.isNull());

        // The next alarm gets a window of its own.
        h.alerts.Records[0].AlarmActive = true;
        TAlertMessage *again = h.Fire();
        QVERIFY(again);
        QVERIFY(again->isVisible());
    }
};

QTEST_MAIN(TestAlertMessage)
#include "tst_alertmessage.moc"
