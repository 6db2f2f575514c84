// Bookmark files (.hwb).
#include "base/hotweb/hotwebcollection.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzFile file(data, size);
    HotWebCollection collection;
    // The loader takes a path, so the bytes reach it through FuzzFile's temporary file.
    collection.LoadHotWebFile(file.Path());
    return 0;
}
