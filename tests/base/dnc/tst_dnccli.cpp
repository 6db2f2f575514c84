/*
 * Runs the tollbeam-cli executable as a child process against an in-process whois fixture and
 * checks its exit status, stdout and stderr byte for byte. Cli prefixes every run with --data-dir
 * and --config inside one temporary directory, so a setting written by one test (the server
 * override) is seen by the CLI and must be removed afterwards. Data-driven slots pair with their
 * _data tables, and WriteList builds the .dnc input that check and export read. The fixture's
 * request log is cleared before a run and shows which names reached the server. Exit 0 means
 * success, 1 a failed lookup and 2 a refused command line.
 */
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/dnc/dncfile.h"
#include "support/testfiles.h"
#include "support/whoisfixture.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// tollbeam-cli whois, dnc check and dnc export against a local whois server.
class TestDncCli : public QObject
{
    Q_OBJECT

private:
    // Started in initTestCase. Runs that pass --server give its address, so this process must keep
    // serving while the child runs.
    WhoisFixture m_fixture;
    // Holds the data folder, the config file and every .dnc or report file written by these tests.
    QTemporaryDir m_dir;

    // Status stays -1 when the run timed out or the child did not exit normally, and -1 never
    // equals an expected exit code.
    struct Result
    {
        int Status = -1;
        QByteArray Out;
        QByteArray Err;
    };
    // Runs the CLI while this process's server keeps answering.
    Result Cli(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(TOLLBEAM_CLI_PATH),
                QStringList{"--data-dir", m_dir.filePath("data"), "--config",
                            m_dir.filePath("t.conf")} +
                    args);
        // QSignalSpy::wait spins the event loop, so the fixture in this thread can answer queries;
        // a blocking QProcess::waitForFinished would stall it until the timeout.
        QSignalSpy finished(&p, &QProcess::finished);
        // After 60 seconds the child is killed and reaped so it does not outlive the test, and the
        // default Result then fails the status comparison.
        if (!finished.wait(60000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        // A crashed child yields -1 instead of an exit code that carries no meaning.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput(), p.readAllStandardError()};
    }
    QString Server() const { return m_fixture.Address(); }

    // Writes three rows with custom ending .co.uk: free-a and example ticked, free-b not (i == 2).
    // A check without --all therefore asks only the first two names. Returns the file's path.
    QString WriteList(const QString &name)
    {
        DomainList list;
        list.CustomTld = QStringLiteral(".co.uk");
        const QStringList names{"free-a", "example", "free-b"};
        for (int i = 0; i < names.size(); ++i) {
            list.Row(i).Name = names[i];
            list.Row(i).Ticked = i != 2;
        }
        const QString path = m_dir.filePath(name);
        WriteWholeFile(path, DncFileBytes(list));
        return path;
    }

private Q_SLOTS:
    // The data folder is created up front because Cli names it on every run.
    void initTestCase()
    {
        QVERIFY(m_fixture.Start());
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath("data")));
    }

    // The reply as it came, then the verdict; exit 1 only for an error.
    void Whois_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("verdict");
        QTest::addColumn<int>("status");
        // The expected texts come from the fixture itself, so stdout must echo exactly what the
        // server sent.
        QTest::newRow("taken") << "example.com" << WhoisFixture::ReplyFor("example.com")
                               << QByteArray("taken") << 0;
        QTest::newRow("verisign free")
            << "free-a.net" << WhoisFixture::ReplyFor("free-a.net") << QByteArray("available") << 0;
        QTest::newRow("denic free, no line end")
            << "free-a.de" << WhoisFixture::ReplyFor("free-a.de") << QByteArray("available") << 0;
        QTest::newRow("rate limit")
            << "limit-a.org" << WhoisFixture::ReplyFor("limit-a.org") << QByteArray("error") << 1;
        // For a silent server and for a name without a dot, the CLI prints its own message where
        // the reply would be.
        QTest::newRow("no word") << "silent-a.com"
                                 << QByteArray("No reply from the whois server.\n")
                                 << QByteArray("error") << 1;
        QTest::newRow("no top-level domain")
            << "nodot" << QByteArray("No top-level domain to look up.\n") << QByteArray("error")
            << 1;
    }
    void Whois()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, verdict);
        QFETCH(int, status);
        m_fixture.ClearRequests();
        const Result r = Cli({"whois", name, "--server", Server()});
        QCOMPARE(r.Status, status);
        // The CLI ends the echoed reply with a newline when the server did not (the denic row),
        // then adds the result line: "abc" becomes "abc\n" followed by "result: available\n".
        QByteArray expected = text;
        if (!expected.endsWith('\n'))
            expected += '\n';
        QCOMPARE(r.Out, expected + "result: " + verdict + '\n');
        // A name with no dot is refused before any connection, so the fixture sees no request.
        QCOMPARE(m_fixture.Requests().size(), name.contains(u'.') ? 1 : 0);
        // A failed lookup is also one line on stderr, for scripts.
        QCOMPARE(r.Err.count('\n'), status == 0 ? 0 : 1);
    }

    // A reply the server did not finish is an error, whatever it said so
    // far: the reason, then what arrived; exit 1.
    void WhoisUnfinishedReply_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("reason");
        // Both replies carry a free phrase in what did arrive, so these rows show that the verdict
        // ignores it once the exchange failed.
        QTest::newRow("reset after a free phrase")
            << "reset-free-a.com" << QByteArray("Error WSAECONNRESET");
        QTest::newRow("free reply past the cap")
            << "huge-free-a.com" << QByteArray("Error WSAEMSGSIZE");
    }
    void WhoisUnfinishedReply()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, reason);
        const Result r = Cli({"whois", name, "--server", Server()});
        QCOMPARE(r.Status, 1);
        // The reason comes first, ended by CR LF, then the partial reply; on failure the first 200
        // bytes are shown.
        QVERIFY2(r.Out.startsWith(reason + "\r\n"), r.Out.left(200).constData());
        QVERIFY(r.Out.contains("No match for"));
        QVERIFY(r.Out.endsWith("result: error\n"));
        QCOMPARE(r.Err, "tollbeam-cli: whois: " + name.toUtf8() + ": " + reason + '\n');
    }

    // Control characters of a reply (an escape sequence, a bell) never reach
    // the terminal; tab, CR and LF do.
    void WhoisControlCharacters()
    {
        // The reply mixes ESC, BEL, DEL and the two-byte UTF-8 form of the C1 character U+009B
        // with printable text and a tab.
        m_fixture.SetReply("esc.com", "Domain:\t\x1b]0;title\x07\x1b[2J\x7f\xc2\x9b!\r\n");
        const Result r = Cli({"whois", "esc.com", "--server", Server()});
        QCOMPARE(r.Status, 0);
        QCOMPARE(r.Out, QByteArray("Domain:\t?]0;title??[2J??"
                                   "!\r\nresult: taken\n"));
        // Nor by the line that tells of a failure.
        m_fixture.SetReply("esc-limit.com", "LIMIT EXCEEDED\x1b[2J\r\n");
        // This reply counts as a failure, so the escaping of the stderr line is checked as well.
        const Result refused = Cli({"whois", "esc-limit.com", "--server", Server()});
        QCOMPARE(refused.Status, 1);
        QCOMPARE(refused.Err,
                 QByteArray("tollbeam-cli: whois: esc-limit.com: LIMIT EXCEEDED?[2J\n"));
    }

    // Without --server the setting Whois/ServerOverride is used.
    void WhoisUsesTheOverrideSetting()
    {
        {
            // The store lives in its own scope so it is synced and destroyed before the CLI reads
            // the same config file.
            SettingsStore store(m_dir.filePath("t.conf"));
            store.Write(SettingsKeys::Whois::ServerOverride, Server());
            QVERIFY(store.Sync().Ok);
        }
        m_fixture.ClearRequests();
        const Result r = Cli({"whois", "free-c.org"});
        QCOMPARE(r.Status, 0);
        QVERIFY(r.Out.endsWith("result: available\n"));
        QCOMPARE(m_fixture.Requests(), QStringList{"free-c.org"});
        // Removed so later runs without --server are not sent to the fixture.
        SettingsStore(m_dir.filePath("t.conf")).Remove(SettingsKeys::Whois::ServerOverride);
    }

    // One server asked for every name may answer in any registry's words:
    // a free name is found free whatever its ending.
    void OverrideServerAnyEnding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow(".org") << "free-z.org";
        QTest::newRow(".de") << "free-z.de";
        QTest::newRow(".com") << "free-z.com";
    }
    void OverrideServerAnyEnding()
    {
        QFETCH(QString, name);
        // Every ending gets the same upper-case "No match for" reply, so the verdict must not
        // depend on the wording of that ending's own registry.
        m_fixture.SetReply(name, "No match for \"" + name.toUpper().toUtf8() + "\".\r\n");
        const Result r = Cli({"whois", name, "--server", Server()});
        QCOMPARE(r.Status, 0);
        QVERIFY2(r.Out.endsWith("result: available\n"), r.Out.constData());
    }

    // An international name goes to the server in its ASCII form.
    void InternationalNameSentAsAscii()
    {
        m_fixture.ClearRequests();
        // bücher.com is the common IDNA example; its ASCII form is xn--bcher-kva.com.
        const Result r = Cli({"whois", QStringLiteral("b\u00fccher.com"), "--server", Server()});
        QCOMPARE(r.Status, 0);
        QCOMPARE(m_fixture.Requests(), QStringList{"xn--bcher-kva.com"});
    }

    // One CSV line per name looked up; -o keeps the results.
    void Check_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("requests");
        // --tlds names three endings. .net is not asked and prints "-". .co.uk matches the list's
        // custom ending, so it fills the custom column, which is headed by that ending. Only the
        // ticked rows, free-a and example, appear.
        QTest::newRow("ticked, three columns")
            << QStringList{"--tlds", ".com,.org,.co.uk"}
            << QByteArray("name,.com,.net,.org,.co.uk\n"
                          "free-a,available,-,available,available\n"
                          "example,taken,-,taken,taken\n")
            << QStringList{"free-a.com",  "free-a.org",  "free-a.co.uk",
                           "example.com", "example.org", "example.co.uk"};
        // --all asks every named row, free-b included, but only in the default columns .com, .net
        // and .org, so the custom column stays "-".
        QTest::newRow("every name, default columns")
            << QStringList{"--all"}
            << QByteArray("name,.com,.net,.org,.co.uk\n"
                          "free-a,available,available,available,-\n"
                          "example,taken,taken,taken,-\n"
                          "free-b,available,available,available,-\n")
            << QStringList{"free-a.com",  "free-a.net", "free-a.org", "example.com", "example.net",
                           "example.org", "free-b.com", "free-b.net", "free-b.org"};
    }
    void Check()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, requests);
        const QString list = WriteList("check.dnc");
        const QString out = m_dir.filePath("checked.dnc");
        m_fixture.ClearRequests();
        const Result r =
            Cli(QStringList{"dnc", "check", list, "--server", Server(), "-o", out} + options);
        QCOMPARE(r.Status, 0);
        QCOMPARE(r.Out, csv);
        // Requests run row by row and, within a row, in column order.
        QCOMPARE(m_fixture.Requests(), requests);
        DomainList back;
        QVERIFY(ReadDncFile(out, back).Ok);
        // The saved list keeps both the verdict and the raw whois text of each cell.
        QCOMPARE(back.Row(0).Results[ComColumn], DncResult::Available);
        QCOMPARE(back.Row(1).Whois[ComColumn].toUtf8(), WhoisFixture::ReplyFor("example.com"));
    }

    // A name with a comma or a quote is one CSV field (RFC 4180); a failed
    // exchange is an error, never available.
    void CheckCsvAndFailures()
    {
        DomainList list;
        // reset-free-r and huge-free-h are fixture names whose exchange fails despite a free
        // phrase. free-f is the control that comes out available.
        const QStringList names{"a,b", "say \"hi\"", "reset-free-r", "huge-free-h", "free-f"};
        for (int i = 0; i < names.size(); ++i) {
            list.Row(i).Name = names[i];
            list.Row(i).Ticked = true;
        }
        const QString path = m_dir.filePath("csv.dnc");
        QVERIFY(WriteWholeFile(path, DncFileBytes(list)));
        const Result r = Cli({"dnc", "check", path, "--server", Server(), "--tlds", ".com"});
        // Failed lookups inside dnc check still exit 0; the failure shows only as "error" in its
        // cell.
        QCOMPARE(r.Status, 0);
        // With no custom ending the last header reads "custom". A field holding a comma or quote
        // is quoted, and its inner quotes are doubled.
        QCOMPARE(r.Out, QByteArray("name,.com,.net,.org,custom\n"
                                   "\"a,b\",error,-,-,-\n"
                                   "\"say \"\"hi\"\"\",error,-,-,-\n"
                                   "reset-free-r,error,-,-,-\n"
                                   "huge-free-h,error,-,-,-\n"
                                   "free-f,available,-,-,-\n"));
    }

    void Export_data()
    {
        QTest::addColumn<bool>("available");
        QTest::newRow("selected") << false;
        QTest::newRow("available") << true;
    }
    void Export()
    {
        QFETCH(bool, available);
        DomainList list;
        list.Row(0).Name = QStringLiteral("one");
        list.Row(0).Ticked = true;
        // One ticked row with one result of each kind across the four columns; the last is 0, not
        // checked.
        list.Row(0).Results = {DncResult::Available, DncResult::Taken, DncResult::Error, 0};
        const QString path = m_dir.filePath("export.dnc");
        QVERIFY(WriteWholeFile(path, DncFileBytes(list)));
        const QString out = m_dir.filePath("export.txt");
        QStringList args{"dnc", "export", path, "-o", out};
        if (available)
            args << "--available";
        const Result r = Cli(args);
        QCOMPARE(r.Status, 0);
        // The file must equal the library's own report for the same list, so the CLI adds nothing
        // to it.
        QCOMPARE(ReadWholeFile(out), SelectedDomainsReport(list, available));
    }

    void Refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row must exit 2 with empty stdout and no request sent, so the input error is caught
        // before any lookup.
        QTest::newRow("export of a missing list") << QStringList{"dnc", "export", "x.dnc"};
        // Never sent: the server would read a second query, or a broken one.
        QTest::newRow("line break in the name")
            << QStringList{"whois", "evil.com\r\nsecond.com", "--server", Server()};
        QTest::newRow("space in the name")
            << QStringList{"whois", "bad name.com", "--server", Server()};
        QTest::newRow("control character")
            << QStringList{"whois", "a\x01b.com", "--server", Server()};
        QTest::newRow("empty label") << QStringList{"whois", "a..com", "--server", Server()};
        QTest::newRow("not a list") << QStringList{"dnc", "check", "/nonexistent/x.dnc"};
        // Port 99999 is beyond the TCP maximum of 65535, so the server address cannot be used.
        QTest::newRow("bad server") << QStringList{"whois", "a.com", "--server", "h:99999"};
        QTest::newRow("no subcommand") << QStringList{"dnc"};
        QTest::newRow("unknown option") << QStringList{"whois", "a.com", "--fast"};
        // The custom column is named by its ending, never by a word.
        QTest::newRow("--tlds custom")
            << QStringList{"dnc", "check", WriteList("refused.dnc"), "--tlds", ".com,custom"};
        // Endings must begin with a dot, and export enforces this as well as check.
        QTest::newRow("--tlds without a dot")
            << QStringList{"dnc", "export", WriteList("refused.dnc"), "--tlds", "co.uk"};
    }
    void Refusals()
    {
        QFETCH(QStringList, args);
        m_fixture.ClearRequests();
        const Result r = Cli(args);
        // 2 is kept apart from 1 so scripts can tell a refused command from a failed lookup.
        QCOMPARE(r.Status, 2);
        QVERIFY(r.Out.isEmpty());
        QVERIFY(r.Err.startsWith("tollbeam-cli: "));
        // The empty log shows that nothing was sent, even for the name with a line break, which
        // would otherwise carry a second query.
        QCOMPARE(m_fixture.Requests(), QStringList());
    }
};

// Runs on a QCoreApplication, which is enough for QProcess, sockets and the event loop the fixture
// needs.
QTEST_GUILESS_MAIN(TestDncCli)
#include "tst_dnccli.moc"
