/*
 * Exercises a Workspace's start-up and saving when data files are damaged or blocked, inside a
 * throwaway folder. init gives each test a new temporary folder with an empty data subfolder. Make
 * builds a Workspace over that folder with the shared FakeClock, and each test first plants
 * folders or cut files where data files belong, then calls Start. The StartupFile list that Start
 * returns is read by position, with 1 for the call log and 4 for the users table. The tests then
 * check what later saves write, hold or report through SaveFailed.
 */
#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "support/fakeclock.h"
#include "support/testfiles.h"
#include "support/testworkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// A call log holding `entries` entries, each with its own duration.
QByteArray LogFile(int entries)
{
    // The table is cleared first, so slots past `entries` keep their cleared contents. Entry i
    // gets 60 * (i + 1), so LogFile(3) gives 60, 120 and 180, and a test can spot the last whole
    // entry by its 180.
    auto log = std::make_unique<CallLogTable>();
    ClearCallLogTable(*log);
    for (int i = 0; i < entries; ++i) {
        log->Records[size_t(i)].LogProvider = 0;
        log->Records[size_t(i)].LogDuration = 60 * (i + 1);
    }
    log->Count = quint16(entries);
    // The bytes start with the signature and are then grown to a header plus all Capacity slots,
    // so the file size does not depend on `entries`; only the count says how many slots are in
    // use.
    QByteArray out(DataFileSignature.data(), DataFileSignature.size());
    out.resize(DataFileHeaderSize + qsizetype(rcalllog::Size) * CallLogTable::Capacity);
    // The count is stored little-endian at byte offset 6, and the two bytes at offset 8 are set to
    // zero; both sit in the header ahead of the records.
    qToLittleEndian<quint16>(log->Count, out.data() + 6);
    qToLittleEndian<quint16>(0, out.data() + 8);
    // Unused slots are serialized too, so cutting one byte off the end damages only the last,
    // unused slot.
    for (int i = 0; i < CallLogTable::Capacity; ++i) {
        log->Records[size_t(i)].ToBytes(reinterpret_cast<quint8 *>(out.data()) +
                                        DataFileHeaderSize + qsizetype(i) * rcalllog::Size);
    }
    return out;
}

} // namespace

class TestWorkspaceStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void unreadableFileIsHeldForTheRun();
    void damagedFileIsCopiedAndSalvaged();
    void failedCopyHoldsTheFile();
    void unreadableUsersStillLetTheAdministratorIn();
    void emptyUsersTableGetsTheAdministrator();
    void sessionWritesTheLogFirst();
    void oneWarningNamesEveryFile();
    void leftoverSavesAreRemoved();

private:
    Workspace &Make();
    QString DataPath(const QString &name) const
    {
        return m_dir->path() + QStringLiteral("/data/") + name;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeClock m_clock;
    std::unique_ptr<Workspace> m_work;
};

void TestWorkspaceStart::init()
{
    // The old Workspace is destroyed first, while its folder still exists; replacing m_dir
    // destroys the previous QTemporaryDir and its contents.
    m_work.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/data")));
}

Workspace &TestWorkspaceStart::Make()
{
    // Each call replaces m_work, so a reference returned by an earlier Make dangles afterwards.
    m_work = std::make_unique<Workspace>(TestEnvironment(m_dir->path()), m_clock);
    return *m_work;
}

void TestWorkspaceStart::unreadableFileIsHeldForTheRun()
{
    // A folder where Log.data should be cannot be read by anyone, root included.
    QVERIFY(QDir().mkpath(DataPath(QStringLiteral("Log.data"))));
    Workspace &work = Make();
    QSignalSpy failures(&work, &Workspace::SaveFailed);
    const auto files = work.Start();

    const StartupFile &log = files[1];
    QCOMPARE(log.Outcome, LoadOutcome::Unreadable);
    QVERIFY(log.Held);
    QVERIFY(work.IsHeld(DataFileId::CallLog));
    const QString text = DescribeStartupFile(work.Files(), log);
    QVERIFY2(text.contains(work.Files().PathOf(DataFileId::CallLog)), qPrintable(text));
    // A directory where a file is expected makes the read fail with EISDIR, and the description
    // must carry the system's text for that error next to the path.
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(EISDIR))), qPrintable(text));
    // The other files are written as on any first start.
    QVERIFY(files[0].Written);
    // An unreadable file has no bytes to copy, so no Log.bad is made, unlike in the damaged-file
    // case.
    QVERIFY(!QFileInfo::exists(DataPath(QStringLiteral("Log.bad"))));

    // Nothing is saved over it, and that is not reported again.
    QVERIFY(!work.SaveCallLog().Ok);
    // The held log is the one entry returned, but SaveFailed stays silent because the hold was
    // already reported at start, and the folder is left as it was.
    QVERIFY(work.SaveAllDataFiles().size() == 1);
    QCOMPARE(failures.count(), 0);
    QVERIFY(QFileInfo(DataPath(QStringLiteral("Log.data"))).isDir());
}

