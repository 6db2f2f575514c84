/*
 * Checks the printable call-log report, the file writer for it, the CSV and JSON exports, and the
 * command line program's report and log commands. init gives each test a fresh temporary folder
 * and a CallLogFixture inside it, and most tests fill that fixture through FillSample. They then
 * build a CallLogView, call Refresh, and pass the view to LogReportLines or to the export
 * functions. The command line tests first save a workspace into the data folder using the
 * machine's clock and locale. They then require the program's output to match, byte for byte, what
 * the library builds from the same data.
 */
#include "base/calllog/calllogfixture.h"
#include "base/calllog/calllogview.h"
#include "base/calllog/logexport.h"
#include "base/calllog/logreport.h"
#include "support/clirunner.h"
#include "support/testfiles.h"
#include "support/testworkspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using F = CallLogFixture;

class TestLogReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void fullReportWithoutFilters();
    void headingFollowsFilters_data();
    void headingFollowsFilters();
    void nonAdministratorReport();
    void emptyView();
    void fileIsUtf8WithCrLf();
    void unwritableTargetFails();
    void progressEveryHundredEntries();

    void csvAndJsonExport();

    void cliReportMatchesExport_data();
    void cliReportMatchesExport();
    void cliLogFormats();
    void cliRefusesBadArguments_data();
    void cliRefusesBadArguments();

private:
    void FillSample(F &fixture);
    QByteArray RunCli(const QStringList &args, int *status = nullptr);

    // Both are rebuilt by init before every test. The fixture keeps its files under m_dir's path,
    // so that folder must exist before the fixture is made.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<F> f;
};

void TestLogReport::init()
{
    // QTemporaryDir deletes its folder when it is destroyed, so no test sees files left by an
    // earlier one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    f = std::make_unique<F>(m_dir->path());
}

// Gives the fixture two providers, tariff 3 named Peak, the users Administrator and bob, and five
// entries dated from the fixture's today. The report tests expect only three of these entries to
// appear.
void TestLogReport::FillSample(F &x)
{
    x.AddProvider(QStringLiteral("Dial One"));
    x.AddProvider(QStringLiteral("Dial Two"));
    x.AddTariff(3, QStringLiteral("Peak"));
    x.AddUser(QStringLiteral("Administrator"));
    x.AddUser(QStringLiteral("bob"));
    const QDate today = x.clock.Today();
    // Cost 12345000 prints as 1,234.50, so money is counted in ten-thousandths. 3930 seconds is
    // 1:05:30, which puts the end at 11:20:30.
    x.AddEntry(0, QDateTime(today.addDays(-2), QTime(10, 15, 0)), 3930, 12345000, 3);
    // No tariff 44 was ever added, so the report shows this entry's tariff as None. The call
    // starts at 23:59 and ends at 00:01 on the next day.
    x.AddEntry(1, QDateTime(today.addDays(-1), QTime(23, 59, 0)), 120, 2500, 44,
               QStringLiteral("bob"));
    x.AddEntry(0, QDateTime(today, QTime(8, 0, 0)), 60, 500, 3, QStringLiteral("bob"));
    // The entry is then moved to provider 254, which has no record. With it, today's Dial One
    // entries would be two, yet the expected report lists only three rows in total and counts one
    // call today.
    const int gone = x.AddEntry(0, QDateTime(today, QTime(9, 0, 0)), 60, 500, 3);
    x.Entry(gone).LogProvider = 254;
    // The default range starts 31 days before today: 10/03 minus 31 days gives 07/02. An entry 40
    // days back therefore falls before it.
    x.AddEntry(1, QDateTime(today.addDays(-40), QTime(9, 0, 0)), 60, 500, 3); // outside
}

