// Data files and folders that fight back: a file replaced by a folder or a
// link to elsewhere, a folder that cannot be written, a full disk, settings
// files of absurd size. The user is told, nothing held in memory is lost, the
// session goes on being timed and the next save tries again.

#include "base/core/datafiles.h"
#include "base/core/filewrite.h"
#include "base/core/settingskeys.h"
#include "base/timing/enginefixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

namespace {

constexpr auto OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions ModeOf(const QString &path)
{
    // The user, group and other bits only (Qt also reports the "user" ones).
    return QFile::permissions(path) &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new data folder and the files in it are the user's alone.
    void newFilesAreOwnerOnly()
    {
        EngineFixture f;
        const QString folder = f.work.Paths().DataDir;
        QCOMPARE(ModeOf(folder),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (DataFileId id : {DataFileId::Providers, DataFileId::CallLog, DataFileId::Tariffs,
                              DataFileId::Alerts, DataFileId::Users})
            QCOMPARE(ModeOf(f.work.Files().PathOf(id)), OwnerOnlyFile);
        QVERIFY(f.work.SaveSettings());
        QCOMPARE(ModeOf(f.work.Paths().ConfigFile), OwnerOnlyFile);
    }

    void replacedLogFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a link out of the data folder") << QStringLiteral("link");
        QTest::newRow("a link to nothing") << QStringLiteral("dangling");
    }

    // Log.data is not a file of the folder: the start says so, the file is
    // left alone for the run (a link's target is never written), and a
    // session is still timed and its entry kept in memory.
    void replacedLogFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("precious"));
        {
            QFile precious(target);
            QVERIFY(precious.open(QIODevice::WriteOnly));
            precious.write("not a call log");
        }
        EngineFixture f;
        const QString log = f.work.Files().PathOf(DataFileId::CallLog);
        QVERIFY(QFile::remove(log));
        if (kind == u"folder")
            QVERIFY(QDir().mkdir(log));
        else if (kind == u"link")
            QVERIFY(QFile::link(target, log));
        else
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("gone")), log));

        const auto started = f.work.Start();
        QVERIFY(f.work.IsHeld(DataFileId::CallLog));
        QVERIFY(!DescribeStartupFile(f.work.Files(), started[1]).isEmpty());

        f.UseManualTimer();
        f.RunSession(42);
        QCOMPARE(f.work.CallLog().Count, quint16(1));
        QCOMPARE(f.LastEntry().LogDuration, 42);
        QVERIFY(!f.work.SaveCallLog());
        f.work.SaveAllDataFiles();

        QCOMPARE(ReadAll(target), QByteArray("not a call log"));
        QVERIFY(!QFile::exists(outside.filePath(QStringLiteral("gone"))));
        if (kind == u"folder")
            QVERIFY(QFileInfo(log).isDir());
        else
            QVERIFY(QFileInfo(log).isSymLink());
    }

    // A save that fails (the file turned into a folder during the run) keeps
    // the tables and says so; the next save, once the way is clear, writes
    // everything that was kept.
    void nextSaveRetries()
    {
        EngineFixture f;
        const QString log = f.work.Files().PathOf(DataFileId::CallLog);
        QVERIFY(QFile::remove(log));
        QVERIFY(QDir().mkdir(log));
        QSignalSpy failed(&f.work, &Workspace::SaveFailed);
        f.UseManualTimer();
        f.RunSession(30);
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("Log.data")));
        QCOMPARE(f.work.CallLog().Count, quint16(1));

        QVERIFY(QDir().rmdir(log));
        QVERIFY(f.work.SaveCallLog());
        CallLogTable saved;
        QCOMPARE(f.work.Files().LoadCallLog(saved), LoadOutcome::Loaded);
        QCOMPARE(saved.Count, quint16(1));
        QCOMPARE(saved.Records[0].LogDuration, 30);
    }

    void hugeSettingsFile_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("valueBytes");
        QTest::newRow("100 000 keys") << 100000 << 8;
        QTest::newRow("a 10 MB value") << 1 << 10 * 1024 * 1024;
    }

    // A settings file far beyond anything the program writes still loads and
    // saves in bounded time; what the program does not know is kept.
    void hugeSettingsFile()
    {
        QFETCH(int, keys);
        QFETCH(int, valueBytes);
        QTemporaryDir dir;
        const QString conf = dir.filePath(QStringLiteral("t.conf"));
        {
            QFile file(conf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Main]\nShowHint=0\n[Stranger]\n");
            const QByteArray value(valueBytes, 'v');
            for (int i = 0; i < keys; ++i)
                file.write("k" + QByteArray::number(i) + '=' + value + '\n');
        }
        QElapsedTimer timer;
        timer.start();
        FakeClock clock;
        Workspace::Environment env = TestEnvironment(dir.path());
        Workspace work(env, clock);
        work.Start();
        QCOMPARE(work.Settings().ShowHint, false);
        work.Settings().ShowHint = true;
        QVERIFY(work.SaveSettings());
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));

        QSettings back(conf, QSettings::IniFormat);
        QCOMPARE(back.value(QStringLiteral("Main/ShowHint")).toInt(), 1);
        back.beginGroup(QStringLiteral("Stranger"));
        QCOMPARE(back.childKeys().size(), keys);
        QCOMPARE(back.value(QStringLiteral("k0")).toByteArray().size(), valueBytes);
    }

    void unwritableFolder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder")
            << QStringLiteral("ro") << QStringLiteral("Read-only file system");
        QTest::newRow("full disk")
            << QStringLiteral("full") << QStringLiteral("No space left on device");
    }

    // A writing command on a folder that cannot take its files: it says why,
    // fails, and every file is left exactly as it was. Both need a file system
    // of their own (a small tmpfs in a mount namespace of the test's own).
    void unwritableFolder()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        if (::geteuid() != 0)
            QSKIP("needs root for a tmpfs of its own (mount namespace)");
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare (util-linux) is not installed");

        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString mountPoint = dir.filePath(QStringLiteral("mnt"));
        QVERIFY(QDir().mkpath(out));
        QVERIFY(QDir().mkpath(mountPoint));
        {
            FakeClock clock;
            Workspace first(TestEnvironment(source), clock);
            first.Start();
        }
        const QString script = QStringLiteral(R"(
set -e
mount -t tmpfs -o size=8m tmpfs "$MNT"
cp -a "$SRC"/. "$MNT"/
if [ "$HOW" = ro ]; then mount -o remount,ro "$MNT"; fi
if [ "$HOW" = full ]; then dd if=/dev/zero of="$MNT/filler" bs=64k 2>/dev/null || true; fi
set +e
"$CLI" --data-dir "$MNT/data" --config "$MNT/t.conf" simulate --commit \
    --start "2026-03-02 12:00:00" --seconds 30 >/dev/null 2>"$OUT/err"
echo $? > "$OUT/status"
cp -a "$MNT/data" "$OUT/data"
)");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MNT"), mountPoint);
        env.insert(QStringLiteral("SRC"), source);
        env.insert(QStringLiteral("OUT"), out);
        env.insert(QStringLiteral("HOW"), how);
        env.insert(QStringLiteral("CLI"), QStringLiteral(TOLLBEAM_CLI_PATH));
        p.setProcessEnvironment(env);
        p.start(unshare,
                {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                 QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        QVERIFY(p.waitForFinished(120000));
        if (p.exitCode() != 0 && !QFile::exists(out + QStringLiteral("/status")))
            QSKIP(qPrintable(QStringLiteral("no mount namespace here: ") +
                             QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));

        QCOMPARE(ReadAll(out + QStringLiteral("/status")).trimmed(), QByteArray("2"));
        const QString said = QString::fromLocal8Bit(ReadAll(out + QStringLiteral("/err")));
        QVERIFY2(said.contains(reason), qPrintable(said));
        for (const char *name :
             {"Providers.data", "Log.data", "Tariffs.data", "Alerts.data", "Users.data"}) {
            const QString file = QLatin1String(name);
            QCOMPARE(ReadAll(out + QStringLiteral("/data/") + file),
                     ReadAll(source + QStringLiteral("/data/") + file));
        }
    }
};

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
