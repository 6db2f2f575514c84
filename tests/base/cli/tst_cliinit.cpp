/*
 * Runs the tollbeam-cli binary against fresh temporary folders and checks its exit status, its
 * standard output and error, and the data files it leaves behind. Each test builds its starting
 * state by running init through the Cli helper, or by writing tables directly with DataFiles, then
 * runs one command and compares the results. Exit status 0 means success, 2 means a command that
 * could not go ahead, and 3 means an init that finished while setting a file aside or skipping it.
 * Several tests also check that a failed read neither rewrites nor adds files in the data folder.
 */
#include "base/core/datafiles.h"
#include "base/core/userpasswords.h"
#include "support/clirunner.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace {
// tollbeam-cli on a data folder and settings file below root.
CliResult Cli(const QString &root, const QStringList &args)
{
    // The two options come before the caller's arguments, so the command and its flags follow
    // them. Nothing needs to exist below root beforehand: the tests pass a brand-new QTemporaryDir
    // path.
    return RunCli(QStringList{QStringLiteral("--data-dir"), root + QStringLiteral("/data"),
                              QStringLiteral("--config"), root + QStringLiteral("/t.conf")} +
                  args);
}
} // namespace

// Each private slot is one Qt Test case and gets its own temporary folder, so no state carries
// over from one case to the next.
class TestCliInit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initCreatesThenLoads();
    void initSetsBadFilesAside();
    void dumpPrintsRecords();
    // Qt Test runs errorsExitWithTwo once for each row that this function adds, and QFETCH reads
    // that row's columns.
    void errorsExitWithTwo_data();
    void errorsExitWithTwo();
    void unreadableFileIsNeverOverwritten();
    void readOnlyCommandsChangeNothing_data();
    void readOnlyCommandsChangeNothing();
    void dumpShowsWhatCouldBeRead();
    void writingCommandMakesTheAdministrator();
    void initBringsTheTotalsInLineWithTheLog();
};

void TestCliInit::initCreatesThenLoads()
{
    // The folder starts empty, so the first init has to build every file from nothing.
    QTemporaryDir dir;
    const CliResult first = Cli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(first.Status, 0);
    // Both the order of the lines and each file's size in bytes must match exactly. These sizes
    // are the reference for the size checks in the other tests.
    QCOMPARE(first.Out, QByteArray("Providers.data 59402 created\n"
                                   "Log.data 1703946 created\n"
                                   "Tariffs.data 40970 created\n"
                                   "Alerts.data 172042 created\n"
                                   "Users.data 53258 created\n"));
    // A second init on the same folder must find all five files valid and report each one as
    // loaded, not created.
    const CliResult second = Cli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(second.Status, 0);
    QVERIFY(second.Out.contains("Log.data 1703946 loaded\n"));
    QVERIFY(!second.Out.contains("created"));
}

void TestCliInit::initSetsBadFilesAside()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/data")));
    // The file is 40969 zero bytes, one byte short of the 40970 that init creates for
    // Tariffs.data, so its size alone is enough to mark it as damaged.
    QVERIFY(
        WriteWholeFile(dir.path() + QStringLiteral("/data/Tariffs.data"), QByteArray(40969, 0)));
    const CliResult run = Cli(dir.path(), {QStringLiteral("init")});
    // Status 3 tells a clean init (0) apart from one that had to set a file aside.
    QCOMPARE(run.Status, 3);
    QVERIFY2(run.Out.contains("Tariffs.data 40969 set aside\n"), run.Out.constData());
    // The .bad copy keeps the damaged file's full size, so no bytes are lost.
    QCOMPARE(ReadWholeFile(dir.path() + QStringLiteral("/data/Tariffs.bad")).size(), 40969);
    // One line on standard error names the file and its copy.
    const QList<QByteArray> lines = run.Err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains("/data/Tariffs.data is damaged"), run.Err.constData());
    QVERIFY2(lines[0].contains("/data/Tariffs.bad"), run.Err.constData());
}

