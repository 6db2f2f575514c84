#pragma once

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
    SetAside,   // wrong signature or size: copied to its .bad name; table untouched
};

struct SaveResult
{
    bool Ok = true;
    QString Error;
    explicit operator bool() const { return Ok; }
};

// Loads and saves the five data files of one data folder. A file is always
// read and written whole; a save replaces the file atomically (temporary file,
// then rename) with owner-only permissions and never changes the table when it
// fails. A header count above the capacity is read as the capacity, and a
// current index outside the array as 0, so no reader can index past a table.
class DataFiles
{
public:
    DataFiles(QString folder, quint16 userFileKey);

    const QString &Folder() const { return m_folder; }
    QString PathOf(DataFileId id) const;
    QString SetAsidePathOf(DataFileId id) const;
    bool Exists(DataFileId id) const;

    LoadOutcome LoadProviders(ProviderTable &table) const;
    SaveResult SaveProviders(const ProviderTable &table) const;
    LoadOutcome LoadCallLog(CallLogTable &table) const;
    SaveResult SaveCallLog(const CallLogTable &table) const;
    LoadOutcome LoadTariffs(TariffTable &table) const;
    SaveResult SaveTariffs(const TariffTable &table) const;
    LoadOutcome LoadAlerts(AlertTable &table) const;
    SaveResult SaveAlerts(const AlertTable &table) const;
    // Names and passwords are held scrambled in the file (in every slot, so a
    // slot left behind by a removed user never holds them in the clear) and
    // plain in memory.
    LoadOutcome LoadUsers(UserTable &table) const;
    // Legacy plain passwords of the users in use are first replaced by digests,
    // in the table as well (only when the write succeeds).
    SaveResult SaveUsers(UserTable &table) const;

private:
    LoadOutcome ReadFile(DataFileId id, QByteArray &content) const;
    SaveResult WriteFile(DataFileId id, const QByteArray &content) const;

    template <typename R, int N> LoadOutcome LoadTable(DataFileId id, DataTable<R, N> &table) const;
    template <typename R, int N> QByteArray Encode(const DataTable<R, N> &table) const;

    QString m_folder;
    quint16 m_userFileKey;
};
