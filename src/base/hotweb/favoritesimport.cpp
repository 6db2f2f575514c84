/*
 * Imports a folder tree of shortcut files as bookmarks. FavoritesScan walks the directory
 * depth-first, files before sub-folders, reading each file through ReadShortcut, which uses the
 * INI reader ReadIniValue. NextFolderId is raised before descending, so a folder's files are added
 * while NextFolderId - 1 still names it. ImportFavoritesFolder checks the path, runs the scan and
 * passes the last folder id to Finish.
 */
#include "base/hotweb/favoritesimport.h"

#include "base/core/fileread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

// A shortcut file larger than this is not a shortcut.
constexpr qint64 MaxShortcutBytes = 1024 * 1024;

bool SameNoCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), b.data(), a.size()) == 0;
}

struct Shortcut
{
    bool Valid = false;
    QByteArray Name;
    QByteArray Url;
};

Shortcut ReadShortcut(const QFileInfo &info)
{
    const QString suffix = info.suffix();
    // ".url" matches in any letter case, ".desktop" only in lower case; other suffixes and
    // oversized files are never opened.
    const bool url = suffix.compare(u"url", Qt::CaseInsensitive) == 0;
    const bool desktop = suffix == u"desktop";
    if ((!url && !desktop) || info.size() > MaxShortcutBytes)
        return {};
    // A shortcut that links to a device or a pipe is left out, never read.
    const FileRead read = ReadRegularFile(info.filePath(), MaxShortcutBytes);
    if (!read.Ok())
        return {};
    const QByteArray &content = read.Bytes;
    Shortcut s;
    // The name defaults to the file name without its last suffix: "News.site.url" gives
    // "News.site".
    s.Name = info.completeBaseName().toUtf8();
    if (url) {
        // A .url file counts even without a URL= line; its address is then empty.
        s.Valid = true;
        s.Url = ReadIniValue(content, "InternetShortcut", "URL").value_or(QByteArray());
        return s;
    }
    // Any desktop entry that is not a link is ignored; a non-empty Name= replaces the file name.
    if (ReadIniValue(content, "Desktop Entry", "Type").value_or(QByteArray()) != "Link")
        return {};
    s.Valid = true;
    s.Url = ReadIniValue(content, "Desktop Entry", "URL").value_or(QByteArray());
    if (const auto name = ReadIniValue(content, "Desktop Entry", "Name"); name && !name->isEmpty())
        s.Name = *name;
    return s;
}

struct FavoritesScan
{
    ImportBuilder &Builder;
    qint64 NextFolderId = 1;
    qint64 Depth = 0;

    void Step(const QString &path)
    {
        const QDir dir(path);
        const QFileInfoList files =
            dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &info : files) {
            if (Builder.Overflowed())
                return;
            const Shortcut s = ReadShortcut(info);
            if (s.Valid)
                Builder.AddBookmark(std::llabs(NextFolderId - 1), s.Name, s.Url);
        }
        const QFileInfoList folders = dir.entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &info : folders) {
            // Hidden folders are skipped, and links to folders were excluded above, so they are
            // not followed.
            if (Builder.Overflowed() || info.fileName().startsWith(u'.'))
                continue;
            // A direct sub-folder of the starting folder gets level 0.
            ++Depth;
            Builder.AddFolder(NextFolderId, info.fileName().toUtf8(), Depth - 1);
            ++NextFolderId;
            Step(info.filePath());
            --Depth;
        }
    }
};

} // namespace

std::optional<QByteArray> ReadIniValue(const QByteArray &content, QByteArrayView section,
                                       QByteArrayView key)
{
    bool inSection = false;
    // Trimming also drops a trailing carriage return. Another section's header ends the match; a
    // repeated header of this section starts it again.
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            inSection = SameNoCase(QByteArrayView(line).sliced(1, line.size() - 2), section);
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf('=');
        // eq > 0 skips lines starting with "=". The value is everything after the first "=", so
        // "URL=a=b" gives "a=b". The first matching line wins.
        if (eq > 0 && SameNoCase(QByteArrayView(line).first(eq).trimmed(), key))
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

QString DefaultFavoritesFolder(const QString &home)
{
    const QString favorites = QDir(home).filePath(QStringLiteral("Favorites"));
    return QFileInfo(favorites).isDir() ? favorites : QString();
}

HotWebImportResult ImportFavoritesFolder(const QString &folder, double now)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return ImportFailure(HotWebImport::Missing);
    if (!info.isDir())
        return ImportFailure(
            HotWebImport::Foreign,
            Translate("%1 is not a folder.").arg(QDir::toNativeSeparators(folder)));
    if (!info.isReadable())
        return ImportFailure(HotWebImport::Unreadable,
                             ImportReadError(folder, Translate("permission denied")));
    ImportBuilder builder(now);
    FavoritesScan scan{builder};
    scan.Step(folder);
    // NextFolderId - 1 is the last folder id used, 0 when there are no sub-folders.
    return builder.Finish(scan.NextFolderId - 1, folder);
}
