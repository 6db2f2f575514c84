// tollbeam-cli's help, version and refusals of unknown commands and options.

#include "support/clirunner.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The command synopses of the global usage, e.g. "tariffs export".
QStringList CommandsInUsage(const QByteArray &usage)
{
    // Returns an empty list when the usage has no "Commands:" line, which the size check in
    // helpOfEveryCommand turns into a failure. The pattern takes lines indented by exactly two
    // spaces: a lowercase word, hyphens allowed, and at most one more word after a single space. "
    // tariffs export  TEXT" gives "tariffs export", while "  init  TEXT" gives "init" because a
    // second space ends the match.
    QStringList commands;
    const QString text = QString::fromUtf8(usage);
    const qsizetype start = text.indexOf(QStringLiteral("\nCommands:\n"));
    if (start < 0)
        return commands;
    static const QRegularExpression line(QStringLiteral("^  ([a-z-]+(?: [a-z]+)?)(?= |$)"),
                                         QRegularExpression::MultilineOption);
    // Searching only from the Commands: line on keeps the synopsis lines above it out;
    // deeper-indented lines start with a third space and never match.
    auto it = line.globalMatch(text.mid(start));
    while (it.hasNext())
        commands << it.next().captured(1);
    return commands;
}
} // namespace

// All tests share one temporary folder for the whole run, and Prepare fills it when first needed.
// Tests that call Prepare may therefore find files left by earlier ones.
class TestCliHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpOfEveryCommand();
    void helpOfAGroup();
    void version();
    void refusals_data();
    void refusals();
    void declaredOptionsPass();
    void desktopProgramUsage_data();
    void desktopProgramUsage();
    void gnuForms_data();
    void gnuForms();
    void dashIsStandardOutput_data();
    void dashIsStandardOutput();
    void writeFailures_data();
    void writeFailures();
    void importWithoutSource_data();
    void importWithoutSource();
    void completionFromDeclarations();
    void manualPages();

private:
    // A data folder after init, with a bookmark file and its HTML source.
    QTemporaryDir m_dir;
    // Set once init and the bookmark import have both succeeded; after that, Prepare does nothing.
    bool m_prepared = false;
    bool Prepare();
    QStringList InFolder(const QStringList &args) const;
};

// Writes a Netscape bookmark file with one folder holding one link whose address and title carry
// &amp; entities, then runs init and imports the file to b.hwb. Later tests read b.hwb and
// bm.html. A failure leaves m_prepared false, so the next call tries again from the start.
bool TestCliHelp::Prepare()
{
    if (m_prepared)
        return true;
    QFile html(m_dir.filePath(QStringLiteral("bm.html")));
    if (!html.open(QIODevice::WriteOnly))
        return false;
    html.write("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
               "<DT><H3>Work</H3>\n<DL><p>\n"
               "<DT><A HREF=\"http://example.test/a?b=1&amp;c=2\">A &amp; B</A>\n"
               "</DL><p>\n</DL><p>\n");
    html.close();
    m_prepared = RunCli(InFolder({QStringLiteral("init")})).Status == 0 &&
                 RunCli(InFolder({QStringLiteral("bookmarks"), QStringLiteral("import"),
                                  QStringLiteral("--netscape"), QStringLiteral("%1/bm.html"),
                                  QStringLiteral("-o"), QStringLiteral("%1/b.hwb")}))
                         .Status == 0;
    return m_prepared;
}

// The arguments after "--data-dir FOLDER", with %1 standing for the folder.
QStringList TestCliHelp::InFolder(const QStringList &args) const
{
    // Each argument is copied before replace, which changes its string in place; "%1/b.hwb"
    // becomes the folder path followed by "/b.hwb".
    QStringList full{QStringLiteral("--data-dir"), m_dir.path()};
    for (const QString &a : args)
        full << QString(a).replace(QStringLiteral("%1"), m_dir.path());
    return full;
}

