#include "base/calllog/usagestore.h"

#include "base/core/stampkey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <utility>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("UsageStore", text);
}

// SQLite keeps signed 64-bit integers.
qint64 Stored(quint64 bytes)
{
    return bytes > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                               : qint64(bytes);
}

quint64 Loaded(const QVariant &value)
{
    const qint64 bytes = value.toLongLong();
    return bytes < 0 ? 0 : quint64(bytes);
}

QString DayText(QDate day)
{
    return day.toString(Qt::ISODate);
}

// The day a segment counts for: its start's date, none when the stamp holds
// no date (such a segment is kept, but in no day's sum).
QString DayOf(const CallStamp &start)
{
    const QDate date = start.Date();
    return date.isValid() ? DayText(date) : QString();
}

// How long a statement waits for another program's lock to go.
constexpr int BusyTimeoutMs = 5000;

// SQLite's primary result codes that say the file is fine but cannot be
// used just now: another connection's lock, a full disk, a read-only file
// or an I/O failure. Such a database is never set aside.
bool Passing(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    // SQLITE_BUSY, SQLITE_LOCKED, SQLITE_NOMEM, SQLITE_READONLY, SQLITE_IOERR,
    // SQLITE_FULL, SQLITE_CANTOPEN
    return ok && (code == 5 || code == 6 || code == 7 || code == 8 || code == 10 || code == 13 ||
                  code == 14);
}

// The cause of a failed statement in the user's words.
QString Cause(const QSqlError &error)
{
    bool ok = false;
    switch (error.nativeErrorCode().toInt(&ok) & 0xff) {
    case 5:
    case 6:
        return Tr("another program holds a lock on it");
    case 13:
        return Tr("the disk is full");
    case 8:
        return Tr("it cannot be written (read-only)");
    case 11:
        return Tr("the database is damaged");
    case 26:
        return Tr("it is not a database");
    default:
        return error.databaseText().isEmpty() ? error.text() : error.databaseText();
    }
}

// Runs one statement; false (and its cause in `error`) when it fails.
bool Exec(QSqlQuery &query, QString &error)
{
    if (query.exec())
        return true;
    error = Cause(query.lastError());
    return false;
}

// Each statement one literal (split over lines), so none runs into the next.
const char *const CreateStatements[] = {
    "CREATE TABLE schema (version INTEGER NOT NULL)",
    ("CREATE TABLE segments (start TEXT NOT NULL, provider TEXT NOT NULL, user TEXT NOT NULL, "
     "day TEXT NOT NULL, received INTEGER NOT NULL, sent INTEGER NOT NULL, "
     "PRIMARY KEY (start, provider, user))"),
    ("CREATE TABLE days (day TEXT NOT NULL, provider TEXT NOT NULL, received INTEGER NOT NULL, "
     "sent INTEGER NOT NULL, PRIMARY KEY (day, provider))"),
};

} // namespace

UsageStore::UsageStore(const QString &path, Access access, Integrity integrity)
    : m_path(path), m_connection(QStringLiteral("usage-%1").arg(quintptr(this), 0, 16)),
      m_access(access), m_integrity(integrity)
{
    m_open = Open();
}

UsageStore::~UsageStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString UsageStore::TakeProblem()
{
    return std::exchange(m_problem, QString());
}

