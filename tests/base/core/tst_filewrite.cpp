/*
 * Tests WriteFileWhole, which writes a whole file through the steps Open, Write, Flush, Commit and
 * FolderSync. SetWriteFaultHookForTests installs a hook that is called with the path and the step,
 * and can make that step fail or stop. init gives each test a fresh temporary folder, and cleanup
 * removes the hook and the folder. The cases check the step order and that a fault at any step
 * before FolderSync keeps the old content with no temporary file left. Others check the errors for
 * folders that cannot take a file, the resulting modes, and that pipes and devices are written to
 * rather than replaced.
 */
#include "base/core/filewrite.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

// Needed so WriteStep and WriteFault can be columns in QTest data tables.
Q_DECLARE_METATYPE(WriteStep)
Q_DECLARE_METATYPE(WriteFault)

namespace {

// The tests compare each Reason with this C library text for the errno, decoded from the local
// encoding.
QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Returns the permission bits together with the setuid, setgid and sticky bits. It returns 0 when
// stat fails, so a missing file reads as mode 0.
mode_t ModeOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

class TestFileWrite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stepsInOrder();
    void faultKeepsOldFile_data();
    void faultKeepsOldFile();
    void folderThatTakesNoFile_data();
    void folderThatTakesNoFile();
    void permissions_data();
    void permissions();
    void pipeIsWrittenNotReplaced();
    void deviceIsWrittenNotReplaced();

private:
    QString FilePath() const { return m_dir->filePath(QStringLiteral("Log.data")); }
    // The names in the folder besides the file itself: temporary files left.
    QStringList Leftovers() const
    {
        // Hidden is included so that temporary files whose names start with a dot are counted too.
        QStringList names = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("Log.data"));
        return names;
    }

    // Held by pointer so init can make a new folder for each test function and cleanup can delete
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileWrite::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFileWrite::cleanup()
{
    // An empty hook uninstalls it, so a fault set by one test never reaches the next.
    SetWriteFaultHookForTests({});
    m_dir.reset();
}

void TestFileWrite::stepsInOrder()
{
    QList<std::pair<QString, WriteStep>> seen;
    // This hook only records the calls and lets every step go through.
    SetWriteFaultHookForTests([&seen](const QString &path, WriteStep step) {
        seen.append({path, step});
        return WriteFault::None;
    });
    const QString other = m_dir->filePath(QStringLiteral("Providers.data"));
    QVERIFY(WriteFileWhole(FilePath(), "log", true));
    QVERIFY(WriteFileWhole(other, "providers", true));

    // Each write calls the hook once per step, in this order, with the target path itself. The two
    // writes show the path passed is the file being written, not a temporary name.
    const QList<WriteStep> steps = {WriteStep::Open, WriteStep::Write, WriteStep::Flush,
                                    WriteStep::Commit, WriteStep::FolderSync};
    QList<std::pair<QString, WriteStep>> expected;
    for (const QString &path : {FilePath(), other})
        for (const WriteStep step : steps)
            expected.append({path, step});
    QCOMPARE(seen, expected);
    QCOMPARE(ReadWholeFile(other), QByteArray("providers"));
}

void TestFileWrite::faultKeepsOldFile_data()
{
    QTest::addColumn<WriteStep>("step");
    QTest::addColumn<WriteFault>("fault");
    QTest::addColumn<bool>("renamed");

    const std::pair<const char *, WriteStep> steps[] = {
        {"open", WriteStep::Open},
        {"write", WriteStep::Write},
        {"flush", WriteStep::Flush},
        {"commit", WriteStep::Commit},
        {"folder sync", WriteStep::FolderSync},
    };
    for (const auto &[name, step] : steps) {
        // Only a fault after the rename finds the new file in place.
        const bool renamed = step == WriteStep::FolderSync;
        // Each step gets a Fail row and a Stop row, ten rows in all.
        QTest::addRow("%s fails", name) << step << WriteFault::Fail << renamed;
        QTest::addRow("stop before %s", name) << step << WriteFault::Stop << renamed;
    }
}

void TestFileWrite::faultKeepsOldFile()
{
    QFETCH(WriteStep, step);
    QFETCH(WriteFault, fault);
    QFETCH(bool, renamed);

    // The old content is longer than the new one. If the file were overwritten in place, its
    // leftover tail would make the exact comparison below fail.
    const QByteArray old("the old content, longer than the new");
    const QByteArray fresh("new");
    QVERIFY(WriteWholeFile(FilePath(), old));
    SetWriteFaultHookForTests([step, fault](const QString &, WriteStep now) {
        return now == step ? fault : WriteFault::None;
    });

    const SaveResult result = WriteFileWhole(FilePath(), fresh, true);
    QVERIFY(!result);
    QCOMPARE(result.Path, FilePath());
    QVERIFY2(result.Error.contains(QDir::toNativeSeparators(FilePath())), qPrintable(result.Error));
    // The message names the file in native separators and contains the reason.
    QVERIFY2(result.Error.contains(result.Reason), qPrintable(result.Error));
    // A Fail fault must report ENOSPC's system text; a Stop only needs some reason.
    if (fault == WriteFault::Fail)
        QCOMPARE(result.Reason, SystemReason(ENOSPC));
    else
        QVERIFY(!result.Reason.isEmpty());

    QCOMPARE(ReadWholeFile(FilePath()), renamed ? fresh : old);
    // No temporary file is left behind after either kind of fault.
    QCOMPARE(Leftovers(), QStringList());

    // The next write, without the fault, goes through.
    SetWriteFaultHookForTests({});
    QVERIFY(WriteFileWhole(FilePath(), fresh, true));
    QCOMPARE(ReadWholeFile(FilePath()), fresh);
}