// Every command of the global usage has its own usage, the same through
// "help COMMAND" and "COMMAND --help", naming the command.
void TestCliHelp::helpOfEveryCommand()
{
    // Help needs no data folder, so no --data-dir is given.
    const CliResult global = RunCli({QStringLiteral("--help")});
    QCOMPARE(global.Status, 0);
    QVERIFY(global.Err.isEmpty());
    QVERIFY(global.Out.startsWith("Usage: tollbeam-cli"));
    const QStringList commands = CommandsInUsage(global.Out);
    // At least 15 commands are required, so a usage whose Commands: line was not found cannot pass
    // with an empty loop.
    QVERIFY2(commands.size() >= 15, global.Out.constData());
    QVERIFY(commands.contains(QStringLiteral("tariffs import")));
    for (const QString &command : commands) {
        const QStringList words = command.split(u' ');
        // A group command is two words, e.g. "help tariffs export".
        const CliResult help = RunCli(QStringList{QStringLiteral("help")} + words);
        QCOMPARE(help.Status, 0);
        QVERIFY(help.Out.startsWith("Usage: tollbeam-cli "));
        // The name must be preceded by a space and followed by a space or a line end, so a longer
        // word that merely begins with it does not count.
        QVERIFY2(help.Out.contains(' ' + command.toUtf8() + ' ') ||
                     help.Out.contains(' ' + command.toUtf8() + '\n'),
                 help.Out.constData());
        const CliResult asked = RunCli(words + QStringList{QStringLiteral("--help")});
        QCOMPARE(asked.Status, 0);
        // The two routes must give the same bytes, not only the same status.
        QCOMPARE(asked.Out, help.Out);
        QVERIFY(asked.Err.isEmpty());
    }
    // "help" alone is the global usage.
    QCOMPARE(RunCli({QStringLiteral("help")}).Out, global.Out);
}

// A group's help shows each of its commands.
void TestCliHelp::helpOfAGroup()
{
    const CliResult group = RunCli({QStringLiteral("help"), QStringLiteral("bookmarks")});
    QCOMPARE(group.Status, 0);
    // Only these three are checked by name; the group's other lines are not.
    for (const char *sub : {"bookmarks dump", "bookmarks resave", "bookmarks find"})
        QVERIFY2(group.Out.contains(sub), sub);
}

void TestCliHelp::version()
{
    const CliResult run = RunCli({QStringLiteral("--version")});
    QCOMPARE(run.Status, 0);
    // TOLLBEAM_VERSION is joined to the literals at compile time, so the test expects the version
    // the program was built with.
    QCOMPARE(run.Out, QByteArray("tollbeam-cli " TOLLBEAM_VERSION "\n"));
    QVERIFY(run.Err.isEmpty());
}

// One line on stderr naming what is unknown, nothing on stdout, status 2.
void TestCliHelp::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    // Each row gives the arguments and the word the error line must contain.
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "frobnicate";
    QTest::newRow("help of an unknown command")
        << QStringList{"help", "frobnicate"} << "frobnicate";
    QTest::newRow("unknown global option") << QStringList{"--bogus", "init"} << "--bogus";
    // --fast is given to simulate among options simulate does take, so only it can be the cause.
    QTest::newRow("simulate") << QStringList{"simulate",  "--start", "2026-01-05 10:00:00",
                                             "--seconds", "3",       "--fast"}
                              << "--fast";
    QTest::newRow("short option") << QStringList{"dns", "a.test", "-x"} << "-x";
    // -c belongs to another command, and trace refuses it.
    QTest::newRow("option of another command") << QStringList{"trace", "a.test", "-c", "3"} << "-c";
    QTest::newRow("group command") << QStringList{"tariffs", "export", "--pretty"} << "--pretty";
    QTest::newRow("read-only command") << QStringList{"report", "--everything"} << "--everything";
}