void TestLogReport::fullReportWithoutFilters()
{
    FillSample(*f);
    CallLogView view(f->work);
    view.Refresh(false);
    // Worked totals for the three rows. Cost: 12345000 + 2500 + 500 = 12348000, printed as
    // 1,234.80, and 12348000 / 3 gives an average of 411.60. Time: 3930 + 120 + 60 = 4110 s, which
    // is 1:08:30, and 4110 / 3 = 1370 s gives an average of 0:22:50.
    const QStringList expected = {
        "Tollbeam - Call Log as at 10/03/2026",
        "Log entries from: 07/02/2026 to 10/04/2026",
        "",
        "",
        "Start\t\tDate\t\tEnd\t\tDate\t\tDuration\tTariff\tCost\tProvider\tUser",
        "",
        "10:15:00\t08/03/2026\t11:20:30\t08/03/2026\t0001:05:30\tPeak\t1,234.50\tDial "
        "One\tAdministrator",
        "23:59:00\t09/03/2026\t00:01:00\t10/03/2026\t0000:02:00\tNone\t0.25\tDial Two\tbob",
        "08:00:00\t10/03/2026\t08:01:00\t10/03/2026\t0000:01:00\tPeak\t0.05\tDial One\tbob",
        "",
        "Average Cost:\t£ 411.60",
        "Average Call:\t0000:22:50 ",
        "Longest Call:\t0001:05:30 ",
        "Shortest Call:\t0000:01:00 ",
        "Calls Today:\t1 ",
        "Total Time:\t0001:08:30 ",
        "Total Items:\t3 ",
        "Total Cost:\t£ 1,234.80",
    };
    const QStringList lines = LogReportLines(view, f->clock.Today());
    QCOMPARE(lines, expected);
    // Rows 6 to 8 are the entry lines. Each splits into nine tab-separated fields, while the
    // heading pads its date columns with double tabs.
    for (int i = 6; i < 9; ++i)
        QCOMPARE(lines[i].split(u'\t').size(), 9);
}

void TestLogReport::headingFollowsFilters_data()
{
    QTest::addColumn<bool>("byProvider");
    QTest::addColumn<bool>("byUser");
    QTest::addColumn<QString>("heading");
    // fields is the number of tab-separated parts each entry row should have once the filtered
    // columns are dropped.
    QTest::addColumn<int>("fields");
    QTest::newRow("all, all") << false << false
                              << "Start\t\tDate\t\tEnd\t\tDate\t\tDuration\tTariff\tCost\tProvider"
                                 "\tUser"
                              << 9;
    QTest::newRow("all, one user")
        << false << true << "Start\t\tDate\t\tEnd\t\tDate\t\tDuration\tTariff\tCost\tProvider" << 8;
    QTest::newRow("one provider, all")
        << true << false << "Start\t\tDate\t\tEnd\t\tDate\t\tDuration\tTariff\tCost\tUser" << 8;
    QTest::newRow("one provider, one user")
        << true << true << "Start\t\tDate\t\tEnd\t\tDate\t\tDuration\tTariff\tCost" << 7;
}

void TestLogReport::headingFollowsFilters()
{
    QFETCH(bool, byProvider);
    QFETCH(bool, byUser);
    QFETCH(int, fields);
    FillSample(*f);
    CallLogView view(f->work);
    if (byProvider)
        view.SetProviderFilter({QStringLiteral("Dial One"), 0});
    if (byUser)
        view.SetUserFilter({QStringLiteral("bob"), 1});
    view.Refresh(false);
    const QStringList lines = LogReportLines(view, f->clock.Today());
    int at = 3;
    if (byProvider)
        QCOMPARE(lines[at++], QStringLiteral("Provider:\tDial One"));
    if (byUser)
        QCOMPARE(lines[at++], QStringLiteral("User:\tbob"));
    QCOMPARE(lines[at++], QString());
    QTEST(lines[at++], "heading");
    QCOMPARE(lines[at++], QString());
    QVERIFY(view.RowCount() > 0);
    for (int r = 0; r < view.RowCount(); ++r)
        QCOMPARE(lines[at + r].split(u'\t').size(), fields);
    // A blank line must follow the last entry row, ahead of the statistics.
    QCOMPARE(lines[at + view.RowCount()], QString());
}

void TestLogReport::nonAdministratorReport()
{
    FillSample(*f);
    f->SignIn(QStringLiteral("bob"), false, false);
    CallLogView view(f->work);
    view.Refresh(false);
    const QStringList lines = LogReportLines(view, f->clock.Today());
    QCOMPARE(lines[3], QStringLiteral("User:\tbob"));
    QCOMPARE(lines[5],
             QStringLiteral("Start\t\tDate\t\tEnd\t\tDate\t\tDuration\tTariff\tCost\tProvider"));
    QCOMPARE(lines[7],
             QStringLiteral(
                 "23:59:00\t09/03/2026\t00:01:00\t10/03/2026\t0000:02:00\tNone\t0.25\tDial Two"));
    QCOMPARE(lines[8],
             QStringLiteral(
                 "08:00:00\t10/03/2026\t08:01:00\t10/03/2026\t0000:01:00\tPeak\t0.05\tDial One"));
    QCOMPARE(lines[9], QString());
    QCOMPARE(lines[16], QStringLiteral("Total Items:\t2 "));
}

