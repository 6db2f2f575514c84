// The journal of a running session, read back at the next start.
#include "base/timing/sessionjournal.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<JournalState> state = DecodeJournal(FuzzBytes(data, size));
    if (state)
        DecodeJournal(EncodeJournal(*state));
    return 0;
}
