#include "base/core/datafiles.h"
#include "base/core/userpasswords.h"
#include "support/clirunner.h"
#include "support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
// tollbeam-cli on a data folder and settings file below root.
CliResult Cli(const QString &root, const QStringList &args)
{
    return RunCli(QStringList{QStringLiteral("--data-dir"), root + QStringLiteral("/data"),
                              QStringLiteral("--config"), root + QStringLiteral("/t.conf")} +
                  args);
}
} // namespace

class TestCliInit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initCreatesThenLoads();
    void initSetsBadFilesAside();
    void dumpPrintsRecords();
    void errorsExitWithTwo_data();
    void errorsExitWithTwo();
};

void TestCliInit::initCreatesThenLoads()
{
    QTemporaryDir dir;
    const CliResult first = Cli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(first.Status, 0);
    QCOMPARE(first.Out, QByteArray("Providers.data 59402 created\n"
                                   "Log.data 1703946 created\n"
                                   "Tariffs.data 40970 created\n"
                                   "Alerts.data 172042 created\n"
                                   "Users.data 53258 created\n"));
    const CliResult second = Cli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(second.Status, 0);
    QVERIFY(second.Out.contains("Log.data 1703946 loaded\n"));
    QVERIFY(!second.Out.contains("created"));
}

void TestCliInit::initSetsBadFilesAside()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/data")));
    QVERIFY(
        WriteWholeFile(dir.path() + QStringLiteral("/data/Tariffs.data"), QByteArray(40969, 0)));
    const CliResult run = Cli(dir.path(), {QStringLiteral("init")});
    QCOMPARE(run.Status, 0);
    QVERIFY2(run.Out.contains("Tariffs.data 40969 set aside\n"), run.Out.constData());
    QCOMPARE(ReadWholeFile(dir.path() + QStringLiteral("/data/Tariffs.bad")).size(), 40969);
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
    providers.Records[0].TodateCost = 1500;
    providers.Count = 1;
    QVERIFY(files.SaveProviders(providers).Ok);

    const CliResult userDump =
        Cli(dir.path(), {QStringLiteral("dump"), QStringLiteral("Users.data")});
    QCOMPARE(userDump.Status, 0);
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
    QCOMPARE(demo[QStringLiteral("DateStarted")].toDouble(), 46372.0);

    const CliResult all = Cli(
        dir.path(), {QStringLiteral("dump"), QStringLiteral("Log.data"), QStringLiteral("--all")});
    const QJsonArray entries =
        QJsonDocument::fromJson(all.Out).object()[QStringLiteral("records")].toArray();
    QCOMPARE(entries.size(), 16384);
    QCOMPARE(entries.at(0).toObject()[QStringLiteral("LogProvider")].toInt(), 255);
    QCOMPARE(entries.at(16383).toObject()[QStringLiteral("LogProvider")].toInt(), 0);
}

void TestCliInit::errorsExitWithTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown file") << QStringList{QStringLiteral("dump"),
                                                 QStringLiteral("Foo.data")};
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
    QVERIFY(!run.Err.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliInit)
#include "tst_cliinit.moc"
