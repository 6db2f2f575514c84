// Usage.sqlite: segments and their day sums, replaced and removed segments,
// the database kept across runs, and files that cannot be used.

#include "base/calllog/usagestore.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A stamp on the whole hour given, 10 o'clock by default, so segments that only need a day share
// an hour.
CallStamp At(int year, int month, int day, int hour = 10)
{
    return CallStamp::FromDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

// Fields go in the order start, provider, user, then received and sent; the default user is the
// one the removals below name.
UsageSegment Segment(const CallStamp &start, const char *provider, quint64 rx, quint64 tx,
                     const char *user = "Administrator")
{
    return {start, QString::fromUtf8(provider), QString::fromUtf8(user), {rx, tx}};
}

// A second connection to the database that holds an exclusive lock on it
// until it goes, as another program's transaction would.
class LockHolder
{
public:
    // Takes its own connection under Name, so the store's connections are not touched. If the
    // database cannot be opened, m_locked stays false and the test's Locked check fails.
    explicit LockHolder(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(path);
        // In exclusive locking mode even readers of a WAL database wait.
        if (!db.open())
            return;
        QSqlQuery q(db);
        // The && chain stops at the first failing statement. m_locked is therefore true only when
        // the mode is set, the exclusive transaction has begun and a read has been done inside it.
        m_locked = q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) &&
                   q.exec(QStringLiteral("BEGIN EXCLUSIVE")) &&
                   q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    // The handle lives in its own block so it is gone before removeDatabase; otherwise Qt warns of
    // a connection still in use. ROLLBACK ends the transaction and lets the lock go, so the file
    // is usable again once the holder is destroyed.
    ~LockHolder()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(Name, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(Name);
    }
    bool Locked() const { return m_locked; }

private:
    // One fixed connection name: a second LockHolder alive at the same time would take over the
    // first one's connection.
    static inline const QString Name = QStringLiteral("lock-holder");
    bool m_locked = false;
};

} // namespace

// init gives each test a new temporary folder, and Path names Usage.sqlite inside it. The tests
// that need the file missing at the start rely on that.
class TestUsageStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void daysSumTheirSegments();
    void segmentWrittenAgainReplacesTheFirst();
    void removedSegmentLeavesItsDay();
    void keptAcrossRuns();
    void unusableFiles_data();
    void unusableFiles();
    void folderWithoutRoom();
    void readingChangesNothing();
    void lockedDatabaseIsLeftAlone();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString Path() const { return m_dir->filePath(QStringLiteral("Usage.sqlite")); }
};

void TestUsageStore::init()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestUsageStore::daysSumTheirSegments()
{
    UsageStore store(Path());
    QVERIFY2(store.IsOpen(), qPrintable(store.Problem()));
    QVERIFY(store.Problem().isEmpty());
    // Two Mobile segments on 1 December from different users, 1000 + 3000 received and 100 + 300
    // sent, make one day sum of 4000 and 400.
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 1, 9), "Mobile", 1000, 100)));
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 1, 18), "Mobile", 3000, 300, "Ann")));
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 1, 20), "DSL", 50, 5)));
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 2), "Mobile", 7, 1)));
    QVERIFY(store.AddSegment(Segment(At(2026, 11, 30), "Mobile", 900, 90)));

    // Days gives one entry per day and provider, ordered by day and then by provider name, so DSL
    // comes before Mobile. The 30 November segment is outside December and left out.
    const QList<DayUsage> december = store.Days(QDate(2026, 12, 1), QDate(2026, 12, 31));
    const QList<DayUsage> expected{{QDate(2026, 12, 1), QStringLiteral("DSL"), {50, 5}},
                                   {QDate(2026, 12, 1), QStringLiteral("Mobile"), {4000, 400}},
                                   {QDate(2026, 12, 2), QStringLiteral("Mobile"), {7, 1}}};
    QCOMPARE(december, expected);
    // Over November and December, Mobile alone gives 900 + 1000 + 3000 + 7 = 4907 received and 90
    // + 100 + 300 + 1 = 491 sent. DSL's 50 and 5 are not counted.
    QCOMPARE(store.Between(QDate(2026, 11, 1), QDate(2026, 12, 31), QStringLiteral("Mobile")),
             (ByteCounters{4907, 491}));
    QCOMPARE(store.Between(QDate(2026, 12, 2), QDate(2026, 12, 2)), (ByteCounters{7, 1}));
    // A segment is found by start, provider and user together: Ann's is there, while Bob at the
    // same start and provider gives an empty optional.
    QCOMPARE(
        store.SegmentVolume(At(2026, 12, 1, 18), QStringLiteral("Mobile"), QStringLiteral("Ann")),
        std::optional<ByteCounters>(ByteCounters{3000, 300}));
    QVERIFY(
        !store.SegmentVolume(At(2026, 12, 1, 18), QStringLiteral("Mobile"), QStringLiteral("Bob")));

    // Written ahead of the database file, as WAL mode does.
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("c"));
    // A connection of its own, named "c", reads the journal mode of the file the store wrote.
    check.setDatabaseName(Path());
    QVERIFY(check.open());
    QSqlQuery mode(QStringLiteral("PRAGMA journal_mode"), check);
    QVERIFY(mode.next());
    QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
    // The query is finished and the handle emptied before removeDatabase, so the connection is no
    // longer in use when it is removed.
    mode.finish();
    check.close();
    check = {};
    QSqlDatabase::removeDatabase(QStringLiteral("c"));
}

