/*
 * Runs tollbeam-cli commands that write text with -o into a file on a filesystem that
 * FullFileSystem mounts and then fills. initTestCase prepares, once for all rows, a data folder
 * made by init and a .dnc list. Each row mounts its own filesystem, writes a known old file, fills
 * the disk and checks the failed run. A row is skipped when Mount returns a reason.
 */
#include "base/dnc/dncfile.h"
#include "support/clirunner.h"
#include "support/fullfilesystem.h"
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// tollbeam-cli's text writes (-o) onto a disk with no room left: the write
// fails with the system's reason and exit status 1, and the file there
// before stays whole, with no temporary file left beside it.
class TestCliFullDisk : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Options that every run starts with: the data folder and the configuration file, both in the
    // temporary folder.
    QStringList Base() const
    {
        return {QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data")),
                QStringLiteral("--config"), m_dir.filePath(QStringLiteral("t.conf"))};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("data"))));
        // init must succeed so that report, log and dnc have a data folder to read.
        QCOMPARE(RunCli(Base() + QStringList{QStringLiteral("init")}).Status, 0);
        // A list with a long text, so no write of it fits anywhere small.
        DomainList list;
        list.Row(0).Name = QStringLiteral("kept");
        list.Row(0).Ticked = false;
        list.Row(0).Whois[ComColumn] = QString(8000, u'w');
        QVERIFY(WriteWholeFile(m_dir.filePath(QStringLiteral("list.dnc")), DncFileBytes(list)));
    }

    void KeepsTheOldFile_data()
    {
        QTest::addColumn<QStringList>("args");
        const QString list = m_dir.filePath(QStringLiteral("list.dnc"));
        QTest::newRow("report") << QStringList{QStringLiteral("report")};
        QTest::newRow("log") << QStringList{QStringLiteral("log"), QStringLiteral("--format"),
                                            QStringLiteral("csv")};
        QTest::newRow("dnc check")
            << QStringList{QStringLiteral("dnc"), QStringLiteral("check"), list};
        QTest::newRow("dnc export")
            << QStringList{QStringLiteral("dnc"), QStringLiteral("export"), list};
    }
    void KeepsTheOldFile()
    {
        QFETCH(QStringList, args);
        FullFileSystem disk;
        if (const QString why = disk.Mount(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString target = disk.FilePath(QStringLiteral("out.txt"));
        const QByteArray old = "what was there before\n";
        QVERIFY(WriteWholeFile(target, old));
        // Filled only after the old file is written, so the old file is present and whole before
        // the run.
        disk.Fill();

        const CliResult run = RunCli(Base() + args + QStringList{QStringLiteral("-o"), target});
        QCOMPARE(run.Status, 1);
        QVERIFY2(run.Err.contains("No space left on device"), run.Err.constData());
        QCOMPARE(ReadWholeFile(target), old);
        // Hidden is included so that a dot-named temporary file would show; only the filler and
        // the target may be there.
        QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("out.txt")}));
    }
};

QTEST_GUILESS_MAIN(TestCliFullDisk)
#include "tst_clifulldisk.moc"
