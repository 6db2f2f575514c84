// Firefox's places.sqlite as the importer reads it (through Qt's SQLite
// driver, from a copy): any bytes, a database of another shape.
#include "base/hotweb/firefoximport.h"
#include "fuzzinput.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's SQL drivers are plugins, found through the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzFile file(data, size);
    ImportFirefoxPlaces(file.Path(), 1, 46000.0);
    return 0;
}
