// tollbeam-cli tariff-at and simulate on a temporary data folder.

#include "base/calllog/allowance.h"
#include "base/calllog/usagestore.h"
#include "base/core/datafiles.h"
#include "base/core/dateserial.h"
#include "base/core/recordjson.h"
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "support/clirunner.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A call log with every slot taken by a one-second entry.
std::unique_ptr<CallLogTable> FullLog()
{
    // Each of the Capacity slots gets provider 0 and a one-second duration, and Count is set to
    // Capacity, so the log has neither a free nor a deleted slot.
    auto log = std::make_unique<CallLogTable>();
    for (int i = 0; i < CallLogTable::Capacity; ++i) {
        log->Records[size_t(i)].LogProvider = 0;
        log->Records[size_t(i)].LogDuration = 1;
    }
    log->Count = CallLogTable::Capacity;
    return log;
}

// Outcome of one command run: status stays −1 when the process timed out or did not exit normally,
// and out stays raw bytes so it can be parsed as JSON.
struct CliRun
{
    int status = -1;
    QByteArray out;
    QString err;
};

// A tariff in force all day (0 to 86399) on every day (WhenKind 1), charged per 60-second unit at
// unitCost; the Christmas rule in initTestCase changes only its kind, date and window.
rtariff Tariff(quint16 id, const QString &name, Money unitCost)
{
    rtariff t;
    t.TariffId = id;
    t.TariffName = name;
    t.EndTime = 86399;
    t.ChargeUnit = 1;
    t.UnitSeconds = 60;
    t.ChargeType = 1;
    t.UnitCost = unitCost;
    t.WhenKind = 1;
    return t;
}

} // namespace

class TestTimingCli : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole test case. The slots run in order and later ones read
    // what earlier ones saved; usageFollowsTheLog, for example, counts the entries that
    // simulateCommit and simulateTraffic committed.
    QTemporaryDir m_dir;

    QString DataDir() const { return m_dir.path() + QStringLiteral("/data"); }
    QString Config() const { return m_dir.path() + QStringLiteral("/tollbeam.conf"); }
    // Opens the files with the user file key stored in the config, so the test reads and writes
    // the very files the command uses.
    DataFiles Files() const
    {
        SettingsStore store(Config());
        return DataFiles(DataDir(),
                         quint16(store.Value(SettingsKeys::Settings::UserFileKey).toInt()));
    }

    CliRun Run(const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_HOME points into the temporary folder, so no configuration outside it is read
        // or written.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/xdg"));
        // The time zone is fixed so that midnight splits and the clock-change cases give the same
        // local times on every machine.
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/London"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TOLLBEAM_CLI_PATH),
                QStringList{QStringLiteral("--data-dir"), DataDir(), QStringLiteral("--config"),
                            Config()} +
                    args);
        CliRun run;
        // After 60 s the process is killed and the run comes back with status −1, so a hung
        // command fails its test instead of stalling the suite.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return run;
        }
        // A crash also reports −1; only a normal exit passes on its exit code.
        run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = p.readAllStandardOutput();
        run.err = QString::fromUtf8(p.readAllStandardError());
        return run;
    }

    // Runs simulate and parses its JSON output. On a non-zero status the error text goes to the
    // test log and an empty object comes back, so the caller's comparisons then fail.
    QJsonObject Simulate(const QStringList &args) const
    {
        const CliRun run = Run(QStringList{QStringLiteral("simulate")} + args);
        if (run.status != 0) {
            qWarning("simulate failed (%d): %s", run.status, qPrintable(run.err));
            return {};
        }
        return QJsonDocument::fromJson(run.out).object();
    }

