#pragma once

#include "base/core/stamp.h"
#include "base/platform/volumemeter.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <optional>
#include <vector>

// The data volume of one call-log segment: the entry it belongs to is named
// by its start stamp, provider and user, as the call log holds them.
struct UsageSegment
{
    CallStamp Start;
    QString Provider;
    QString User;
    ByteCounters Bytes;
};

// Which segment: its call-log entry's start stamp, provider and user.
struct SegmentId
{
    CallStamp Start;
    QString Provider;
    QString User;
};

// One day's volume of one provider.
struct DayUsage
{
    QDate Day;
    QString Provider;
    ByteCounters Bytes;

    bool operator==(const DayUsage &) const = default;
};

// Usage.sqlite in the data folder: the volume of each call-log segment and
// its sum per day and provider, beside the data files whose layout stays as
// it is. SQLite through QtSql in WAL mode, one transaction per write, a
// schema version with a migration path. A database that cannot be used
// (damaged, not SQLite, of a newer schema) is kept as Usage.sqlite.bad (its
// -wal and -shm beside it) and a new one made, with a message in Problem().
// Another program's lock is waited for (a busy time-out); a lock that stays,
// a full disk or a read-only file leave the file alone and the store closed
// with the cause in Problem(), and the next write tries again. A folder where
// none can be made leaves the store closed: every write then fails with
// Problem() set, and the timer goes on regardless.
class UsageStore
{
public:
    static constexpr int SchemaVersion = 1;

    // ReadOnly opens an existing database of ours for reading and changes
    // nothing: no file is made, set aside or migrated; a missing one leaves
    // the store closed without a problem, an unusable one closed with it.
    enum class Access
    {
        ReadWrite,
        ReadOnly,
    };

    // Whether the opening reads the whole file for damage (PRAGMA
    // quick_check, some milliseconds per megabyte). A file that is no
    // database or not ours is found either way; Trust leaves damage inside
    // it to the reads and writes, which then fail and say so.
    enum class Integrity
    {
        Check,
        Trust,
    };

    explicit UsageStore(const QString &path, Access access = Access::ReadWrite,
                        Integrity integrity = Integrity::Check);
    ~UsageStore();
    UsageStore(const UsageStore &) = delete;
    UsageStore &operator=(const UsageStore &) = delete;

    bool IsOpen() const { return m_open; }
    QString Path() const { return m_path; }
    // What went wrong at the opening or the last write, for the user; empty
    // when nothing did. TakeProblem returns it once.
    QString Problem() const { return m_problem; }
    QString TakeProblem();

    // Adds a segment (a segment already there is replaced); its day's sum
    // follows in the same transaction.
    bool AddSegment(const UsageSegment &segment);
    // Removes segments with their parts of the days' sums, all in one
    // transaction; returns how many were there (0 when the write failed).
    int RemoveSegments(const QList<SegmentId> &segments);
    // The same for one segment; true when it was there.
    bool RemoveSegment(const CallStamp &start, const QString &provider, const QString &user)
    {
        return RemoveSegments({{start, provider, user}}) == 1;
    }
    std::optional<ByteCounters> SegmentVolume(const CallStamp &start, const QString &provider,
                                              const QString &user) const;
    // A stored segment as SegmentsOfDays reads it: its start as
    // StampKeyNumber, its provider's and user's names.
    struct StoredSegment
    {
        qint64 Start = -1;
        QString Provider;
        QString User;
        ByteCounters Bytes;
    };
    // Every segment of the days from `first` to `last`.
    std::vector<StoredSegment> SegmentsOfDays(QDate first, QDate last) const;
    // The days from `first` to `last` that had traffic, in date order; one
    // provider's or (empty name) every provider's, each day once per provider.
    QList<DayUsage> Days(QDate first, QDate last, const QString &provider = {}) const;
    // The sum over the days from `first` to `last`.
    ByteCounters Between(QDate first, QDate last, const QString &provider = {}) const;

private:
    bool Open();
    bool CreateOrMigrate();
    void SetAsideAndRenew(const QString &why);
    bool Fail(const QString &what);
    // Fails with the cause of `error`, noting whether it passes.
    bool FailOn(const QSqlError &error);
    QString WriteProblem(const QString &cause) const;
    // A read that failed is the store's problem from then on.
    void ReadFailed(const QSqlError &error) const;
    // Open, or opened again after a passing failure.
    bool Usable();

    QString m_path;
    QString m_connection;
    Access m_access = Access::ReadWrite;
    Integrity m_integrity = Integrity::Check;
    bool m_open = false;
    // The last failure was a lock, a full disk or a read-only file: the file
    // is fine and a later write tries again.
    bool m_passing = false;
    mutable QString m_problem; // a failed read says so too
};
