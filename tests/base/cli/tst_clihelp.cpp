// tollbeam-cli's help, version and refusals of unknown commands and options.

#include "support/clirunner.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The command synopses of the global usage, e.g. "tariffs export".
QStringList CommandsInUsage(const QByteArray &usage)
{
    QStringList commands;
    const QString text = QString::fromUtf8(usage);
    const qsizetype start = text.indexOf(QStringLiteral("\nCommands:\n"));
    if (start < 0)
        return commands;
    static const QRegularExpression line(QStringLiteral("^  ([a-z-]+(?: [a-z]+)?)(?= |$)"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(text.mid(start));
    while (it.hasNext())
        commands << it.next().captured(1);
    return commands;
}
} // namespace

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
};

// Every command of the global usage has its own usage, the same through
// "help COMMAND" and "COMMAND --help", naming the command.
void TestCliHelp::helpOfEveryCommand()
{
    const CliResult global = RunCli({QStringLiteral("--help")});
    QCOMPARE(global.Status, 0);
    QVERIFY(global.Err.isEmpty());
    QVERIFY(global.Out.startsWith("Usage: tollbeam-cli"));
    const QStringList commands = CommandsInUsage(global.Out);
    QVERIFY2(commands.size() >= 15, global.Out.constData());
    QVERIFY(commands.contains(QStringLiteral("tariffs import")));
    for (const QString &command : commands) {
        const QStringList words = command.split(u' ');
        const CliResult help = RunCli(QStringList{QStringLiteral("help")} + words);
        QCOMPARE(help.Status, 0);
        QVERIFY(help.Out.startsWith("Usage: tollbeam-cli "));
        QVERIFY2(help.Out.contains(' ' + command.toUtf8() + ' ') ||
                     help.Out.contains(' ' + command.toUtf8() + '\n'),
                 help.Out.constData());
        const CliResult asked = RunCli(words + QStringList{QStringLiteral("--help")});
        QCOMPARE(asked.Status, 0);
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
    for (const char *sub : {"bookmarks dump", "bookmarks resave", "bookmarks find"})
        QVERIFY2(group.Out.contains(sub), sub);
}

void TestCliHelp::version()
{
    const CliResult run = RunCli({QStringLiteral("--version")});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Out, QByteArray("tollbeam-cli " TOLLBEAM_VERSION "\n"));
    QVERIFY(run.Err.isEmpty());
}

// One line on stderr naming what is unknown, nothing on stdout, status 2.
void TestCliHelp::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "frobnicate";
    QTest::newRow("help of an unknown command")
        << QStringList{"help", "frobnicate"} << "frobnicate";
    QTest::newRow("unknown global option") << QStringList{"--bogus", "init"} << "--bogus";
    QTest::newRow("simulate") << QStringList{"simulate",  "--start", "2026-01-05 10:00:00",
                                             "--seconds", "3",       "--fast"}
                              << "--fast";
    QTest::newRow("short option") << QStringList{"dns", "a.test", "-x"} << "-x";
    QTest::newRow("option of another command") << QStringList{"trace", "a.test", "-c", "3"} << "-c";
    QTest::newRow("group command") << QStringList{"tariffs", "export", "--pretty"} << "--pretty";
    QTest::newRow("read-only command") << QStringList{"report", "--everything"} << "--everything";
}

void TestCliHelp::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const CliResult run = RunCli(QStringList{QStringLiteral("--data-dir"), dir.path()} + args);
    QCOMPARE(run.Status, 2);
    QVERIFY(run.Out.isEmpty());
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
    QTest::newRow("help beside other options")
        << QStringList{"--data-dir", "/nonexistent", "-h"} << 0 << "Usage: ";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus";
    QTest::newRow("unknown after a known one")
        << QStringList{"--quit-after-start", "--frob"} << 2 << "frob";
    QTest::newRow("option without its value") << QStringList{"--data-dir"} << 2 << "data-dir";
    QTest::newRow("stray argument") << QStringList{"stray.txt"} << 2 << "stray.txt";
}

void TestCliHelp::desktopProgramUsage()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, named);
    QTemporaryDir home;
    QTemporaryDir runtime; // private to the user, as a session's is
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (status == 0) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(TOLLBEAM_APP_PATH), args);
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), status);
    const QByteArray out = app.readAllStandardOutput();
    const QByteArray err = app.readAllStandardError();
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

QTEST_GUILESS_MAIN(TestCliHelp)
#include "tst_clihelp.moc"
