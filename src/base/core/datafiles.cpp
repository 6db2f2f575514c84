/*
 * Maps each of the five data files to its name, its .bad name and its fixed size, and loads or
 * saves a whole table as a 10-byte header followed by every slot of the table's array. The header
 * holds the signature, the little-endian count at offset 6 and the current index at offset 8. A
 * load runs ReadFile, which checks the link, the kind of file, the size and the signature, and
 * then Decode, which fills the table only from a whole file or from a damaged one whose signature
 * is right. A save runs Encode, then WriteFile. The users file adds a scramble step with the
 * instance key: it is undone between reading and decoding, and applied between encoding and
 * writing.
 */
#include "base/core/datafiles.h"

#include "base/core/filewrite.h"
#include "base/core/scrambler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// InfoOf indexes this array by int(id), so its order must follow DataFileId; each FileSize is the
// header plus every slot, used or not.
constexpr DataFileInfo Infos[] = {
    {DataFileId::Providers, "Providers.data", "Providers.bad", rprovider::Size,
     ProviderTable::Capacity,
     DataFileHeaderSize + qint64(rprovider::Size) * ProviderTable::Capacity},
    {DataFileId::CallLog, "Log.data", "Log.bad", rcalllog::Size, CallLogTable::Capacity,
     DataFileHeaderSize + qint64(rcalllog::Size) * CallLogTable::Capacity},
    {DataFileId::Tariffs, "Tariffs.data", "Tariffs.bad", rtariff::Size, TariffTable::Capacity,
     DataFileHeaderSize + qint64(rtariff::Size) * TariffTable::Capacity},
    {DataFileId::Alerts, "Alerts.data", "Alerts.bad", ralert::Size, AlertTable::Capacity,
     DataFileHeaderSize + qint64(ralert::Size) * AlertTable::Capacity},
    {DataFileId::Users, "Users.data", "Users.bad", ruser::Size, UserTable::Capacity,
     DataFileHeaderSize + qint64(ruser::Size) * UserTable::Capacity},
};

// Pins the on-disk sizes, so a change to a record size or a capacity fails the build. For example,
// the Providers entry is 10 header bytes plus 256 slots, 10 + 256 × 232 = 59402.
static_assert(Infos[0].FileSize == 59402 && Infos[1].FileSize == 1703946 &&
              Infos[2].FileSize == 40970 && Infos[3].FileSize == 172042 &&
              Infos[4].FileSize == 53258);

quint8 *Bytes(QByteArray &a)
{
    return reinterpret_cast<quint8 *>(a.data());
}

// Applies `transform` to the stored bytes (after the length byte) of the user
// name and password of every slot inside a whole-file buffer. Unused slots are
// included: a slot left behind by a removed user still holds a name and a
// password, and those must not reach the disk in the clear.
template <typename Transform> void TransformUserTexts(QByteArray &content, Transform transform)
{
    // A cut file has fewer whole records than the table.
    const qsizetype whole = qMax<qsizetype>(0, (content.size() - DataFileHeaderSize) / ruser::Size);
    // whole counts only complete records: a buffer of 10 header bytes plus two and a half records
    // gives 2, and a buffer of FileSize + 1 bytes is still capped at the capacity.
    for (int i = 0; i < qMin<qsizetype>(whole, UserTable::Capacity); ++i) {
        quint8 *record = Bytes(content) + DataFileHeaderSize + qsizetype(i) * ruser::Size;
        for (const int offset : {ruser::LoginNameOffset, ruser::PasswordOffset}) {
            quint8 *field = record + offset;
            // The length byte is clamped to TextCapacity, so a damaged or stale length byte
            // reaches at most TextCapacity bytes of the field; the length byte itself is never
            // transformed.
            transform(field + 1, qMin(int(field[0]), ruser::TextCapacity));
        }
    }
}

QString Translate(const char *text)
{
    return QCoreApplication::translate("DataFiles", text);
}

} // namespace

const DataFileInfo &InfoOf(DataFileId id)
{
    // Nothing checks the range; id must be one of the five DataFileId values.
    return Infos[int(id)];
}

void ClearProviderTable(ProviderTable &table)
{
    table.Count = 0;
    table.Current = 0;
    std::fill(table.Records.begin(), table.Records.end(), rprovider{});
}

void ClearCallLogTable(CallLogTable &table)
{
    table.Count = 0;
    table.Current = 0;
    // Every slot but the last is built from a record whose bytes are all 0xFF, read through
    // FromBytes; the last slot is a default-constructed record.
    std::array<quint8, rcalllog::Size> unwritten;
    unwritten.fill(0xFF);
    const rcalllog fill = rcalllog::FromBytes(unwritten.data());
    std::fill(table.Records.begin(), table.Records.end() - 1, fill);
    table.Records.back() = rcalllog{};
}