void TestLogReport::emptyView()
{
    CallLogView view(f->work);
    view.Refresh(false);
    // With no entries the rows section is empty, which leaves two blank lines back to back. Every
    // statistic is zero, and only Total Cost carries the £ sign.
    const QStringList expected = {
        "Tollbeam - Call Log as at 10/03/2026",
        "Log entries from: 07/02/2026 to 10/04/2026",
        "",
        "",
        "Start\t\tDate\t\tEnd\t\tDate\t\tDuration\tTariff\tCost\tProvider\tUser",
        "",
        "",
        "Average Cost:\t0.00 ",
        "Average Call:\t0000:00:00 ",
        "Longest Call:\t0000:00:00 ",
        "Shortest Call:\t0000:00:00 ",
        "Calls Today:\t0 ",
        "Total Time:\t0000:00:00 ",
        "Total Items:\t0 ",
        "Total Cost:\t£ 0.00",
    };
    QCOMPARE(LogReportLines(view, f->clock.Today()), expected);
}

void TestLogReport::fileIsUtf8WithCrLf()
{
    const QString path = m_dir->filePath(QStringLiteral("report.txt"));
    // The file already holds longer text, so the match below also proves that the old bytes are
    // cut away rather than partly overwritten.
    QVERIFY(WriteWholeFile(path, "old and longer content that must go away entirely"));
    const QStringList lines = {QStringLiteral("Zoë"), QString(), QStringLiteral("a\tb")};
    QVERIFY(WriteLogReportFile(path, lines).Ok);
    // ë is written as the two UTF-8 bytes C3 AB. Every line, including the empty one and the last,
    // ends in CR LF.
    QCOMPARE(ReadWholeFile(path), QByteArray("Zo\xc3\xab\r\n\r\na\tb\r\n"));
}

void TestLogReport::unwritableTargetFails()
{
    // A folder that cannot exist: its parent is a plain file.
    const QString blocker = m_dir->filePath(QStringLiteral("plain"));
    QVERIFY(WriteWholeFile(blocker, "x"));
    const SaveResult result =
        WriteLogReportFile(blocker + QStringLiteral("/report.txt"), {QStringLiteral("line")});
    // A failed write is reported through Ok and a non-empty Error, and the plain file in the way
    // is left untouched.
    QVERIFY(!result.Ok);
    QVERIFY(!result.Error.isEmpty());
    QCOMPARE(ReadWholeFile(blocker), QByteArray("x"));
}

void TestLogReport::progressEveryHundredEntries()
{
    f->AddProvider(QStringLiteral("A"));
    // 250 entries share one start time, with durations 0 to 249 seconds, all for provider A.
    for (int i = 0; i < 250; ++i)
        f->AddEntry(0, F::At(2026, 3, 1), i);
    CallLogView view(f->work);
    QList<int> seen;
    view.Refresh(false, [&seen](int i) { seen.append(i); });
    // The callback fires with indexes 0, 100 and 200: once every hundred entries, starting with
    // the first, and not at the end. LogReportLines must do the same.
    QCOMPARE(seen, (QList<int>{0, 100, 200}));
    seen.clear();
    LogReportLines(view, f->clock.Today(), [&seen](int i) { seen.append(i); });
    QCOMPARE(seen, (QList<int>{0, 100, 200}));
}