bool UsageStore::Open()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return Fail(Tr("Qt's SQLite driver is not installed (package libqt6sql6-sqlite)"));
    const bool reading = m_access == Access::ReadOnly;
    if (reading && !QFileInfo::exists(m_path))
        return false;
    // Private like the data files: made 0600 before SQLite opens it (its
    // journal files take the database's mode), and an older, wider file is
    // narrowed.
    if (!reading) {
        if (!QFileInfo::exists(m_path)) {
            QFile made(m_path);
            if (made.open(QIODevice::WriteOnly))
                made.close();
        }
        // Never through a link: that would change another file's mode.
        if (const QFileInfo info(m_path); info.isFile() && !info.isSymLink())
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        // Another program's lock (a backup, a second reader) is waited for
        // rather than taken for damage.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
        if (reading)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
    }
    m_passing = false;
    if (!db.open()) {
        m_passing = true;
        return Fail(Tr("Could not open the usage database %1: %2")
                        .arg(QDir::toNativeSeparators(m_path), Cause(db.lastError())));
    }
    if (CreateOrMigrate())
        return true;
    if (reading || m_passing) {
        // A lock, a full disk or a read-only file: the file stays as it is,
        // and a later write tries again.
        db.close();
        return false;
    }
    // Not usable as it is: keep it for whoever wants to look, start anew.
    SetAsideAndRenew(std::exchange(m_problem, QString()));
    if (!QSqlDatabase::database(m_connection, false).isOpen())
        return false;
    const QString told = m_problem;
    if (!CreateOrMigrate())
        return false;
    m_problem = told;
    return true;
}

bool UsageStore::CreateOrMigrate()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    QString error;
    // A file that is no SQLite database fails here, a damaged one reports;
    // one that cannot be read just now says why and is left alone.
    if (m_integrity == Integrity::Check) {
        if (!query.exec(QStringLiteral("PRAGMA quick_check")))
            return FailOn(query.lastError());
        if (!query.next() || query.value(0).toString() != u"ok")
            return Fail(Tr("the database is damaged"));
        query.finish();
    }
    // Nothing is changed in a database until it is known to be ours.
    const auto writeAhead = [&] {
        query.prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
        const bool ok = query.exec();
        if (!ok) {
            error = Cause(query.lastError());
            m_passing = Passing(query.lastError());
        }
        query.finish();
        return ok;
    };

    const QStringList tables = db.tables();
    const bool reading = m_access == Access::ReadOnly;
    // An empty list may also be a failed read: only a file that really has
    // no tables is made into a new database.
    if (tables.isEmpty()) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return FailOn(query.lastError());
        if (!query.next() || query.value(0).toInt() != 0)
            return Fail(Tr("its tables could not be read"));
        query.finish();
    }
    if (tables.isEmpty() && !reading) {
        if (!writeAhead())
            return Fail(error);
        if (!db.transaction())
            return Fail(db.lastError().text());
        for (const char *statement : CreateStatements) {
            query.prepare(QLatin1String(statement));
            if (!Exec(query, error)) {
                db.rollback();
                return Fail(error);
            }
        }
        query.prepare(QStringLiteral("INSERT INTO schema (version) VALUES (?)"));
        query.addBindValue(SchemaVersion);
        if (!Exec(query, error) || !db.commit()) {
            db.rollback();
            return Fail(error.isEmpty() ? db.lastError().text() : error);
        }
        return true;
    }
    if (!tables.contains(QStringLiteral("schema")))
        return Fail(Tr("it holds no usage tables"));
    if (!query.exec(QStringLiteral("SELECT version FROM schema")))
        return FailOn(query.lastError());
    if (!query.next())
        return Fail(Tr("it has no schema version"));
    const int version = query.value(0).toInt();
    query.finish();
    if (version > SchemaVersion)
        return Fail(Tr("it was written by a newer Tollbeam (schema %1)").arg(version));
    if (reading && version != SchemaVersion)
        return Fail(Tr("it is of an older schema (%1); the desktop program brings it up to date")
                        .arg(version));
    // Each later schema adds its step here, from `version` up.
    if (version < 1)
        return Fail(Tr("schema %1 is unknown").arg(version));
    for (const char *table : {"segments", "days"}) {
        if (!tables.contains(QLatin1String(table)))
            return Fail(Tr("the table %1 is missing").arg(QLatin1String(table)));
    }
    return reading || writeAhead() || Fail(error);
}

