#include "base/core/datafiles.h"

#include "base/core/scrambler.h"
#include "base/core/userpasswords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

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
    for (int i = 0; i < UserTable::Capacity; ++i) {
        quint8 *record = Bytes(content) + DataFileHeaderSize + qsizetype(i) * ruser::Size;
        for (const int offset : {ruser::LoginNameOffset, ruser::PasswordOffset}) {
            quint8 *field = record + offset;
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

LoadOutcome DataFiles::ReadFile(DataFileId id, QByteArray &content) const
{
    const DataFileInfo &info = InfoOf(id);
    const QString path = PathOf(id);
    if (!QFileInfo::exists(path))
        return LoadOutcome::Missing;

    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return LoadOutcome::Unreadable;

    bool good = file.size() == info.FileSize;
    if (good) {
        content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return LoadOutcome::Unreadable;
        good = content.size() == info.FileSize &&
               std::memcmp(content.constData(), DataFileSignature.data(),
                           DataFileSignature.size()) == 0;
    }
    file.close();
    if (good)
        return LoadOutcome::Loaded;

    // Keep the damaged file for inspection; the next save writes defaults.
    content.clear();
    const QString setAside = SetAsidePathOf(id);
    QFile::remove(setAside);
    QFile::copy(path, setAside);
    return LoadOutcome::SetAside;
}

SaveResult DataFiles::WriteFile(DataFileId id, const QByteArray &content) const
{
    const QString path = PathOf(id);
    const auto failure = [&](const QString &reason) {
        return SaveResult{
            false, Translate("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason)};
    };

    if (!QDir().mkpath(m_folder))
        return failure(
            Translate("the folder %1 cannot be created").arg(QDir::toNativeSeparators(m_folder)));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(file.errorString());
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return failure(file.errorString());
    }
    if (file.write(content) != content.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(reason);
    }
    if (!file.commit())
        return failure(file.errorString());
    return {};
}

template <typename R, int N> QByteArray DataFiles::Encode(const DataTable<R, N> &table) const
{
    QByteArray content(DataFileHeaderSize + qsizetype(R::Size) * N, Qt::Uninitialized);
    quint8 *out = Bytes(content);
    std::memcpy(out, DataFileSignature.data(), DataFileSignature.size());
    qToLittleEndian<quint16>(quint16(qMin(int(table.Count), N)), out + 6);
    qToLittleEndian<quint16>(table.Current, out + 8);
    for (int i = 0; i < N; ++i)
        table.Records[size_t(i)].ToBytes(out + DataFileHeaderSize + qsizetype(i) * R::Size);
    return content;
}

template <typename R, int N>
static LoadOutcome DecodeInto(const QByteArray &content, DataTable<R, N> &table)
{
    const quint8 *in = reinterpret_cast<const quint8 *>(content.constData());
    const int count = qMin(int(qFromLittleEndian<quint16>(in + 6)), N);
    const int current = qFromLittleEndian<quint16>(in + 8);

    table.Count = quint16(count);
    table.Current = quint16(current < N ? current : 0);
    for (int i = 0; i < N; ++i)
        table.Records[size_t(i)] = R::FromBytes(in + DataFileHeaderSize + qsizetype(i) * R::Size);
    return LoadOutcome::Loaded;
}

template <typename R, int N>
LoadOutcome DataFiles::LoadTable(DataFileId id, DataTable<R, N> &table) const
{
    QByteArray content;
    const LoadOutcome outcome = ReadFile(id, content);
    if (outcome != LoadOutcome::Loaded)
        return outcome;
    return DecodeInto(content, table);
}

LoadOutcome DataFiles::LoadProviders(ProviderTable &table) const
{
    return LoadTable(DataFileId::Providers, table);
}

SaveResult DataFiles::SaveProviders(const ProviderTable &table) const
{
    return WriteFile(DataFileId::Providers, Encode(table));
}

LoadOutcome DataFiles::LoadCallLog(CallLogTable &table) const
{
    return LoadTable(DataFileId::CallLog, table);
}

SaveResult DataFiles::SaveCallLog(const CallLogTable &table) const
{
    return WriteFile(DataFileId::CallLog, Encode(table));
}

LoadOutcome DataFiles::LoadTariffs(TariffTable &table) const
{
    return LoadTable(DataFileId::Tariffs, table);
}

SaveResult DataFiles::SaveTariffs(const TariffTable &table) const
{
    return WriteFile(DataFileId::Tariffs, Encode(table));
}

LoadOutcome DataFiles::LoadAlerts(AlertTable &table) const
{
    return LoadTable(DataFileId::Alerts, table);
}

SaveResult DataFiles::SaveAlerts(const AlertTable &table) const
{
    return WriteFile(DataFileId::Alerts, Encode(table));
}

LoadOutcome DataFiles::LoadUsers(UserTable &table) const
{
    QByteArray content;
    const LoadOutcome outcome = ReadFile(DataFileId::Users, content);
    if (outcome != LoadOutcome::Loaded)
        return outcome;
    const quint16 key = m_userFileKey;
    TransformUserTexts(content,
                       [key](quint8 *text, int length) { UnscrambleBytes(text, length, key); });
    return DecodeInto(content, table);
}

SaveResult DataFiles::SaveUsers(UserTable &table) const
{
    // Plain passwords of older installs become digests before they reach the
    // disk; the table takes them over only once the file is written.
    const int count = qMin(int(table.Count), UserTable::Capacity);
    std::vector<int> upgraded;
    UserTable copy;
    const UserTable *source = &table;
    for (int i = 0; i < count; ++i) {
        if (!NeedsPasswordUpgrade(table.Records[size_t(i)]))
            continue;
        if (upgraded.empty()) {
            copy = table;
            source = &copy;
        }
        SetPassword(copy.Records[size_t(i)], table.Records[size_t(i)].Password);
        upgraded.push_back(i);
    }

    QByteArray content = Encode(*source);
    const quint16 key = m_userFileKey;
    TransformUserTexts(content,
                       [key](quint8 *text, int length) { ScrambleBytes(text, length, key); });
    SaveResult result = WriteFile(DataFileId::Users, content);
    if (result) {
        for (const int index : upgraded)
            table.Records[size_t(index)] = copy.Records[size_t(index)];
    }
    return result;
}