void TestLogReport::csvAndJsonExport()
{
    // The comma and quotes in this name force CSV quoting, and each inner quote is doubled in the
    // output.
    f->AddProvider(QStringLiteral("Dial, \"One\""));
    f->AddTariff(3, QStringLiteral("Peak"));
    f->AddEntry(0, F::At(2026, 3, 8, 10, 15, 0), 3930, 12345000, 3, QStringLiteral("ann"));
    // A negative cost is kept: -2500 prints as -0.2500.
    f->AddEntry(0, F::At(2026, 3, 9, 23, 59, 0), 120, -2500, 44, QStringLiteral("bob"));
    const int broken = f->AddEntry(0, F::At(2026, 3, 9), 1);
    // These bytes would name 31 February. The CSV shows the raw stamp in its Start column, while
    // End is still one second after the moment the entry was added with.
    f->Entry(broken).StartStamp.Bytes = {31, 2, 26, 1, 2, 3};
    CallLogView view(f->work);
    view.Refresh(false);

    const QByteArray csv = LogEntriesCsv(view);
    // Index counts from 0. An unknown tariff, 44 or 0, leaves the Tariff column empty. An entry
    // added without a user shows Administrator.
    QCOMPARE(csv,
             QByteArray("Index,Start,End,DurationSeconds,TariffId,Tariff,Cost,Provider,User\r\n"
                        "0,2026-03-08T10:15:00,2026-03-08T11:20:30,3930,3,Peak,1234.5000,"
                        "\"Dial, \"\"One\"\"\",ann\r\n"
                        "1,2026-03-09T23:59:00,2026-03-10T00:01:00,120,44,,-0.2500,"
                        "\"Dial, \"\"One\"\"\",bob\r\n"
                        "2,31_02_26 01:02:03,2026-03-09T12:00:01,1,0,,0.0000,"
                        "\"Dial, \"\"One\"\"\",Administrator\r\n"));

    const QJsonArray json = QJsonDocument::fromJson(LogEntriesJson(view)).array();
    QCOMPARE(json.size(), 3);
    const QJsonObject first = json[0].toObject();
    QCOMPARE(first[u"start"].toString(), QStringLiteral("2026-03-08T10:15:00"));
    QCOMPARE(first[u"durationSeconds"].toInt(), 3930);
    QCOMPARE(first[u"cost"].toString(), QStringLiteral("1234.5000"));
    QCOMPARE(first[u"tariff"].toString(), QStringLiteral("Peak"));
    QCOMPARE(first[u"provider"].toString(), QStringLiteral("Dial, \"One\""));
    // An unknown tariff becomes JSON null, not an empty string.
    QVERIFY(json[1].toObject()[u"tariff"].isNull());
    QCOMPARE(json[1].toObject()[u"index"].toInt(), 1);
}

// Wraps the free ::RunCli and points it at this test's data folder and config file, so the program
// reads the workspace the test saved. status is filled only when a pointer is given.
QByteArray TestLogReport::RunCli(const QStringList &args, int *status)
{
    const Workspace::Environment env = TestEnvironment(m_dir->path());
    const CliResult run = ::RunCli(QStringList{QStringLiteral("--data-dir"), env.Paths.DataDir,
                                               QStringLiteral("--config"), env.Paths.ConfigFile} +
                                   args);
    if (status)
        *status = run.Status;
    return run.Out;
}

void TestLogReport::cliReportMatchesExport_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("provider"); // -1 all
    QTest::addColumn<QString>("user"); // empty all
    QTest::addColumn<int>("fromDays"); // relative to today; 0 = default range
    QTest::addColumn<int>("toDays");
    QTest::newRow("defaults") << QStringList{} << -1 << QString() << 0 << 0;
    QTest::newRow("provider") << QStringList{QStringLiteral("--provider"),
                                             QStringLiteral("Dial Two")}
                              << 1 << QString() << 0 << 0;
    QTest::newRow("user and range")
        << QStringList{QStringLiteral("--user"), QStringLiteral("bob")} << -1 << "bob" << -1 << 1;
}

