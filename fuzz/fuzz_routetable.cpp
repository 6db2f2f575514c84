// The kernel's routing tables (/proc/net/route, /proc/net/ipv6_route) as the
// default route is read from them; the input is split into the two tables at
// its first zero byte.
#include "base/platform/volumemeter.h"
#include "fuzzinput.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes = FuzzBytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QString ipv4 = dir.filePath(QStringLiteral("route"));
    const QString ipv6 = dir.filePath(QStringLiteral("ipv6_route"));
    if (!WriteFuzzFile(ipv4, split < 0 ? bytes : bytes.left(split)) ||
        !WriteFuzzFile(ipv6, split < 0 ? QByteArray() : bytes.mid(split + 1)))
        return 0;
    DefaultRouteInterface(ipv4, ipv6);
    return 0;
}