DataFiles::DataFiles(QString folder, quint16 userFileKey)
    : m_folder(std::move(folder)), m_userFileKey(userFileKey)
{
}

QString DataFiles::PathOf(DataFileId id) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(InfoOf(id).FileName));
}

QString DataFiles::SetAsidePathOf(DataFileId id) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(InfoOf(id).SetAsideName));
}

bool DataFiles::Exists(DataFileId id) const
{
    return QFileInfo::exists(PathOf(id));
}

// The older copy is removed first because QFile::copy does not overwrite an existing file; either
// failure returns the message together with the copy's path and the system's text.
SaveResult DataFiles::SetAside(DataFileId id) const
{
    const QString path = PathOf(id);
    const QString copy = SetAsidePathOf(id);
    QFile old(copy);
    if (old.exists() && !old.remove()) {
        return {false,
                Translate("Could not replace %1: %2")
                    .arg(QDir::toNativeSeparators(copy), old.errorString()),
                copy, old.errorString()};
    }
    QFile source(path);
    if (!source.copy(copy)) {
        return {false,
                Translate("Could not copy %1 to %2: %3")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(copy),
                         source.errorString()),
                copy, source.errorString()};
    }
    return {};
}

LoadOutcome DataFiles::ReadFile(DataFileId id, QByteArray &content, LoadDetail &detail) const
{
    const DataFileInfo &info = InfoOf(id);
    const QString path = PathOf(id);
    const QFileInfo fileInfo(path);
    // A link out of the folder (or to nothing) is not the program's file.
    if (const QString reason = LinkLeavesFolder(path, m_folder); !reason.isEmpty()) {
        detail.Reason = reason;
        return LoadOutcome::Unreadable;
    }
    if (!fileInfo.exists())
        return LoadOutcome::Missing;
    if (fileInfo.isDir()) {
        // A directory gets the system's own error text, not a translated phrase.
        detail.Reason = QString::fromLocal8Bit(std::strerror(EISDIR));
        return LoadOutcome::Unreadable;
    }
    if (!fileInfo.isFile()) {
        detail.Reason = Translate("not an ordinary file");
        return LoadOutcome::Unreadable;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        detail.Reason = file.errorString();
        return LoadOutcome::Unreadable;
    }
    // One byte more than a whole file tells a longer file from a whole one
    // without reading all of it.
    content = file.read(info.FileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        detail.Reason = file.errorString();
        content.clear();
        return LoadOutcome::Unreadable;
    }
    // The read stops at FileSize + 1 bytes, so the file's reported size is kept when it is larger;
    // a longer file then shows its full length.
    detail.Size = qMax(file.size(), qint64(content.size()));
    file.close();

    detail.SignatureRight =
        content.size() >= qsizetype(DataFileSignature.size()) &&
        std::memcmp(content.constData(), DataFileSignature.data(), DataFileSignature.size()) == 0;
    // Loaded needs the right signature and the exact size. For example, a Log.data one byte short
    // of 1703946 with the right signature is SetAside, and Decode still takes its whole records.
    if (detail.SignatureRight && content.size() == info.FileSize)
        return LoadOutcome::Loaded;
    // With a wrong signature the bytes are dropped, so Decode, and the unscrambling in LoadUsers,
    // get nothing to work on.
    if (!detail.SignatureRight)
        content.clear();
    return LoadOutcome::SetAside;
}

SaveResult DataFiles::WriteFile(DataFileId id, const QByteArray &content) const
{
    const QString path = PathOf(id);
    // The folder is made before the link check, so a missing folder is reported as such rather
    // than as a link problem.
    if (!MakePrivateFolder(m_folder))
        return WriteFailed(
            path,
            Translate("the folder %1 cannot be created").arg(QDir::toNativeSeparators(m_folder)));

    // A data file that is a link out of the folder is never written through.
    if (const QString reason = LinkLeavesFolder(path, m_folder); !reason.isEmpty())
        return WriteFailed(path, reason);
    return WriteFileWhole(path, content, true);
}

template <typename R, int N> QByteArray DataFiles::Encode(const DataTable<R, N> &table) const
{
    // Leaving the buffer uninitialized is fine because every byte is then written: 6 signature
    // bytes, the count at 6–7, the current index at 8–9, and all N records.
    QByteArray content(DataFileHeaderSize + qsizetype(R::Size) * N, Qt::Uninitialized);
    quint8 *out = Bytes(content);
    std::memcpy(out, DataFileSignature.data(), DataFileSignature.size());
    // A count above the capacity is written as N, so the header never claims more slots than the
    // file holds.
    qToLittleEndian<quint16>(quint16(qMin(int(table.Count), N)), out + 6);
    qToLittleEndian<quint16>(table.Current, out + 8);
    for (int i = 0; i < N; ++i)
        table.Records[size_t(i)].ToBytes(out + DataFileHeaderSize + qsizetype(i) * R::Size);
    return content;
}

