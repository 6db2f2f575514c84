// What a browser answers: Firefox's session store (mozLz4 + JSON), the
// DevTools listing, and the reply the bookmark manager splits.
#include "base/hotweb/browserbridge.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const FuzzFile file(data, size);
    SplitBrowserReply(FirefoxSessionReply(file.Path()));
    SplitBrowserReply(DevToolsReply(bytes));
    SplitBrowserReply(QString::fromUtf8(bytes));
    return 0;
}
