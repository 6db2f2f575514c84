#include "base/platform/notifier.h"
#include "support/dbusmockfixture.h"
#include "support/recordingnotifier.h"

#include <QDBusConnection>
#include <QMap>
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
        uint Replaces = 0;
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
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(timeout);
        Calls.append({app, replaces, summary, body, hints});
        // As servers do: a replaced notification keeps its id.
        return replaces != 0 ? replaces : uint(100 + Calls.size());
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
                gate.Notify(NoticeKind::Alert, QStringLiteral("Alarm"), QString::number(i));
            else
                unseen = list[i] == u"u";
        }
        QCOMPARE(target.Messages(), posted);
    }

    // Each notification reaches the service with its title, text, urgency
    // and category. An alert stays until dismissed (critical); each
    // connection notice (normal) takes the place of the one before it, an
    // alert in between being left alone.
    void reachesTheService_data()
    {
        QTest::addColumn<QString>("kinds"); // a: alert, c: connected, d: disconnected
        QTest::addColumn<QList<int>>("urgencies");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QList<int>>("replaced"); // index of the call replaced, -1: none
        QTest::newRow("an alarm") << "a" << QList<int>{2} << QStringList{"device"}
                                  << QList<int>{-1};
        QTest::newRow("a session's start and end")
            << "c d" << QList<int>{1, 1} << QStringList{"network.connected", "network.disconnected"}
            << QList<int>{-1, 0};
        QTest::newRow("sessions with an alarm between")
            << "c a d c d" << QList<int>{1, 2, 1, 1, 1}
            << QStringList{"network.connected", "device", "network.disconnected",
                           "network.connected", "network.disconnected"}
            << QList<int>{-1, -1, 0, 0, 0};
    }
    void reachesTheService()
    {
        QFETCH(QString, kinds);
        QFETCH(QList<int>, urgencies);
        QFETCH(QStringList, categories);
        QFETCH(QList<int>, replaced);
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
        const QStringList steps = kinds.split(u' ');
        const QMap<QString, NoticeKind> kindOf{{"a", NoticeKind::Alert},
                                               {"c", NoticeKind::Connected},
                                               {"d", NoticeKind::Disconnected}};
        for (qsizetype i = 0; i < steps.size(); ++i) {
            notifier.Notify(kindOf.value(steps[i]), QStringLiteral("Title %1").arg(i),
                            QStringLiteral("Text <%1> & more").arg(i));
            QTRY_COMPARE(server.Calls.size(), i + 1);
            // The service's answer, with the id, arrives before the next step.
            QTest::qWait(50);
        }
        // The id the service gave each call: its own, or the one it replaced.
        auto idOf = [&server](qsizetype i) {
            const uint replaces = server.Calls[i].Replaces;
            return replaces != 0 ? replaces : uint(100 + i + 1);
        };
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const NotificationServer::Received &r = server.Calls[i];
            QCOMPARE(r.App, QStringLiteral("Tollbeam"));
            QCOMPARE(r.Summary, QStringLiteral("Title %1").arg(i));
            QCOMPARE(r.Body, QStringLiteral("Text &lt;%1&gt; &amp; more").arg(i));
            QCOMPARE(r.Hints.value(QStringLiteral("urgency")).toInt(), urgencies[i]);
            QCOMPARE(r.Hints.value(QStringLiteral("category")).toString(), categories[i]);
            QCOMPARE(r.Hints.value(QStringLiteral("desktop-entry")).toString(),
                     QStringLiteral(TOLLBEAM_APP_ID));
            QCOMPARE(r.Replaces, replaced[i] < 0 ? 0u : idOf(replaced[i]));
        }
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
        notifier.Notify(NoticeKind::Connected, QStringLiteral("t"), QStringLiteral("m"));
        DBusNotifier unconnected(QDBusConnection(QStringLiteral("no such connection")));
        unconnected.Notify(NoticeKind::Alert, QStringLiteral("t"), QStringLiteral("m"));
        QVERIFY(!unconnected.ServiceAvailable());
        bus.StopBus();
    }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "tst_notifier.moc"