void TestUsageStore::segmentWrittenAgainReplacesTheFirst()
{
    UsageStore store(Path());
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 5), "Mobile", 100, 10)));
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 5, 12), "Mobile", 1, 1)));
    // Same start, provider and user as the first, so 100 and 10 are replaced by 250 and 20. With
    // the 12:00 segment the day holds 251 and 21, not 351 and 31.
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 5), "Mobile", 250, 20)));
    QCOMPARE(store.Between(QDate(2026, 12, 5), QDate(2026, 12, 5)), (ByteCounters{251, 21}));
}

void TestUsageStore::removedSegmentLeavesItsDay()
{
    UsageStore store(Path());
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 6, 8), "Mobile", 100, 10)));
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 6, 9), "Mobile", 40, 4)));
    QVERIFY(store.RemoveSegment(At(2026, 12, 6, 8), QStringLiteral("Mobile"),
                                QStringLiteral("Administrator")));
    // Only the 9:00 segment is left, so the day holds its 40 and 4.
    QCOMPARE(store.Between(QDate(2026, 12, 6), QDate(2026, 12, 6)), (ByteCounters{40, 4}));
    QVERIFY(store.RemoveSegment(At(2026, 12, 6, 9), QStringLiteral("Mobile"),
                                QStringLiteral("Administrator")));
    // With both segments removed, the day has no entry at all rather than a zero one.
    QVERIFY(store.Days(QDate(2026, 12, 1), QDate(2026, 12, 31)).isEmpty());
    // Gone is gone.
    QVERIFY(!store.RemoveSegment(At(2026, 12, 6, 9), QStringLiteral("Mobile"),
                                 QStringLiteral("Administrator")));

    // Several at once (a deletion of many log entries): one write, the
    // absent one passed over, each day's sum following its segments.
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 7, 8), "Mobile", 1000, 100)));
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 7, 9), "Mobile", 300, 30)));
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 8, 9), "DSL", 5, 5)));
    const QString admin = QStringLiteral("Administrator");
    // Three removals are asked and 2 are done, because nothing was written at 10:00 on 7 December.
    // What stays is the 9:00 Mobile segment; 8 December loses its only segment and leaves the
    // list.
    QCOMPARE(store.RemoveSegments({{At(2026, 12, 7, 8), QStringLiteral("Mobile"), admin},
                                   {At(2026, 12, 7, 10), QStringLiteral("Mobile"), admin},
                                   {At(2026, 12, 8, 9), QStringLiteral("DSL"), admin}}),
             2);
    QCOMPARE(store.Days(QDate(2026, 12, 1), QDate(2026, 12, 31)),
             (QList<DayUsage>{{QDate(2026, 12, 7), QStringLiteral("Mobile"), {300, 30}}}));
}