void TestCliInit::dumpPrintsRecords()
{
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).Status, 0);
    // Give the administrator a password and add a provider with money in it.
    DataFiles files(dir.path() + QStringLiteral("/data"), 14973);
    UserTable users;
    QCOMPARE(files.LoadUsers(users), LoadOutcome::Loaded);
    SetPassword(users.Records[0], QStringLiteral("hunter2"));
    QVERIFY(files.SaveUsers(users).Ok);
    ProviderTable providers;
    ClearProviderTable(providers);
    providers.Records[0] = NewProvider(QStringLiteral("Demo Mobile"), QDate(2026, 12, 16));
    // Dump prints this integer as a fixed-point string with four decimals: 1500 becomes "0.1500".
    providers.Records[0].TodateCost = 1500;
    providers.Count = 1;
    QVERIFY(files.SaveProviders(providers).Ok);

    const CliResult userDump =
        Cli(dir.path(), {QStringLiteral("dump"), QStringLiteral("Users.data")});
    QCOMPARE(userDump.Status, 0);
    // Neither the plain password nor anything containing the hash scheme's name may appear in the
    // output. The Password field is masked as "***" instead.
    QVERIFY(!userDump.Out.contains("hunter2"));
    QVERIFY(!userDump.Out.contains("pbkdf2"));
    const QJsonObject u = QJsonDocument::fromJson(userDump.Out).object();
    QCOMPARE(u[QStringLiteral("signature")].toString(), QStringLiteral("WTX20"));
    QCOMPARE(u[QStringLiteral("count")].toInt(), 1);
    const QJsonObject admin = u[QStringLiteral("records")].toArray().at(0).toObject();
    QCOMPARE(admin[QStringLiteral("LoginName")].toString(), QStringLiteral("Administrator"));
    QCOMPARE(admin[QStringLiteral("Password")].toString(), QStringLiteral("***"));
    QCOMPARE(admin[QStringLiteral("IsAdministrator")].toBool(), true);

    const CliResult providerDump =
        Cli(dir.path(), {QStringLiteral("dump"), QStringLiteral("Providers.data")});
    const QJsonObject p = QJsonDocument::fromJson(providerDump.Out).object();
    const QJsonObject demo = p[QStringLiteral("records")].toArray().at(0).toObject();
    QCOMPARE(demo[QStringLiteral("TodateCost")].toString(), QStringLiteral("0.1500"));
    // DateStarted is dumped as a number, not as a date string.
    QCOMPARE(demo[QStringLiteral("DateStarted")].toDouble(), 46372.0);

    const CliResult all = Cli(
        dir.path(), {QStringLiteral("dump"), QStringLiteral("Log.data"), QStringLiteral("--all")});
    const QJsonArray entries =
        QJsonDocument::fromJson(all.Out).object()[QStringLiteral("records")].toArray();
    // With --all the log dump lists 16384 entries, even though no calls have been logged yet.
    QCOMPARE(entries.size(), 16384);
    QCOMPARE(entries.at(0).toObject()[QStringLiteral("LogProvider")].toInt(), 255);
    QCOMPARE(entries.at(16383).toObject()[QStringLiteral("LogProvider")].toInt(), 0);
}

void TestCliInit::errorsExitWithTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown file") << QStringList{QStringLiteral("dump"),
                                                 QStringLiteral("Foo.data")};
    // In this folder the data directory exists but holds no files, so dumping Log.data fails
    // rather than creating the file.
    QTest::newRow("missing file") << QStringList{QStringLiteral("dump"),
                                                 QStringLiteral("Log.data")};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
    QTest::newRow("no command") << QStringList{};
}

void TestCliInit::errorsExitWithTwo()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/data")));
    const CliResult run = Cli(dir.path(), args);
    QCOMPARE(run.Status, 2);
    // Each failure has to explain itself on standard error, not just exit with status 2.
    QVERIFY(!run.Err.isEmpty());
}

namespace {

// Name, size and modification time of everything in a folder.
QStringList FolderState(const QString &folder)
{
    // Each entry becomes "name size mtime-in-ms". Sorting by name, with hidden files included,
    // makes two snapshots directly comparable, so any new file, rewrite or touch changes the list.
    QStringList state;
    const auto entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &e : entries) {
        state << QStringLiteral("%1 %2 %3")
                     .arg(e.fileName())
                     .arg(e.size())
                     .arg(e.lastModified().toMSecsSinceEpoch());
    }
    return state;
}

// This must match the --reuid and --regid values passed to setpriv below.
constexpr uid_t Nobody = 65534;

} // namespace