void TestWorkspaceStart::damagedFileIsCopiedAndSalvaged()
{
    // Dropping the final byte damages only the last of the Capacity slots, which LogFile left
    // unused, so all three counted entries stay whole and can be salvaged.
    const QByteArray cut = LogFile(3).chopped(1);
    QVERIFY(WriteWholeFile(DataPath(QStringLiteral("Log.data")), cut));
    Workspace &work = Make();
    const auto files = work.Start();

    const StartupFile &log = files[1];
    QCOMPARE(log.Outcome, LoadOutcome::SetAside);
    QVERIFY(!log.Held);
    // The set-aside copy keeps the damaged bytes unchanged.
    QCOMPARE(ReadWholeFile(DataPath(QStringLiteral("Log.bad"))), cut);
    // Every whole entry is there.
    QCOMPARE(work.CallLog().Count, quint16(3));
    QCOMPARE(work.CallLog().Records[2].LogDuration, 180);
    const QString text = DescribeStartupFile(work.Files(), log);
    QVERIFY2(text.contains(work.Files().PathOf(DataFileId::CallLog)), qPrintable(text));
    QVERIFY2(text.contains(work.Files().SetAsidePathOf(DataFileId::CallLog)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("3 of its 3 records")), qPrintable(text));
    // Files that loaded have nothing to tell.
    QVERIFY(DescribeStartupFile(work.Files(), files[2]).isEmpty());

    // The next save writes the salvaged entries back as a whole file.
    QVERIFY(work.SaveCallLog().Ok);
    auto back = std::make_unique<CallLogTable>();
    // A fresh load returns Loaded rather than SetAside, with the same three entries, which shows
    // the rewritten file is whole.
    QCOMPARE(work.Files().LoadCallLog(*back), LoadOutcome::Loaded);
    QCOMPARE(back->Count, quint16(3));
}

void TestWorkspaceStart::failedCopyHoldsTheFile()
{
    const QByteArray cut = LogFile(2).left(500);
    QVERIFY(WriteWholeFile(DataPath(QStringLiteral("Log.data")), cut));
    // A folder with something in it where the copy should go cannot be replaced.
    QVERIFY(QDir().mkpath(DataPath(QStringLiteral("Log.bad/inside"))));
    Workspace &work = Make();
    const auto files = work.Start();

    QCOMPARE(files[1].Outcome, LoadOutcome::SetAside);
    // The copy could not be made, so the file is held instead, and the later save must leave the
    // damaged original byte for byte.
    QVERIFY(!files[1].CopyResult.Ok);
    QVERIFY(files[1].Held);
    const QString text = DescribeStartupFile(work.Files(), files[1]);
    QVERIFY2(text.contains(work.Files().PathOf(DataFileId::CallLog)), qPrintable(text));
    work.SaveAllDataFiles();
    QCOMPARE(ReadWholeFile(DataPath(QStringLiteral("Log.data"))), cut);
}

void TestWorkspaceStart::unreadableUsersStillLetTheAdministratorIn()
{
    QVERIFY(QDir().mkpath(DataPath(QStringLiteral("Users.data"))));
    // Users are loaded here before Start, on the Workspace that Make left in m_work; the rest of
    // the test reaches it through m_work.
    const LoginUsers login = LoadLoginUsers(Make().Files(), m_clock.Today());
    QCOMPARE(login.Outcome, LoadOutcome::Unreadable);
    QVERIFY(login.AdminAdded);
    QVERIFY(HasUsableAdministrator(login.Users));
    const QString text = DescribeLoginUsers(m_work->Files(), login);
    QVERIFY2(text.contains(m_work->Files().PathOf(DataFileId::Users)), qPrintable(text));
    // The administrator is added for this run only, and the blocking folder stays in place.
    QVERIFY2(text.contains(QStringLiteral("for this run")), qPrintable(text));
    QVERIFY(QFileInfo(DataPath(QStringLiteral("Users.data"))).isDir());

    // The main window's start does the same and writes nothing over it.
    const auto files = m_work->Start();
    QVERIFY(files[4].AdminAdded);
    QVERIFY(files[4].Held);
    QVERIFY(m_work->User().IsAdmin);
}