void TestCliHelp::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    // A fresh, empty folder per row, never initialised, so the status comes from the refusal and
    // not from an earlier run's data.
    QTemporaryDir dir;
    const CliResult run = RunCli(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
    QCOMPARE(run.Status, 2);
    QVERIFY(run.Out.isEmpty());
    // Exactly one newline, so the error is a single line.
    QCOMPARE(run.Err.count('\n'), 1);
    QVERIFY(run.Err.startsWith("tollbeam-cli: "));
    QVERIFY2(run.Err.contains(named.toUtf8()), run.Err.constData());
}

// Options a command declares reach the command, in either spelling.
void TestCliHelp::declaredOptionsPass()
{
    QTemporaryDir dir;
    const QStringList folder{QStringLiteral("--data-dir"), dir.path()};
    QCOMPARE(RunCli(folder + QStringList{QStringLiteral("init")}).Status, 0);
    for (const QString &output : {QStringLiteral("-o"), QStringLiteral("--output")}) {
        // The spelling becomes part of the file name, report-o.txt and report--output.txt, so each
        // file proves that its own spelling reached report.
        const QString file = dir.filePath(QStringLiteral("report") + output + ".txt");
        const CliResult run = RunCli(folder + QStringList{QStringLiteral("report"), output, file});
        QVERIFY2(run.Status == 0, run.Err.constData());
        QVERIFY(QFile::exists(file));
    }
}

// The desktop program answers usage as tollbeam-cli does: --help and
// --version on stdout with status 0 (with no display at all), an unknown
// option or a stray argument in one line on stderr with status 2, before any
// window or data folder is touched.
void TestCliHelp::desktopProgramUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // What stdout starts with (status 0), or what the error line names.
    QTest::addColumn<QString>("named");
    // Help and version are asked without any display.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Tollbeam " TOLLBEAM_VERSION "\n";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: ";
    // -h next to a data folder that does not exist still answers with help and status 0, so help
    // is handled before the folder is used.
    QTest::newRow("help beside other options")
        << QStringList{"--data-dir", "/nonexistent", "-h"} << 0 << "Usage: ";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus";
    QTest::newRow("unknown after a known one")
        << QStringList{"--quit-after-start", "--frob"} << 2 << "frob";
    // --data-dir as the last argument has no value.
    QTest::newRow("option without its value") << QStringList{"--data-dir"} << 2 << "data-dir";
    QTest::newRow("stray argument") << QStringList{"stray.txt"} << 2 << "stray.txt";
    // A value joined with = to a switch that takes none.
    QTest::newRow("value to a switch") << QStringList{"--no-dialogs=yes"} << 2 << "no-dialogs";
    // -platform offscreen is taken as Qt's own option, so the only complaint is about --bogus.
    QTest::newRow("Qt's own options pass")
        << QStringList{"-platform", "offscreen", "--bogus"} << 2 << "bogus";
}

void TestCliHelp::desktopProgramUsage()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, named);
    QTemporaryDir home;
    QTemporaryDir runtime; // private to the user, as a session's is
    // Owner read, write and execute only.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display at all: usage and mistakes are answered before the GUI starts.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    // The XDG folders point into the temporary home, so anything the program would create lands
    // there, where the final check can see it.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TOLLBEAM_APP_PATH), args);
    // Waits up to 30 seconds; NormalExit then rules out a crash.
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), status);
    const QByteArray out = app.readAllStandardOutput();
    const QByteArray err = app.readAllStandardError();
    // For status 0, named is what stdout begins with; for status 2, it is what the stderr line
    // must name.
    if (status == 0) {
        QVERIFY2(out.startsWith(named.toUtf8()), out.constData());
        QVERIFY2(err.isEmpty(), err.constData());
        return;
    }
    QVERIFY(out.isEmpty());
    QCOMPARE(err.count('\n'), 1);
    QVERIFY(err.startsWith("tollbeam: "));
    QVERIFY2(err.contains(named.toUtf8()), err.constData());
    // Nothing was created for a run that never started.
    QVERIFY(QDir(home.path()).isEmpty());
}

