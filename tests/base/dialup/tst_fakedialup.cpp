/*
 * Checks the scripted in-memory dial-up service that other tests drive. Scripted states arrive
 * only after Dial returns, in script order, each carrying the dial's handle. Every call is
 * recorded by name for later inspection.
 */
#include "support/fakedialup.h"

#include <QSignalSpy>
#include <QtTest>

// The in-memory dial-up service other tests script: its promises about when
// and in which order scripted states arrive.
class TestFakeDialUp : public QObject
{
    Q_OBJECT

private slots:
    void ScriptArrivesInOrderAfterDial();
    void FinishScriptsAndHangUp();
};

void TestFakeDialUp::ScriptArrivesInOrderAfterDial()
{
    FakeDialUp dialup;
    dialup.AddEntry(QStringLiteral("Mobile"), {QStringLiteral("web"), true});
    // Equal and out-of-step delays still arrive in script order.
    dialup.SetDialScript(QStringLiteral("Mobile"),
                         {{0, 0, 30}, {2, 0, 0}, {3, 0, 0}, {8192, 0, 10}});
    QSignalSpy spy(&dialup, &DialUpService::DialStateChanged);
    DialParams params;
    QCOMPARE(dialup.EntryDialParams(QStringLiteral("Mobile"), params), 0);
    quint64 handle = 0;
    QCOMPARE(dialup.Dial(QStringLiteral("Mobile"), params, handle), 0);
    // Nothing is emitted inside Dial; QTRY_COMPARE runs the event loop until all four signals
    // arrive.
    QVERIFY(spy.isEmpty());
    QTRY_COMPARE(spy.size(), 4);
    QList<int> states;
    for (const QList<QVariant> &arguments : std::as_const(spy)) {
        QCOMPARE(arguments.at(0).toULongLong(), handle);
        states << arguments.at(1).toInt();
    }
    // The first number of each script step is the state reported, here 0, 2, 3 and 8192, in script
    // order whatever the delays.
    QCOMPARE(states, (QList<int>{0, 2, 3, 8192}));
    DialStatus status;
    QVERIFY(dialup.ConnectionStatus(handle, status));
    QCOMPARE(status.State, DialState::Connected);
    QCOMPARE(dialup.CallNames(),
             (QStringList{QStringLiteral("EntryDialParams"), QStringLiteral("Dial"),
                          QStringLiteral("ConnectionStatus")}));
    QCOMPARE(dialup.Calls().at(1).Params.UserName, QStringLiteral("web"));
    QCOMPARE(dialup.Calls().at(1).Handle, handle);
}

void TestFakeDialUp::FinishScriptsAndHangUp()
{
    FakeDialUp dialup;
    dialup.SetEntries({QStringLiteral("A"), QStringLiteral("B")});
    // One script without an entry name serves both the A and B dials here.
    dialup.SetDialScript({{0, 0, 5000}, {8192, 0, 5000}});
    QSignalSpy spy(&dialup, &DialUpService::DialStateChanged);
    quint64 first = 0;
    quint64 second = 0;
    QCOMPARE(dialup.Dial(QStringLiteral("A"), {}, first), 0);
    QCOMPARE(dialup.Dial(QStringLiteral("B"), {}, second), 0);
    // Hanging up the first dial before its script runs drops its states, so FinishScripts delivers
    // only the second dial's two.
    QCOMPARE(dialup.HangUp(first), 0);
    QVERIFY(dialup.ScriptsRunning());
    dialup.FinishScripts();
    QVERIFY(!dialup.ScriptsRunning());
    QCOMPARE(spy.size(), 2); // nothing for the hung-up dial
    QCOMPARE(spy.at(0).at(0).toULongLong(), second);
    QList<DialConnection> connections;
    QVERIFY(dialup.ActiveConnections(connections));
    QCOMPARE(connections.size(), 1);
    QCOMPARE(connections.constFirst().EntryName, QStringLiteral("B"));

    dialup.SetActiveConnectionsFail(true);
    QVERIFY(!dialup.ActiveConnections(connections));
    // SetDialResult makes Dial return the given code, and CountOf still counts that failed call,
    // giving three dials.
    dialup.SetDialResult(633);
    QCOMPARE(dialup.Dial(QStringLiteral("A"), {}, first), 633);
    QCOMPARE(dialup.CountOf(QStringLiteral("Dial")), 3);
}

QTEST_GUILESS_MAIN(TestFakeDialUp)
#include "tst_fakedialup.moc"
