// `tariffs import` files: JSON tariffs appended to a table.
#include "base/core/datafiles.h"
#include "base/editors/tariffjson.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TariffTable table;
    int lastId = 0;
    if (ImportTariffs(FuzzBytes(data, size), table, lastId).Ok)
        TariffsToJson(table);
    return 0;
}
