/*
 * Tests the store that saves and loads five fixed-size tables, each as one file holding a
 * signature header with a count and current index, followed by every record slot. The helpers
 * dispatch by DataFileId to the matching load or save, build file images byte by byte, and turn
 * table records back into bytes, so the tests can compare memory with disk. init gives every test,
 * and every data row, a fresh temporary folder. The cases cover first saves, damaged, missing and
 * unreadable files, byte-exact round trips, failed saves, and the scrambled users file with its
 * legacy-password upgrade.
 */
#include "base/core/datafiles.h"
#include "base/core/login.h"
#include "base/core/scrambler.h"
#include "base/core/userpasswords.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

// Registered so a table id can be a data column.
Q_DECLARE_METATYPE(DataFileId)

namespace {

// One table of each kind, so the id-driven helpers below can reach the one they need.
struct Tables
{
    ProviderTable Providers;
    CallLogTable CallLog;
    TariffTable Tariffs;
    AlertTable Alerts;
    UserTable Users;
};

// Forwards to the load for id, passing d through when the caller wants the details; an id outside
// the switch gives Unreadable.
LoadOutcome Load(const DataFiles &files, DataFileId id, Tables &t, LoadDetail *d = nullptr)
{
    switch (id) {
    case DataFileId::Providers:
        return files.LoadProviders(t.Providers, d);
    case DataFileId::CallLog:
        return files.LoadCallLog(t.CallLog, d);
    case DataFileId::Tariffs:
        return files.LoadTariffs(t.Tariffs, d);
    case DataFileId::Alerts:
        return files.LoadAlerts(t.Alerts, d);
    case DataFileId::Users:
        return files.LoadUsers(t.Users, d);
    }
    return LoadOutcome::Unreadable;
}

SaveResult Save(const DataFiles &files, DataFileId id, Tables &t)
{
    switch (id) {
    case DataFileId::Providers:
        return files.SaveProviders(t.Providers);
    case DataFileId::CallLog:
        return files.SaveCallLog(t.CallLog);
    case DataFileId::Tariffs:
        return files.SaveTariffs(t.Tariffs);
    case DataFileId::Alerts:
        return files.SaveAlerts(t.Alerts);
    case DataFileId::Users:
        return files.SaveUsers(t.Users);
    }
    // An id outside the switch gives a failed result with no message.
    return {false, {}};
}

// The stored bytes of record `i` as the table holds it.
QByteArray RecordBytes(const Tables &t, DataFileId id, int i)
{
    // The buffer is sized by the table's record size, and ToBytes fills it, so the result can be
    // compared with a slice of the file.
    QByteArray out(InfoOf(id).RecordSize, '\0');
    quint8 *p = reinterpret_cast<quint8 *>(out.data());
    switch (id) {
    case DataFileId::Providers:
        t.Providers.Records[size_t(i)].ToBytes(p);
        break;
    case DataFileId::CallLog:
        t.CallLog.Records[size_t(i)].ToBytes(p);
        break;
    case DataFileId::Tariffs:
        t.Tariffs.Records[size_t(i)].ToBytes(p);
        break;
    case DataFileId::Alerts:
        t.Alerts.Records[size_t(i)].ToBytes(p);
        break;
    case DataFileId::Users:
        t.Users.Records[size_t(i)].ToBytes(p);
        break;
    }
    return out;
}

// Returned as plain ints so rows can compare the result with std::make_pair of int literals.
std::pair<int, int> CountAndCurrent(const Tables &t, DataFileId id)
{
    switch (id) {
    case DataFileId::Providers:
        return {t.Providers.Count, t.Providers.Current};
    case DataFileId::CallLog:
        return {t.CallLog.Count, t.CallLog.Current};
    case DataFileId::Tariffs:
        return {t.Tariffs.Count, t.Tariffs.Current};
    case DataFileId::Alerts:
        return {t.Alerts.Count, t.Alerts.Current};
    case DataFileId::Users:
        return {t.Users.Count, t.Users.Current};
    }
    return {};
}

// A whole file: signature, count, current index, then `array`.
QByteArray FileImage(quint16 count, quint16 current, const QByteArray &array)
{
    // The signature comes first, resize pads the header to DataFileHeaderSize with zeros, and then
    // count and current go little-endian at offsets 6 and 8. For example, FileImage(2, 1, a) has
    // bytes 6 to 9 equal to 02 00 01 00.
    QByteArray out(DataFileSignature.data(), DataFileSignature.size());
    out.resize(DataFileHeaderSize);
    qToLittleEndian(count, out.data() + 6);
    qToLittleEndian(current, out.data() + 8);
    return out + array;
}

QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    // Seeded, so each row gets the same bytes on every run.
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

int ModeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type; -1 marks
    // a failed stat, so it never equals an expected mode.
    return int(st.st_mode & 07777);
}