// The forms users type out of habit, each accepted (status 0, nothing on
// stderr) and writing its file where it names one.
void TestCliHelp::gnuForms_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("writes"); // the file it must write, or empty
    // Options with their values joined by =, as well as separate values and attached short values.
    QTest::newRow("--from=") << QStringList{"report", "--from=2026-01-01"} << "";
    QTest::newRow("--format=") << QStringList{"log", "--format=json"} << "";
    QTest::newRow("--output=") << QStringList{"report", "--output=%1/r.txt"} << "%1/r.txt";
    // Options of usage given both as --days=7 and as --format csv in two words.
    QTest::newRow("option before a group's subcommand argument")
        << QStringList{"usage", "--days=7", "--format", "csv"} << "";
    QTest::newRow("tariffs export --output")
        << QStringList{"tariffs", "export", "--output", "%1/t.json"} << "%1/t.json";
    // The source comes before the kind and before -o.
    QTest::newRow("import, source first")
        << QStringList{"bookmarks", "import", "%1/bm.html", "--netscape", "-o", "%1/i.hwb"}
        << "%1/i.hwb";
    QTest::newRow("export, file first")
        << QStringList{"bookmarks", "export", "%1/b.hwb", "--netscape", "-o", "%1/c.html"}
        << "%1/c.html";
    QTest::newRow("resave, output first")
        << QStringList{"bookmarks", "resave", "-o", "%1/r.hwb", "%1/b.hwb"} << "%1/r.hwb";
    // -o with its value attached, with no space.
    QTest::newRow("compacted short option")
        << QStringList{"bookmarks", "resave", "-o%1/s.hwb", "%1/b.hwb"} << "%1/s.hwb";
}

void TestCliHelp::gnuForms()
{
    QFETCH(QStringList, args);
    QFETCH(QString, writes);
    // Prepare provides the bm.html and b.hwb files that the bookmark rows read.
    QVERIFY(Prepare());
    const CliResult run = RunCli(InFolder(args));
    QVERIFY2(run.Status == 0, run.Err.constData());
    QVERIFY2(run.Err.isEmpty(), run.Err.constData());
    // A size above zero shows that the file was written with content, not only created.
    if (!writes.isEmpty())
        QVERIFY(QFileInfo(QString(writes).replace(QStringLiteral("%1"), m_dir.path())).size() > 0);
}

// "-o -" writes to standard output exactly what "-o FILE" writes to the
// file, and no file named "-" appears.
void TestCliHelp::dashIsStandardOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("report") << QStringList{"report"};
    QTest::newRow("log") << QStringList{"log", "--format", "csv"};
    QTest::newRow("usage") << QStringList{"usage", "--days", "3"};
    QTest::newRow("users report") << QStringList{"users", "report"};
    QTest::newRow("tariffs export") << QStringList{"tariffs", "export"};
    QTest::newRow("bookmarks export") << QStringList{"bookmarks", "export", "%1/b.hwb"};
    QTest::newRow("bookmarks resave") << QStringList{"bookmarks", "resave", "%1/b.hwb"};
    QTest::newRow("bookmarks import")
        << QStringList{"bookmarks", "import", "--netscape", "%1/bm.html"};
}

void TestCliHelp::dashIsStandardOutput()
{
    QFETCH(QStringList, args);
    QVERIFY(Prepare());
    // One file name serves every row; each row's -o run rewrites it.
    const QString file = m_dir.filePath(QStringLiteral("dash-compare.out"));
    const CliResult toFile = RunCli(InFolder(args + QStringList{QStringLiteral("-o"), file}));
    QVERIFY2(toFile.Status == 0, toFile.Err.constData());
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray expected = written.readAll();
    // Must be non-empty, so that an empty stdout cannot match by chance.
    QVERIFY(!expected.isEmpty());
    const CliResult toDash =
        RunCli(InFolder(args + QStringList{QStringLiteral("-o"), QStringLiteral("-")}));
    QVERIFY2(toDash.Status == 0, toDash.Err.constData());
    QCOMPARE(toDash.Out, expected);
    // A file named "-" is looked for both in the working directory and in the shared folder.
    QVERIFY(!QFile::exists(QStringLiteral("-")));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("-"))));
}