void UsageStore::SetAsideAndRenew(const QString &why)
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    const QString aside = m_path + QStringLiteral(".bad");
    QFile::remove(aside);
    if (!QFile::rename(m_path, aside)) {
        // What cannot be kept aside is not replaced either.
        Fail(Tr("The usage database %1 could not be used (%2) and could not be set aside; "
                "data volumes are not kept in this run.")
                 .arg(QDir::toNativeSeparators(m_path), why));
        return;
    }
    // Its write-ahead log may hold committed rows: it goes with it.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString side = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(side)) {
            QFile::remove(aside + QLatin1String(suffix));
            QFile::rename(side, aside + QLatin1String(suffix));
        }
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.open()) {
        Fail(db.lastError().text());
        return;
    }
    m_problem = Tr("The usage database %1 could not be used (%2). It was kept as %3 and a new "
                   "one was started.")
                    .arg(QDir::toNativeSeparators(m_path), why, QDir::toNativeSeparators(aside));
}

bool UsageStore::Fail(const QString &what)
{
    m_problem = what;
    return false;
}

void UsageStore::ReadFailed(const QSqlError &error) const
{
    m_problem = Tr("The usage database %1 could not be read: %2")
                    .arg(QDir::toNativeSeparators(m_path), Cause(error));
}

QString UsageStore::WriteProblem(const QString &cause) const
{
    return Tr("Could not write the usage database %1: %2. The volume is kept for the next save.")
        .arg(QDir::toNativeSeparators(m_path), cause);
}

bool UsageStore::FailOn(const QSqlError &error)
{
    m_passing = Passing(error);
    return Fail(Cause(error));
}

bool UsageStore::Usable()
{
    // A database that could not be used for a passing cause is tried again
    // at each write; one set aside or refused stays closed.
    if (!m_open && m_passing && m_access == Access::ReadWrite)
        m_open = Open();
    return m_open;
}

bool UsageStore::AddSegment(const UsageSegment &segment)
{
    if (!Usable())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return Fail(WriteProblem(Cause(db.lastError())));
    const QString start = StampKeyText(segment.Start);
    const QString day = DayOf(segment.Start);
    QSqlQuery query(db);
    QString error;
    const auto abandon = [&] {
        db.rollback();
        return Fail(WriteProblem(error));
    };
    // A segment written again (a log entry saved twice) replaces the first.
    query.prepare(QStringLiteral("UPDATE days SET received = days.received - s.received, "
                                 "sent = days.sent - s.sent FROM (SELECT day, received, sent "
                                 "FROM segments WHERE start = ? AND provider = ? AND user = ?) "
                                 "AS s WHERE days.day = s.day AND days.provider = ?"));
    query.addBindValue(start);
    query.addBindValue(segment.Provider);
    query.addBindValue(segment.User);
    query.addBindValue(segment.Provider);
    if (!Exec(query, error))
        return abandon();
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO segments (start, provider, user, day, "
                                 "received, sent) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v :
         {QVariant(start), QVariant(segment.Provider), QVariant(segment.User), QVariant(day),
          QVariant(Stored(segment.Bytes.Received)), QVariant(Stored(segment.Bytes.Sent))})
        query.addBindValue(v);
    if (!Exec(query, error))
        return abandon();
    if (!day.isEmpty() && (segment.Bytes.Received > 0 || segment.Bytes.Sent > 0)) {
        query.prepare(QStringLiteral(
            "INSERT INTO days (day, provider, received, sent) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (day, provider) DO UPDATE SET received = received + excluded.received, "
            "sent = sent + excluded.sent"));
        for (const QVariant &v :
             {QVariant(day), QVariant(segment.Provider), QVariant(Stored(segment.Bytes.Received)),
              QVariant(Stored(segment.Bytes.Sent))})
            query.addBindValue(v);
        if (!Exec(query, error))
            return abandon();
    }
    if (!db.commit()) {
        error = Cause(db.lastError());
        return abandon();
    }
    return true;
}

