// The running session's journal: written while a session runs, gone when it
// ends, and turned into a recovered call-log entry when a killed run left it.

#include "base/calllog/calllogview.h"
#include "base/calllog/usagestore.h"
#include "base/core/filewrite.h"
#include "base/timing/sessionjournal.h"
#include "enginefixture.h"
#include "support/testfiles.h"

#include <QFile>
#include <QLockFile>
#include <QTest>

#include <utility>

Q_DECLARE_METATYPE(WriteStep)

namespace {

std::optional<JournalState> ReadJournal(const QString &folder)
{
    QFile file(SessionJournalPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return DecodeJournal(file.readAll());
}

JournalState SampleState()
{
    JournalState s;
    s.SegmentStart = At(2026, 3, 2, 11, 58, 20, 400);
    s.SegmentSeconds = 125;
    s.SegmentCost = 1500;
    s.CallSeconds = 125;
    s.CallCost = 1500;
    s.Provider = QStringLiteral("Night Net");
    s.User = QStringLiteral("Administrator");
    s.TariffId = 2;
    s.Checkpoint = At(2026, 3, 2, 12, 0, 25);
    s.Bytes = {9007199254740993ULL, 42}; // beyond 2^53: kept exactly
    return s;
}

} // namespace

class TestSessionJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodeDecode()
    {
        const JournalState s = SampleState();
        const std::optional<JournalState> back = DecodeJournal(EncodeJournal(s));
        QVERIFY(back);
        QCOMPARE(*back, s);
    }