void TestCliInit::unreadableFileIsNeverOverwritten()
{
    // Only root can chown files to another user, and setpriv is what lets the CLI run under that
    // user's identity.
    if (::geteuid() != 0)
        QSKIP("needs root to hand the folder to another user and run as that user");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv (util-linux) is not installed");
    QTemporaryDir dir;
    // The other user must be able to reach the folder.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ExeOther));
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).Status, 0);
    const QString data = dir.path() + QStringLiteral("/data");
    const QString log = data + QStringLiteral("/Log.data");
    const QByteArray before = ReadWholeFile(log);
    for (const QString &path : QDir(data).entryList(QDir::Files))
        QCOMPARE(::chown(QFile::encodeName(data + u'/' + path).constData(), Nobody, Nobody), 0);
    QCOMPARE(::chown(QFile::encodeName(data).constData(), Nobody, Nobody), 0);
    // The settings file exists only once something was stored: a failure
    // here says nothing.
    [[maybe_unused]] const int settingsOwned = ::chown(
        QFile::encodeName(dir.path() + QStringLiteral("/t.conf")).constData(), Nobody, Nobody);
    // Writable but not readable by its owner.
    QVERIFY(QFile::setPermissions(log, QFile::WriteOwner));

    // setpriv drops to Nobody's user and group and clears supplementary groups, then starts the
    // CLI with the same data folder and settings file that Cli would use.
    const auto asNobody = [&](const QStringList &args) {
        QStringList all{QStringLiteral("--reuid=65534"),  QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups"), QStringLiteral(TOLLBEAM_CLI_PATH),
                        QStringLiteral("--data-dir"),     data,
                        QStringLiteral("--config"),       dir.path() + QStringLiteral("/t.conf")};
        QProcess p;
        p.start(QStringLiteral("setpriv"), all + args);
        p.waitForFinished(60000);
        return CliResult{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    };
    // The message has to contain the system's own text for a permission error, not just the file
    // name.
    const QByteArray reason = std::strerror(EACCES);

    const CliResult init = asNobody({QStringLiteral("init")});
    // init still finishes, with status 3, and reports the log as unreadable instead of setting it
    // aside as damaged.
    QCOMPARE(init.Status, 3);
    QVERIFY2(init.Err.contains(QFile::encodeName(log)) && init.Err.contains(reason),
             init.Err.constData());
    QVERIFY2(init.Out.contains("Log.data 1703946 unreadable\n"), init.Out.constData());

    const CliResult report = asNobody({QStringLiteral("report")});
    // report needs every file, so it stops with status 2 on the unreadable log.
    QCOMPARE(report.Status, 2);
    QVERIFY2(report.Err.contains("cannot read " + QFile::encodeName(log) + ": " + reason),
             report.Err.constData());

    // Restoring read permission lets the test confirm the bytes are unchanged and that no .bad
    // copy was made.
    QVERIFY(QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(ReadWholeFile(log), before);
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/Log.bad")));
}

void TestCliInit::readOnlyCommandsChangeNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("args");
    // Each command is run against a damaged copy of each file named in the loop below.
    const QStringList commands[] = {
        {QStringLiteral("dump"), QStringLiteral("Tariffs.data")},
        {QStringLiteral("report")},
        {QStringLiteral("log"), QStringLiteral("--format"), QStringLiteral("csv")},
        {QStringLiteral("users"), QStringLiteral("report")},
        {QStringLiteral("tariff-at"), QStringLiteral("2026-03-02 12:00:00")},
        {QStringLiteral("simulate"), QStringLiteral("--start"),
         QStringLiteral("2026-03-02 12:00:00"), QStringLiteral("--seconds"), QStringLiteral("60")},
    };
    for (const QString &file : {QStringLiteral("Tariffs.data"), QStringLiteral("Users.data")}) {
        for (const QStringList &args : commands) {
            // Only dump names one file; the others read them all.
            QStringList a = args;
            // tariff-at reads the tariffs alone.
            if (a.first() == u"tariff-at" && file != u"Tariffs.data")
                continue;
            if (a.first() == u"dump")
                a[1] = file;
            // The row name uses the unchanged args, so it reads "Users.data dump Tariffs.data"
            // even though dump is given Users.data.
            QTest::addRow("%s %s", qPrintable(file), qPrintable(args.join(u' '))) << file << a;
        }
    }
}