int UsageStore::RemoveSegments(const QList<SegmentId> &segments)
{
    if (segments.isEmpty() || !Usable())
        return 0;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        Fail(WriteProblem(Cause(db.lastError())));
        return 0;
    }
    QSqlQuery update(db);
    QSqlQuery remove(db);
    update.prepare(QStringLiteral("UPDATE days SET received = received - ?, sent = sent - ? "
                                  "WHERE day = ? AND provider = ?"));
    remove.prepare(
        QStringLiteral("DELETE FROM segments WHERE start = ? AND provider = ? AND user = ?"));
    QString error;
    bool ok = true;
    int removed = 0;
    for (const SegmentId &id : segments) {
        const std::optional<ByteCounters> bytes = SegmentVolume(id.Start, id.Provider, id.User);
        if (!bytes)
            continue;
        // The statements are prepared once and bound afresh for each segment.
        update.bindValue(0, Stored(bytes->Received));
        update.bindValue(1, Stored(bytes->Sent));
        update.bindValue(2, DayOf(id.Start));
        update.bindValue(3, id.Provider);
        remove.bindValue(0, StampKeyText(id.Start));
        remove.bindValue(1, id.Provider);
        remove.bindValue(2, id.User);
        ok = Exec(update, error) && Exec(remove, error);
        if (!ok)
            break;
        ++removed;
    }
    if (ok && removed > 0) {
        QSqlQuery emptied(db);
        emptied.prepare(QStringLiteral("DELETE FROM days WHERE received <= 0 AND sent <= 0"));
        ok = Exec(emptied, error);
    }
    if (!ok || !db.commit()) {
        const QString cause = error.isEmpty() ? Cause(db.lastError()) : error;
        db.rollback();
        Fail(WriteProblem(cause));
        return 0;
    }
    return removed;
}

std::optional<ByteCounters> UsageStore::SegmentVolume(const CallStamp &start,
                                                      const QString &provider,
                                                      const QString &user) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT received, sent FROM segments WHERE start = ? AND "
                                 "provider = ? AND user = ?"));
    for (const QVariant &v : {QVariant(StampKeyText(start)), QVariant(provider), QVariant(user)})
        query.addBindValue(v);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return ByteCounters{Loaded(query.value(0)), Loaded(query.value(1))};
}

std::vector<UsageStore::StoredSegment> UsageStore::SegmentsOfDays(QDate first, QDate last) const
{
    std::vector<StoredSegment> segments;
    if (!m_open)
        return segments;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // A dated segment's start begins with its day, so the key's index finds them.
    query.prepare(QStringLiteral("SELECT start, provider, user, received, sent FROM segments "
                                 "WHERE start >= ? AND start < ? AND day <> ''"));
    query.addBindValue(DayText(first));
    query.addBindValue(DayText(last.addDays(1)));
    if (!query.exec()) {
        ReadFailed(query.lastError());
        return segments;
    }
    while (query.next()) {
        segments.push_back({StampKeyNumber(query.value(0).toString()),
                            query.value(1).toString(),
                            query.value(2).toString(),
                            {Loaded(query.value(3)), Loaded(query.value(4))}});
    }
    return segments;
}

QList<DayUsage> UsageStore::Days(QDate first, QDate last, const QString &provider) const
{
    QList<DayUsage> days;
    if (!m_open)
        return days;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT day, provider, received, sent FROM days WHERE day "
                                 "BETWEEN ? AND ? AND (? = '' OR provider = ?) ORDER BY day, "
                                 "provider"));
    for (const QVariant &v :
         {QVariant(DayText(first)), QVariant(DayText(last)),
          QVariant(provider.isNull() ? QStringLiteral("") : provider), QVariant(provider)})
        query.addBindValue(v);
    if (!query.exec()) {
        ReadFailed(query.lastError());
        return days;
    }
    while (query.next()) {
        days.append({QDate::fromString(query.value(0).toString(), Qt::ISODate),
                     query.value(1).toString(),
                     {Loaded(query.value(2)), Loaded(query.value(3))}});
    }
    return days;
}

ByteCounters UsageStore::Between(QDate first, QDate last, const QString &provider) const
{
    ByteCounters sum;
    for (const DayUsage &day : Days(first, last, provider))
        sum.Add(day.Bytes);
    return sum;
}