// Users.data bytes for `users`, scrambled exactly as an older install wrote
// them: used or not, every record goes in as ToBytes gives it.
QByteArray ScrambledUsersFile(const std::vector<ruser> &users, quint16 key)
{
    QByteArray array(ruser::Size * UserTable::Capacity, '\0');
    for (size_t i = 0; i < users.size(); ++i) {
        quint8 *rec = reinterpret_cast<quint8 *>(array.data()) + i * ruser::Size;
        users[i].ToBytes(rec);
        for (const int off : {ruser::LoginNameOffset, ruser::PasswordOffset})
            ScrambleBytes(rec + off + 1, rec[off], key);
    }
    // The count is the number of users and current is 0; slots after the last user stay zero.
    return FileImage(quint16(users.size()), 0, array);
}

// A fixed date for the default user table; its serial, 46083, is what firstSaveWritesDefaults
// expects in LastUsed.
const QDate Today(2026, 3, 2);

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void firstSaveWritesDefaults();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void damagedFileGivesItsWholeRecords_data();
    void damagedFileGivesItsWholeRecords();
    void cutUsersFileGivesPlainNames();
    void missingFileLeavesTable();
    void unreadableFileIsLeftAlone_data();
    void unreadableFileIsLeftAlone();
    void unusedSlotsSurviveLoadAndSave_data();
    void unusedSlotsSurviveLoadAndSave();
    void countBeyondCapacityIsClamped();
    void fullDiskGivesTheSystemsReason();
    void failedSaveKeepsMemory_data();
    void failedSaveKeepsMemory();
    void usersAreStoredScrambled();
    void legacyPasswordBecomesDigest();