void TestWorkspaceStart::emptyUsersTableGetsTheAdministrator()
{
    Workspace &work = Make();
    UserTable none;
    // An empty table still saves as a valid file, so the load below reports Loaded, not a damaged
    // file.
    QVERIFY(work.Files().SaveUsers(none).Ok);
    const LoginUsers login = LoadLoginUsers(work.Files(), m_clock.Today());
    QCOMPARE(login.Outcome, LoadOutcome::Loaded);
    QVERIFY(login.AdminAdded);
    UserTable stored;
    QCOMPARE(work.Files().LoadUsers(stored), LoadOutcome::Loaded);
    // The added administrator was written back, since the file now holds exactly one record.
    QCOMPARE(stored.Count, quint16(1));
    QCOMPARE(stored.Records[0].LoginName, QStringLiteral("Administrator"));
    // Nothing was lost, so nothing was set aside.
    QVERIFY(!QFileInfo::exists(DataPath(QStringLiteral("Users.bad"))));
}

void TestWorkspaceStart::sessionWritesTheLogFirst()
{
    Workspace &work = Make();
    work.Start();
    // The providers file as Start wrote it, compared byte for byte after the failed save below;
    // the changed Count would show if it were written.
    const QByteArray providersBefore = ReadWholeFile(DataPath(QStringLiteral("Providers.data")));
    // The log cannot be replaced: a folder with something in it took its place.
    QVERIFY(QFile::remove(DataPath(QStringLiteral("Log.data"))));
    QVERIFY(QDir().mkpath(DataPath(QStringLiteral("Log.data/inside"))));
    work.Providers().Count = 1;
    work.Providers().Records[0] = NewProvider(QStringLiteral("LAN"), m_clock.Today());
    QSignalSpy failures(&work, &Workspace::SaveFailed);

    const SaveResult result = work.SaveSessionFiles();
    // SaveSessionFiles stops at the log failure, names Log.data in its error and raises SaveFailed
    // once.
    QVERIFY(!result.Ok);
    QVERIFY2(result.Error.contains(QStringLiteral("Log.data")), qPrintable(result.Error));
    QCOMPARE(failures.count(), 1);
    // Totals without the entry that explains them are never written.
    QCOMPARE(ReadWholeFile(DataPath(QStringLiteral("Providers.data"))), providersBefore);
}

void TestWorkspaceStart::oneWarningNamesEveryFile()
{
    Workspace &work = Make();
    work.Start();
    const QStringList names{QStringLiteral("Providers.data"), QStringLiteral("Log.data"),
                            QStringLiteral("Tariffs.data"), QStringLiteral("Alerts.data"),
                            QStringLiteral("Users.data")};
    for (const QString &name : names) {
        QVERIFY(QFile::remove(DataPath(name)));
        QVERIFY(QDir().mkpath(DataPath(name + QStringLiteral("/inside"))));
    }
    QSignalSpy failures(&work, &Workspace::SaveFailed);
    // All five writes fail, yet one SaveFailed message names every file and contains "Could not
    // write" only once.
    QCOMPARE(work.SaveAllDataFiles().size(), 5);
    QCOMPARE(failures.count(), 1);
    const QString text = failures.first().first().toString();
    for (const QString &name : names)
        QVERIFY2(text.contains(name), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("Could not write")), 1);
}

void TestWorkspaceStart::leftoverSavesAreRemoved()
{
    const QString leftover = DataPath(QStringLiteral("Log.data.Ab12Cd"));
    const QString unrelated = DataPath(QStringLiteral("Log.data.notes"));
    // The test expects the Ab12Cd file to be removed as a leftover save, while the notes file must
    // survive.
    QVERIFY(WriteWholeFile(leftover, "cut"));
    QVERIFY(WriteWholeFile(unrelated, "mine"));
    {
        // Another instance holds the folder: its saves may be in progress.
        Workspace first(TestEnvironment(m_dir->path()), m_clock);
        first.Start();
        // The first Start, with no other instance running, removes the leftover.
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(WriteWholeFile(leftover, "cut again"));
        Workspace second(TestEnvironment(m_dir->path()), m_clock);
        second.Start();
        // The second Start runs while the first instance still holds the folder, so it leaves the
        // new leftover alone.
        QVERIFY(QFileInfo::exists(leftover));
    }
    Make().Start();
    // Once both instances are destroyed, a lone start removes the leftover again and keeps the
    // unrelated file.
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(QFileInfo::exists(unrelated));
}

QTEST_GUILESS_MAIN(TestWorkspaceStart)
#include "tst_workspacestart.moc"
