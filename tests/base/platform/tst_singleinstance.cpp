// One copy of the desktop program per data folder, with the real programs: a
// second start hands over to the first and ends, a lock left by a killed
// program is taken over, and tollbeam-cli's writing commands stop while the
// desktop program holds the folder.

#include "base/core/workspace.h"
#include "base/platform/instancechannel.h"
#include "support/clirunner.h"
#include "support/processes.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// How long a desktop start may take to write its lock or to end; each start gets one wait of this
// length.
constexpr int StartTimeoutMs = 30000;

// The desktop program on a data folder below `root` (settings beside it),
// on the offscreen platform; it stops at its log-in window.
std::unique_ptr<QProcess> StartDesktop(const QString &root,
                                       const QString &folder = QStringLiteral("data"))
{
    // The offscreen platform lets the program open its window with no display. The process is
    // returned once start() has been called, and callers wait with waitForStarted.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(TOLLBEAM_APP_PATH),
                   {QStringLiteral("--data-dir"), root + u'/' + folder, QStringLiteral("--config"),
                    root + QStringLiteral("/t.conf")});
    return process;
}

// The process id the folder's lock file names, 0 when there is none.
qint64 LockHolder(const QString &folder)
{
    // Tests poll this with QTRY_COMPARE until it equals the program's process id, which shows the
    // program has taken the folder.
    return DataFolderLock(folder).CurrentHolder().Pid;
}

CliResult Cli(const QString &root, const QStringList &args)
{
    // Uses the same data folder and settings file as StartDesktop's default, so the command meets
    // the desktop program's lock.
    return RunCli(QStringList{QStringLiteral("--data-dir"), root + QStringLiteral("/data"),
                              QStringLiteral("--config"), root + QStringLiteral("/t.conf")} +
                  args);
}

// Every file of a folder with its bytes, to see that nothing was written.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    // Hidden files are included, so the lock file itself is part of the snapshot; subfolders are
    // not read.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, ReadWholeFile(dir.filePath(name)));
    return files;
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void channelIsNamedAfterTheFolder_data();
    void channelIsNamedAfterTheFolder();
    void secondStartAsksTheHolderToShow();
    void secondDesktopStartEnds();
    void otherFolderRunsSideBySide();
    void cliWhileTheDesktopHoldsTheFolder_data();
    void cliWhileTheDesktopHoldsTheFolder();
    void lockOfAKilledProgramIsTakenOver();
};

void TestSingleInstance::channelIsNamedAfterTheFolder_data()
{
    QTest::addColumn<QString>("other"); // relative to the temporary root
    QTest::addColumn<bool>("same");
    QTest::newRow("same folder") << "data" << true;
    QTest::newRow("trailing slash") << "data/" << true;
    // The folder x exists so that 'x/..' resolves. Each row must name the same channel exactly
    // when it reaches the same folder.
    QTest::newRow("dot segments") << "x/../data/." << true;
    // The link made below points at data, so the name must come from the resolved folder, not from
    // its spelling.
    QTest::newRow("symbolic link") << "link" << true;
    QTest::newRow("other folder") << "data2" << false;
    // A folder inside the held one is a different folder and gets its own channel.
    QTest::newRow("folder inside") << "data/inner" << false;
}

void TestSingleInstance::channelIsNamedAfterTheFolder()
{
    QFETCH(QString, other);
    QFETCH(bool, same);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("data/inner")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("data2")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("x")));
    QVERIFY(
        QFile::link(root.filePath(QStringLiteral("data")), root.filePath(QStringLiteral("link"))));
    const QString first = InstanceChannel::ServerName(root.filePath(QStringLiteral("data")));
    const QString second = InstanceChannel::ServerName(root.path() + u'/' + other);
    QCOMPARE(first == second, same);
}

void TestSingleInstance::secondStartAsksTheHolderToShow()
{
    // This test is the first copy: it holds the folder and answers on its
    // channel, as the desktop program does.
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    // The lock is taken before listening, so the started program finds the folder held and turns
    // to the channel.
    DataFolderLock lock(folder);
    QVERIFY(lock.TryTake());
    InstanceChannel channel(folder);
    QString error;
    QVERIFY2(channel.Listen(&error), qPrintable(error));
    QSignalSpy asked(&channel, &InstanceChannel::ShowRequested);

    std::unique_ptr<QProcess> second = StartDesktop(root.path());
    QVERIFY(second->waitForStarted());
    // The second program must end on its own within the start timeout, with exit code 0, after
    // exactly one show request.
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, StartTimeoutMs);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(asked.size(), 1);
    // Handing over must not take or break the lock.
    QVERIFY(lock.IsHeld());
}

void TestSingleInstance::secondDesktopStartEnds()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data"));
    std::unique_ptr<QProcess> first = StartDesktop(root.path());
    QVERIFY(first->waitForStarted());
    // Waiting until the lock names the first program makes sure the second start finds the folder
    // held.
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(folder), first->processId(), StartTimeoutMs);

    std::unique_ptr<QProcess> second = StartDesktop(root.path());
    QVERIFY(second->waitForStarted());
    QVERIFY2(second->waitForFinished(StartTimeoutMs), "the second start did not end");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The first goes on holding the folder.
    QCOMPARE(first->state(), QProcess::Running);
    // The second start neither took the lock nor stopped the first program.
    QCOMPARE(LockHolder(folder), first->processId());
    StopProcess(first);
}

