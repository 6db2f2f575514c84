/*
 * Reads a Chromium bookmarks JSON file into an ImportBuilder. The file is size-checked and read,
 * then its "roots" object is walked root by root in a fixed order. JsonWalk recurses through each
 * folder and numbers folders with one shared counter, whose last value goes to Finish with the
 * path.
 */
#include "base/hotweb/chromiumimport.h"

#include "base/hotweb/bookmarkdates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

// A file larger than this is reported as not being Chromium bookmarks, not read.
constexpr qint64 MaxBookmarksFileBytes = 256LL * 1024 * 1024;

struct JsonWalk
{
    ImportBuilder &Builder;
    // Starts at the caller's nextFolderId and is raised before use, so the first folder gets
    // nextFolderId + 1 and the final value is the last id handed out.
    qint64 Counter = 0;
    UnixDates Dates = {};

    void Folder(const QJsonObject &folder, qint64 level, BookmarkRoot root = BookmarkRoot::None)
    {
        // A folder deeper than 1000 levels, or met after the builder overflowed, adds nothing, and
        // neither does anything below it.
        if (level > 1000 || Builder.Overflowed())
            return;
        const qint64 id = ++Counter;
        Builder.AddFolder(
            id, TrimImportedText(folder.value(QStringLiteral("name")).toString().toUtf8()), level,
            root);
        const QJsonArray children = folder.value(QStringLiteral("children")).toArray();
        // Two passes: this folder's bookmarks are added under `id` first, then sub-folders
        // recurse. A child that is not an object or has another type is skipped.
        for (const QJsonValue &child : children) {
            const QJsonObject node = child.toObject();
            if (node.value(QStringLiteral("type")).toString() == u"url")
                Builder.AddBookmark(
                    id,
                    ImportedBookmark{
                        TrimImportedText(node.value(QStringLiteral("name")).toString().toUtf8()),
                        node.value(QStringLiteral("url")).toString().toUtf8(), AddedOf(node)});
        }
        for (const QJsonValue &child : children) {
            const QJsonObject node = child.toObject();
            if (node.value(QStringLiteral("type")).toString() == u"folder")
                Folder(node, level + 1);
        }
    }

    // "date_added": microseconds since 1601 as a decimal text.
    double AddedOf(const QJsonObject &node)
    {
        bool ok = false;
        // Subtracting the seconds from 1601 to 1970 gives Unix seconds. For example,
        // "13000000000000000" gives 13000000000 - 11644473600 = 1355526400. Missing or unparsable
        // text gives 0.
        const double micro = node.value(QStringLiteral("date_added")).toString().toDouble(&ok);
        return ok ? Dates.SerialOf(micro / 1e6 - 11644473600.0) : 0;
    }
};

} // namespace

QString DefaultChromiumProfile(const QString &home)
{
    // Chromium's profile wins when both exist; only a profile holding a Bookmarks file counts.
    for (const char *browser : {".config/chromium", ".config/google-chrome"}) {
        const QString profile =
            QDir(home).filePath(QLatin1String(browser) + QStringLiteral("/Default"));
        if (QFileInfo::exists(QDir(profile).filePath(QStringLiteral("Bookmarks"))))
            return profile;
    }
    return {};
}

HotWebImportResult ImportChromiumBookmarks(const QString &source, qint32 nextFolderId, double now)
{
    const QString path =
        QFileInfo(source).isDir() ? QDir(source).filePath(QStringLiteral("Bookmarks")) : source;
    QFile file(path);
    if (!file.exists())
        return ImportFailure(HotWebImport::Missing);
    const QString foreign = Translate("%1 doesn't appear to be a Chromium bookmarks file.")
                                .arg(QDir::toNativeSeparators(path));
    if (file.size() > MaxBookmarksFileBytes)
        return ImportFailure(HotWebImport::Foreign, foreign);
    QByteArray content;
    // The read is capped too, so a file that grows past the limit after the size check is still
    // reported as foreign; other failures pass through.
    if (auto failure = ReadImportFile(path, MaxBookmarksFileBytes, content))
        return failure->Status == HotWebImport::TooLarge
                   ? ImportFailure(HotWebImport::Foreign, foreign)
                   : std::move(*failure);
    const QJsonObject roots =
        QJsonDocument::fromJson(content).object().value(QStringLiteral("roots")).toObject();
    // Text that is not JSON, not an object, or lacks a non-empty "roots" object ends here.
    if (roots.isEmpty())
        return ImportFailure(HotWebImport::Foreign, foreign);

    ImportBuilder builder(now);
    JsonWalk walk{builder, nextFolderId};
    // The roots in the order the browser shows them, then any other.
    QStringList order{QStringLiteral("bookmark_bar"), QStringLiteral("other"),
                      QStringLiteral("synced")};
    for (const QString &key : roots.keys()) {
        if (!order.contains(key))
            order.append(key);
    }
    for (const QString &key : std::as_const(order)) {
        const QJsonObject root = roots.value(key).toObject();
        const BookmarkRoot kind = key == u"bookmark_bar" ? BookmarkRoot::Toolbar
                                  : key == u"other"      ? BookmarkRoot::Other
                                  : key == u"synced"     ? BookmarkRoot::Mobile
                                                         : BookmarkRoot::None;
        // A listed root that is absent or not a folder is skipped; each root starts at level 0
        // with its kind.
        if (root.value(QStringLiteral("type")).toString() == u"folder")
            walk.Folder(root, 0, kind);
    }
    return builder.Finish(walk.Counter, path);
}
