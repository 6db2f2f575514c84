// Chromium's and Chrome's Bookmarks JSON.
#include "base/hotweb/chromiumimport.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The importer takes a path, so FuzzFile holds the bytes in a temporary file.
    const FuzzFile file(data, size);
    ImportChromiumBookmarks(file.Path(), 1, 46000.0);
    return 0;
}