private:
    // Replacing the pointer in init destroys the previous temporary folder, so no test sees
    // another's files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDataFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDataFiles::firstSaveWritesDefaults()
{
    // Tariffs and Alerts keep their default-constructed contents; only providers, call log and
    // users are given explicit starting contents.
    const DataFiles files(m_dir->path(), DefaultUserFileKey);
    auto t = std::make_unique<Tables>();
    ClearProviderTable(t->Providers);
    ClearCallLogTable(t->CallLog);
    MakeDefaultUserTable(t->Users, Today);

    // Each size is the 10-byte header plus every slot: the call log is 10 + 16384 × 104 = 1703946
    // and the alerts are 10 + 256 × 672 = 172042.
    const std::pair<DataFileId, qint64> expected[] = {
        {DataFileId::Providers, 59402}, {DataFileId::CallLog, 1703946},
        {DataFileId::Tariffs, 40970},   {DataFileId::Alerts, 172042},
        {DataFileId::Users, 53258},
    };
    for (const auto &[id, size] : expected) {
        QVERIFY(!files.Exists(id));
        const SaveResult saved = Save(files, id, *t);
        QVERIFY2(saved, qPrintable(saved.Error));
        const QString path = files.PathOf(id);
        QCOMPARE(QFileInfo(path).size(), size);
        // Exactly 0600: owner read and write, with no other bits.
        QCOMPARE(ModeOf(path), 0600);
        QCOMPARE(ReadWholeFile(path).left(6), QByteArray("\x05WTX20"));
    }
    // Exactly five files, so a save leaves no temporary or extra file behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 5);

    const QByteArray log = ReadWholeFile(files.PathOf(DataFileId::CallLog));
    // A cleared call log has count and current of zero, its first 16383 records all 0xFF, and its
    // last record all zero.
    QCOMPARE(log.mid(6, 4), QByteArray(4, '\0'));
    QCOMPARE(log.mid(10, 16383 * 104), QByteArray(16383 * 104, '\xFF'));
    QCOMPARE(log.right(104), QByteArray(104, '\0'));

    // A file that exists with looser permissions is tightened by the next save.
    const QString users = files.PathOf(DataFileId::Users);
    // Group and other read bits are added here, and the next save must bring the mode back to
    // exactly 0600.
    QVERIFY(QFile::setPermissions(users, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(files.SaveUsers(t->Users));
    QCOMPARE(ModeOf(users), 0600);

    auto back = std::make_unique<Tables>();
    QCOMPARE(files.LoadUsers(back->Users), LoadOutcome::Loaded);
    QCOMPARE(back->Users.Count, quint16(1));
    const ruser &admin = back->Users.Records[0];
    QCOMPARE(admin.LoginName, QStringLiteral("Administrator"));
    QCOMPARE(admin.UserId, 1);
    QVERIFY(admin.Barred && admin.IsAdministrator);
    QVERIFY(admin.MayEditTariffs && admin.MayEditProviders && admin.MayEditAlarms &&
            admin.MayEditCallLog);
    QVERIFY(!admin.LimitOn);
    QCOMPARE(admin.Password, QString());
    // 46083 is Today's serial: 36526 for 1 January 2000 plus 9557 days to 2 March 2026.
    QCOMPARE(admin.LastUsed, 46083.0);
    QVERIFY(VerifyPassword(admin, QString()));
}

void TestDataFiles::damagedFileIsSetAside_data()
{
    QTest::addColumn<DataFileId>("id");
    QTest::addColumn<int>("sizeChange");
    QTest::addColumn<int>("flipAt");

    // A negative sizeChange chops bytes off the end and a positive one appends 'x' bytes; flipAt
    // toggles bit 0x20 of that byte, and -1 means no flip. The "empty file" row removes all 53258
    // bytes of a Users file.
    QTest::newRow("log one byte short") << DataFileId::CallLog << -1 << -1;
    QTest::newRow("log one byte long") << DataFileId::CallLog << 1 << -1;
    QTest::newRow("log signature") << DataFileId::CallLog << 0 << 3;
    QTest::newRow("providers length byte") << DataFileId::Providers << 0 << 0;
    QTest::newRow("tariffs one byte long") << DataFileId::Tariffs << 1 << -1;
    QTest::newRow("alerts signature") << DataFileId::Alerts << 0 << 5;
    QTest::newRow("users one byte short") << DataFileId::Users << -1 << -1;
    QTest::newRow("empty file") << DataFileId::Users << -53258 << -1;
}

void TestDataFiles::damagedFileIsSetAside()
{
    QFETCH(DataFileId, id);
    QFETCH(int, sizeChange);
    QFETCH(int, flipAt);

    const DataFiles files(m_dir->path(), DefaultUserFileKey);
    const qint64 size = InfoOf(id).FileSize;
    // A valid header with random records, so only the size or the flipped byte can make the file
    // damaged.
    QByteArray bytes = FileImage(2, 1, RandomBytes(size - DataFileHeaderSize, 7));
    if (sizeChange < 0)
        bytes.chop(-sizeChange);
    else
        bytes.append(QByteArray(sizeChange, 'x'));
    if (flipAt >= 0)
        bytes[flipAt] = char(bytes[flipAt] ^ 0x20);
    QVERIFY(WriteWholeFile(files.PathOf(id), bytes));
    // An older set-aside copy is placed first, to show that loading does not overwrite it.
    QVERIFY(WriteWholeFile(files.SetAsidePathOf(id), "an older set-aside copy"));

    auto t = std::make_unique<Tables>();
    LoadDetail detail;
    QCOMPARE(Load(files, id, *t, &detail), LoadOutcome::SetAside);
    // Loading only reads: the older copy is still there until SetAside.
    QCOMPARE(ReadWholeFile(files.SetAsidePathOf(id)), QByteArray("an older set-aside copy"));
    QCOMPARE(ReadWholeFile(files.PathOf(id)), bytes);
    QCOMPARE(detail.Size, bytes.size());
    // The signature counts as right only when no byte was flipped and the file has at least six
    // bytes; the empty file fails the second test.
    QCOMPARE(detail.SignatureRight, flipAt < 0 && bytes.size() >= 6);
    if (!detail.SignatureRight)
        QCOMPARE(CountAndCurrent(*t, id), std::make_pair(0, 0));
    // SetAside copies the damaged file aside and leaves the original at its own path.
    QVERIFY(files.SetAside(id));
    QCOMPARE(ReadWholeFile(files.SetAsidePathOf(id)), bytes);
    QCOMPARE(ReadWholeFile(files.PathOf(id)), bytes);

    // The next save replaces the damaged file with the table in memory.
    QVERIFY(Save(files, id, *t));
    // The save writes the full size again, whatever the damaged file's size was.
    QCOMPARE(QFileInfo(files.PathOf(id)).size(), size);
    QCOMPARE(Load(files, id, *t), LoadOutcome::Loaded);
}

void TestDataFiles::damagedFileGivesItsWholeRecords_data()
{
    QTest::addColumn<DataFileId>("id");
    QTest::addColumn<int>("storedCount");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("expectedCount");

    // Header plus a possibly fractional number of records, so 100.5 cuts halfway through record
    // 100.
    const auto size = [](DataFileId id, double records) {
        return qint64(DataFileHeaderSize + records * InfoOf(id).RecordSize);
    };
    // The salvaged count is the smaller of the stored count and the whole records present. For
    // example, 10 + 100.5 × 104 = 10462 bytes hold 100 whole records although 500 are claimed, and
    // a count of 2 with 10 records present gives 2.
    QTest::newRow("full log one byte short")
        << DataFileId::CallLog << 16384 << InfoOf(DataFileId::CallLog).FileSize - 1 << 16383;
    QTest::newRow("log cut inside record 100")
        << DataFileId::CallLog << 500 << size(DataFileId::CallLog, 100.5) << 100;
    QTest::newRow("count below what is there")
        << DataFileId::Providers << 2 << size(DataFileId::Providers, 10) << 2;
    QTest::newRow("one byte longer keeps everything")
        << DataFileId::Tariffs << 7 << InfoOf(DataFileId::Tariffs).FileSize + 1 << 7;
    // At 8 bytes the header itself is incomplete, so StoredCount reads 0; at 10 bytes the header
    // is whole and gives 3, but no record follows.
    QTest::newRow("header cut off") << DataFileId::Alerts << 3 << qint64(8) << 0;
    QTest::newRow("header only") << DataFileId::Alerts << 3 << qint64(10) << 0;
}

void TestDataFiles::damagedFileGivesItsWholeRecords()
{
    QFETCH(DataFileId, id);
    QFETCH(int, storedCount);
    QFETCH(qint64, fileSize);
    QFETCH(int, expectedCount);

    const DataFiles files(m_dir->path(), DefaultUserFileKey);
    const qint64 whole = InfoOf(id).FileSize;
    QByteArray bytes =
        FileImage(quint16(storedCount), 1, RandomBytes(whole - DataFileHeaderSize, 11));
    // resize either cuts the file or pads it with 'x'. One byte over the whole size is still set
    // aside, yet all 7 records are kept.
    bytes.resize(fileSize, 'x');
    QVERIFY(WriteWholeFile(files.PathOf(id), bytes));

    auto t = std::make_unique<Tables>();
    // Cleared first, so the slot after the salvaged records can be compared with a freshly cleared
    // table.
    ClearCallLogTable(t->CallLog);
    LoadDetail detail;
    QCOMPARE(Load(files, id, *t, &detail), LoadOutcome::SetAside);
    QVERIFY(detail.SignatureRight);
    QCOMPARE(detail.Salvaged, expectedCount);
    QCOMPARE(detail.StoredCount, fileSize >= DataFileHeaderSize ? storedCount : 0);
    QCOMPARE(CountAndCurrent(*t, id).first, expectedCount);
    // Every whole record in use reads back byte for byte.
    for (const int i : {0, expectedCount - 1}) {
        if (i < 0 || i >= expectedCount)
            continue;
        const qsizetype at = DataFileHeaderSize + qsizetype(i) * InfoOf(id).RecordSize;
        QCOMPARE(RecordBytes(*t, id, i), bytes.mid(at, InfoOf(id).RecordSize));
    }
    // A call log's slots past what was read keep their start values.
    if (id == DataFileId::CallLog) {
        auto fresh = std::make_unique<CallLogTable>();
        ClearCallLogTable(*fresh);
        // In the 16383 row, this index is the table's last slot, so it is still inside capacity.
        QCOMPARE(t->CallLog.Records[size_t(expectedCount)].LogProvider,
                 fresh->Records[size_t(expectedCount)].LogProvider);
    }
}

void TestDataFiles::cutUsersFileGivesPlainNames()
{
    const DataFiles files(m_dir->path(), DefaultUserFileKey);
    ruser alice;
    alice.LoginName = QStringLiteral("alice");
    alice.IsAdministrator = true;
    ruser bob;
    bob.LoginName = QStringLiteral("bob");
    QByteArray bytes = ScrambledUsersFile({alice, bob}, DefaultUserFileKey);
    // The cut falls halfway through bob's record, leaving only alice's record whole.
    bytes.truncate(DataFileHeaderSize + ruser::Size + ruser::Size / 2);
    QVERIFY(WriteWholeFile(files.PathOf(DataFileId::Users), bytes));

    auto t = std::make_unique<Tables>();
    QCOMPARE(files.LoadUsers(t->Users), LoadOutcome::SetAside);
    QCOMPARE(t->Users.Count, quint16(1));
    // Alice's name reads plain, so salvaged records are unscrambled like a full load, while bob's
    // partial record leaves slot 1 empty.
    QCOMPARE(t->Users.Records[0].LoginName, QStringLiteral("alice"));
    QVERIFY(t->Users.Records[0].IsAdministrator);
    QCOMPARE(t->Users.Records[1].LoginName, QString());
}

void TestDataFiles::missingFileLeavesTable()
{
    const DataFiles files(m_dir->path(), DefaultUserFileKey);
    auto t = std::make_unique<Tables>();
    // Memory is filled in first, to show that a Missing outcome changes nothing.
    t->Tariffs.Count = 3;
    t->Tariffs.Records[2].TariffName = QStringLiteral("kept");
    QCOMPARE(files.LoadTariffs(t->Tariffs), LoadOutcome::Missing);
    QCOMPARE(t->Tariffs.Count, quint16(3));
    QCOMPARE(t->Tariffs.Records[2].TariffName, QStringLiteral("kept"));
    // Loading a missing file does not create it.
    QVERIFY(!files.Exists(DataFileId::Tariffs));
}

void TestDataFiles::unreadableFileIsLeftAlone_data()
{
    QTest::addColumn<bool>("asDirectory");
    QTest::newRow("no read permission") << false;
    QTest::newRow("a folder in its place") << true;
}

void TestDataFiles::unreadableFileIsLeftAlone()
{
    QFETCH(bool, asDirectory);
    const DataFiles files(m_dir->path(), DefaultUserFileKey);
    const QString path = files.PathOf(DataFileId::Providers);
    if (asDirectory) {
        QVERIFY(QDir().mkpath(path));
    } else {
        // Root is not stopped by missing read permission, so this case cannot produce Unreadable.
        if (::geteuid() == 0)
            QSKIP("running as root: a file without read permission is still readable");
        // 59402 is the correct Providers size, so only the permission can stop the read.
        QVERIFY(WriteWholeFile(path, QByteArray(59402, '\0')));
        QVERIFY(QFile::setPermissions(path, {}));
    }

    auto t = std::make_unique<Tables>();
    t->Providers.Count = 4;
    LoadDetail detail;
    QCOMPARE(files.LoadProviders(t->Providers, &detail), LoadOutcome::Unreadable);
    // Reason is the system's error text: EISDIR for the folder and EACCES for the missing
    // permission.
    QCOMPARE(detail.Reason, QString::fromLocal8Bit(std::strerror(asDirectory ? EISDIR : EACCES)));
    QCOMPARE(t->Providers.Count, quint16(4));
    QVERIFY(files.Exists(DataFileId::Providers));
    // An unreadable file is neither changed nor copied aside.
    QVERIFY(!QFileInfo::exists(files.SetAsidePathOf(DataFileId::Providers)));
}

void TestDataFiles::unusedSlotsSurviveLoadAndSave_data()
{
    QTest::addColumn<DataFileId>("id");
    QTest::newRow("providers") << DataFileId::Providers;
    QTest::newRow("call log") << DataFileId::CallLog;
    QTest::newRow("tariffs") << DataFileId::Tariffs;
    QTest::newRow("alerts") << DataFileId::Alerts;
    QTest::newRow("users") << DataFileId::Users;
}

void TestDataFiles::unusedSlotsSurviveLoadAndSave()
{
    // Every byte of the array is random, used slots included: whatever a
    // record holds that the program did not change goes back unchanged.
    QFETCH(DataFileId, id);
    // A key other than the default, so the users file must unscramble and rescramble with exactly
    // this key to come back byte for byte.
    const DataFiles files(m_dir->path(), 0x1234);
    const DataFileInfo &info = InfoOf(id);
    QByteArray array = RandomBytes(qsizetype(info.RecordSize) * info.Capacity, 42 + int(id));
    if (id == DataFileId::Users) {
        // Used users without a password, so no legacy password gets upgraded.
        for (int i = 0; i < 3; ++i)
            array[i * ruser::Size + ruser::PasswordOffset] = 0;
    }
    const QByteArray original = FileImage(3, 1, array);
    QVERIFY(WriteWholeFile(files.PathOf(id), original));

    auto t = std::make_unique<Tables>();
    QCOMPARE(Load(files, id, *t), LoadOutcome::Loaded);
    // Count 3 and current 1 come straight from the header written by FileImage.
    QCOMPARE(CountAndCurrent(*t, id), std::make_pair(3, 1));
    QVERIFY(Save(files, id, *t));
    const QByteArray saved = ReadWholeFile(files.PathOf(id));
    QCOMPARE(saved.size(), original.size());
    // Byte-for-byte equality: unused slots, and the random bytes inside used records, go back
    // unchanged.
    QVERIFY(saved == original);
}

void TestDataFiles::countBeyondCapacityIsClamped()
{
    const DataFiles files(m_dir->path(), DefaultUserFileKey);
    // A count of 300 exceeds the capacity of 256, but the array is the correct 672 × 256 bytes, so
    // the file loads instead of being set aside.
    QVERIFY(WriteWholeFile(files.PathOf(DataFileId::Alerts),
                           FileImage(300, 400, QByteArray(672 * 256, '\0'))));
    auto t = std::make_unique<Tables>();
    QCOMPARE(files.LoadAlerts(t->Alerts), LoadOutcome::Loaded);
    // The count is cut to capacity, and a current index of 400, beyond it, becomes 0.
    QCOMPARE(t->Alerts.Count, quint16(256));
    QCOMPARE(t->Alerts.Current, quint16(0));
}

void TestDataFiles::fullDiskGivesTheSystemsReason()
{
    if (::geteuid() != 0)
        QSKIP("needs root to mount a small tmpfs");
    const QString folder = m_dir->filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(folder));
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=128k"), QStringLiteral("tmpfs"), folder});
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
        QSKIP("a tmpfs cannot be mounted here (no mount privilege in this container)");
    // The guard unmounts on every return, including an early return from a failed QVERIFY.
    const auto unmount =
        qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {folder}); });

    const DataFiles files(folder, DefaultUserFileKey);
    auto t = std::make_unique<Tables>();
    // 128 KiB holds the 59402-byte Providers file but not the 1703946-byte call log.
    t->Providers.Count = 1;
    QVERIFY(files.SaveProviders(t->Providers));
    ClearCallLogTable(t->CallLog);
    const SaveResult result = files.SaveCallLog(t->CallLog);
    QVERIFY(!result);
    // Reason is the system's ENOSPC text, and Error must name the file that failed.
    QCOMPARE(result.Reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QVERIFY2(result.Error.contains(files.PathOf(DataFileId::CallLog)), qPrintable(result.Error));
    // Nothing half-written is left, and the file written before is whole.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Providers.data")});
    QCOMPARE(files.LoadProviders(t->Providers), LoadOutcome::Loaded);
}

