// The real programs ended from outside: a termination signal ends the desktop
// program in order (the running session logged with its cost), also when a
// second one follows; SIGKILL in the middle of a session leaves a journal that the next
// start turns into a recovered entry; a writing command killed at random
// moments leaves every data file whole, old or new.

#include "base/core/datafiles.h"
#include "base/platform/shutdownsignals.h"
#include "base/timing/sessionjournal.h"
#include "support/processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A simulated phone book where someone else's connection is up from the
// start, so the program times a session as soon as it runs.
const QByteArray PhoneBook = R"({
  "entries": [{"name": "Sim Net"}],
  "outside_connections": [{"entry": "Sim Net", "appear_ms": 0}]
})";

constexpr int JournalWaitMs = 30000;

// One data folder, settings file and phone book for the programs to share.
class Folder
{
public:
    Folder()
    {
        QFile book(m_dir.filePath(QStringLiteral("book.json")));
        if (book.open(QIODevice::WriteOnly))
            book.write(PhoneBook);
    }

    QString Data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString Config() const { return m_dir.filePath(QStringLiteral("t.conf")); }
    QString Journal() const { return SessionJournalPath(Data()); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QLatin1String(name), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    std::unique_ptr<QProcess> StartProgram(const QStringList &extra = {}) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(Environment());
        p->start(QStringLiteral(TOLLBEAM_APP_PATH),
                 QStringList{QStringLiteral("--data-dir"), Data(), QStringLiteral("--config"),
                             Config(), QStringLiteral("--dialup"),
                             QStringLiteral("simulated:") +
                                 m_dir.filePath(QStringLiteral("book.json"))} +
                     extra);
        return p;
    }

    std::unique_ptr<QProcess> StartCli(const QStringList &args) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(Environment());
        p->start(QStringLiteral(TOLLBEAM_CLI_PATH),
                 QStringList{QStringLiteral("--data-dir"), Data(), QStringLiteral("--config"),
                             Config()} +
                     args);
        return p;
    }

    // Waits until the running session's journal is there and says `seconds`
    // or more; its figures, or nothing when it never came.
    std::optional<JournalState> WaitForJournal(QProcess &p, qint64 seconds) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < JournalWaitMs && p.state() == QProcess::Running) {
            QFile file(Journal());
            if (file.open(QIODevice::ReadOnly)) {
                const std::optional<JournalState> j = DecodeJournal(file.readAll());
                if (j && j->SegmentSeconds >= seconds)
                    return j;
            }
            QTest::qWait(50);
        }
        return std::nullopt;
    }

    std::unique_ptr<CallLogTable> Log() const
    {
        auto log = std::make_unique<CallLogTable>();
        const LoadOutcome outcome = DataFiles(Data(), 0).LoadCallLog(*log);
        return outcome == LoadOutcome::Loaded ? std::move(log) : nullptr;
    }

private:
    QTemporaryDir m_dir;
};

QString ProviderOf(const Folder &folder, int index)
{
    ProviderTable providers;
    if (DataFiles(folder.Data(), 0).LoadProviders(providers) != LoadOutcome::Loaded)
        return QString();
    return providers.Records[size_t(index)].ProviderName;
}

} // namespace

class TestShutdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void orderlyEndOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // The session running when the signal comes is in the log with its time
    // and the program ends normally, having asked nothing.
    void orderlyEndOnSignal()
    {
        QFETCH(int, signalNumber);
        Folder folder;
        std::unique_ptr<QProcess> app = folder.StartProgram({QStringLiteral("--no-dialogs")});
        QVERIFY2(app->waitForStarted(), qPrintable(app->errorString()));
        const std::optional<JournalState> running = folder.WaitForJournal(*app, 0);
        QVERIFY2(running, app->readAllStandardError().constData());
        QTest::qWait(2500);

        QCOMPARE(::kill(pid_t(app->processId()), signalNumber), 0);
        QVERIFY(app->waitForFinished(20000));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        QCOMPARE(app->exitCode(), 0);

        const std::unique_ptr<CallLogTable> log = folder.Log();
        QVERIFY(log);
        QCOMPARE(log->Count, quint16(1));
        const rcalllog &e = log->Records[0];
        QVERIFY(!e.IsRecovered());
        QVERIFY2(e.LogDuration >= 2, qPrintable(QString::number(e.LogDuration)));
        QCOMPARE(ProviderOf(folder, e.LogProvider), QStringLiteral("Sim Net"));
        QVERIFY(!QFile::exists(folder.Journal()));
        QVERIFY(QFile::exists(folder.Config()));
    }

    // Two signals in a row: what a desktop log-out sends (SIGTERM and
    // SIGHUP) is one request, and someone insisting (SIGTERM, then SIGINT)
    // still lets the orderly end save the session; either way the session
    // is in the log once and the journal is gone.
    void secondSignalStillLogs_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("log-out: SIGTERM, SIGHUP") << SIGTERM << SIGHUP;
        QTest::newRow("log-out: SIGHUP, SIGTERM") << SIGHUP << SIGTERM;
        QTest::newRow("insisting: SIGTERM, SIGINT") << SIGTERM << SIGINT;
    }
    void secondSignalStillLogs()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        Folder folder;
        std::unique_ptr<QProcess> app = folder.StartProgram({QStringLiteral("--no-dialogs")});
        QVERIFY(app->waitForStarted());
        QVERIFY(folder.WaitForJournal(*app, 0));
        QTest::qWait(1500);
        const pid_t pid = pid_t(app->processId());
        QCOMPARE(::kill(pid, first), 0);
        QCOMPARE(::kill(pid, second), 0);
        QVERIFY(app->waitForFinished(20000));
        QCOMPARE(app->exitStatus(), QProcess::NormalExit);
        const int status = app->exitCode();
        QVERIFY2(status == 0 || status == 128 + second, qPrintable(QString::number(status)));
        const std::unique_ptr<CallLogTable> log = folder.Log();
        QVERIFY(log);
        QCOMPARE(log->Count, quint16(1));
        QVERIFY(!log->Records[0].IsRecovered());
        QVERIFY(!QFile::exists(folder.Journal()));
    }

    // In one process, without a race: a second SIGHUP before the event loop
    // saw the first is the same request and ends nothing; an insisting
    // signal ends the process after the grace (128 + its number) when the
    // orderly end never comes.
    void secondSignalBeforeTheLoopRuns_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("status");
        QTest::newRow("SIGHUP twice") << SIGHUP << SIGHUP << 0;
        QTest::newRow("SIGTERM, SIGHUP") << SIGTERM << SIGHUP << 0;
        QTest::newRow("SIGTERM, SIGINT") << SIGTERM << SIGINT << 128 + SIGINT;
    }
    void secondSignalBeforeTheLoopRuns()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, status);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ShutdownSignals handlers;
            ::raise(first);
            ::raise(second);
            // An orderly end that never comes: only the grace ends this.
            for (int i = 0; i < 5; ++i)
                ::sleep(1);
            ::_exit(handlers.Installed() ? 0 : 1);
        }
        // Only the grace gives 128 + the number: the loop ends with 0.
        int result = 0;
        QCOMPARE(::waitpid(child, &result, 0), child);
        QVERIFY(WIFEXITED(result));
        QCOMPARE(WEXITSTATUS(result), status);
    }

    // One signal reaches the event loop as Requested, not as an end.
    void firstSignalReachesTheLoop()
    {
        ShutdownSignals handlers;
        QVERIFY(handlers.Installed());
        QSignalSpy requested(&handlers, &ShutdownSignals::Requested);
        ::raise(SIGINT);
        QVERIFY(requested.wait(5000));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toInt(), SIGINT);
    }

    void killedSessionIsRecovered_data()
    {
        QTest::addColumn<bool>("byCli");
        QTest::newRow("next start of the program") << false;
        QTest::newRow("next writing command") << true;
    }

    // SIGKILL in the middle of a session: the next start logs the session up
    // to its last checkpoint, marked as recovered, and says so once.
    void killedSessionIsRecovered()
    {
        QFETCH(bool, byCli);
        Folder folder;
        std::unique_ptr<QProcess> app = folder.StartProgram({QStringLiteral("--no-dialogs")});
        QVERIFY(app->waitForStarted());
        const std::optional<JournalState> left = folder.WaitForJournal(*app, 0);
        QVERIFY2(left, app->readAllStandardError().constData());
        app->kill();
        QVERIFY(app->waitForFinished(10000));
        QCOMPARE(app->exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(folder.Journal()));
        // What the journal says now is what the next start logs.
        QFile file(folder.Journal());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<JournalState> last = DecodeJournal(file.readAll());
        QVERIFY(last);

        std::unique_ptr<QProcess> next =
            byCli
                ? folder.StartCli({QStringLiteral("simulate"), QStringLiteral("--commit"),
                                   QStringLiteral("--start"), QStringLiteral("2026-03-02 12:00:00"),
                                   QStringLiteral("--seconds"), QStringLiteral("5")})
                : folder.StartProgram({QStringLiteral("--quit-after-start")});
        QVERIFY(next->waitForFinished(60000));
        QCOMPARE(next->exitCode(), 0);
        const QByteArray told = next->readAllStandardError();
        QCOMPARE(told.count("recovered"), 1);

        const std::unique_ptr<CallLogTable> log = folder.Log();
        QVERIFY(log);
        QVERIFY(log->Count >= 1);
        const rcalllog &e = log->Records[0];
        QVERIFY(e.IsRecovered());
        QCOMPARE(qint64(e.LogDuration), last->SegmentSeconds);
        QCOMPARE(e.LogCost, last->SegmentCost);
        QCOMPARE(ProviderOf(folder, e.LogProvider), QStringLiteral("Sim Net"));
        QVERIFY(!QFile::exists(folder.Journal()));
        for (int i = 1; i < log->Count; ++i)
            QVERIFY(!log->Records[size_t(i)].IsRecovered());
    }

    // A writing command killed at random moments, again and again: every
    // data file loads afterwards, and the call log holds the entries it held
    // before, byte for byte, plus at most the one that run added.
    void killLoopLeavesWholeFiles()
    {
        Folder folder;
        const QStringList args{QStringLiteral("simulate"),   QStringLiteral("--commit"),
                               QStringLiteral("--start"),    QStringLiteral("2026-03-02 12:00:00"),
                               QStringLiteral("--seconds"),  QStringLiteral("30"),
                               QStringLiteral("--provider"), QStringLiteral("Loop Net")};
        // All five files, then one whole run and the time it takes.
        std::unique_ptr<QProcess> init = folder.StartCli({QStringLiteral("init")});
        QVERIFY(init->waitForFinished(60000));
        QCOMPARE(init->exitCode(), 0);
        QElapsedTimer runTime;
        runTime.start();
        std::unique_ptr<QProcess> first = folder.StartCli(args);
        QVERIFY(first->waitForFinished(60000));
        QCOMPARE(first->exitCode(), 0);
        const qint64 typicalMs = qMax<qint64>(runTime.elapsed(), 20);

        const QString logPath = DataFiles(folder.Data(), 0).PathOf(DataFileId::CallLog);
        QRandomGenerator random(20261216);
        QElapsedTimer budget;
        budget.start();
        int kills = 0;
        int midway = 0; // killed while it still ran
        int grown = 0;  // ... after its entry was saved
        while (kills < 200 && budget.elapsed() < 60000) {
            QFile before(logPath);
            QVERIFY(before.open(QIODevice::ReadOnly));
            const QByteArray old = before.readAll();
            before.close();
            const int oldCount = int(quint8(old[6])) | int(quint8(old[7])) << 8;

            std::unique_ptr<QProcess> run = folder.StartCli(args);
            QVERIFY(run->waitForStarted());
            QThread::usleep(random.bounded(quint32(typicalMs * 1500)));
            if (run->state() == QProcess::Running) {
                run->kill();
                ++midway;
            }
            QVERIFY(run->waitForFinished(30000));
            ++kills;

            const DataFiles files(folder.Data(), 0);
            auto providers = std::make_unique<ProviderTable>();
            auto log = std::make_unique<CallLogTable>();
            auto tariffs = std::make_unique<TariffTable>();
            auto alerts = std::make_unique<AlertTable>();
            auto users = std::make_unique<UserTable>();
            QCOMPARE(files.LoadProviders(*providers), LoadOutcome::Loaded);
            QCOMPARE(files.LoadCallLog(*log), LoadOutcome::Loaded);
            QCOMPARE(files.LoadTariffs(*tariffs), LoadOutcome::Loaded);
            QCOMPARE(files.LoadAlerts(*alerts), LoadOutcome::Loaded);
            QCOMPARE(files.LoadUsers(*users), LoadOutcome::Loaded);
            if (log->Count == oldCount + 1 && run->exitStatus() == QProcess::CrashExit)
                ++grown;
            QVERIFY2(log->Count == oldCount || log->Count == oldCount + 1,
                     qPrintable(QStringLiteral("%1 -> %2").arg(oldCount).arg(log->Count)));
            QFile after(logPath);
            QVERIFY(after.open(QIODevice::ReadOnly));
            const QByteArray now = after.readAll();
            const qsizetype kept = DataFileHeaderSize + qsizetype(oldCount) * rcalllog::Size;
            QVERIFY(now.left(kept).mid(DataFileHeaderSize) ==
                    old.left(kept).mid(DataFileHeaderSize));
        }
        qInfo("%d runs, %d killed while running, %d of those after saving the log", kills, midway,
              grown);
        // The kills landed before and after the log's save, not only at
        // the start of a run.
        QVERIFY(midway > 0);
        QVERIFY(grown > 0);
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
