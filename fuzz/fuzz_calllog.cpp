// The call log as the reports read it: the first 16 bytes are the date range
// of the filter (two date serials, as --from / --to and the view's calendars
// set them, NaN and infinities included), the rest is Log.data.
#include "base/calllog/logexport.h"
#include "base/calllog/logfilter.h"
#include "base/calllog/logtotals.h"
#include "base/core/datafiles.h"
#include "fuzzinput.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 16)
        return 0;
    LogFilter filter;
    std::memcpy(&filter.DateStart, data, 8);
    std::memcpy(&filter.DateEnd, data + 8, 8);
    filter.StartDate();
    filter.EndDate();

    const QTemporaryDir folder;
    const DataFiles files(folder.path(), 0x5A17);
    if (!WriteFuzzFile(files.PathOf(DataFileId::CallLog), FuzzBytes(data + 16, size - 16)))
        return 0;
    // As the program holds it: unused slots "never written" before the load.
    static CallLogTable log;
    ClearCallLogTable(log);
    if (files.LoadCallLog(log) == LoadOutcome::Missing)
        return 0;

    const EntryFilter pass(filter);
    for (int i = 0; i < qMin(int(log.Count), CallLogTable::Capacity); ++i) {
        const rcalllog &entry = log.Records[size_t(i)];
        if (pass.Passes(entry)) {
            StampDay(entry.StartStamp);
            StampIsoText(entry.StartStamp);
            StampIsoText(entry.EndStamp);
        }
    }
    ProviderTable providers;
    ClearProviderTable(providers);
    providers.Count = ProviderTable::Capacity;
    UserTable users;
    users.Count = 1;
    RebuildUsageTotals(providers, users, log, QDate(2026, 12, 17));
    return 0;
}