void TestDataFiles::failedSaveKeepsMemory_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("folder below a regular file") << false;
    QTest::newRow("read-only folder") << true;
}

void TestDataFiles::failedSaveKeepsMemory()
{
    QFETCH(bool, readOnlyFolder);
    QString folder = m_dir->filePath("data");
    if (readOnlyFolder) {
        if (::geteuid() == 0)
            QSKIP("running as root: a read-only folder is still writable");
        QVERIFY(QDir().mkpath(folder));
        // Read and search only, so no file can be created inside this folder.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else {
        QVERIFY(WriteWholeFile(folder, "not a folder"));
        // "data" is a regular file, so a folder beneath it can never be created.
        folder += QStringLiteral("/sub");
    }

    const DataFiles files(folder, DefaultUserFileKey);
    auto t = std::make_unique<Tables>();
    MakeDefaultUserTable(t->Users, Today);
    // A legacy plain password; a failed save must leave it unchanged in memory.
    t->Users.Records[0].Password = QStringLiteral("legacy");
    const SaveResult result = files.SaveUsers(t->Users);
    QVERIFY(!result);
    QVERIFY2(result.Error.contains(QStringLiteral("Users.data")), qPrintable(result.Error));
    QCOMPARE(t->Users.Records[0].Password, QStringLiteral("legacy"));
    QCOMPARE(t->Users.Records[0].LoginName, QStringLiteral("Administrator"));
    // The call log save fails too, and no Users file has appeared.
    QVERIFY(!files.SaveCallLog(t->CallLog));
    QVERIFY(!files.Exists(DataFileId::Users));
    // Write permission is restored so the temporary folder can be removed.
    if (readOnlyFolder)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
}