    void damagedJournalsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = EncodeJournal(SampleState());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut") << good.left(good.size() / 2);
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
        QTest::newRow("other version")
            << QByteArray(good).replace("\"version\": 1", "\"version\": 7");
        QTest::newRow("negative seconds")
            << QByteArray(good).replace("\"segmentSeconds\": 125", "\"segmentSeconds\": -5");
        QTest::newRow("seconds beyond the field") << QByteArray(good).replace(
            "\"segmentSeconds\": 125", "\"segmentSeconds\": 99999999999");
        QTest::newRow("version past every integer")
            << QByteArray(good).replace("\"version\": 1", "\"version\": 6.6e94");
        QTest::newRow("seconds past every integer")
            << QByteArray(good).replace("\"callSeconds\": ", "\"callSeconds\": -1e300, \"x\": ");
        QTest::newRow("money not a number")
            << QByteArray(good).replace("\"segmentCost\": \"1500\"", "\"segmentCost\": \"lots\"");
        QTest::newRow("no provider")
            << QByteArray(good).replace("\"provider\": \"Night Net\"", "\"provider\": \"\"");
        QTest::newRow("no date") << QByteArray(good).replace("2026-03-02T11:58:20.400",
                                                             "yesterday");
        QTest::newRow("huge") << good + QByteArray(70 * 1024, ' ');
        QTest::newRow("longer than from its start to the checkpoint") << QByteArray(good).replace(
            "\"segmentSeconds\": 125", "\"segmentSeconds\": 2147483647");
        QTest::newRow("volume not a number")
            << QByteArray(good).replace("\"sent\": \"42\"", "\"sent\": 42");
    }

    void damagedJournalsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!DecodeJournal(bytes));
    }

    // While a session runs the journal holds its current figures: written at
    // the first tick, again after a minute and at a change of tariff, and
    // removed when the session ends.
    void checkpoints()
    {
        EngineFixture f(At(2026, 3, 2, 17, 58, 0));
        f.engine->SetKeepJournal(true);
        f.UseManualTimer();
        rtariff day = Tariff(1, QStringLiteral("Day"), 500);
        day.EndTime = 18 * 3600 - 1;
        rtariff evening = Tariff(2, QStringLiteral("Evening"), 300);
        evening.StartTime = 18 * 3600;
        f.AddTariff(day);
        f.AddTariff(evening);
        const QString folder = f.work.Paths().DataDir;

        f.engine->Connect();
        QVERIFY(!QFile::exists(SessionJournalPath(folder)));
        f.TickSeconds(1);
        std::optional<JournalState> j = ReadJournal(folder);
        QVERIFY(j);
        QCOMPARE(j->SegmentSeconds, qint64(1));
        QCOMPARE(j->Provider, QStringLiteral("LAN"));
        QCOMPARE(j->TariffId, 1);
        QCOMPARE(j->SegmentStart, At(2026, 3, 2, 17, 58, 0));

        f.TickSeconds(59);
        QCOMPARE(ReadJournal(folder)->SegmentSeconds, qint64(1)); // not due yet
        f.TickSeconds(1); // a minute after the first checkpoint
        j = ReadJournal(folder);
        QCOMPARE(j->SegmentSeconds, qint64(61));
        QCOMPARE(j->SegmentCost, f.engine->Session().SegmentCost);

        f.TickSeconds(58);
        QCOMPARE(ReadJournal(folder)->SegmentSeconds, qint64(61));
        f.TickSeconds(1); // 18:00:00: the evening tariff, before the minute is up
        j = ReadJournal(folder);
        QCOMPARE(j->TariffId, 2);
        QCOMPARE(j->SegmentSeconds, qint64(120));

        f.engine->Disconnect();
        QVERIFY(!QFile::exists(SessionJournalPath(folder)));
    }

    // Without being asked to (tollbeam-cli, the tests) the engine keeps none.
    void noJournalUnlessKept()
    {
        EngineFixture f;
        f.UseManualTimer();
        f.engine->Connect();
        f.TickSeconds(61);
        QVERIFY(!QFile::exists(SessionJournalPath(f.work.Paths().DataDir)));
        f.engine->Disconnect();
    }

    // A journal left behind becomes one entry, marked as recovered, ending
    // at the checkpoint; the tariff's usage and the provider's and user's
    // totals count it; the files are saved and the journal is gone.
    void recovery()
    {
        QTemporaryDir dir;
        FakeClock clock(At(2026, 3, 2, 14, 0));
        const JournalState s = SampleState();
        {
            Workspace first(TestEnvironment(dir.path(), PlainFormats()), clock);
            first.Start();
            first.Tariffs().Records[0] = Tariff(2, QStringLiteral("Day"), 500);
            first.Tariffs().Count = 1;
            QVERIFY(first.SaveTariffs());
        }
        QVERIFY(WriteSessionJournal(dir.path() + QStringLiteral("/data"), s));
        // The copy of a journal write that was cut short goes too.
        const QString cutCopy = dir.path() + QStringLiteral("/data/Session.journal.aB3dE9");
        QVERIFY(WriteWholeFile(cutCopy, "{\"version\": 1"));

        Workspace work(TestEnvironment(dir.path(), PlainFormats()), clock);
        work.Start();
        const JournalRecovery r = RecoverLeftSession(work);
        QVERIFY(!QFile::exists(cutCopy));
        QVERIFY(r.Found);
        QVERIFY(r.Logged);
        QVERIFY(r.Message.contains(QStringLiteral("recovered")));
        QVERIFY(!QFile::exists(SessionJournalPath(work.Paths().DataDir)));

        // What is on disk now, as the next start finds it.
        Workspace next(TestEnvironment(dir.path(), PlainFormats()), clock);
        next.Start();
        QCOMPARE(next.CallLog().Count, quint16(1));
        const rcalllog &e = next.CallLog().Records[0];
        QVERIFY(e.IsRecovered());
        QCOMPARE(e.LogDuration, qint32(s.SegmentSeconds));
        QCOMPARE(e.LogCost, s.SegmentCost);
        QCOMPARE(e.LogTariff, quint8(s.TariffId));
        QCOMPARE(e.LogUser, s.User);
        QCOMPARE(e.StartStamp, CallStamp::FromDateTime(At(2026, 3, 2, 11, 58, 20)));
        QCOMPARE(e.EndStamp, CallStamp::FromDateTime(At(2026, 3, 2, 12, 0, 25)));
        const ProviderTable &p = next.Providers();
        QCOMPARE(p.Records[e.LogProvider].ProviderName, s.Provider);
        QCOMPARE(p.Records[e.LogProvider].TodateSeconds, qint32(s.SegmentSeconds));
        QCOMPARE(p.Records[e.LogProvider].TodaySeconds, qint32(s.SegmentSeconds));
        QCOMPARE(p.Records[e.LogProvider].TodateCost, s.SegmentCost);
        QCOMPARE(next.Tariffs().Records[0].UsedSeconds, qint32(s.SegmentSeconds));
        QCOMPARE(next.Tariffs().Records[0].UsedCalls, quint16(1));
        const int admin = next.FindUserByName(s.User);
        QVERIFY(admin >= 0);
        QCOMPARE(next.Users().Records[size_t(admin)].TotalSeconds, qint32(s.SegmentSeconds));
        // The volume counted up to the checkpoint is the entry's.
        QVERIFY(next.ExistingUsage());
        QCOMPARE(next.ExistingUsage()->SegmentVolume(e.StartStamp, s.Provider, s.User),
                 std::optional(s.Bytes));

        // The log view says which entry was recovered.
        CallLogView view(next);
        QVERIFY(view.EntryText(e, CallLogView::ColumnUser).contains(s.User));
        QVERIFY(view.EntryText(e, CallLogView::ColumnUser) != s.User);

        // Once only.
        const JournalRecovery again = RecoverLeftSession(next);
        QVERIFY(!again.Found);
        QCOMPARE(next.CallLog().Count, quint16(1));
    }

    // The program killed at any step of a session's end (each step of
    // writing the log or the providers' file) leaves the session in the log
    // exactly once after the next start: it is either on disk with the
    // journal still there (recovery then only drops the journal), or not on
    // disk and recovered from the journal.
    void killAtEveryStepOfTheEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<WriteStep>("step");
        for (const char *file : {"Log.data", "Providers.data"}) {
            for (const auto &[step, name] :
                 {std::pair{WriteStep::Open, "open"}, std::pair{WriteStep::Write, "write"},
                  std::pair{WriteStep::Flush, "flush"}, std::pair{WriteStep::Commit, "commit"},
                  std::pair{WriteStep::FolderSync, "folder sync"}})
                QTest::addRow("%s, %s", file, name) << QString::fromLatin1(file) << step;
        }
    }
    void killAtEveryStepOfTheEnd()
    {
        QFETCH(QString, file);
        QFETCH(WriteStep, step);
        QTemporaryDir dir;
        FakeClock clock(At(2026, 3, 2, 12, 0));
        {
            Workspace work(TestEnvironment(dir.path(), PlainFormats()), clock);
            FakeDialUp dialUp;
            dialUp.SetEntriesFail(true);
            dialUp.SetActiveConnectionsFail(true);
            ScriptedPrompter prompts;
            RecordingSoundPlayer player;
            RecordingShell shell;
            DesktopHelpers desktop(player, shell, QStringLiteral("/snd"),
                                   DesktopSettings{[] { return true; }, [] { return QString(); },
                                                   [] { return QString(); }});
            TimingEngine engine(work, clock, dialUp, prompts, desktop);
            work.Start();
            engine.SetKeepJournal(true);
            engine.AddProvider(QStringLiteral("LAN"));
            engine.SelectProvider(QStringLiteral("LAN"));
            work.EditDisplay().CurrentProviderName = QStringLiteral("LAN");
            engine.Connect();
            for (int i = 0; i < 70; ++i) {
                clock.AdvanceMs(1000);
                engine.Tick();
            }
            // The program ends at that step: nothing after it is done.
            bool stopped = false;
            SetWriteFaultHookForTests([&](const QString &path, WriteStep at) {
                if (stopped || (path.endsWith(u'/' + file) && at == step)) {
                    stopped = true;
                    return WriteFault::Stop;
                }
                return WriteFault::None;
            });
            engine.Disconnect();
            SetWriteFaultHookForTests({});
            QVERIFY(stopped);
        }
        // The next start, as the program's own.
        Workspace next(TestEnvironment(dir.path(), PlainFormats()), clock);
        next.Start();
        RecoverLeftSession(next);
        QVERIFY(!QFile::exists(SessionJournalPath(next.Paths().DataDir)));
        Workspace after(TestEnvironment(dir.path(), PlainFormats()), clock);
        after.Start();
        QCOMPARE(after.CallLog().Count, quint16(1));
        QVERIFY(after.CallLog().Records[0].LogDuration >= 61);
    }

    // A journal that cannot be read is kept aside and said so; the log is
    // left as it was.
    void damagedJournalIsKeptAside()
    {
        QTemporaryDir dir;
        FakeClock clock;
        Workspace work(TestEnvironment(dir.path(), PlainFormats()), clock);
        work.Start();
        const QString folder = work.Paths().DataDir;
        QFile junk(SessionJournalPath(folder));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("\x00\x01garbage", 9);
        junk.close();

        const JournalRecovery r = RecoverLeftSession(work);
        QVERIFY(r.Found);
        QVERIFY(!r.Logged);
        QVERIFY(r.Message.contains(DamagedJournalPath(folder)));
        QCOMPARE(work.CallLog().Count, quint16(0));
        QVERIFY(!QFile::exists(SessionJournalPath(folder)));
        QVERIFY(QFile::exists(DamagedJournalPath(folder)));
    }

    // The call log cannot be written (here: it is a folder): nothing changes
    // and the journal waits for the next start.
    void unwritableLogKeepsTheJournal()
    {
        QTemporaryDir dir;
        FakeClock clock;
        {
            Workspace first(TestEnvironment(dir.path(), PlainFormats()), clock);
            first.Start();
        }
        const QString folder = dir.path() + QStringLiteral("/data");
        QVERIFY(QFile::remove(folder + QStringLiteral("/Log.data")));
        QVERIFY(QDir(folder).mkdir(QStringLiteral("Log.data")));
        QVERIFY(WriteSessionJournal(folder, SampleState()));

        Workspace work(TestEnvironment(dir.path(), PlainFormats()), clock);
        work.Start();
        const JournalRecovery r = RecoverLeftSession(work);
        QVERIFY(r.Found);
        QVERIFY(!r.Logged);
        QVERIFY(!r.Message.isEmpty());
        QCOMPARE(work.CallLog().Count, quint16(0));
        QCOMPARE(work.Providers().Count, quint16(0));
        QVERIFY(QFile::exists(SessionJournalPath(folder)));
    }

    // While another instance holds the folder its journal is its own.
    void anotherInstancesJournalIsLeftAlone()
    {
        QTemporaryDir dir;
        FakeClock clock;
        const QString folder = dir.path() + QStringLiteral("/data");
        QVERIFY(MakePrivateFolder(folder));
        QLockFile other(folder + QStringLiteral("/.tollbeam.lock"));
        QVERIFY(other.tryLock(0));
        QVERIFY(WriteSessionJournal(folder, SampleState()));

        Workspace work(TestEnvironment(dir.path(), PlainFormats()), clock);
        work.Start();
        const JournalRecovery r = RecoverLeftSession(work);
        QVERIFY(!r.Found);
        QVERIFY(QFile::exists(SessionJournalPath(folder)));
        QCOMPARE(work.CallLog().Count, quint16(0));
    }
};

QTEST_GUILESS_MAIN(TestSessionJournal)
#include "tst_sessionjournal.moc"
