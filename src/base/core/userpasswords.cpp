/*
 * Hashes, checks and classifies the passwords kept in user records, and makes sure a user table
 * keeps an administrator who can sign in. Stored values are parsed by ParseDigest. Anything with
 * the digest prefix that fails parsing counts as damaged and matches nothing; anything else that
 * is not empty is compared as a plain password. The table helpers look only at the first Count
 * records, clamped to the capacity, and the default administrator goes into a free slot or over
 * the last one.
 */
#include "base/core/userpasswords.h"

#include "base/core/dateserial.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <algorithm>

namespace {
constexpr QByteArrayView DigestPrefix = "$pbkdf2-sha256$";
// 16 salt bytes give 22 unpadded base64 characters, and 24 hash bytes give 32.
constexpr int SaltBytes = 16;
constexpr int HashBytes = 24;
// A stored count beyond this is refused rather than making a log-in hang.
constexpr int MaxIterations = 1000000;
constexpr auto Base64Options = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

struct Digest
{
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Hash;
};

bool ParseDigest(const QString &stored, Digest &out)
{
    const QByteArray text = stored.toLatin1();
    // The text after the prefix must split at '$' into exactly three parts: count, salt and hash.
    if (!text.startsWith(DigestPrefix) || stored.size() != text.size())
        return false;
    const QList<QByteArray> parts = text.mid(DigestPrefix.size()).split('$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    // A leading '+', which toInt would take, is refused, and so is a count outside 1..1000000.
    if (!ok || iterations < 1 || iterations > MaxIterations || parts[0].startsWith('+'))
        return false;
    const auto salt = QByteArray::fromBase64Encoding(
        parts[1], Base64Options | QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(
        parts[2], Base64Options | QByteArray::AbortOnBase64DecodingErrors);
    // Salts and hashes shorter than SetPassword writes are accepted down to 8 and 16 bytes;
    // VerifyPassword derives as many bytes as the stored hash has.
    if (!salt || !hash || salt.decoded.size() < 8 || hash.decoded.size() < 16)
        return false;
    out.Iterations = iterations;
    out.Salt = *salt;
    out.Hash = *hash;
    return true;
}

QByteArray Derive(const QString &plain, const QByteArray &salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt,
                                              iterations, quint64(length));
}

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guess was right.
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Runs over the longer length, reading missing bytes as 0, and folds the length difference
    // into diff. So "ab" and "abc" differ through their lengths even though their shared bytes
    // match.
    const qsizetype n = qMax(a.size(), b.size());
    quint32 diff = quint32(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 x = i < a.size() ? quint8(a[i]) : 0;
        const quint8 y = i < b.size() ? quint8(b[i]) : 0;
        diff |= quint32(x ^ y);
    }
    return diff == 0;
}
} // namespace

QString MakePasswordDigest(const QString &plain, const QByteArray &salt, int iterations)
{
    const QByteArray hash = Derive(plain, salt, iterations, HashBytes);
    return QString::fromLatin1(DigestPrefix.toByteArray() + QByteArray::number(iterations) + '$' +
                               salt.toBase64(Base64Options) + '$' + hash.toBase64(Base64Options));
}

void SetPassword(ruser &user, const QString &plain)
{
    if (plain.isEmpty()) {
        user.Password.clear();
        return;
    }
    // 16 random bytes are filled as four 32-bit words from the system generator. A fresh salt each
    // time makes equal passwords store different digests.
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          SaltBytes / int(sizeof(quint32)));
    user.Password = MakePasswordDigest(plain, salt, PasswordIterations);
}

bool IsPasswordDigest(const QString &stored)
{
    Digest d;
    return ParseDigest(stored, d);
}

bool IsDamagedPassword(const QString &stored)
{
    return stored.startsWith(QLatin1StringView(DigestPrefix)) && !IsPasswordDigest(stored);
}

bool VerifyPassword(const ruser &user, const QString &typed)
{
    Digest d;
    // Three cases in order: a usable digest is derived again with its own salt and count; a
    // damaged one never matches; anything else is the stored text itself. An empty stored password
    // therefore accepts only an empty typed one.
    if (ParseDigest(user.Password, d))
        return ConstantTimeEquals(Derive(typed, d.Salt, d.Iterations, int(d.Hash.size())), d.Hash);
    if (IsDamagedPassword(user.Password))
        return false;
    return ConstantTimeEquals(typed.toUtf8(), user.Password.toUtf8());
}

bool NeedsPasswordUpgrade(const ruser &user)
{
    return !user.Password.isEmpty() && !IsPasswordDigest(user.Password) &&
           !IsDamagedPassword(user.Password);
}

bool HasUsableAdministrator(const UserTable &table)
{
    // Count comes from the file and is clamped, so a count above Capacity reads no record past the
    // array.
    const int count = qMin(int(table.Count), UserTable::Capacity);
    for (int i = 0; i < count; ++i) {
        const ruser &u = table.Records[size_t(i)];
        if (u.IsAdministrator && !u.LoginName.isEmpty() && !IsDamagedPassword(u.Password))
            return true;
    }
    return false;
}

bool HasDamagedPassword(const UserTable &table)
{
    const int count = qMin(int(table.Count), UserTable::Capacity);
    for (int i = 0; i < count; ++i) {
        if (IsDamagedPassword(table.Records[size_t(i)].Password))
            return true;
    }
    return false;
}

bool NeedsDefaultAdministrator(const UserTable &table, bool fileWhole)
{
    if (HasUsableAdministrator(table))
        return false;
    // Example: a whole file with two ordinary users and no damage keeps its users as they are,
    // while the same users in a file that was set aside get the administrator.
    return !fileWhole || table.Count == 0 || HasDamagedPassword(table);
}

namespace {
void MakeDefaultAdministrator(ruser &admin, QDate today)
{
    // Resets the whole record first, so every field not set below keeps its default value.
    admin = ruser{};
    admin.UserId = 1;
    admin.Barred = true;
    admin.IsAdministrator = true;
    admin.LoginName = QStringLiteral("Administrator");
    admin.Password.clear();
    admin.LastUsed = DateToSerial(today);
    admin.PeriodFrom = 0;
    admin.PeriodTo = 0;
    admin.LimitOn = false;
    admin.MaxSeconds = 0;
    admin.TotalSeconds = 0;
    admin.Uses = 0;
    admin.MayEditTariffs = true;
    admin.MayEditProviders = true;
    admin.MayEditAlarms = true;
    admin.MayEditCallLog = true;
}
} // namespace

void AddDefaultAdministrator(UserTable &table, QDate today)
{
    const int count = qMin(int(table.Count), UserTable::Capacity);
    // With room, the administrator goes after the last user in use. In a full table it replaces
    // the last record, and Count stays at Capacity.
    const int index = count < UserTable::Capacity ? count : UserTable::Capacity - 1;
    MakeDefaultAdministrator(table.Records[size_t(index)], today);
    table.Count = quint16(index + 1);
    // A Current pointing past the new Count is moved to the first record.
    if (table.Current >= table.Count)
        table.Current = 0;
}

void MakeDefaultUserTable(UserTable &table, QDate today)
{
    // Every slot is reset, not only the first, so no record beyond Count keeps old data.
    std::fill(table.Records.begin(), table.Records.end(), ruser{});
    MakeDefaultAdministrator(table.Records[0], today);
    table.Count = 1;
    table.Current = 0;
}
