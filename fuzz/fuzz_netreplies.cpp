// What servers answer: whois replies (availability, referral), daytime
// replies and SNTP packets.
#include "base/dnc/availability.h"
#include "base/dnc/whoisservers.h"
#include "base/nettools/daytime.h"
#include "base/nettools/sntp.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    // Latin-1 turns each byte into one character, so the text and the bytes have the same length.
    const QString text = QString::fromLatin1(bytes);
    // The whole text is given, along with 0 and the byte count, and checked against two not-found
    // phrases.
    ReadAvailability(WhoisReply{text, 0, bytes.size()},
                     {QStringLiteral("No match for"), QStringLiteral("NOT FOUND")});
    ReferralServer(text);
    ParseDaytimeReply(bytes);
    DaytimeReplyText(bytes);
    ReadSntpReply(bytes, 0x1234567890ABCDEFull, 1760000000000);
    return 0;
}
