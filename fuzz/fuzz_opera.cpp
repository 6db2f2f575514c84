// Opera hotlists (.adr).
#include "base/hotweb/operaimport.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzFile file(data, size);
    // The hotlist reader takes a path, so the bytes go through a temporary file.
    ImportOperaHotlist(file.Path(), 1, 46000.0);
    return 0;
}
