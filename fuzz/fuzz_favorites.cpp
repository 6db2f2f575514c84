// Shortcut folders: the same bytes as an Internet shortcut (.url) and as a
// link file (.desktop) in a folder of their own, and the INI reading itself.
#include "base/hotweb/favoritesimport.h"
#include "fuzzinput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    ReadIniValue(bytes, "InternetShortcut", "URL");
    ReadIniValue(bytes, "Desktop Entry", "Type");
    const QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("Sub"));
    for (const QString &name : {QStringLiteral("a.url"), QStringLiteral("Sub/b.desktop")}) {
        if (!WriteFuzzFile(folder.filePath(name), bytes))
            return 0;
    }
    ImportFavoritesFolder(folder.path(), 46000.0);
    return 0;
}