void TestUsageStore::keptAcrossRuns()
{
    {
        // The store is destroyed at the end of this block, so the second one reads what the first
        // left on disk.
        UsageStore store(Path());
        // 123456789012 is above 32 bits and must come back whole.
        QVERIFY(store.AddSegment(Segment(At(2026, 12, 7), "DSL", 123456789012, 42)));
    }
    UsageStore again(Path());
    QVERIFY(again.IsOpen());
    QVERIFY(again.Problem().isEmpty());
    QCOMPARE(again.Between(QDate(2026, 12, 7), QDate(2026, 12, 7), QStringLiteral("DSL")),
             (ByteCounters{123456789012, 42}));
}

// A file that cannot be used is kept as .bad, a new database is started and
// the user is told once; the timer's writes go on.
void TestUsageStore::unusableFiles_data()
{
    // "newer" and "foreign" are markers, not file contents: unusableFiles builds real SQLite
    // databases for them. said is text the problem must contain; it is empty when only the path
    // and the .bad name are checked.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("said");
    QTest::newRow("not a database") << QByteArray(5000, 'x') << QString();
    QTest::newRow("cut SQLite header") << QByteArray("SQLite format 3\0\x10", 18) << QString();
    QTest::newRow("newer schema") << QByteArray("newer") << QStringLiteral("newer Tollbeam");
    QTest::newRow("another program's database") << QByteArray("foreign") << QString();
}

void TestUsageStore::unusableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, said);
    // Built through a connection of its own, "w": one database has a schema table holding version
    // 99, the other a table of another kind and no schema table. The connection is closed and
    // removed before the store opens the file.
    if (content == "newer" || content == "foreign") {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w"));
        db.setDatabaseName(Path());
        QVERIFY(db.open());
        QSqlQuery q(db);
        if (content == "newer") {
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE schema (version INTEGER NOT NULL)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO schema VALUES (99)")));
        } else {
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE photos (id INTEGER)")));
        }
        q.finish();
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("w"));
    } else {
        QVERIFY(WriteWholeFile(Path(), content));
    }
    // The exact bytes before opening, to be found again in the .bad file.
    const QByteArray before = ReadWholeFile(Path());

    UsageStore store(Path());
    // The store is open, on a new database, even though the old file could not be used.
    QVERIFY2(store.IsOpen(), qPrintable(store.Problem()));
    // TakeProblem hands the message over once; the second call below gives an empty string.
    const QString problem = store.TakeProblem();
    // The message names the file with the platform's own separators, and the name it was set aside
    // under.
    QVERIFY(problem.contains(QDir::toNativeSeparators(Path())));
    QVERIFY(problem.contains(QStringLiteral("Usage.sqlite.bad")));
    if (!said.isEmpty())
        QVERIFY2(problem.contains(said), qPrintable(problem));
    QVERIFY(store.TakeProblem().isEmpty());
    // The .bad file holds exactly the old bytes: it was moved aside, not rewritten.
    QCOMPARE(ReadWholeFile(Path() + QStringLiteral(".bad")), before);
    QVERIFY(store.AddSegment(Segment(At(2026, 12, 8), "Mobile", 5, 6)));
    QCOMPARE(store.Between(QDate(2026, 12, 8), QDate(2026, 12, 8)), (ByteCounters{5, 6}));
}

// Where no database can be made (its folder is not there) the store stays
// closed and says why; its writes fail without harm.
void TestUsageStore::folderWithoutRoom()
{
    // The folder "gone" does not exist under the temporary folder.
    UsageStore store(m_dir->filePath(QStringLiteral("gone/Usage.sqlite")));
    QVERIFY(!store.IsOpen());
    QVERIFY2(store.Problem().contains(QStringLiteral("gone")), qPrintable(store.Problem()));
    QVERIFY(!store.AddSegment(Segment(At(2026, 12, 9), "Mobile", 1, 1)));
    QVERIFY(store.Days(QDate(2026, 12, 1), QDate(2026, 12, 31)).isEmpty());
    // The store does not create the missing folder.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("gone"))));
}

