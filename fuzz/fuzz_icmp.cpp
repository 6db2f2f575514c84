// ICMP messages as the echo probe reads them: the first byte picks IPv4 or
// IPv6 and a datagram or raw socket, the rest is the message.
#include "base/nettools/icmpechoprobe.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool v6 = data[0] & 1;
    const bool raw = data[0] & 2;
    // A copy of exactly the message's length, so a read past it is caught.
    std::vector<unsigned char> message(data + 1, data + size);
    MatchIcmpReply(message.data(), qsizetype(message.size()), v6, raw, 0x1234, 1);
    return 0;
}
