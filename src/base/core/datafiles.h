#pragma once

#include "base/core/filewrite.h" // SaveResult
#include "base/core/records.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// A table as the program holds it for the whole run: the count of records in
// use (records 0 .. Count - 1), the current index and the full array, used and
// unused slots alike.
template <typename R, int N> struct DataTable
{
    quint16 Count = 0;
    quint16 Current = 0;
    std::vector<R> Records = std::vector<R>(N);
    static constexpr int Capacity = N;
};

using ProviderTable = DataTable<rprovider, 256>;
using CallLogTable = DataTable<rcalllog, 16384>;
using TariffTable = DataTable<rtariff, 256>;
using AlertTable = DataTable<ralert, 256>;
using UserTable = DataTable<ruser, 256>;

// Counts 0 and every record zeroed.
void ClearProviderTable(ProviderTable &table);
// Counts 0, slots 0 .. 16382 all bytes 255 ("never written"), the last slot zero.
void ClearCallLogTable(CallLogTable &table);

enum class DataFileId
{
    Providers,
    CallLog,
    Tariffs,
    Alerts,
    Users
};

struct DataFileInfo
{
    DataFileId Id;
    const char *FileName;
    const char *SetAsideName;
    int RecordSize;
    int Capacity;
    qint64 FileSize;
};

// Every data file starts with this: the length byte 5 and "WTX20".
inline constexpr std::array<char, 6> DataFileSignature = {5, 'W', 'T', 'X', '2', '0'};
inline constexpr int DataFileHeaderSize = 10;

const DataFileInfo &InfoOf(DataFileId id);

enum class LoadOutcome
{
    Loaded,     // the table holds the file's contents
    Missing,    // no file; the table is untouched
    Unreadable, // the file exists but cannot be read; the table is untouched
    // Wrong signature or size: the file is damaged and is to be kept under its
    // .bad name (SetAside) before anything is written over it. When the
    // signature is right the table holds every whole record the file has.
    SetAside,
};

// What a load found beyond its outcome.
struct LoadDetail
{
    QString Reason;              // Unreadable: the system's text
    bool SignatureRight = false; // SetAside: the first six bytes are the signature
    qint64 Size = 0;             // SetAside: the file's size in bytes
    int StoredCount = 0;         // SetAside: the count in the header, 0 when cut off
    int Salvaged = 0;            // SetAside: records in use read whole (the loaded count)
};

// Loads and saves the five data files of one data folder. A file is always
// read and written whole; a save replaces the file atomically (temporary file,
// then rename) with owner-only permissions and never changes the table when it
// fails. A header count above the capacity is read as the capacity, and a
// current index outside the array as 0, so no reader can index past a table.
// Loading only reads: keeping a damaged file's copy is the caller's step
// (SetAside), taken only by those that go on to write.
class DataFiles
{
public:
    DataFiles(QString folder, quint16 userFileKey);

    const QString &Folder() const { return m_folder; }
    QString PathOf(DataFileId id) const;
    QString SetAsidePathOf(DataFileId id) const;
    bool Exists(DataFileId id) const;
    // Copies the file to its .bad name, replacing an older copy.
    SaveResult SetAside(DataFileId id) const;

    LoadOutcome LoadProviders(ProviderTable &table, LoadDetail *detail = nullptr) const;
    SaveResult SaveProviders(const ProviderTable &table) const;
    LoadOutcome LoadCallLog(CallLogTable &table, LoadDetail *detail = nullptr) const;
    SaveResult SaveCallLog(const CallLogTable &table) const;
    LoadOutcome LoadTariffs(TariffTable &table, LoadDetail *detail = nullptr) const;
    SaveResult SaveTariffs(const TariffTable &table) const;
    LoadOutcome LoadAlerts(AlertTable &table, LoadDetail *detail = nullptr) const;
    SaveResult SaveAlerts(const AlertTable &table) const;
    // Names and passwords are held scrambled in the file (in every slot, so a
    // slot left behind by a removed user never holds them in the clear) and
    // plain in memory.
    LoadOutcome LoadUsers(UserTable &table, LoadDetail *detail = nullptr) const;
    // Passwords are written as they are held: a legacy plain password becomes
    // a digest when its user signs in (UpgradeSignedInPassword), so a save
    // never spends the key derivation of every user at once.
    SaveResult SaveUsers(const UserTable &table) const;

private:
    LoadOutcome ReadFile(DataFileId id, QByteArray &content, LoadDetail &detail) const;
    SaveResult WriteFile(DataFileId id, const QByteArray &content) const;

    template <typename R, int N>
    LoadOutcome LoadTable(DataFileId id, DataTable<R, N> &table, LoadDetail *detail) const;
    template <typename R, int N> QByteArray Encode(const DataTable<R, N> &table) const;

    QString m_folder;
    quint16 m_userFileKey;
};