void TestSingleInstance::otherFolderRunsSideBySide()
{
    QTemporaryDir root;
    // Folders a and b share the settings file t.conf, so only the data folder decides whether two
    // starts conflict.
    std::unique_ptr<QProcess> first = StartDesktop(root.path(), QStringLiteral("a"));
    QVERIFY(first->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(root.filePath(QStringLiteral("a"))), first->processId(),
                              StartTimeoutMs);
    std::unique_ptr<QProcess> other = StartDesktop(root.path(), QStringLiteral("b"));
    QVERIFY(other->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(root.filePath(QStringLiteral("b"))), other->processId(),
                              StartTimeoutMs);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(other->state(), QProcess::Running);
    StopProcess(other);
    StopProcess(first);
}

void TestSingleInstance::cliWhileTheDesktopHoldsTheFolder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("writes");
    const QString start = QStringLiteral("2026-01-05 10:00:00");
    // Rows with writes set change the folder and must be refused. The others only read and must
    // run beside the desktop program.
    QTest::newRow("init") << QStringList{"init"} << true;
    QTest::newRow("simulate --commit")
        << QStringList{"simulate", "--start", start, "--seconds", "3", "--commit"} << true;
    QTest::newRow("tariffs import") << QStringList{"tariffs", "import", "TARIFFS"} << true;
    QTest::newRow("simulate") << QStringList{"simulate", "--start", start, "--seconds", "3"}
                              << false;
    QTest::newRow("tariffs export") << QStringList{"tariffs", "export"} << false;
    QTest::newRow("tariff-at") << QStringList{"tariff-at", start} << false;
}

void TestSingleInstance::cliWhileTheDesktopHoldsTheFolder()
{
    QFETCH(QStringList, args);
    QFETCH(bool, writes);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data"));
    // The folder is prepared and its tariffs exported before the desktop program starts, while
    // nothing holds the lock.
    QCOMPARE(Cli(root.path(), {QStringLiteral("init")}).Status, 0);
    const QString tariffs = root.filePath(QStringLiteral("tariffs.json"));
    QCOMPARE(Cli(root.path(), {QStringLiteral("tariffs"), QStringLiteral("export"),
                               QStringLiteral("-o"), tariffs})
                 .Status,
             0);
    // The tariffs import row then imports the file exported here.
    args.replaceInStrings(QStringLiteral("TARIFFS"), tariffs);

    std::unique_ptr<QProcess> desktop = StartDesktop(root.path());
    QVERIFY(desktop->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(folder), desktop->processId(), StartTimeoutMs);
    // Taken once the lock names the desktop program, so the snapshot includes its lock file.
    const auto before = Snapshot(folder);

    const CliResult run = Cli(root.path(), args);
    if (writes) {
        // A refused command exits with status 2 and writes only to standard error, naming the
        // holder's process id. It leaves every file byte for byte as before.
        QCOMPARE(run.Status, 2);
        QCOMPARE(run.Err, QStringLiteral("tollbeam-cli: the data folder is in use by Tollbeam "
                                         "(pid %1)\n")
                              .arg(desktop->processId())
                              .toUtf8());
        QVERIFY(run.Out.isEmpty());
        QCOMPARE(Snapshot(folder), before);
    } else {
        QVERIFY2(run.Status == 0, run.Err.constData());
        QVERIFY(!run.Out.isEmpty());
    }
    // No command, refused or not, takes the lock from the desktop program.
    QCOMPARE(LockHolder(folder), desktop->processId());
    StopProcess(desktop);
    if (writes) {
        // Once the desktop program has ended, the same command runs.
        const CliResult again = Cli(root.path(), args);
        // Success after StopProcess has ended the holder shows the refusal came from the lock
        // alone.
        QVERIFY2(again.Status == 0, again.Err.constData());
    }
}

void TestSingleInstance::lockOfAKilledProgramIsTakenOver()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("data"));
    std::unique_ptr<QProcess> crashed = StartDesktop(root.path());
    QVERIFY(crashed->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(folder), crashed->processId(), StartTimeoutMs);
    const qint64 crashedPid = crashed->processId();
    // kill ends the program without its normal shutdown. The check below shows its lock file is
    // left behind, naming a process that no longer runs.
    crashed->kill();
    QVERIFY(crashed->waitForFinished());
    QVERIFY(QFile::exists(QDir(folder).filePath(DataFolderLock::FileName())));

    // A writing command takes the folder over and works.
    const CliResult init = Cli(root.path(), {QStringLiteral("init")});
    QVERIFY2(init.Status == 0, init.Err.constData());

    // So does a new start of the desktop program, which then holds it.
    std::unique_ptr<QProcess> next = StartDesktop(root.path());
    QVERIFY(next->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(folder), next->processId(), StartTimeoutMs);
    // A new process id shows the lock was rewritten for the new program and no longer names the
    // killed one.
    QVERIFY(next->processId() != crashedPid);
    QCOMPARE(next->state(), QProcess::Running);
    StopProcess(next);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