void TestCliInit::readOnlyCommandsChangeNothing()
{
    QFETCH(QString, file);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).Status, 0);
    const QString data = dir.path() + QStringLiteral("/data");
    const QString path = data + u'/' + file;
    // Dropping the last 7 bytes leaves the file shorter than init wrote it, so every command that
    // reads it must reject it.
    QVERIFY(WriteWholeFile(path, ReadWholeFile(path).chopped(7)));
    const QStringList before = FolderState(data);

    const CliResult run = Cli(dir.path(), args);
    // Unlike init, these commands exit with 2 and must not set the file aside. The folder snapshot
    // proves that no .bad file appeared and nothing was rewritten.
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains(QFile::encodeName(path)), run.Err.constData());
    QCOMPARE(FolderState(data), before);
}

void TestCliInit::dumpShowsWhatCouldBeRead()
{
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).Status, 0);
    const QString path = dir.path() + QStringLiteral("/data/Users.data");
    // Cut inside the second record: the administrator is whole.
    QVERIFY(WriteWholeFile(path, ReadWholeFile(path).left(DataFileHeaderSize + ruser::Size + 9)));
    const CliResult run = Cli(dir.path(), {QStringLiteral("dump"), QStringLiteral("Users.data")});
    // A short file still fails the command, but the dump prints the records that were complete.
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains("1 of its 1 records could be read whole"), run.Err.constData());
    const QJsonObject u = QJsonDocument::fromJson(run.Out).object();
    QCOMPARE(u[QStringLiteral("count")].toInt(), 1);
    QCOMPARE(u[QStringLiteral("records")].toArray().at(0).toObject()[QStringLiteral("LoginName")],
             QStringLiteral("Administrator"));
    // dump only reads, so the damaged file is left in place.
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/data/Users.bad")));
}

void TestCliInit::writingCommandMakesTheAdministrator()
{
    QTemporaryDir dir;
    const CliResult run =
        Cli(dir.path(), {QStringLiteral("simulate"), QStringLiteral("--start"),
                         QStringLiteral("2026-03-02 12:00:00"), QStringLiteral("--seconds"),
                         QStringLiteral("60"), QStringLiteral("--commit")});
    // The folder starts empty and simulate with --commit writes, so it has to create the files
    // itself, including a usable administrator.
    QCOMPARE(run.Status, 0);
    DataFiles files(dir.path() + QStringLiteral("/data"), 14973);
    UserTable users;
    QCOMPARE(files.LoadUsers(users), LoadOutcome::Loaded);
    QVERIFY(HasUsableAdministrator(users));
    QCOMPARE(users.Records[0].LoginName, QStringLiteral("Administrator"));
}

// A run stopped between the call log's save and the providers' leaves the
// totals behind the log; init makes them agree, as the window's start does.
void TestCliInit::initBringsTheTotalsInLineWithTheLog()
{
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).Status, 0);
    DataFiles files(dir.path() + QStringLiteral("/data"), 14973);
    ProviderTable providers;
    ClearProviderTable(providers);
    // The provider's totals start at zero here, while the log entry below records a 600-second
    // call costing 700.
    providers.Records[0] = NewProvider(QStringLiteral("Demo Mobile"), QDate(2026, 12, 16));
    providers.Count = 1;
    QVERIFY(files.SaveProviders(providers).Ok);
    CallLogTable log;
    QCOMPARE(files.LoadCallLog(log), LoadOutcome::Loaded);
    rcalllog &e = log.Records[0];
    e.StartStamp = CallStamp::FromDateTime(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    e.EndStamp = CallStamp::FromDateTime(QDateTime(QDate(2026, 12, 1), QTime(10, 10)));
    e.LogProvider = 0;
    e.LogDuration = 600;
    e.LogCost = 700;
    e.LogUser = QStringLiteral("Administrator");
    log.Count = 1;
    QVERIFY(files.SaveCallLog(log).Ok);

    // The second init adds up the log: the provider gets 600 seconds, cost 700 and one call, and
    // Administrator's TotalSeconds becomes 600.
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).Status, 0);
    QCOMPARE(files.LoadProviders(providers), LoadOutcome::Loaded);
    QCOMPARE(providers.Records[0].TodateSeconds, e.LogDuration);
    QCOMPARE(providers.Records[0].TodateCost, e.LogCost);
    QCOMPARE(providers.Records[0].TodateCalls, quint16(1));
    UserTable users;
    QCOMPARE(files.LoadUsers(users), LoadOutcome::Loaded);
    QCOMPARE(users.Records[0].TotalSeconds, e.LogDuration);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application, and the .moc include supplies the
// Q_OBJECT code for this class.
QTEST_GUILESS_MAIN(TestCliInit)
#include "tst_cliinit.moc"