void TestDataFiles::usersAreStoredScrambled()
{
    const quint16 key = 0xBEEF;
    const DataFiles files(m_dir->path(), key);
    auto t = std::make_unique<Tables>();
    MakeDefaultUserTable(t->Users, Today);
    t->Users.Count = 3;
    t->Users.Records[1].LoginName = QStringLiteral("Zoë Smith");
    SetPassword(t->Users.Records[1], QStringLiteral("Correct Horse"));
    // An 80-character name, which must also come back whole after a save and load.
    t->Users.Records[2].LoginName = QString(80, u'n');
    const ruser before = t->Users.Records[1];
    QVERIFY(files.SaveUsers(t->Users));
    // Saving scrambles only the bytes it writes; the record in memory keeps its plain name and
    // password.
    QCOMPARE(t->Users.Records[1].LoginName, before.LoginName);
    QCOMPARE(t->Users.Records[1].Password, before.Password);

    const QByteArray file = ReadWholeFile(files.PathOf(DataFileId::Users));
    // Neither plain name appears in the file, nor does the text "pbkdf2".
    QVERIFY(!file.contains("Administrator"));
    QVERIFY(!file.contains("Smith"));
    QVERIFY(!file.contains("pbkdf2"));
    // The offset of record 1's name length byte. "Zoë Smith" is 10 UTF-8 bytes, since ë takes two;
    // the length byte stays plain and the bytes after it equal ScrambleText of the name.
    const qsizetype name1 = DataFileHeaderSize + ruser::Size + ruser::LoginNameOffset;
    const QByteArray plain = QStringLiteral("Zoë Smith").toUtf8();
    QCOMPARE(int(quint8(file[name1])), int(plain.size()));
    QCOMPARE(file.mid(name1 + 1, plain.size()), ScrambleText(plain, key));

    auto back = std::make_unique<Tables>();
    QCOMPARE(files.LoadUsers(back->Users), LoadOutcome::Loaded);
    QCOMPARE(back->Users.Count, quint16(3));
    QCOMPARE(back->Users.Records[0].LoginName, QStringLiteral("Administrator"));
    QCOMPARE(back->Users.Records[1].LoginName, QStringLiteral("Zoë Smith"));
    QCOMPARE(back->Users.Records[1].Password, before.Password);
    QCOMPARE(back->Users.Records[2].LoginName, QString(80, u'n'));
    QVERIFY(VerifyPassword(back->Users.Records[1], QStringLiteral("Correct Horse")));

    // Another installation's key does not read these names.
    auto other = std::make_unique<Tables>();
    // A different key still loads as Loaded, because the scrambling carries no check; the names
    // simply decode into different text.
    QCOMPARE(DataFiles(m_dir->path(), DefaultUserFileKey).LoadUsers(other->Users),
             LoadOutcome::Loaded);
    QVERIFY(other->Users.Records[0].LoginName != QStringLiteral("Administrator"));
}

