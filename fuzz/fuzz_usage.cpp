// Usage.sqlite as the program opens it: any bytes, a database of another
// shape or schema, then a query and a write.
#include "base/calllog/usagestore.h"
#include "fuzzinput.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's SQL drivers are plugins, found through the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Usage.sqlite"));
    if (!WriteFuzzFile(path, FuzzBytes(data, size)))
        return 0;
    UsageStore store(path);
    store.Days(QDate(2000, 1, 1), QDate(2099, 12, 31));
    const CallStamp start = CallStamp::FromDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    store.AddSegment({start, QStringLiteral("Mobile"), QStringLiteral("Ann"), {1, 2}});
    store.RemoveSegment(start, QStringLiteral("Mobile"), QStringLiteral("Ann"));
    return 0;
}
