// The one bounded reader of files a user names: what is not a regular file
// (a device, a pipe nobody writes, a link to either, a folder) is refused at
// once, the cap counts the bytes read; and the commands that read bookmark
// and domain list files refuse such files instead of reading forever.

#include "base/core/fileread.h"
#include "support/clirunner.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Where each kind of thing lives below `dir`.
QString Place(const QTemporaryDir &dir, const QString &kind)
{
    // "device" is the system's /dev/zero, an endless source of bytes. Every other kind names an
    // entry below dir, and "missing" is never created.
    if (kind == u"device")
        return QStringLiteral("/dev/zero");
    if (kind == u"missing")
        return dir.filePath(QStringLiteral("missing"));
    return dir.filePath(kind);
}

// Makes a 1000-byte regular file, a fifo with no writer, links to /dev/zero and to the fifo, and a
// folder. The && chain stops at the first failure, so false means the setup is incomplete.
bool MakeThings(const QTemporaryDir &dir)
{
    return WriteWholeFile(dir.filePath(QStringLiteral("file")), QByteArray(1000, 'x')) &&
           ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) ==
               0 &&
           QFile::link(QStringLiteral("/dev/zero"),
                       dir.filePath(QStringLiteral("link-to-device"))) &&
           QFile::link(dir.filePath(QStringLiteral("fifo")),
                       dir.filePath(QStringLiteral("link-to-fifo"))) &&
           QDir().mkpath(dir.filePath(QStringLiteral("folder")));
}

} // namespace

class TestFileRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<FileRead::Outcome>("outcome");
        // With a 1000-byte file, a cap of 1000 reads it and 999 gives TooLarge, so a file exactly
        // at the cap is allowed.
        QTest::newRow("regular file")
            << QStringLiteral("file") << qint64(1000) << FileRead::Outcome::Read;
        QTest::newRow("one byte over the cap")
            << QStringLiteral("file") << qint64(999) << FileRead::Outcome::TooLarge;
        QTest::newRow("missing") << QStringLiteral("missing") << qint64(1000)
                                 << FileRead::Outcome::Missing;
        QTest::newRow("folder") << QStringLiteral("folder") << qint64(1000)
                                << FileRead::Outcome::NotAFile;
        // The cap is 1 << 30 bytes here, so the refusal cannot come from the cap; only the kind
        // check can stop an endless read.
        QTest::newRow("device") << QStringLiteral("device") << qint64(1 << 30)
                                << FileRead::Outcome::NotAFile;
        // A plain blocking open of a fifo for reading would wait for a writer that never comes, so
        // this row must come back as NotAFile.
        QTest::newRow("pipe nobody writes")
            << QStringLiteral("fifo") << qint64(1000) << FileRead::Outcome::NotAFile;
        QTest::newRow("link to a device")
            << QStringLiteral("link-to-device") << qint64(1 << 30) << FileRead::Outcome::NotAFile;
        QTest::newRow("link to a pipe")
            << QStringLiteral("link-to-fifo") << qint64(1000) << FileRead::Outcome::NotAFile;
    }
    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, cap);
        QFETCH(FileRead::Outcome, outcome);
        QTemporaryDir dir;
        QVERIFY(MakeThings(dir));
        const FileRead r = ReadRegularFile(Place(dir, kind), cap);
        QCOMPARE(r.Result, outcome);
        // Bytes is filled only on Read, and Error is empty only on Read. A TooLarge file, for
        // example, returns no bytes at all.
        QCOMPARE(r.Bytes.size(), outcome == FileRead::Outcome::Read ? 1000 : 0);
        QCOMPARE(r.Error.isEmpty(), outcome == FileRead::Outcome::Read);
    }

    // The commands refuse such a file with a message and exit 2, at once.
    void commands_data()
    {
        // Each list holds a "%1" that commands() replaces with the path of the thing.
        QTest::addColumn<QStringList>("args"); // %1: the thing
        QTest::addColumn<QString>("kind");
        const QStringList dump{QStringLiteral("bookmarks"), QStringLiteral("dump"),
                               QStringLiteral("%1")};
        const QStringList dnc{QStringLiteral("dnc"), QStringLiteral("export"),
                              QStringLiteral("%1")};
        QTest::newRow("bookmarks dump /dev/zero") << dump << QStringLiteral("device");
        QTest::newRow("bookmarks dump a pipe") << dump << QStringLiteral("fifo");
        QTest::newRow("bookmarks dump a link to /dev/zero")
            << dump << QStringLiteral("link-to-device");
        QTest::newRow("dnc export /dev/zero") << dnc << QStringLiteral("device");
        // This row uses the link to the fifo, so the commands must follow links before deciding.
        QTest::newRow("dnc export a pipe") << dnc << QStringLiteral("link-to-fifo");
    }
    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(MakeThings(dir));
        args.replaceInStrings(QStringLiteral("%1"), Place(dir, kind));
        // Each run gets its own data folder inside the temporary dir.
        const CliResult r = RunCli(
            QStringList{QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("data"))} + args);
        // On failure, the message shows the exit status and the error output.
        QVERIFY2(r.Status == 2,
                 qPrintable(QString::number(r.Status) + u' ' + QString::fromUtf8(r.Err)));
        QVERIFY2(r.Err.contains("not a regular file"), r.Err.constData());
        // A refused file produces nothing on standard output.
        QVERIFY(r.Out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileRead)
#include "tst_fileread.moc"
