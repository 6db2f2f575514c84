/*
 * Checks the plain-text users report in three forms: the text built in memory, the file written
 * from it, and the same report from the command-line tool. Each test builds a UsersFixture and
 * fills its user table through ThreeUsers, then compares the output line by line or against the
 * in-memory text. The command-line runs need the table saved to the fixture's data folder first,
 * because the tool reads its own copy from there and rebuilds usage figures from the call log.
 */
#include "base/core/dateserial.h"
#include "base/users/usersreport.h"
#include "usersfixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Adds an administrator, a user with time left and a user over his limit, in that order, so they
// fill report rows 4, 5 and 6.
void ThreeUsers(UsersFixture &f)
{
    ruser &admin = f.AddUser(QStringLiteral("Administrator"), true);
    // AddUser gives every user a period ending at 86399 seconds; zero here makes the
    // administrator's period end print as "0000:00:00".
    admin.PeriodTo = 0;
    ruser &ann = f.AddUser(QStringLiteral("ann"));
    ann.Uses = 12;
    // 12307 seconds, printed as 0003:25:07; against the 180000-second (50 hour) maximum this
    // leaves 167693 seconds, the 0046:34:53 in the expected row.
    ann.TotalSeconds = 3 * 3600 + 25 * 60 + 7;
    ann.MaxSeconds = 180000;
    // Half a serial day past midnight; the report prints only the date part.
    ann.LastUsed = DateToSerial(QDate(2026, 2, 27)) + 0.5;
    // 28800 and 63000 seconds: the period start prints with two hour digits and the end with four.
    ann.PeriodFrom = 8 * 3600;
    ann.PeriodTo = 17 * 3600 + 30 * 60;
    ruser &bob = f.AddUser(QStringLiteral("bob"));
    bob.Uses = 3;
    bob.TotalSeconds = 3725;
    bob.MaxSeconds = 0; // 1:02:05 over
    bob.LastUsed = DateToSerial(QDate(2026, 3, 1));
}

} // namespace

class TestUsersReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every line of a three-user report: tabs, CR LF, a user who never
    // connected as "Never" (as the editor shows it), and a negative remaining time
    // with a minus sign in every part.
    void threeUsers()
    {
        UsersFixture f;
        ThreeUsers(f);
        // The report date is passed in rather than read from a clock, so the heading is fixed.
        const QString text = UsersReportText(f.work.Users(), f.work.Formats(), QDate(2026, 3, 2));
        const QStringList expected = {
            QStringLiteral("Tollbeam - Users Report as at 02/03/2026"),
            QString(),
            QStringLiteral(
                "User Id\tUses\tTot Time\tMax Time\tRemaining\tLast Used\tConnect Period"),
            QString(),
            QStringLiteral("Administrator\t0\t0000:00:00\t0000:00:00\t0000:00:00\tNever\t"
                           "00:00:00 to 0000:00:00\t"),
            QStringLiteral("ann\t12\t0003:25:07\t0050:00:00\t0046:34:53\t27/02/2026\t"
                           "08:00:00 to 0017:30:00\t"),
            QStringLiteral("bob\t3\t0001:02:05\t0000:00:00\t-0001:-02:-05\t01/03/2026\t"
                           "00:00:00 to 0023:59:59\t"),
            QString(),
            QStringLiteral("Total users:\t3"),
            QString(),
        };
        // Splitting on CR LF leaves an empty last element after the final line break, which is the
        // trailing QString() in the expected list.
        QCOMPARE(text.split(QStringLiteral("\r\n")), expected);
        QVERIFY(text.endsWith(QStringLiteral("Total users:\t3\r\n")));
        // Any LF without a CR before it would be a bare line break somewhere in the text.
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    }

    // The report file, and the same report from tollbeam-cli.
    void fileAndCli()
    {
        UsersFixture f;
        ThreeUsers(f);
        // The tool reads the users file from the data folder, so the table must be on disk before
        // it runs.
        QVERIFY(f.work.SaveUsers().Ok);
        const QString path = f.dir.path() + QStringLiteral("/users.txt");
        const QDate today = f.clock.Today();
        QVERIFY(WriteUsersReport(path, f.work.Users(), f.work.Formats(), today).Ok);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file holds exactly the UTF-8 text that UsersReportText returns for the same day.
        QCOMPARE(QString::fromUtf8(written.readAll()),
                 UsersReportText(f.work.Users(), f.work.Formats(), today));

        const QString cliPath = f.dir.path() + QStringLiteral("/cli.txt");
        QProcess cli;
        cli.start(QStringLiteral(TOLLBEAM_CLI_PATH),
                  {QStringLiteral("--data-dir"), f.work.Paths().DataDir, QStringLiteral("--config"),
                   f.work.Paths().ConfigFile, QStringLiteral("users"), QStringLiteral("report"),
                   QStringLiteral("-o"), cliPath});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QFile fromCli(cliPath);
        QVERIFY(fromCli.open(QIODevice::ReadOnly));
        // Splitting on LF alone keeps each line's CR, and the final empty element makes size - 2
        // the totals line.
        const QStringList lines = QString::fromUtf8(fromCli.readAll()).split(u'\n');
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("Total users:\t3\r"));
        // No call log: the usage figures are rebuilt from it as the program does.
        QVERIFY(lines.at(5).startsWith(QStringLiteral("ann\t0\t0000:00:00\t0050:00:00\t")));

        QProcess bad;
        // No config file and an output folder that does not exist, so the tool fails when it
        // writes.
        bad.start(QStringLiteral(TOLLBEAM_CLI_PATH),
                  {QStringLiteral("--data-dir"), f.work.Paths().DataDir, QStringLiteral("users"),
                   QStringLiteral("report"), QStringLiteral("-o"),
                   f.dir.path() + QStringLiteral("/no/such/folder/r.txt")});
        QVERIFY(bad.waitForFinished(60000));
        // A write failure, as for every output of the tool.
        QCOMPARE(bad.exitCode(), 1);
        // The failure message goes to standard error, not to the output file.
        QVERIFY(bad.readAllStandardError().contains("cannot write"));
    }

    void unwritableFile()
    {
        UsersFixture f;
        ThreeUsers(f);
        // The folder "missing" is never created, so the file cannot be opened.
        const SaveResult r = WriteUsersReport(f.dir.path() + QStringLiteral("/missing/r.txt"),
                                              f.work.Users(), f.work.Formats(), QDate(2026, 3, 2));
        QVERIFY(!r.Ok);
        // A failed write still carries a non-empty error text for the caller to show.
        QVERIFY(!r.Error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUsersReport)
#include "tst_usersreport.moc"
