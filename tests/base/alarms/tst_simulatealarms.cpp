/*
 * Saves a one-alarm table through DataFiles, runs the command-line tool's simulate on that data
 * folder for 300 seconds, and reads the JSON it prints. Each row sets whether the alarm
 * disconnects automatically. The test then checks that exactly one alarm is reported, with its
 * index, kind, firing second and disconnection flag, and how many seconds the session lasted.
 */
#include "base/core/datafiles.h"
#include "support/clirunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// tollbeam-cli simulate runs the alarm check every simulated second and stops
// the session when an alarm disconnects it.
class TestSimulateAlarms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void alarmsFireAndDisconnect_data();
    void alarmsFireAndDisconnect();
};

void TestSimulateAlarms::alarmsFireAndDisconnect_data()
{
    QTest::addColumn<bool>("autoDisconnect");
    QTest::addColumn<int>("sessionSeconds");
    QTest::addColumn<bool>("disconnected");
    // Kind 1, 120 s with 15 s grace: fires at 105 s, disconnects at 120 s.
    QTest::newRow("automatic disconnection") << true << 120 << true;
    // Without automatic disconnection the alarm still fires at 105 s, but the session runs the
    // full 300 seconds given with --seconds.
    QTest::newRow("warning only") << false << 300 << false;
}

void TestSimulateAlarms::alarmsFireAndDisconnect()
{
    QFETCH(bool, autoDisconnect);
    QFETCH(int, sessionSeconds);
    QFETCH(bool, disconnected);
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    const QString config = dir.path() + QStringLiteral("/t.conf");
    QVERIFY(QDir().mkpath(data));
    // The DataFiles here writes the alarm table into the same folder that the tool gets through
    // --data-dir.
    DataFiles files(data, 14973);
    AlertTable alerts;
    ralert &a = alerts.Records[0];
    a.AlarmActive = true;
    a.AlarmDescription = QStringLiteral("Two minutes");
    a.TriggerKind = 1;
    a.TriggerTime = 120;
    a.GraceOn = true;
    a.GraceSeconds = 15;
    a.AutoDisconnect = autoDisconnect;
    // A Count of 1 makes record 0 the only alarm, so the report's index is 0.
    alerts.Count = 1;
    QVERIFY(files.SaveAlerts(alerts).Ok);

    const CliResult run = RunCli({QStringLiteral("--data-dir"), data, QStringLiteral("--config"),
                                  config, QStringLiteral("simulate"), QStringLiteral("--start"),
                                  QStringLiteral("2026-03-02 10:00:00"),
                                  QStringLiteral("--seconds"), QStringLiteral("300")});
    // Status 0 is expected in both rows, whether or not the alarm ended the session.
    QCOMPARE(run.Status, 0);
    const QJsonObject result = QJsonDocument::fromJson(run.Out).object();
    const QJsonArray fired = result[QStringLiteral("alarms")].toArray();
    QCOMPARE(fired.size(), 1);
    const QJsonObject alarm = fired.at(0).toObject();
    QCOMPARE(alarm[QStringLiteral("index")].toInt(), 0);
    QCOMPARE(alarm[QStringLiteral("kind")].toInt(), 1);
    QCOMPARE(alarm[QStringLiteral("second")].toInt(), 105);
    QCOMPARE(alarm[QStringLiteral("disconnected")].toBool(), disconnected);
    // With disconnection, "seconds" is 120, the trigger time, rather than the 300 asked for.
    QCOMPARE(result[QStringLiteral("seconds")].toInt(), sessionSeconds);
}

QTEST_GUILESS_MAIN(TestSimulateAlarms)
#include "tst_simulatealarms.moc"