// A store opened for reading (the command-line reports) makes, sets aside
// and changes nothing: a missing database stays missing, an unusable one
// stays as it was, a good one is read.
void TestUsageStore::readingChangesNothing()
{
    {
        // Read-only on a missing file: the store is closed and has no problem to report.
        UsageStore missing(Path(), UsageStore::Access::ReadOnly);
        QVERIFY(!missing.IsOpen());
        QVERIFY(missing.Problem().isEmpty());
    }
    // Opening for reading did not create the file.
    QVERIFY(!QFileInfo::exists(Path()));

    QVERIFY(WriteWholeFile(Path(), QByteArray(5000, 'x')));
    {
        // Read-only on a damaged file: the store is closed with a problem, and the file is neither
        // replaced nor set aside as .bad.
        UsageStore damaged(Path(), UsageStore::Access::ReadOnly);
        QVERIFY(!damaged.IsOpen());
        QVERIFY(!damaged.Problem().isEmpty());
    }
    QCOMPARE(ReadWholeFile(Path()), QByteArray(5000, 'x'));
    QVERIFY(!QFileInfo::exists(Path() + QStringLiteral(".bad")));
    // Removed so that the writer below starts a new database.
    QVERIFY(QFile::remove(Path()));

    {
        UsageStore writer(Path());
        QVERIFY(writer.AddSegment(Segment(At(2026, 12, 7), "DSL", 70, 7)));
    }
    // The file's bytes after the writer has closed, compared again after the reader's refused
    // write.
    const QByteArray kept = ReadWholeFile(Path());
    UsageStore reader(Path(), UsageStore::Access::ReadOnly);
    QVERIFY2(reader.IsOpen(), qPrintable(reader.Problem()));
    QCOMPARE(reader.Between(QDate(2026, 12, 1), QDate(2026, 12, 31)), (ByteCounters{70, 7}));
    // A read-only store refuses to write.
    QVERIFY(!reader.AddSegment(Segment(At(2026, 12, 8), "DSL", 1, 1)));
    QCOMPARE(ReadWholeFile(Path()), kept);
}

// Another program's lock is not damage: the history is neither set aside
// nor replaced, the cause is named, reading says it could not read, and the
// next write after the lock is gone keeps everything.
void TestUsageStore::lockedDatabaseIsLeftAlone()
{
    {
        UsageStore writer(Path());
        QVERIFY(writer.AddSegment(Segment(At(2026, 12, 7), "DSL", 70, 7)));
    }
    const QByteArray before = ReadWholeFile(Path());
    {
        // Holds the lock until the end of this block.
        LockHolder other(Path());
        QVERIFY(other.Locked());
        UsageStore reader(Path(), UsageStore::Access::ReadOnly);
        // A read-only store under the lock stays closed, and its problem names the lock.
        QVERIFY(!reader.IsOpen());
        QVERIFY2(reader.Problem().contains(QStringLiteral("lock")), qPrintable(reader.Problem()));

        UsageStore store(Path());
        QVERIFY(!store.IsOpen());
        QVERIFY2(store.Problem().contains(QStringLiteral("lock")), qPrintable(store.Problem()));
        // The problem must name the lock itself, not carry the driver's generic fetch error text.
        QVERIFY(!store.Problem().contains(QStringLiteral("Unable to fetch")));
        QVERIFY(!QFileInfo::exists(Path() + QStringLiteral(".bad")));
        QVERIFY(!store.AddSegment(Segment(At(2026, 12, 8), "DSL", 1, 1)));
        // The refused write changed nothing on disk.
        QCOMPARE(ReadWholeFile(Path()), before);
    }
    // The LockHolder is gone, so a new store opens the same history. 70 + 1 received and 7 + 1
    // sent show the old segment kept beside the new one.
    UsageStore store(Path());
    QVERIFY2(store.AddSegment(Segment(At(2026, 12, 8), "DSL", 1, 1)), qPrintable(store.Problem()));
    QCOMPARE(store.Between(QDate(2026, 12, 1), QDate(2026, 12, 31)), (ByteCounters{71, 8}));
    QVERIFY(!QFileInfo::exists(Path() + QStringLiteral(".bad")));
}

// Runs the tests with a QCoreApplication; the moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestUsageStore)
#include "tst_usagestore.moc"
