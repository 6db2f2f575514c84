/*
 * Tests DesktopHelpers through a Fixture that wires it to recording fakes for the sound player and
 * the shell. The settings are lambdas that read the fixture's own fields, so a test can change a
 * field between calls and see the effect at once. Data tables check how HostOfUrl cuts schemes and
 * paths, and which file under the sounds folder each event number plays. Other cases check which
 * sounds the sounds setting silences and which addresses the open calls hand to the shell. The
 * last cases check that ProcessShell::RunCommandLine starts a real program with quoted words kept
 * whole, and refuses lines that cannot start.
 */
#include "base/core/desktophelpers.h"
#include "base/platform/processshell.h"
#include "support/fakedesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestDesktopHelpers : public QObject
{
    Q_OBJECT

private:
    // The fields are declared before helpers, so they are built before it. The lambdas capture
    // this, so a copied or moved Fixture would still read the original's fields; each test builds
    // one in place.
    struct Fixture
    {
        RecordingSoundPlayer player;
        RecordingShell shell;
        bool sounds = true;
        QString site = QStringLiteral("https://www.velmora.example/");
        QString support = QStringLiteral("support@velmora.example");
        // Sound files are joined to this folder with a '/', as eventSoundPath expects.
        DesktopHelpers helpers{player, shell, QStringLiteral("/opt/tb/sounds/default"),
                               DesktopSettings{[this] { return sounds; }, [this] { return site; },
                                               [this] { return support; }}};
    };

private slots:
    // Matching of http and https is case-insensitive, but the host keeps its case. Everything from
    // the first '/' after the scheme is dropped, including queries.
    void hostOfUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("bare host") << "www.example.com"
                                   << "www.example.com";
        QTest::newRow("lower-case scheme") << "http://www.example.com"
                                           << "www.example.com";
        QTest::newRow("upper-case scheme") << "HTTP://WWW.EXAMPLE.COM"
                                           << "WWW.EXAMPLE.COM";
        QTest::newRow("mixed-case scheme, trailing slash") << "Http://www.example.com/"
                                                           << "www.example.com";
        QTest::newRow("bare host, trailing slash") << "www.example.com/"
                                                   << "www.example.com";
        QTest::newRow("scheme, host and path") << "http://www.example.com/dir/page.html?q=1"
                                               << "www.example.com";
        QTest::newRow("secure scheme and path") << "https://secure.example.com/login"
                                                << "secure.example.com";
        QTest::newRow("secure scheme upper case") << "HTTPS://SECURE.EXAMPLE.COM"
                                                  << "SECURE.EXAMPLE.COM";
        QTest::newRow("secure address naming a plain one")
            << "https://a.example.com/?next=http://b.example.com/"
            << "a.example.com";
        // Only the web schemes are cut; anything else ends at its first '/'.
        QTest::newRow("other scheme") << "ftp://ftp.example.com/pub"
                                      << "ftp:";
        // Empty input gives an empty host rather than an error.
        QTest::newRow("empty") << ""
                               << "";
    }
    void hostOfUrl()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QCOMPARE(HostOfUrl(address), host);
    }

    // Only events 1 to 5 have files. "Disconnected.wav" is compared exactly, capital D included. 0
    // and 6 fall outside the range and play nothing.
    void eventSoundPath_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("file");
        QTest::newRow("connected") << 1 << "connected.wav";
        QTest::newRow("problem") << 2 << "problem.wav";
        QTest::newRow("welcome") << 3 << "welcome.wav";
        QTest::newRow("connecting") << 4 << "connecting.wav";
        QTest::newRow("disconnected") << 5 << "Disconnected.wav";
        QTest::newRow("below range") << 0 << "";
        QTest::newRow("above range") << 6 << "";
    }
    void eventSoundPath()
    {
        QFETCH(int, event);
        QFETCH(QString, file);
        Fixture f;
        f.helpers.PlayEventSound(event);
        // An empty expected name means the player got no call at all, not a call with an empty
        // path.
        if (file.isEmpty()) {
            QVERIFY(f.player.Played().isEmpty());
        } else {
            // For example, event 3 gives "/opt/tb/sounds/default/welcome.wav": the folder, a '/',
            // then the file name.
            QCOMPARE(f.player.Played(), QStringList{"/opt/tb/sounds/default/" + file});
        }
    }

    void soundsSettingOffSilencesOnlyEventSounds()
    {
        Fixture f;
        f.sounds = false;
        // With the setting off, all five events are tried and none reaches the player.
        for (int event = 1; event <= 5; ++event)
            f.helpers.PlayEventSound(event);
        QVERIFY(f.player.Played().isEmpty());

        // An alarm's own sound plays whatever the setting says.
        f.helpers.PlaySoundFile(QStringLiteral("/home/u/alarm.wav"));
        QCOMPARE(f.player.Played(), QStringList{"/home/u/alarm.wav"});

        // The setting is read at each call, so turning it on takes effect at once.
        f.sounds = true;
        // SoundWelcome must play welcome.wav, the file that event 3 gives in the table above.
        f.helpers.PlayEventSound(SoundWelcome);
        // The player keeps every path in call order: the alarm first, then the welcome sound.
        QCOMPARE(f.player.Played().size(), 2);
        QCOMPARE(QFileInfo(f.player.Played().last()).fileName(), QStringLiteral("welcome.wav"));
    }

    // Without an argument, OpenWebSite and OpenSupportMail take the address from the settings. A
    // bare mail address gets "mailto:" put in front. One that already starts with the scheme, in
    // any case, is passed through unchanged. A document path is passed as given, spaces included.
    void openAddressesFallBackToSettings()
    {
        Fixture f;
        QVERIFY(f.helpers.OpenWebSite());
        QVERIFY(f.helpers.OpenWebSite(QStringLiteral("http://other.example/")));
        QVERIFY(f.helpers.OpenSupportMail());
        QVERIFY(f.helpers.OpenSupportMail(QStringLiteral("sales@velmora.example")));
        QVERIFY(f.helpers.OpenSupportMail(QStringLiteral("MAILTO:boss@velmora.example")));
        f.helpers.OpenDocument(QStringLiteral("/home/u/My Page.html"));
        // The shell fake records addresses in call order, so this list also checks the order of
        // the calls.
        QCOMPARE(f.shell.Opened(), (QStringList{
                                       "https://www.velmora.example/",
                                       "http://other.example/",
                                       "mailto:support@velmora.example",
                                       "mailto:sales@velmora.example",
                                       "MAILTO:boss@velmora.example",
                                       "/home/u/My Page.html",
                                   }));

        // A shell that cannot open the address is reported to the caller only.
        f.shell.SetResult(false);
        // SetResult(false) makes the fake shell report failure, and OpenWebSite returns that as
        // false.
        QVERIFY(!f.helpers.OpenWebSite());

        // Nothing to open when the setting itself is empty.
        f.shell.Clear();
        // Clear empties the record first, so the final check sees only the calls made after this
        // point.
        f.site.clear();
        f.support.clear();
        QVERIFY(!f.helpers.OpenWebSite());
        QVERIFY(!f.helpers.OpenSupportMail());
        // With an empty setting, both calls return false and never reach the shell.
        QVERIFY(f.shell.Opened().isEmpty());
    }

    void runCommandLineStartsProgramWithoutShell()
    {
        // A real touch program is used, so the test runs only where one is installed.
        const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
        if (touch.isEmpty())
            QSKIP("the touch program is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // In a shell, ';' would start a second command, '$HOME' would expand and '>' would
        // redirect output. Here each name must be created exactly as written.
        const QString odd = dir.filePath(QStringLiteral("a file;rm x"));
        const QString dollar = dir.filePath(QStringLiteral("$HOME >out"));

        // QTRY_VERIFY below polls for up to 10000 ms, so the test does not rely on the program
        // having finished when RunCommandLine returns.
        QVERIFY(ProcessShell::RunCommandLine(
            QStringLiteral("%1 \"%2\" \"%3\"").arg(touch, odd, dollar)));

        // Words inside quotes stay one argument and nothing in them is
        // interpreted: no second command, no variable, no redirection.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(odd) && QFileInfo::exists(dollar), 10000);
        // Exactly two files: neither a redirection target "out" nor anything else was created.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
    }

    void runCommandLineRefusesWhatCannotStart()
    {
        // An empty line, a line of only spaces and a program that does not exist all return false.
        QVERIFY(!ProcessShell::RunCommandLine(QString()));
        QVERIFY(!ProcessShell::RunCommandLine(QStringLiteral("   ")));
        QVERIFY(!ProcessShell::RunCommandLine(
            QStringLiteral("/nonexistent/tollbeam-no-such-program --flag")));

        // The helpers pass the line through to the shell service unchanged.
        Fixture f;
        QVERIFY(f.helpers.RunCommandLine(QStringLiteral("xterm -e \"top -d 1\"")));
        // The fake records the line with its inner quotes intact.
        QCOMPARE(f.shell.CommandLines(), QStringList{"xterm -e \"top -d 1\""});
    }
};

QTEST_GUILESS_MAIN(TestDesktopHelpers)
#include "tst_desktophelpers.moc"