void TestFileWrite::folderThatTakesNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("missing folder") << QStringLiteral("missing") << ENOENT;
    QTest::newRow("folder below a plain file") << QStringLiteral("below file") << ENOTDIR;
    QTest::newRow("read-only folder") << QStringLiteral("read-only") << EACCES;
}

void TestFileWrite::folderThatTakesNoFile()
{
    QFETCH(QString, kind);
    QFETCH(int, code);

    QString folder = m_dir->filePath(QStringLiteral("sub"));
    if (kind == u"below file") {
        QVERIFY(WriteWholeFile(folder, "a plain file"));
    } else if (kind == u"read-only") {
        // Root ignores folder permissions, so the expected EACCES could not happen.
        if (::geteuid() == 0)
            QSKIP("running as root: a read-only folder is still writable");
        QVERIFY(QDir().mkpath(folder));
        // Owner read and execute only: the folder can be entered but no file can be made in it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString path = folder + QStringLiteral("/report.txt");

    const SaveResult result = WriteFileWhole(path, "text", false);
    // Write permission is restored before any check can return early, so QTemporaryDir can still
    // delete the folder.
    if (kind == u"read-only")
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    QVERIFY(!result);
    QCOMPARE(result.Reason, SystemReason(code));
    QCOMPARE(result.Path, path);
    QVERIFY2(result.Error.contains(QDir::toNativeSeparators(path)), qPrintable(result.Error));
    // A refused write creates nothing at the target path.
    QVERIFY(!QFile::exists(path));
}

void TestFileWrite::permissions_data()
{
    QTest::addColumn<int>("before"); // 0: no file yet
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<int>("after");
    QTest::newRow("new, owner only") << 0 << true << 0600;
    QTest::newRow("shared file made owner only") << 0644 << true << 0600;
    // Without ownerOnly, a replaced 0640 file stays 0640. With ownerOnly, even a 0644 file ends up
    // 0600.
    QTest::newRow("replaced file keeps its mode") << 0640 << false << 0640;
}

void TestFileWrite::permissions()
{
    QFETCH(int, before);
    QFETCH(bool, ownerOnly);
    QFETCH(int, after);

    if (before != 0) {
        QVERIFY(WriteWholeFile(FilePath(), "old"));
        // chmod sets the exact starting mode whatever the umask is.
        QCOMPARE(::chmod(QFile::encodeName(FilePath()).constData(), mode_t(before)), 0);
    }
    QVERIFY(WriteFileWhole(FilePath(), "new", ownerOnly));
    QCOMPARE(ModeOf(FilePath()), mode_t(after));
    QCOMPARE(ReadWholeFile(FilePath()), QByteArray("new"));
}

// A pipe named as the file to write (a script's "-o fifo") receives the
// bytes and stays a pipe.
void TestFileWrite::pipeIsWrittenNotReplaced()
{
    const QString fifo = FilePath();
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    // cat opens the fifo for reading and copies what arrives. It is started before the write so
    // the write has a reader.
    reader.start(QStringLiteral("cat"), {fifo});
    QVERIFY(reader.waitForStarted());
    QVERIFY(WriteFileWhole(fifo, "through the pipe\n", false));
    // cat ends when the writer closes the pipe and it reads end of file.
    QVERIFY(reader.waitForFinished(10000));
    QCOMPARE(reader.readAllStandardOutput(), QByteArray("through the pipe\n"));
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    // Still a fifo: the path was written through, not replaced by a regular file.
    QVERIFY(S_ISFIFO(st.st_mode));
}

// A device node (a null device made in the test's folder, as /dev/null is)
// takes the write and is still the device afterwards.
void TestFileWrite::deviceIsWrittenNotReplaced()
{
    // Only root can make a character device node.
    if (::geteuid() != 0)
        QSKIP("making a device node needs root");
    const QString node = FilePath();
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        QSKIP(qPrintable(QStringLiteral("cannot make a device node here: ") + SystemReason(errno)));
    QVERIFY(WriteFileWhole(node, "into nothing", false));
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(node).constData(), &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
    // The same device numbers show the node is the one that was made, not a replacement.
    QCOMPARE(st.st_rdev, makedev(1, 3));
}

QTEST_GUILESS_MAIN(TestFileWrite)
#include "tst_filewrite.moc"