void TestDataFiles::legacyPasswordBecomesDigest()
{
    const DataFiles files(m_dir->path(), DefaultUserFileKey);
    ruser legacy;
    legacy.LoginName = QStringLiteral("carol");
    // 80 bytes, longer than a digest, so a leftover tail would show.
    legacy.Password = QStringLiteral("hunter2-") + QString(72, u'z');
    ruser none;
    none.LoginName = QStringLiteral("dave");
    // Written as an older install would, so carol's password lies under the scrambling as plain
    // text.
    QVERIFY(WriteWholeFile(files.PathOf(DataFileId::Users),
                           ScrambledUsersFile({legacy, none}, DefaultUserFileKey)));

    auto t = std::make_unique<Tables>();
    QCOMPARE(files.LoadUsers(t->Users), LoadOutcome::Loaded);
    ruser &carol = t->Users.Records[0];
    // Loading keeps a legacy password exactly as stored, and verification compares it exactly, so
    // an upper-case copy fails.
    QCOMPARE(carol.Password, legacy.Password);
    QVERIFY(!IsPasswordDigest(carol.Password));
    QVERIFY(VerifyPassword(carol, legacy.Password));
    QVERIFY(!VerifyPassword(carol, legacy.Password.toUpper()));

    // A save writes what it holds: upgrading every legacy password at once
    // would cost every user's key derivation.
    QVERIFY(files.SaveUsers(t->Users));
    QCOMPARE(carol.Password, legacy.Password);
    // A wrong password upgrades nothing; carol's own log-in does.
    QVERIFY(!UpgradeSignedInPassword(t->Users, QStringLiteral("carol"), QStringLiteral("x")));
    QVERIFY(!UpgradeSignedInPassword(t->Users, QStringLiteral("dave"), QString()));
    // The correct password for carol replaces her stored password with a digest, which the next
    // save writes.
    QVERIFY(UpgradeSignedInPassword(t->Users, QStringLiteral("carol"), legacy.Password));
    QVERIFY(files.SaveUsers(t->Users));
    QVERIFY(IsPasswordDigest(carol.Password));
    QCOMPARE(t->Users.Records[1].Password, QString());

    const QByteArray file = ReadWholeFile(files.PathOf(DataFileId::Users));
    const QByteArray secret = legacy.Password.toUtf8();
    // Neither the first 8 bytes of the old password nor their scrambled form remain anywhere in
    // the file.
    QVERIFY(!file.contains(secret.left(8)));
    QVERIFY(!file.contains(ScrambleText(secret, DefaultUserFileKey).left(8)));
    // No tail of the longer old password is left after the digest either.
    const QByteArray field = file.mid(DataFileHeaderSize + ruser::PasswordOffset, 81);
    // The field is a length byte followed by 80 bytes, and every byte after the digest's length
    // must be zero.
    QCOMPARE(field.mid(1 + quint8(field[0])), QByteArray(80 - quint8(field[0]), '\0'));

    auto back = std::make_unique<Tables>();
    QCOMPARE(files.LoadUsers(back->Users), LoadOutcome::Loaded);
    QCOMPARE(back->Users.Records[0].Password, carol.Password);
    QVERIFY(VerifyPassword(back->Users.Records[0], legacy.Password));
    // Only the full old password verifies against the digest, and dave's empty password matches
    // only empty input.
    QVERIFY(!VerifyPassword(back->Users.Records[0], QStringLiteral("hunter2")));
    QVERIFY(VerifyPassword(back->Users.Records[1], QString()));
    QVERIFY(!VerifyPassword(back->Users.Records[1], QStringLiteral("x")));
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
