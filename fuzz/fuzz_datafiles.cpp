// The five data files through the real loader: the first byte picks the file,
// the rest is its contents.
#include "base/core/datafiles.h"
#include "base/core/workspace.h"
#include "fuzzinput.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no first byte to pick the file with.
    if (size < 1)
        return 0;
    static const DataFileId ids[] = {DataFileId::Providers, DataFileId::CallLog,
                                     DataFileId::Tariffs, DataFileId::Alerts, DataFileId::Users};
    // The first byte modulo 5 picks one of the five ids; for example, 7 gives index 2, Tariffs.
    const DataFileId id = ids[data[0] % 5];
    // Each run gets a fresh temporary folder, so no file from an earlier input is left to be read.
    const QTemporaryDir folder;
    const DataFiles files(folder.path(), 0x5A17);
    // The remaining bytes, possibly none, become the chosen file; if it cannot be written, the run
    // ends.
    if (!WriteFuzzFile(files.PathOf(id), FuzzBytes(data + 1, size - 1)))
        return 0;
    LoadDetail detail;
    // Missing holds only until the chosen case sets the real outcome.
    LoadOutcome outcome = LoadOutcome::Missing;
    switch (id) {
    case DataFileId::Providers: {
        ProviderTable table;
        outcome = files.LoadProviders(table, &detail);
        break;
    }
    case DataFileId::CallLog: {
        CallLogTable table;
        outcome = files.LoadCallLog(table, &detail);
        break;
    }
    case DataFileId::Tariffs: {
        TariffTable table;
        outcome = files.LoadTariffs(table, &detail);
        break;
    }
    case DataFileId::Alerts: {
        AlertTable table;
        outcome = files.LoadAlerts(table, &detail);
        break;
    }
    case DataFileId::Users: {
        UserTable table;
        outcome = files.LoadUsers(table, &detail);
        break;
    }
    }
    // An outcome other than Loaded also has its damage described, so that path gets fuzzed as
    // well.
    if (outcome != LoadOutcome::Loaded)
        DescribeDamage(id, detail);
    return 0;
}
