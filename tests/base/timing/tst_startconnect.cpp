#include "base/timing/startconnect.h"
#include "enginefixture.h"

#include <QTest>

// Dialling the chosen entry when the program starts.
class TestStartConnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialsOnceWhenTheServiceAnswered_data();
    void dialsOnceWhenTheServiceAnswered();
};

void TestStartConnect::dialsOnceWhenTheServiceAnswered_data()
{
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<QString>("start"); // entry, late (service answers later), up, manual
    QTest::addColumn<QStringList>("dialled");
    QTest::newRow("not asked for") << false << "entry" << QStringList{};
    QTest::newRow("an entry chosen") << true << "entry" << QStringList{"Mobile"};
    QTest::newRow("service answers later") << true << "late" << QStringList{"Mobile"};
    QTest::newRow("line already up") << true << "up" << QStringList{};
    QTest::newRow("manual timer") << true << "manual" << QStringList{};
}

// The chosen entry is dialled through the engine once the service has
// answered, and only once; a line that is up or the manual timer is left as
// it is (no session is started for it).
void TestStartConnect::dialsOnceWhenTheServiceAnswered()
{
    QFETCH(bool, wanted);
    QFETCH(QString, start);
    QFETCH(QStringList, dialled);
    EngineFixture f;
    if (start == u"manual") {
        f.UseManualTimer();
    } else {
        f.dialUp.SetEntries({QStringLiteral("DSL"), QStringLiteral("Mobile")});
        f.engine->SelectDialUpEntry(QStringLiteral("Mobile"));
    }
    if (start == u"late")
        f.dialUp.SetSettled(false);
    if (start == u"up") {
        f.dialUp.AddConnection(QStringLiteral("Mobile"));
        f.engine->PollConnection();
        QVERIFY(f.engine->SessionActive());
    }
    const bool sessionBefore = f.engine->SessionActive();

    StartConnect connect(*f.engine, f.dialUp, wanted);
    QCoreApplication::processEvents();
    f.TickSeconds(2);
    if (start == u"late") {
        QVERIFY(f.dialUp.DialledEntries().isEmpty());
        QVERIFY(connect.Pending());
        f.dialUp.SetSettled(true);
        f.dialUp.Announce();
    }
    QCOMPARE(f.dialUp.DialledEntries(), dialled);
    QVERIFY(!connect.Pending());
    if (dialled.isEmpty())
        QCOMPARE(f.engine->SessionActive(), sessionBefore);
    else
        QVERIFY(f.engine->Dialling());

    // Later answers of the service and later seconds dial nothing more.
    f.engine->Disconnect();
    f.dialUp.Announce();
    f.TickSeconds(2);
    QCOMPARE(f.dialUp.DialledEntries(), dialled);
}

QTEST_GUILESS_MAIN(TestStartConnect)
#include "tst_startconnect.moc"