// Reads the header and every whole record `content` holds (all of them for a
// whole file; fewer for a cut one). Records not present keep what the table
// held. The count is clamped to the records read, a current index outside the
// array reads as 0. Returns the count stored in the header.
template <typename R, int N>
static int DecodeInto(const QByteArray &content, DataTable<R, N> &table)
{
    // A buffer too short for a header clears both counts, leaves every record as it was and
    // reports a stored count of 0.
    if (content.size() < DataFileHeaderSize) {
        table.Count = 0;
        table.Current = 0;
        return 0;
    }
    const quint8 *in = reinterpret_cast<const quint8 *>(content.constData());
    const int whole = int(qMin<qsizetype>((content.size() - DataFileHeaderSize) / R::Size, N));
    const int stored = qFromLittleEndian<quint16>(in + 6);
    const int current = qFromLittleEndian<quint16>(in + 8);

    // For example, a provider header that stores 300 over 256 whole records gives Count 256 but
    // returns 300, so the caller can see the mismatch. Current is only checked against N, not
    // against Count.
    table.Count = quint16(qMin(stored, whole));
    table.Current = quint16(current < N ? current : 0);
    for (int i = 0; i < whole; ++i)
        table.Records[size_t(i)] = R::FromBytes(in + DataFileHeaderSize + qsizetype(i) * R::Size);
    return stored;
}

// A damaged file with the right signature gives what it holds whole.
template <typename R, int N>
static LoadOutcome Decode(LoadOutcome outcome, const QByteArray &content, DataTable<R, N> &table,
                          LoadDetail &detail)
{
    // Missing, Unreadable, and SetAside with a wrong signature leave the table exactly as the
    // caller passed it.
    if (outcome == LoadOutcome::Loaded ||
        (outcome == LoadOutcome::SetAside && detail.SignatureRight)) {
        detail.StoredCount = DecodeInto(content, table);
        detail.Salvaged = table.Count;
    }
    return outcome;
}

template <typename R, int N>
LoadOutcome DataFiles::LoadTable(DataFileId id, DataTable<R, N> &table, LoadDetail *detail) const
{
    LoadDetail local;
    // detail is optional; it is reset so that fields from an earlier load cannot survive into this
    // one.
    LoadDetail &d = detail ? *detail : local;
    d = LoadDetail();
    QByteArray content;
    return Decode(ReadFile(id, content, d), content, table, d);
}

LoadOutcome DataFiles::LoadProviders(ProviderTable &table, LoadDetail *detail) const
{
    return LoadTable(DataFileId::Providers, table, detail);
}

SaveResult DataFiles::SaveProviders(const ProviderTable &table) const
{
    return WriteFile(DataFileId::Providers, Encode(table));
}

LoadOutcome DataFiles::LoadCallLog(CallLogTable &table, LoadDetail *detail) const
{
    return LoadTable(DataFileId::CallLog, table, detail);
}

SaveResult DataFiles::SaveCallLog(const CallLogTable &table) const
{
    return WriteFile(DataFileId::CallLog, Encode(table));
}

LoadOutcome DataFiles::LoadTariffs(TariffTable &table, LoadDetail *detail) const
{
    return LoadTable(DataFileId::Tariffs, table, detail);
}

SaveResult DataFiles::SaveTariffs(const TariffTable &table) const
{
    return WriteFile(DataFileId::Tariffs, Encode(table));
}

LoadOutcome DataFiles::LoadAlerts(AlertTable &table, LoadDetail *detail) const
{
    return LoadTable(DataFileId::Alerts, table, detail);
}

SaveResult DataFiles::SaveAlerts(const AlertTable &table) const
{
    return WriteFile(DataFileId::Alerts, Encode(table));
}

LoadOutcome DataFiles::LoadUsers(UserTable &table, LoadDetail *detail) const
{
    LoadDetail local;
    LoadDetail &d = detail ? *detail : local;
    d = LoadDetail();
    QByteArray content;
    // Decoding is left for later: the name and password bytes must be unscrambled in the raw
    // buffer before FromBytes reads them. For Missing, Unreadable or a wrong signature the buffer
    // is empty and the transform does nothing.
    const LoadOutcome outcome = ReadFile(DataFileId::Users, content, d);
    const quint16 key = m_userFileKey;
    TransformUserTexts(content,
                       [key](quint8 *text, int length) { UnscrambleBytes(text, length, key); });
    return Decode(outcome, content, table, d);
}

SaveResult DataFiles::SaveUsers(const UserTable &table) const
{
    // Scrambling works on the encoded copy, so the table in memory keeps its plain names and
    // passwords.
    QByteArray content = Encode(table);
    const quint16 key = m_userFileKey;
    TransformUserTexts(content,
                       [key](quint8 *text, int length) { ScrambleBytes(text, length, key); });
    return WriteFile(DataFileId::Users, content);
}
