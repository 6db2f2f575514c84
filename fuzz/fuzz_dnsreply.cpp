// A name server's reply in wire form, and the words for a lookup's failure.
#include "base/nettools/dnslookup.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReadDnsReply(FuzzBytes(data, size));
    ReverseLookupName(QString::fromLatin1(FuzzBytes(data, qMin<size_t>(size, 80))));
    return 0;
}
