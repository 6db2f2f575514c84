// Domain lists (.dnc).
#include "base/dnc/dncfile.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DomainList list;
    // The bytes are read from memory, not a file; the list is then dropped.
    ReadDncBytes(FuzzBytes(data, size), list);
    return 0;
}