// Output that cannot be written is a failure with one line, never a silent
// success: standard output on a full device, an output file in a folder
// that does not exist.
void TestCliHelp::writeFailures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("toFullDevice");
    // Rows with true expect the error to name standard output; rows with false write into %1/none,
    // a folder that is never made.
    QTest::newRow("--help") << QStringList{"--help"} << true;
    QTest::newRow("help of a command") << QStringList{"help", "report"} << true;
    QTest::newRow("dump") << QStringList{"dump", "Log.data"} << true;
    QTest::newRow("report") << QStringList{"report"} << true;
    QTest::newRow("log") << QStringList{"log", "--format", "json"} << true;
    QTest::newRow("bookmarks dump") << QStringList{"bookmarks", "dump", "%1/b.hwb"} << true;
    QTest::newRow("report -o") << QStringList{"report", "-o", "%1/none/r.txt"} << false;
    QTest::newRow("tariffs export -o")
        << QStringList{"tariffs", "export", "-o", "%1/none/t.json"} << false;
    QTest::newRow("bookmarks resave -o")
        << QStringList{"bookmarks", "resave", "%1/b.hwb", "-o", "%1/none/r.hwb"} << false;
}

void TestCliHelp::writeFailures()
{
    QFETCH(QStringList, args);
    QFETCH(bool, toFullDevice);
    // Writes to /dev/full fail with "No space left on device"; where the device cannot be written,
    // the row is skipped.
    if (toFullDevice && !QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("/dev/full cannot be written here");
    QVERIFY(Prepare());
    // The /dev/full rows go through RunCliTo with the device; the other rows run normally and fail
    // on the missing folder.
    const CliResult run = toFullDevice ? RunCliTo(InFolder(args), QStringLiteral("/dev/full"))
                                       : RunCli(InFolder(args));
    QCOMPARE(run.Status, 1);
    QCOMPARE(run.Err.count('\n'), 1);
    // The line names what could not be written.
    const QByteArray target = toFullDevice ? QByteArray("standard output") : QByteArray("/none/");
    QVERIFY2(run.Err.startsWith("tollbeam-cli: ") && run.Err.contains(target), run.Err.constData());
}

// Without a source, a kind with a usual place reads it only when it is
// there; nothing else (the home folder above all) is read in its stead.
void TestCliHelp::importWithoutSource_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named");
    // --folder must name the missing Favorites folder, --netscape and --opera ask for a file to be
    // named, and --firefox and --chromium find no profile in the empty home.
    QTest::newRow("no Favorites folder") << "--folder"
                                         << "Favorites";
    QTest::newRow("HTML file") << "--netscape"
                               << "name the file";
    QTest::newRow("hotlist") << "--opera"
                             << "name the file";
    QTest::newRow("no Firefox profile") << "--firefox"
                                        << "no browser profile";
    QTest::newRow("no Chromium profile") << "--chromium"
                                         << "no browser profile";
}

void TestCliHelp::importWithoutSource()
{
    QFETCH(QString, kind);
    QFETCH(QString, named);
    QTemporaryDir home;
    // A home with a shortcut in it: imported, it would "succeed".
    QFile link(home.filePath(QStringLiteral("site.url")));
    QVERIFY(link.open(QIODevice::WriteOnly));
    link.write("[InternetShortcut]\nURL=http://example.test/\n");
    link.close();
    // HOME points at the temporary home for this one run only.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString out = home.filePath(QStringLiteral("out.hwb"));
    const CliResult run = RunCli(
        {QStringLiteral("bookmarks"), QStringLiteral("import"), kind, QStringLiteral("-o"), out});
    // Restored before any check, since a failing QCOMPARE returns at once and would leave HOME
    // changed for the tests after it.
    qputenv("HOME", oldHome);
    QCOMPARE(run.Status, 2);
    QCOMPARE(run.Err.count('\n'), 1);
    QVERIFY2(run.Err.contains(named.toUtf8()), run.Err.constData());
    // Status 2 and no output file: nothing from the home was imported.
    QVERIFY(!QFile::exists(out));
}

