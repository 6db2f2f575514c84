#include "base/platform/notifier.h"
#include "support/dbusmockfixture.h"
#include "support/recordingnotifier.h"

#include <QDBusConnection>
#include <QTest>

// A notification server on the private bus that keeps what it was sent.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received
    {
        QString App;
        QString Summary;
        QString Body;
        QVariantMap Hints;
    };
    QList<Received> Calls;

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints,
                int timeout)
    {
        Q_UNUSED(replaces);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(timeout);
        Calls.append({app, summary, body, hints});
        return uint(Calls.size());
    }
};

class TestNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A notification goes out only when the main window is out of sight; an
    // alarm's captured state (before it raises the window) decides for it,
    // once.
    void onlyWhileTheWindowIsUnseen_data()
    {
        QTest::addColumn<QString>("steps"); // c: capture, n: notify, s/u: window seen/unseen
        QTest::addColumn<QStringList>("posted");
        QTest::newRow("window in sight") << "s n" << QStringList{};
        QTest::newRow("window hidden") << "u n" << QStringList{"1"};
        QTest::newRow("hidden, then raised by the alarm") << "u c s n" << QStringList{"3"};
        QTest::newRow("in sight when the alarm came") << "s c u n" << QStringList{};
        QTest::newRow("a capture counts once") << "u c s n n" << QStringList{"3"};
        QTest::newRow("minimised and restored between") << "u n s n u n" << QStringList{"1", "5"};
    }
    void onlyWhileTheWindowIsUnseen()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, posted);
        RecordingNotifier target;
        bool unseen = false;
        UnseenWindowNotifier gate(target, [&unseen] { return unseen; });
        const QStringList list = steps.split(u' ');
        for (int i = 0; i < list.size(); ++i) {
            if (list[i] == u"c")
                gate.Capture();
            else if (list[i] == u"n")
                gate.Notify(QStringLiteral("Alarm"), QString::number(i));
            else
                unseen = list[i] == u"u";
        }
        QCOMPARE(target.Messages(), posted);
    }

    // The notification reaches the service with the alarm's title and text.
    void reachesTheService()
    {
        DBusMockFixture bus;
        QString why;
        if (!bus.StartBus(why))
            QSKIP(qPrintable(why));
        QDBusConnection serverSide = bus.Connect();
        NotificationServer server;
        QVERIFY(serverSide.registerObject(QLatin1String(DBusNotifier::Path), &server,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(serverSide.registerService(QLatin1String(DBusNotifier::Service)));

        DBusNotifier notifier(bus.Connect());
        QTRY_VERIFY(notifier.ServiceAvailable());
        notifier.Notify(QStringLiteral("Tollbeam Alarm"),
                        QStringLiteral("Your current connection session time has expired."));
        QTRY_COMPARE(server.Calls.size(), 1);
        const NotificationServer::Received &r = server.Calls.first();
        QCOMPARE(r.App, QStringLiteral("Tollbeam"));
        QCOMPARE(r.Summary, QStringLiteral("Tollbeam Alarm"));
        QCOMPARE(r.Body, QStringLiteral("Your current connection session time has expired."));
        QCOMPARE(r.Hints.value(QStringLiteral("urgency")).toInt(), 2);
        bus.StopBus();
    }

    // Without the service, or without a bus, a notification is dropped.
    void noServiceDoesNotWait()
    {
        DBusMockFixture bus;
        QString why;
        if (!bus.StartBus(why))
            QSKIP(qPrintable(why));
        DBusNotifier notifier(bus.Connect());
        QVERIFY(!notifier.ServiceAvailable());
        notifier.Notify(QStringLiteral("t"), QStringLiteral("m"));
        DBusNotifier unconnected(QDBusConnection(QStringLiteral("no such connection")));
        unconnected.Notify(QStringLiteral("t"), QStringLiteral("m"));
        QVERIFY(!unconnected.ServiceAvailable());
        bus.StopBus();
    }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