void TestLogReport::cliReportMatchesExport()
{
    QFETCH(QStringList, args);
    QFETCH(int, provider);
    QFETCH(QString, user);
    QFETCH(int, fromDays);
    QFETCH(int, toDays);

    // The command line program runs on the machine's clock and locale; so
    // does this workspace, written to the data folder and read back the way
    // the program starts.
    {
        // The writer sits in its own scope, so all four saves finish before the reader starts on
        // the same folder.
        CallLogFixture writer(m_dir->path(), QDateTime::currentDateTime(), QLocale::system());
        FillSample(writer);
        QVERIFY(writer.work.SaveProviders().Ok);
        QVERIFY(writer.work.SaveCallLog().Ok);
        QVERIFY(writer.work.SaveTariffs().Ok);
        QVERIFY(writer.work.SaveUsers().Ok);
    }
    CallLogFixture reader(m_dir->path(), QDateTime::currentDateTime(), QLocale::system());
    // Start loads the saved files the way the program does when it starts, so the view below sees
    // the same data the CLI reads.
    reader.work.Start();
    CallLogView view(reader.work);
    view.ResetFilters(reader.clock.Today(), true, QString());
    if (provider >= 0)
        view.SetProviderFilter(
            {reader.work.Providers().Records[size_t(provider)].ProviderName, provider});
    if (!user.isEmpty())
        view.SetUserFilter({user, reader.work.FindUserByName(user)});
    // Zero on both ends means the default range, so no --from or --to is passed. The user row uses
    // -1 and 1, which runs from yesterday to tomorrow, and the same dates go to the CLI in ISO
    // form.
    if (fromDays != 0 || toDays != 0) {
        const QDate today = reader.clock.Today();
        view.SetRange(DateToSerial(today.addDays(fromDays)), DateToSerial(today.addDays(toDays)));
        args << QStringLiteral("--from") << today.addDays(fromDays).toString(Qt::ISODate)
             << QStringLiteral("--to") << today.addDays(toDays).toString(Qt::ISODate);
    }
    view.Refresh(false);
    // The expected bytes come from the library, which turns the report lines into text.
    const QByteArray expected = LogReportText(LogReportLines(view, reader.clock.Today()));

    int status = -1;
    const QByteArray printed = RunCli(QStringList{QStringLiteral("report")} + args, &status);
    QCOMPARE(status, 0);
    QCOMPARE(printed, expected);

    const QString out = m_dir->filePath(QStringLiteral("out.txt"));
    // -o must write the same bytes to a file that the program otherwise prints.
    RunCli(QStringList{QStringLiteral("report")} + args + QStringList{QStringLiteral("-o"), out},
           &status);
    QCOMPARE(status, 0);
    QCOMPARE(ReadWholeFile(out), expected);
}

void TestLogReport::cliLogFormats()
{
    {
        // Users are not saved here; the filter is by provider only.
        CallLogFixture writer(m_dir->path(), QDateTime::currentDateTime(), QLocale::system());
        FillSample(writer);
        QVERIFY(writer.work.SaveProviders().Ok);
        QVERIFY(writer.work.SaveCallLog().Ok);
        QVERIFY(writer.work.SaveTariffs().Ok);
    }
    CallLogFixture reader(m_dir->path(), QDateTime::currentDateTime(), QLocale::system());
    reader.work.Start();
    CallLogView view(reader.work);
    view.ResetFilters(reader.clock.Today(), true, QString());
    view.SetProviderFilter({QStringLiteral("Dial One"), 0});
    view.Refresh(false);

    int status = -1;
    const QStringList filter = {QStringLiteral("--provider"), QStringLiteral("Dial One")};
    QCOMPARE(RunCli(QStringList{QStringLiteral("log"), QStringLiteral("--format"),
                                QStringLiteral("csv")} +
                        filter,
                    &status),
             LogEntriesCsv(view));
    QCOMPARE(status, 0);
    const QByteArray json = RunCli(
        QStringList{QStringLiteral("log"), QStringLiteral("--format"), QStringLiteral("json")} +
            filter,
        &status);
    QCOMPARE(status, 0);
    // Within the default range two Dial One entries remain: the one two days back and the one at
    // 08:00 today. The entry moved to provider 254 does not count.
    QCOMPARE(QJsonDocument::fromJson(json).array().size(), 2);
    QCOMPARE(json, LogEntriesJson(view));
}

void TestLogReport::cliRefusesBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown provider") << QStringList{"report", "--provider", "Nobody"};
    // 30 February is not a real date, so the program rejects it.
    QTest::newRow("bad date") << QStringList{"report", "--from", "2026-02-30"};
    QTest::newRow("range backwards")
        << QStringList{"report", "--from", "2026-03-02", "--to", "2026-03-01"};
    QTest::newRow("log without format") << QStringList{"log"};
    QTest::newRow("unknown format") << QStringList{"log", "--format", "xml"};
    QTest::newRow("format on report") << QStringList{"report", "--format", "csv"};
    // --user is given with no value after it.
    QTest::newRow("missing value") << QStringList{"report", "--user"};
}

void TestLogReport::cliRefusesBadArguments()
{
    QFETCH(QStringList, args);
    int status = -1;
    const QByteArray printed = RunCli(args, &status);
    // Status 2 is what every bad argument list must return, and nothing may appear on standard
    // output.
    QCOMPARE(status, 2);
    QVERIFY(printed.isEmpty());
}

QTEST_GUILESS_MAIN(TestLogReport)
#include "tst_logreport.moc"