// The installed bash completion offers exactly what each command declares,
// and the values its options and arguments take.
void TestCliHelp::completionFromDeclarations()
{
    const QString bashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");
    if (!QFile::exists(bashCompletion))
        QSKIP("bash-completion is not installed");
    // The completion script is looked for in the build tree.
    const QString script = QStringLiteral(TOLLBEAM_BINARY_DIR "/share/completion/tollbeam-cli");
    QVERIFY2(QFile::exists(script), qPrintable(script));
    // Runs bash with bash_completion as $0 and the script as $1. After shift, "$@" holds the
    // words, so COMP_WORDS is tollbeam-cli followed by them, and COMP_CWORD=$# points at the last
    // one, the word being completed. For {"log", "--format", ""} that is index 3, the empty word.
    // _tollbeam_cli fills COMPREPLY, which is printed one entry per line; the result is sorted so
    // it compares with sorted lists.
    const auto complete = [&](const QStringList &words) {
        QProcess bash;
        bash.start(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"),
                               QStringLiteral("source \"$0\"; source \"$1\"; shift; "
                                              "COMP_WORDS=(tollbeam-cli \"$@\"); "
                                              "COMP_CWORD=$#; COMP_LINE=\"tollbeam-cli $*\"; "
                                              "COMP_POINT=${#COMP_LINE}; _tollbeam_cli; "
                                              "printf '%s\\n' \"${COMPREPLY[@]}\""),
                               bashCompletion, script} +
                       words);
        bash.waitForFinished(30000);
        QStringList found =
            QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        found.sort();
        return found;
    };
    // Walks the global help from "Commands:" on, taking each command's first word.
    for (const QString &line : QString::fromUtf8(RunCli({QStringLiteral("--help")}).Out)
                                   .section(QStringLiteral("Commands:\n"), 1)
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        const QString command = line.trimmed().section(u' ', 0, 0);
        // Deeper indentation marks a summary on its own line; an empty first word marks no
        // command.
        if (line.startsWith(QStringLiteral("   ")) || command.isEmpty())
            continue; // a summary on a line of its own
        QStringList words = command.split(u' ');
        const QString second = line.trimmed().section(u' ', 1, 1);
        // For the four groups the second word is the subcommand: "  tariffs export ..." gives the
        // words tariffs and export.
        if (QStringList{"tariffs", "users", "bookmarks", "dnc"}.contains(command))
            words << second;
        // What the command's own help lists.
        const QString help =
            QString::fromUtf8(RunCli(QStringList{QStringLiteral("help")} + words).Out);
        QStringList declared;
        // An option either starts a line or follows ", ": "-o, --output FILE" gives -o and
        // --output.
        static const QRegularExpression option(QStringLiteral("(?:^|, )(--?[A-Za-z][\\w-]*)"),
                                               QRegularExpression::MultilineOption);
        for (const QString &l : help.section(QStringLiteral("Options:\n"), 1).split(u'\n')) {
            // Only the part between the first two runs of two spaces is searched. In "  -o,
            // --output FILE  TEXT" that part is "-o, --output FILE", so options mentioned in the
            // description are not taken.
            auto it = option.globalMatch(l.section(QStringLiteral("  "), 1, 1));
            while (it.hasNext())
                declared << it.next().captured(1);
        }
        // --help is expected for every command, whether or not its help lists it.
        declared << QStringLiteral("--help");
        declared.removeDuplicates();
        declared.sort();
        // Completing a lone "-" must offer exactly the declared options.
        QCOMPARE(complete(words + QStringList{QStringLiteral("-")}), declared);
    }
    // No option of dnc check begins with --av.
    QVERIFY(complete({QStringLiteral("dnc"), QStringLiteral("check"), QStringLiteral("--av")})
                .isEmpty());
    QCOMPARE(complete({QStringLiteral("dump"), QString()}).size(), 5);
    QCOMPARE(complete({QStringLiteral("log"), QStringLiteral("--format"), QString()}),
             (QStringList{QStringLiteral("csv"), QStringLiteral("json")}));
    // After --format= the value is completed on its own: "j" becomes json.
    QCOMPARE(complete({QStringLiteral("log"), QStringLiteral("--format=j")}),
             QStringList{QStringLiteral("json")});
    // A subcommand prefix: "im" completes to import.
    QCOMPARE(complete({QStringLiteral("bookmarks"), QStringLiteral("im")}),
             QStringList{QStringLiteral("import")});
}