private Q_SLOTS:
    // The command initialises the shared folder itself, which then gets two tariffs: Every day at
    // 500 (0.05 a minute) at index 0, and Christmas on 25 December 2025 from 08:00 to 18:00 at
    // 1000 (0.10) at index 1.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(Run({QStringLiteral("init")}).status, 0);
        TariffTable tariffs;
        tariffs.Records[0] = Tariff(0x101, QStringLiteral("Every day"), 500);
        rtariff christmas = Tariff(0x102, QStringLiteral("Christmas"), 1000);
        christmas.WhenKind = 6;
        christmas.WhenDate = DateToSerial(QDate(2025, 12, 25));
        christmas.StartTime = 8 * 3600;
        christmas.EndTime = 18 * 3600;
        tariffs.Records[1] = christmas;
        tariffs.Count = 2;
        QVERIFY(Files().SaveTariffs(tariffs).Ok);
    }

    // tariff-at prints the index and name of the tariff in force. At 18:00:00.999 the milliseconds
    // are dropped, so Christmas still holds at its inclusive end, while at 18:00:01 Every day is
    // back in force.
    void tariffAt_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("printed");
        QTest::newRow("every day") << "2025-12-24 10:00:00"
                                   << "0 Every day\n";
        QTest::newRow("holiday below wins") << "2025-12-25 18:00:00.999"
                                            << "1 Christmas\n";
        QTest::newRow("holiday window over") << "2025-12-25 18:00:01"
                                             << "0 Every day\n";
    }
    void tariffAt()
    {
        QFETCH(QString, moment);
        QFETCH(QString, printed);
        const CliRun run = Run({QStringLiteral("tariff-at"), moment});
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out), printed);
    }

    void tariffAtRefusesBadInput()
    {
        // A date in another format and a missing moment are both refused with status 2.
        QCOMPARE(Run({QStringLiteral("tariff-at"), QStringLiteral("25/12/2025")}).status, 2);
        QCOMPARE(Run({QStringLiteral("tariff-at")}).status, 2);
    }

    void tariffAtWithoutMatch()
    {
        // A fresh, empty folder with its own config has no tariffs; the command still succeeds and
        // prints only 999.
        QTemporaryDir other;
        QProcess p;
        p.start(QStringLiteral(TOLLBEAM_CLI_PATH),
                {QStringLiteral("--data-dir"), other.path(), QStringLiteral("--config"),
                 other.path() + QStringLiteral("/c.conf"), QStringLiteral("tariff-at"),
                 QStringLiteral("2026-03-02 12:00:00")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), QByteArray("999\n"));
    }

    // Without --commit the session runs through the engine and nothing is saved.
    void simulateDryRun()
    {
        // The log and provider files are read before the run so the dry run can be shown to leave
        // them byte for byte as they were.
        const QByteArray logBefore = ReadWholeFile(Files().PathOf(DataFileId::CallLog));
        const QByteArray providersBefore = ReadWholeFile(Files().PathOf(DataFileId::Providers));
        const QJsonObject result =
            Simulate({QStringLiteral("--start"), QStringLiteral("2025-12-24 10:00:00"),
                      QStringLiteral("--seconds"), QStringLiteral("150")});
        // 150 seconds at 0.05 a minute cost 0.1500, three units, so the final half-minute is
        // charged as a whole unit. LogTariff is one more than the index tariff-at prints: 1 here
        // for Every day, 2 for Christmas in simulateCommit.
        QCOMPARE(result.value(QStringLiteral("cost")).toString(), QStringLiteral("0.1500"));
        QCOMPARE(result.value(QStringLiteral("seconds")).toInt(), 150);
        const QJsonArray entries = result.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 1);
        const QJsonObject entry = entries.first().toObject();
        QCOMPARE(entry.value(QStringLiteral("LogCost")).toString(), QStringLiteral("0.1500"));
        QCOMPARE(entry.value(QStringLiteral("LogDuration")).toInt(), 150);
        QCOMPARE(entry.value(QStringLiteral("LogTariff")).toInt(), 1);
        QCOMPARE(entry.value(QStringLiteral("LogUser")).toString(),
                 QStringLiteral("Administrator"));
        const QJsonObject provider = result.value(QStringLiteral("provider")).toObject();
        QCOMPARE(provider.value(QStringLiteral("ProviderName")).toString(), QStringLiteral("LAN"));
        QCOMPARE(provider.value(QStringLiteral("TodateCost")).toString(), QStringLiteral("0.1500"));
        QCOMPARE(provider.value(QStringLiteral("TodateCalls")).toInt(), 1);

        QCOMPARE(ReadWholeFile(Files().PathOf(DataFileId::CallLog)), logBefore);
        QCOMPARE(ReadWholeFile(Files().PathOf(DataFileId::Providers)), providersBefore);
    }

    // Across midnight, with the millisecond counter wrapping on the way.
    void simulateMidnightAndWrap()
    {
        // 4294962296 is 5000 below 2³², so the 32-bit millisecond counter wraps five seconds in,
        // at 23:59:35 and before midnight; the seconds must still add up to 60.
        const QJsonObject result =
            Simulate({QStringLiteral("--start"), QStringLiteral("2025-12-24 23:59:30"),
                      QStringLiteral("--seconds"), QStringLiteral("60"),
                      QStringLiteral("--counter-start"), QStringLiteral("4294962296"),
                      QStringLiteral("--provider"), QStringLiteral("Modem One")});
        QCOMPARE(result.value(QStringLiteral("seconds")).toInt(), 60);
        QCOMPARE(result.value(QStringLiteral("cost")).toString(), QStringLiteral("0.0500"));
        const QJsonArray entries = result.value(QStringLiteral("entries")).toArray();
        // The session splits at midnight into two 30-second entries. The single unit bought at
        // 23:59:30 covers both, so the first carries the whole 0.0500 and the second 0.0000.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].toObject().value(QStringLiteral("LogDuration")).toInt(), 30);
        QCOMPARE(entries[0].toObject().value(QStringLiteral("LogCost")).toString(),
                 QStringLiteral("0.0500"));
        QCOMPARE(entries[1].toObject().value(QStringLiteral("LogDuration")).toInt(), 30);
        QCOMPARE(entries[1].toObject().value(QStringLiteral("LogCost")).toString(),
                 QStringLiteral("0.0000"));
        // StartStamp lists day, month, two-digit year, hour, minute and second, so the second
        // entry starts at 00:00:00 on 25 December 2025.
        QCOMPARE(entries[1].toObject().value(QStringLiteral("StartStamp")).toArray(),
                 (QJsonArray{25, 12, 25, 0, 0, 0}));
        QCOMPARE(result.value(QStringLiteral("provider"))
                     .toObject()
                     .value(QStringLiteral("ProviderName"))
                     .toString(),
                 QStringLiteral("Modem One"));
    }

    // The unit counter steps once per tick: quarter-second ticks charge a
    // per-minute unit every 15 seconds.
    void simulateTickLength()
    {
        // At 250 ms a tick, 30 seconds are 120 ticks. The unit counter steps once per tick, so a
        // 60-step unit passes every 15 seconds and the run charges two units of 0.05, 0.1000,
        // while seconds still reports 30.
        const QJsonObject result =
            Simulate({QStringLiteral("--start"), QStringLiteral("2025-12-24 10:00:00"),
                      QStringLiteral("--seconds"), QStringLiteral("30"),
                      QStringLiteral("--tick-ms"), QStringLiteral("250")});
        QCOMPARE(result.value(QStringLiteral("seconds")).toInt(), 30);
        QCOMPARE(result.value(QStringLiteral("cost")).toString(), QStringLiteral("0.1000"));
    }

    // With --commit the session's saves happen as at a real session end.
    void simulateCommit()
    {
        // At 09:00 on Christmas Day the holiday window holds, so 61 seconds make two units of
        // 0.10: 0.2000, stored as Money 2000.
        const QJsonObject result = Simulate(
            {QStringLiteral("--start"), QStringLiteral("2025-12-25 09:00:00"),
             QStringLiteral("--seconds"), QStringLiteral("61"), QStringLiteral("--commit")});
        QCOMPARE(result.value(QStringLiteral("cost")).toString(), QStringLiteral("0.2000"));
        CallLogTable log;
        QCOMPARE(Files().LoadCallLog(log), LoadOutcome::Loaded);
        // The log holds only this committed session and the providers only LAN, because the runs
        // before it were dry.
        QCOMPARE(log.Count, quint16(1));
        QCOMPARE(log.Records[0].LogCost, Money(2000));
        QCOMPARE(log.Records[0].LogTariff, quint8(2));
        ProviderTable providers;
        QCOMPARE(Files().LoadProviders(providers), LoadOutcome::Loaded);
        QCOMPARE(providers.Count, quint16(1));
        QCOMPARE(providers.Records[0].ProviderName, QStringLiteral("LAN"));
        QCOMPARE(providers.Records[0].TodateSeconds, 61);
    }

    // A user outside the allowed period is refused with status 3.
    void simulateRefusedUser()
    {
        UserTable users;
        QCOMPARE(Files().LoadUsers(users), LoadOutcome::Loaded);
        // The new user takes the slot after the last one, and Count is raised by hand to include
        // it.
        ruser &kid = users.Records[users.Count];
        kid.LoginName = QStringLiteral("kid");
        // Connections are allowed from 08:00 to 17:00, given in seconds of the day, with the time
        // limit off.
        kid.PeriodFrom = 8 * 3600;
        kid.PeriodTo = 17 * 3600;
        kid.LimitOn = false;
        users.Count = quint16(users.Count + 1);
        QVERIFY(Files().SaveUsers(users).Ok);

        // 18:00 is outside the period, so the run exits with status 3, the refusal on stderr and
        // nothing on stdout.
        const CliRun refused =
            Run({QStringLiteral("simulate"), QStringLiteral("--start"),
                 QStringLiteral("2025-12-24 18:00:00"), QStringLiteral("--seconds"),
                 QStringLiteral("10"), QStringLiteral("--user"), QStringLiteral("kid")});
        QCOMPARE(refused.status, 3);
        QVERIFY(refused.err.contains(QStringLiteral("It is not possible to connect.")));
        QVERIFY(refused.out.isEmpty());

        // 17:00, the period's end, is still allowed.
        const CliRun allowed =
            Run({QStringLiteral("simulate"), QStringLiteral("--start"),
                 QStringLiteral("2025-12-24 17:00:00"), QStringLiteral("--seconds"),
                 QStringLiteral("10"), QStringLiteral("--user"), QStringLiteral("kid")});
        QCOMPARE(allowed.status, 0);
    }

    // Ticks a millisecond early still give the provider every second.
    void simulateEarlyTicks()
    {
        // 999 ms ticks arrive a little early each time; 120 of them still count 120 seconds into
        // every provider total and into the single entry.
        const QJsonObject result = Simulate(
            {QStringLiteral("--start"), QStringLiteral("2025-12-24 10:00:00"),
             QStringLiteral("--seconds"), QStringLiteral("120"), QStringLiteral("--tick-ms"),
             QStringLiteral("999"), QStringLiteral("--provider"), QStringLiteral("Early")});
        QCOMPARE(result.value(QStringLiteral("seconds")).toInt(), 120);
        const QJsonObject provider = result.value(QStringLiteral("provider")).toObject();
        for (const char *field : {"TodaySeconds", "MonthSeconds", "TodateSeconds"})
            QCOMPARE(provider.value(QLatin1String(field)).toInt(), 120);
        QCOMPARE(result.value(QStringLiteral("entries"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("LogDuration"))
                     .toInt(),
                 120);
    }

    // Across midnight the new day's totals are its own entry's, and the
    // session is one call of the new day.
    void simulateMidnightTotalsEqualTheEntries()
    {
        // From 23:58:00 on New Year's Eve, 300 seconds of 1001 ms ticks cross into a new day,
        // month and year. The Today and Month totals therefore hold only the second entry and one
        // call, while the to-date totals hold both entries' seconds, two calls and the whole cost.
        const QJsonObject result = Simulate(
            {QStringLiteral("--start"), QStringLiteral("2025-12-31 23:58:00"),
             QStringLiteral("--seconds"), QStringLiteral("300"), QStringLiteral("--tick-ms"),
             QStringLiteral("1001"), QStringLiteral("--provider"), QStringLiteral("New Year")});
        const QJsonArray entries = result.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 2);
        const QJsonObject before = entries[0].toObject();
        const QJsonObject after = entries[1].toObject();
        const QJsonObject provider = result.value(QStringLiteral("provider")).toObject();
        QCOMPARE(provider.value(QStringLiteral("TodaySeconds")).toInt(),
                 after.value(QStringLiteral("LogDuration")).toInt());
        QCOMPARE(provider.value(QStringLiteral("TodayCost")),
                 after.value(QStringLiteral("LogCost")));
        QCOMPARE(provider.value(QStringLiteral("MonthCost")),
                 after.value(QStringLiteral("LogCost")));
        QCOMPARE(provider.value(QStringLiteral("TodayCalls")).toInt(), 1);
        QCOMPARE(provider.value(QStringLiteral("MonthCalls")).toInt(), 1);
        QCOMPARE(provider.value(QStringLiteral("TodateCalls")).toInt(), 2);
        QCOMPARE(provider.value(QStringLiteral("TodateSeconds")).toInt(),
                 before.value(QStringLiteral("LogDuration")).toInt() +
                     after.value(QStringLiteral("LogDuration")).toInt());
        QCOMPARE(provider.value(QStringLiteral("TodateCost")).toString(),
                 result.value(QStringLiteral("cost")).toString());
    }

    // A full log with nothing deleted: the session is timed, but the command
    // says it could not be logged.
    void simulateOnFullLog()
    {
        // A separate folder with file key 0, so the shared folder's log is never filled.
        QTemporaryDir other;
        const QString data = other.path() + QStringLiteral("/data");
        const QString config = other.path() + QStringLiteral("/c.conf");
        const DataFiles files(data, 0);
        QVERIFY(QDir().mkpath(data));
        QVERIFY(files.SaveCallLog(*FullLog()).Ok);
        const QByteArray logBefore = ReadWholeFile(files.PathOf(DataFileId::CallLog));

        // A dry run and a committed run both end with status 1 and the message. Their JSON still
        // reports the 5 timed seconds with an empty entries list, and the saved log stays as it
        // was.
        for (const bool commit : {false, true}) {
            QStringList args{QStringLiteral("--data-dir"),
                             data,
                             QStringLiteral("--config"),
                             config,
                             QStringLiteral("simulate"),
                             QStringLiteral("--start"),
                             QStringLiteral("2025-12-24 10:00:00"),
                             QStringLiteral("--seconds"),
                             QStringLiteral("5")};
            if (commit)
                args << QStringLiteral("--commit");
            const CliResult run = RunCli(args);
            QCOMPARE(run.Status, 1);
            QVERIFY2(run.Err.contains("the session could not be logged"), run.Err.constData());
            const QJsonObject result = QJsonDocument::fromJson(run.Out).object();
            QCOMPARE(result.value(QStringLiteral("seconds")).toInt(), 5);
            QVERIFY(result.value(QStringLiteral("entries")).toArray().isEmpty());
            QCOMPARE(ReadWholeFile(files.PathOf(DataFileId::CallLog)), logBefore);
        }
    }

    // A full log holding one deleted entry makes room for the session: the
    // command reports what it wrote, also both entries of a session that
    // crosses midnight (the second finds no more room and is said to be lost).
    void simulateOnFullLogWithRoom()
    {
        QTemporaryDir other;
        const QString data = other.path() + QStringLiteral("/data");
        const QString config = other.path() + QStringLiteral("/c.conf");
        const DataFiles files(data, 0);
        QVERIFY(QDir().mkpath(data));
        // Each pass saves a fresh full log with slot 7 marked deleted, so the midnight pass does
        // not see the entry written by the first pass.
        for (const bool midnight : {false, true}) {
            const std::unique_ptr<CallLogTable> log = FullLog();
            log->Records[7].LogProvider = rcalllog::DeletedProvider;
            QVERIFY(files.SaveCallLog(*log).Ok);
            const CliResult run = RunCli(
                {QStringLiteral("--data-dir"), data, QStringLiteral("--config"), config,
                 QStringLiteral("simulate"), QStringLiteral("--start"),
                 midnight ? QStringLiteral("2025-12-24 23:59:58")
                          : QStringLiteral("2025-12-24 10:00:00"),
                 QStringLiteral("--seconds"), QStringLiteral("5"), QStringLiteral("--commit")});
            const QJsonArray entries = QJsonDocument::fromJson(run.Out)
                                           .object()
                                           .value(QStringLiteral("entries"))
                                           .toArray();
            // After the commit the log is full again, and its last record is exactly the one entry
            // the command reported.
            QCOMPARE(entries.size(), 1);
            const auto saved = std::make_unique<CallLogTable>();
            QCOMPARE(files.LoadCallLog(*saved), LoadOutcome::Loaded);
            QCOMPARE(int(saved->Count), CallLogTable::Capacity);
            QCOMPARE(ToJson(saved->Records[size_t(saved->Count - 1)]), entries.first().toObject());
            // Started at 23:59:58, the 5 seconds cross midnight, so only one of the two parts is
            // written and the exit status is 1.
            if (midnight) {
                // The day after midnight had no room left.
                QCOMPARE(run.Status, 1);
                QVERIFY2(run.Err.contains("the session could not be logged"), run.Err.constData());
            } else {
                QVERIFY2(run.Status == 0, run.Err.constData());
                QVERIFY2(run.Err.isEmpty(), run.Err.constData());
            }
        }
    }

    // Local times at the daylight-saving changes of the test's time zone
    // (Europe/London): the hour skipped in spring does not exist, and a time
    // of the hour repeated in autumn is the later of the two.
    void momentsAtClockChanges()
    {
        // 01:30 on 29 March 2026 falls in the hour London skips in spring. tariff-at and simulate
        // both refuse such a moment with status 2, while 02:00:00 is accepted.
        const CliRun skipped =
            Run({QStringLiteral("tariff-at"), QStringLiteral("2026-03-29 01:30:00")});
        QCOMPARE(skipped.status, 2);
        QVERIFY2(skipped.err.contains(QStringLiteral("does not exist in the local time zone")),
                 qPrintable(skipped.err));
        const CliRun simulated = Run({QStringLiteral("simulate"), QStringLiteral("--start"),
                                      QStringLiteral("2026-03-29 01:00:00"),
                                      QStringLiteral("--seconds"), QStringLiteral("5")});
        QCOMPARE(simulated.status, 2);
        QVERIFY2(simulated.err.contains(QStringLiteral("does not exist in the local time zone")),
                 qPrintable(simulated.err));
        QCOMPARE(Run({QStringLiteral("tariff-at"), QStringLiteral("2026-03-29 02:00:00")}).status,
                 0);

        // 01:30 on 26 October 2025 occurs twice, but Every day is in force at either of them, so
        // only the simulate run below tells which one was taken.
        const CliRun twice =
            Run({QStringLiteral("tariff-at"), QStringLiteral("2025-10-26 01:30:00")});
        QCOMPARE(twice.status, 0);
        QCOMPARE(QString::fromUtf8(twice.out), QStringLiteral("0 Every day\n"));
        // From the later 01:59:30 (GMT), 60 seconds end at 02:00:30; from the
        // earlier one (BST) they would end at 01:00:30.
        const QJsonObject result =
            Simulate({QStringLiteral("--start"), QStringLiteral("2025-10-26 01:59:30"),
                      QStringLiteral("--seconds"), QStringLiteral("60"),
                      QStringLiteral("--provider"), QStringLiteral("Autumn")});
        const QJsonObject entry =
            result.value(QStringLiteral("entries")).toArray().first().toObject();
        QCOMPARE(entry.value(QStringLiteral("StartStamp")).toArray(),
                 (QJsonArray{26, 10, 25, 1, 59, 30}));
        QCOMPARE(entry.value(QStringLiteral("EndStamp")).toArray(),
                 (QJsonArray{26, 10, 25, 2, 0, 30}));
    }

    // A data folder the command makes, and the usage database it starts,
    // are private like the data files (0700, 0600), as the desktop
    // program makes them.
    void commitMakesPrivateFiles()
    {
        QTemporaryDir other;
        // Neither new nor new/data exists yet, and the command makes both; --rx-bytes gives it
        // traffic to keep in Usage.sqlite.
        const QString data = other.path() + QStringLiteral("/new/data");
        const CliResult run =
            RunCli({QStringLiteral("--data-dir"), data, QStringLiteral("--config"),
                    other.path() + QStringLiteral("/c.conf"), QStringLiteral("simulate"),
                    QStringLiteral("--start"), QStringLiteral("2025-12-24 10:00:00"),
                    QStringLiteral("--seconds"), QStringLiteral("5"), QStringLiteral("--rx-bytes"),
                    QStringLiteral("5000"), QStringLiteral("--commit")});
        QVERIFY2(run.Status == 0, run.Err.constData());
        // These are all the group and other bits; the folder and the database must have none of
        // them, while the owner can still write the database.
        const QFileDevice::Permissions shared = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFileInfo(data).isDir());
        QCOMPARE(QFileInfo(data).permissions() & shared, QFileDevice::Permissions());
        const QString usage = data + QStringLiteral("/Usage.sqlite");
        QVERIFY(QFileInfo::exists(usage));
        QCOMPARE(QFileInfo(usage).permissions() & shared, QFileDevice::Permissions());
        QVERIFY(QFileInfo(usage).permissions() & QFileDevice::WriteOwner);
    }

    void simulateRefusesBadOptions_data()
    {
        // Each row lacks a required option or gives a value the command must refuse with status 2.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no start") << QStringList{QStringLiteral("--seconds"), QStringLiteral("5")};
        QTest::newRow("no seconds")
            << QStringList{QStringLiteral("--start"), QStringLiteral("2025-12-24 10:00:00")};
        QTest::newRow("negative seconds")
            << QStringList{QStringLiteral("--start"), QStringLiteral("2025-12-24 10:00:00"),
                           QStringLiteral("--seconds"), QStringLiteral("-1")};
        QTest::newRow("zero tick length")
            << QStringList{QStringLiteral("--start"),   QStringLiteral("2025-12-24 10:00:00"),
                           QStringLiteral("--seconds"), QStringLiteral("5"),
                           QStringLiteral("--tick-ms"), QStringLiteral("0")};
        QTest::newRow("traffic not a number")
            << QStringList{QStringLiteral("--start"),    QStringLiteral("2025-12-24 10:00:00"),
                           QStringLiteral("--seconds"),  QStringLiteral("5"),
                           QStringLiteral("--rx-bytes"), QStringLiteral("lots")};
        QTest::newRow("negative traffic")
            << QStringList{QStringLiteral("--start"),    QStringLiteral("2025-12-24 10:00:00"),
                           QStringLiteral("--seconds"),  QStringLiteral("5"),
                           QStringLiteral("--tx-bytes"), QStringLiteral("-4")};
        QTest::newRow("unknown option") << QStringList{
            QStringLiteral("--start"), QStringLiteral("2025-12-24 10:00:00"),
            QStringLiteral("--seconds"), QStringLiteral("5"), QStringLiteral("--fast")};
    }
    void simulateRefusesBadOptions()
    {
        QFETCH(QStringList, args);
        QCOMPARE(Run(QStringList{QStringLiteral("simulate")} + args).status, 2);
    }

    // --rx-bytes and --tx-bytes: the session carries that traffic, spread
    // evenly; a dry run only reports it, a committed one keeps each log
    // entry's part in Usage.sqlite (a midnight split cuts it with the time).
    void simulateTraffic()
    {
        // Removed first, so the check after the dry run sees only what this test writes.
        const QString usage = DataDir() + QStringLiteral("/Usage.sqlite");
        QFile::remove(usage);
        const QJsonObject dry = Simulate(
            {QStringLiteral("--start"), QStringLiteral("2025-12-24 10:00:00"),
             QStringLiteral("--seconds"), QStringLiteral("600"), QStringLiteral("--rx-bytes"),
             QStringLiteral("6000000000"), QStringLiteral("--tx-bytes"), QStringLiteral("600000")});
        // Byte counts come back as strings, so 6000000000, more than 32 bits can hold, is compared
        // exactly.
        QCOMPARE(dry.value(QStringLiteral("received")).toString(), QStringLiteral("6000000000"));
        QCOMPARE(dry.value(QStringLiteral("sent")).toString(), QStringLiteral("600000"));
        QVERIFY(!QFileInfo::exists(usage));

        // From 23:55 on 26 December, 600 seconds split at midnight into two entries of 300 seconds
        // each, so the 6000 received bytes fall about 3000 on each day.
        const QJsonObject kept = Simulate(
            {QStringLiteral("--start"), QStringLiteral("2025-12-26 23:55:00"),
             QStringLiteral("--seconds"), QStringLiteral("600"), QStringLiteral("--rx-bytes"),
             QStringLiteral("6000"), QStringLiteral("--tx-bytes"), QStringLiteral("600"),
             QStringLiteral("--commit")});
        QCOMPARE(kept.value(QStringLiteral("received")).toString(), QStringLiteral("6000"));
        QCOMPARE(kept.value(QStringLiteral("entries")).toArray().size(), 2);
        // The skip comes after the command has run, so the checks of its output are made even
        // without the driver; only reading the database needs it.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
        QVERIFY(QFileInfo::exists(usage));
        UsageStore store(usage);
        const ByteCounters first =
            store.Between(QDate(2025, 12, 26), QDate(2025, 12, 26), QStringLiteral("LAN"));
        const ByteCounters second =
            store.Between(QDate(2025, 12, 27), QDate(2025, 12, 27), QStringLiteral("LAN"));
        QCOMPARE(first.Received + second.Received, quint64(6000));
        QCOMPARE(first.Sent + second.Sent, quint64(600));
        // Five minutes before midnight, five after.
        QVERIFY(first.Received >= 2900 && first.Received <= 3100);
    }
    // usage: per day, the figures of the log's entries that started that day
    // and of Usage.sqlite; per month, billing periods from the provider's
    // allowance's start day, the volume split where the period turns.
    void usageFollowsTheLog()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
        const QDate end(2025, 12, 27);
        const CliRun days =
            Run({QStringLiteral("usage"), QStringLiteral("--days"), QStringLiteral("4"),
                 QStringLiteral("--end"), end.toString(Qt::ISODate), QStringLiteral("--format"),
                 QStringLiteral("csv")});
        QCOMPARE(days.status, 0);
        // trimmed drops the final newline, so split gives exactly one element per line.
        const QList<QByteArray> lines = days.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 5);

        CallLogTable log;
        QCOMPARE(Files().LoadCallLog(log), LoadOutcome::Loaded);
        UsageStore store(DataDir() + QStringLiteral("/Usage.sqlite"), UsageStore::Access::ReadOnly);
        QVERIFY(store.IsOpen());
        // Each row is rebuilt from the saved log and the database: the live entries (provider
        // below DeletedProvider) that started that day, their seconds, their cost over 10000 at
        // four decimals, and that day's bytes.
        for (int back = 3; back >= 0; --back) {
            const QDate day = end.addDays(-back);
            int calls = 0;
            qint64 seconds = 0;
            Money cost = 0;
            for (int i = 0; i < log.Count; ++i) {
                const rcalllog &e = log.Records[size_t(i)];
                if (e.LogProvider < rcalllog::DeletedProvider && e.StartStamp.Date() == day) {
                    ++calls;
                    seconds += e.LogDuration;
                    cost += e.LogCost;
                }
            }
            const ByteCounters bytes = store.Between(day, day);
            const QByteArray expected = QStringList{day.toString(Qt::ISODate),
                                                    day.toString(Qt::ISODate),
                                                    QString::number(calls),
                                                    QString::number(seconds),
                                                    QString::number(double(cost) / 10000, 'f', 4),
                                                    QString::number(bytes.Received),
                                                    QString::number(bytes.Sent)}
                                            .join(u',')
                                            .toUtf8();
            QCOMPARE(lines[4 - back].trimmed(), expected);
        }

        {
            // An allowance of 1 GiB starting on day 27 is written and synced before the store goes
            // out of scope, so LAN's billing periods run from the 27th to the 26th.
            SettingsStore settings(Config());
            WriteAllowance(settings, QStringLiteral("LAN"), {quint64(1) << 30, 27});
            QVERIFY(settings.Sync().Ok);
        }
        const CliRun months =
            Run({QStringLiteral("usage"), QStringLiteral("--months"), QStringLiteral("2"),
                 QStringLiteral("--provider"), QStringLiteral("LAN"), QStringLiteral("--end"),
                 end.toString(Qt::ISODate), QStringLiteral("--format"), QStringLiteral("json")});
        QCOMPARE(months.status, 0);
        const QJsonArray periods =
            QJsonDocument::fromJson(months.out).object().value(QStringLiteral("periods")).toArray();
        QCOMPARE(periods.size(), 2);
        const QJsonObject before = periods[0].toObject();
        const QJsonObject current = periods[1].toObject();
        QCOMPARE(before.value(QStringLiteral("first")).toString(), QStringLiteral("2025-11-27"));
        QCOMPARE(before.value(QStringLiteral("last")).toString(), QStringLiteral("2025-12-26"));
        // The current period so far is only 27 December, so its received bytes equal that day's
        // alone.
        QCOMPARE(current.value(QStringLiteral("first")).toString(), QStringLiteral("2025-12-27"));
        // The session of simulateTraffic ran over midnight into the new period.
        QCOMPARE(current.value(QStringLiteral("received")).toInteger(),
                 qint64(store.Between(end, end).Received));
        QVERIFY(current.value(QStringLiteral("received")).toInteger() > 0);
        QVERIFY(before.value(QStringLiteral("received")).toInteger() > 0);

        // Without --days or --months the text report spans 31 days ending on --end.
        const CliRun text =
            Run({QStringLiteral("usage"), QStringLiteral("--end"), end.toString(Qt::ISODate)});
        QCOMPARE(text.status, 0);
        const QList<QByteArray> textLines = text.out.trimmed().split('\n');
        QCOMPARE(textLines.size(), 1 + 31 + 2); // header, 31 days, rule, total
        QVERIFY(textLines.last().startsWith("Total"));
    }

    // counters: the loopback interface's counters as the kernel has them,
    // read between two reads of the test's own.
    void countersOfAnInterface()
    {
        // Reads a loopback counter straight from sysfs; 0 stands for a file that could not be
        // opened.
        const auto sysfs = [](const char *counter) {
            QFile file(
                QStringLiteral("/sys/class/net/lo/statistics/%1").arg(QLatin1String(counter)));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toULongLong() : 0;
        };
        const quint64 before = sysfs("rx_bytes");
        if (before == 0)
            QSKIP("/sys/class/net/lo/statistics is not readable here");
        // The command's read must lie between the two sysfs reads taken before and after it.
        const CliRun run =
            Run({QStringLiteral("counters"), QStringLiteral("lo"), QStringLiteral("--json")});
        const quint64 after = sysfs("rx_bytes");
        QCOMPARE(run.status, 0);
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o.value(QStringLiteral("interface")).toString(), QStringLiteral("lo"));
        const quint64 received = o.value(QStringLiteral("received")).toString().toULongLong();
        QVERIFY(received >= before && received <= after);

        // A name with a path part gives status 1, and more than one interface gives status 2.
        QCOMPARE(Run({QStringLiteral("counters"), QStringLiteral("../lo")}).status, 1);
        QCOMPARE(
            Run({QStringLiteral("counters"), QStringLiteral("lo"), QStringLiteral("eth0")}).status,
            2);
    }

    void usageRefusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no days") << QStringList{QStringLiteral("--days"), QStringLiteral("0")};
        QTest::newRow("days and months")
            << QStringList{QStringLiteral("--days"), QStringLiteral("3"),
                           QStringLiteral("--months"), QStringLiteral("2")};
        QTest::newRow("unknown provider")
            << QStringList{QStringLiteral("--provider"), QStringLiteral("Nobody")};
        QTest::newRow("unknown format")
            << QStringList{QStringLiteral("--format"), QStringLiteral("xml")};
        QTest::newRow("bad end") << QStringList{QStringLiteral("--end"), QStringLiteral("27/12")};
    }
    void usageRefusesBadOptions()
    {
        QFETCH(QStringList, args);
        // Each bad option is refused with status 2, with nothing on stdout and a message on
        // stderr.
        const CliRun run = Run(QStringList{QStringLiteral("usage")} + args);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTimingCli)
#include "tst_timingcli.moc"
