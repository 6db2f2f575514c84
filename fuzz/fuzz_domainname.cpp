// Domain names typed or read from a list, before any whois query.
#include "base/dnc/domainname.h"
#include "fuzzinput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const DomainNameCheck checked = DomainNames::Check(QString::fromUtf8(FuzzBytes(data, size)));
    // What passes is plain ASCII letters, digits, hyphens and dots: nothing
    // that could end a whois query line.
    if (checked.Ok()) {
        for (const QChar c : checked.Ace) {
            if (c.unicode() < 0x21 || c.unicode() > 0x7e)
                std::abort();
        }
    }
    return 0;
}