// The manual pages list what the programs take: tollbeam's OPTIONS its
// --help, tollbeam-cli's page (made at build time) every command, and both
// format without a warning.
void TestCliHelp::manualPages()
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display is given for the desktop program's --help, as in desktopProgramUsage.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TOLLBEAM_APP_PATH), {QStringLiteral("--help")});
    QVERIFY(app.waitForFinished(30000));
    // Collects every long option named anywhere in the help.
    static const QRegularExpression longOption(QStringLiteral("--([a-z][a-z-]*)"));
    QStringList fromHelp;
    auto it = longOption.globalMatch(QString::fromUtf8(app.readAllStandardOutput()));
    while (it.hasNext())
        fromHelp << it.next().captured(1);
    // help-all is dropped from the help's list, so the page is not expected to carry it.
    fromHelp.removeAll(QStringLiteral("help-all"));
    fromHelp.removeDuplicates();
    fromHelp.sort();

    QFile page(QStringLiteral(TOLLBEAM_SOURCE_DIR "/share/man/tollbeam.1"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    // The text between ".SH OPTIONS" and the next ".SH" heading.
    const QString options =
        text.section(QStringLiteral(".SH OPTIONS\n"), 1).section(QStringLiteral("\n.SH "), 0, 0);
    // In the page source, hyphens are written \-, so "\-\-data\-dir" is captured as "data\-dir"
    // and turned into "data-dir".
    static const QRegularExpression manOption(QStringLiteral("\\\\-\\\\-([a-z][a-z\\\\-]*)"));
    QStringList fromPage;
    it = manOption.globalMatch(options);
    while (it.hasNext())
        fromPage << it.next().captured(1).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    fromPage.removeDuplicates();
    fromPage.sort();
    // The two sets must be equal, so an option found only in the page fails, as does one found
    // only in the help.
    QCOMPARE(fromPage, fromHelp);

    const QString cliPage = QStringLiteral(TOLLBEAM_BINARY_DIR "/share/man/tollbeam-cli.1");
    QFile generated(cliPage);
    QVERIFY(generated.open(QIODevice::ReadOnly));
    const QString cliText = QString::fromUtf8(generated.readAll());
    QVERIFY(!cliText.contains(u'@'));
    // A bold font escape followed by the command, with its hyphens escaped as in man source;
    // neither name here has a hyphen, so both are searched as written.
    for (const QString &command : {QStringLiteral("tariffs export"), QStringLiteral("dnc check")})
        QVERIFY2(cliText.contains(QStringLiteral("\\fB") +
                                  QString(command).replace(u'-', QStringLiteral("\\-"))),
                 qPrintable(command));
    if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty())
        QSKIP("groff is not installed");
    for (const QString &path : {page.fileName(), cliPage}) {
        QProcess groff;
        // -ww turns on all warnings and -z discards the formatted output, so stderr holds only
        // warnings and errors.
        groff.start(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"),
                                              QStringLiteral("-ww"), QStringLiteral("-z"), path});
        QVERIFY(groff.waitForFinished(30000));
        QCOMPARE(groff.exitCode(), 0);
        QVERIFY2(groff.readAllStandardError().isEmpty(), qPrintable(path));
    }
}

// Runs the tests with a QCoreApplication; the moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestCliHelp)
#include "tst_clihelp.moc"
