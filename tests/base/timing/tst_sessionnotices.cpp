/*
 * Tests that SessionNotices, given the fixture's engine and workspace and a RecordingNotifier,
 * posts a "Connected" notice naming the provider when a session starts. It also posts a
 * "Disconnected" notice with the provider, duration and cost when the session ends, and posts
 * nothing while no session runs. The recorder keeps each notice's title and text in Posted and its
 * kind in Kinds.
 */
#include "base/platform/notifier.h"
#include "base/timing/sessionnotices.h"
#include "enginefixture.h"
#include "support/recordingnotifier.h"

#include <QTest>

class TestSessionNotices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startAndEndOfASession_data();
    void startAndEndOfASession();
    void noSessionNoNotice();
};

// Rows vary provider, length and unit cost: a zero-cost session checks the money text of a free
// call, and 3725 seconds checks a duration past an hour.
void TestSessionNotices::startAndEndOfASession_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("unitCost");
    QTest::newRow("a minute and a bit") << "Metro Dial" << 65 << qint64(1500);
    QTest::newRow("a few seconds, free") << "LAN" << 3 << qint64(0);
    QTest::newRow("over an hour") << "Nightline" << 3725 << qint64(250);
}

// The start names the provider; the end names it with the session's time and
// cost as the call log has them.
void TestSessionNotices::startAndEndOfASession()
{
    QFETCH(QString, provider);
    QFETCH(int, seconds);
    QFETCH(qint64, unitCost);
    EngineFixture f;
    f.AddTariff(Tariff(1, QStringLiteral("All day"), Money(unitCost)));
    f.UseManualTimer(provider);
    RecordingNotifier posted;
    // Built before Connect, so the first Posted entry is the start notice.
    SessionNotices notices(*f.engine, f.work, posted);

    f.engine->Connect();
    QCOMPARE(posted.Posted.size(), 1);
    QCOMPARE(posted.Posted[0].first, QStringLiteral("Connected"));
    QVERIFY2(posted.Posted[0].second.contains(provider), qPrintable(posted.Posted[0].second));

    f.TickSeconds(seconds);
    f.engine->Disconnect();
    QCOMPARE(posted.Posted.size(), 2);
    const rcalllog &entry = f.LastEntry();
    QCOMPARE(entry.LogDuration, seconds);
    const QString end = posted.Posted[1].second;
    QCOMPARE(posted.Posted[1].first, QStringLiteral("Disconnected"));
    QCOMPARE(posted.Kinds, (QList<NoticeKind>{NoticeKind::Connected, NoticeKind::Disconnected}));
    QVERIFY2(end.contains(provider), qPrintable(end));
    // Duration and cost are formatted from the log entry, not from the row's numbers, so the
    // notice must match what the log holds.
    QVERIFY2(end.contains(DisplayFormats::FormatDuration(entry.LogDuration)), qPrintable(end));
    QVERIFY2(end.contains(f.work.Formats().FormatMoney(entry.LogCost)), qPrintable(end));
}

// Ticks without a session post nothing.
void TestSessionNotices::noSessionNoNotice()
{
    EngineFixture f;
    f.UseManualTimer();
    RecordingNotifier posted;
    SessionNotices notices(*f.engine, f.work, posted);
    f.TickSeconds(5);
    // Disconnect with no session running posts nothing; RunSession(2) then shows the same notices
    // object still posts both notices for a real session.
    f.engine->Disconnect();
    QVERIFY(posted.Posted.isEmpty());
    f.RunSession(2);
    QCOMPARE(posted.Posted.size(), 2);
}

QTEST_GUILESS_MAIN(TestSessionNotices)
#include "tst_sessionnotices.moc"
