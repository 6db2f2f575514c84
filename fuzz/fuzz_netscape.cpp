// HTML bookmark files (the browsers' "Export bookmarks to HTML").
#include "base/hotweb/netscapeimport.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzFile file(data, size);
    ImportNetscapeFile(file.Path(), 1, 46000.0);
    DecodeBookmarkEntities(FuzzBytes(data, size));
    return 0;
}
