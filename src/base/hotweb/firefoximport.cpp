/*
 * Reads the bookmark tree out of a Firefox profile's places.sqlite and finds the profile Firefox
 * would start with. The profile lookup goes from FirefoxProfileRoots to DefaultProfileIn, which
 * reads installs.ini and profiles.ini through ReadIniSections. An import first copies the store
 * and its side files into a temporary folder. It then loads every moz_bookmarks row into a map
 * from parent id to children, keeping the row with parent 0 as the root. PlacesWalk then feeds the
 * root's folders depth-first to an ImportBuilder, which makes the result; folder ids count up from
 * the caller's nextFolderId.
 */
#include "base/hotweb/firefoximport.h"

#include "base/core/fileread.h"
#include "base/hotweb/bookmarkdates.h"
#include "base/hotweb/favoritesimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Qt translation in the "HotWeb" context, the same context hotwebcollection.cpp uses for its
// messages.
QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

// One moz_bookmarks row with the address joined from moz_places; Title, Guid and Url are kept as
// UTF-8 bytes, the form the builder takes.
struct PlacesRow
{
    qint64 Id = 0;
    int Type = 0; // 1 bookmark, 2 folder, 3 separator
    QByteArray Title;
    QByteArray Guid;
    QByteArray Url;
    double Added = 0; // serial; 0 unknown
};

// Only folders directly below the tree root are passed here. A guid that matches none of the four
// built-in roots gives None, and the folder then keeps its own title.
BookmarkRoot RootOf(const PlacesRow &row)
{
    if (row.Guid == "menu________")
        return BookmarkRoot::Menu;
    if (row.Guid == "toolbar_____")
        return BookmarkRoot::Toolbar;
    if (row.Guid == "unfiled_____")
        return BookmarkRoot::Other;
    if (row.Guid == "mobile______")
        return BookmarkRoot::Mobile;
    return BookmarkRoot::None;
}

// Depth-first walk over the rows grouped by parent. Counter holds the last folder id handed out,
// so with nextFolderId 40 the first folder visited becomes 41 and the next 42.
struct PlacesWalk
{
    const QHash<qint64, QList<PlacesRow>> &Children;
    ImportBuilder &Builder;
    qint64 Counter = 0;

    void Folder(const PlacesRow &folder, qint64 level)
    {
        // Past level 1000 the recursion ends, so a cycle or a very deep chain in the store cannot
        // exhaust the stack. Once the builder reports overflow, no more folders are added.
        if (level > 1000 || Builder.Overflowed())
            return;
        const qint64 id = ++Counter;
        // Built-in roots get the name BrowserRootName gives them instead of their stored title,
        // which may be empty.
        const BookmarkRoot root = level == 0 ? RootOf(folder) : BookmarkRoot::None;
        Builder.AddFolder(
            id, TrimImportedText(root == BookmarkRoot::None ? folder.Title : BrowserRootName(root)),
            level, root);
        // All bookmarks of a folder are added before its subfolders are walked, so they are
        // attached to this folder's id before any child takes a new one. Separators (type 3) match
        // neither loop and are dropped.
        const QList<PlacesRow> rows = Children.value(folder.Id);
        for (const PlacesRow &row : rows) {
            // Queries ("place:" addresses) are views of the history, not
            // bookmarks of their own.
            if (row.Type == 1 && !row.Url.startsWith("place:"))
                Builder.AddBookmark(
                    id, ImportedBookmark{TrimImportedText(row.Title), row.Url, row.Added});
        }
        // Subfolders follow in the query's position order, each one level deeper.
        for (const PlacesRow &row : rows) {
            if (row.Type == 2)
                Folder(row, level + 1);
        }
    }
};

// Copies the store (and its write-ahead log) aside; the copy is what is read.
bool CopyStore(const QString &places, const QString &copy, QString *error)
{
    // SQLite in WAL mode keeps recent changes in the -wal file, so copying it and the -shm file
    // next to the copy lets SQLite apply those changes when the copy is opened. A side file that
    // fails to copy is ignored; only the main file must copy.
    QFile source(places);
    // QFile::copy will not overwrite, so `copy` must not exist yet. The caller passes a path in a
    // fresh temporary folder. `error` must not be null.
    if (!source.copy(copy)) {
        *error = source.errorString();
        return false;
    }
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString side = places + QLatin1String(suffix);
        if (QFile::exists(side))
            QFile::copy(side, copy + QLatin1String(suffix));
    }
    return true;
}

} // namespace

QStringList FirefoxProfileRoots(const QString &home)
{
    // The XDG place is where current Firefox writes; a home that still has
    // the older ~/.mozilla keeps working.
    QString config = QDir(home).filePath(QStringLiteral(".config"));
    // $XDG_CONFIG_HOME describes the running user's configuration, so it counts only when `home`
    // is that user's home. An empty or relative value is ignored, as the XDG rules require.
    if (QDir(home) == QDir::home()) {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (QDir::isAbsolutePath(xdg))
            config = xdg;
    }
    // For home /home/u with XDG_CONFIG_HOME unset, the result is /home/u/.config/mozilla/firefox,
    // then /home/u/.mozilla/firefox.
    return {QDir(config).filePath(QStringLiteral("mozilla/firefox")),
            QDir(home).filePath(QStringLiteral(".mozilla/firefox"))};
}

namespace {

using IniSections = QList<QPair<QByteArray, QHash<QByteArray, QByteArray>>>;

// The sections of an ini file in file order, each with its keys (lower
// case); empty when the file is missing or beyond reason.
IniSections ReadIniSections(const QString &path)
{
    // A file that is missing, not a regular file or over 1 MiB reads as no sections.
    const FileRead ini = ReadRegularFile(path, 1024 * 1024);
    if (!ini.Ok())
        return {};
    IniSections sections;
    for (QByteArray line : ini.Bytes.split('\n')) {
        // trimmed() also removes a CR, so files with CRLF line ends parse the same way.
        line = line.trimmed();
        // A header opens a new entry even when its name repeats. Key lines before the first
        // header, lines with no '=' and lines with an empty key are skipped. A repeated key keeps
        // its last value, since insert replaces it.
        if (line.startsWith('[') && line.endsWith(']')) {
            sections.append({line.mid(1, line.size() - 2), {}});
        } else if (const qsizetype eq = line.indexOf('='); eq > 0 && !sections.isEmpty()) {
            sections.last().second.insert(line.left(eq).trimmed().toLower(),
                                          line.mid(eq + 1).trimmed());
        }
    }
    return sections;
}

// The profile Firefox starts with below one root folder; empty when the
// root lists none.
QString DefaultProfileIn(const QDir &base)
{
    // A relative path is taken below the root folder, e.g. "Profiles/ab.default" becomes
    // <root>/Profiles/ab.default.
    const auto resolve = [&base](const QByteArray &path, bool relative) {
        const QString p = QString::fromUtf8(path);
        return relative ? base.filePath(p) : p;
    };
    // In installs.ini every section counts; in profiles.ini only sections whose name starts with
    // "Install" count. The first one with a usable Default wins.
    const auto installDefault = [&resolve](const IniSections &sections,
                                           bool installSectionsOnly) -> QString {
        for (const auto &[name, keys] : sections) {
            if (installSectionsOnly && !name.startsWith("Install"))
                continue;
            // Default=1 is the flag that profiles.ini's Profile sections use, not a path, so it is
            // skipped here.
            if (const QByteArray path = keys.value("default"); !path.isEmpty() && path != "1")
                return resolve(path, !QFileInfo(QString::fromUtf8(path)).isAbsolute());
        }
        return {};
    };
    // The profile an installation starts with comes first (installs.ini,
    // then the same sections in profiles.ini); then the one marked as
    // default; then the first one.
    if (const QString p =
            installDefault(ReadIniSections(base.filePath(QStringLiteral("installs.ini"))), false);
        !p.isEmpty())
        return p;
    const IniSections sections = ReadIniSections(base.filePath(QStringLiteral("profiles.ini")));
    if (const QString p = installDefault(sections, true); !p.isEmpty())
        return p;
    QString first;
    for (const auto &[name, keys] : sections) {
        // Fallback: Profile sections that have a Path. A missing IsRelative, or any value other
        // than "0", means the path is relative.
        if (!name.startsWith("Profile") || keys.value("path").isEmpty())
            continue;
        const QString path = resolve(keys.value("path"), keys.value("isrelative") != "0");
        // A section marked Default=1 wins at once; otherwise the first usable Profile section in
        // file order is returned.
        if (keys.value("default") == "1")
            return path;
        if (first.isEmpty())
            first = path;
    }
    return first;
}

} // namespace

QString DefaultFirefoxProfile(const QString &home)
{
    // The XDG root is asked first. A root with no usable ini files gives an empty result, and the
    // next root is tried.
    for (const QString &root : FirefoxProfileRoots(home)) {
        if (const QString profile = DefaultProfileIn(QDir(root)); !profile.isEmpty())
            return profile;
    }
    return {};
}

HotWebImportResult ImportFirefoxPlaces(const QString &source, qint32 nextFolderId, double now)
{
    const QFileInfo info(source);
    // A folder argument stands for its places.sqlite; any other path is taken as the store itself.
    const QString places =
        info.isDir() ? QDir(source).filePath(QStringLiteral("places.sqlite")) : source;
    if (!QFileInfo::exists(places))
        return ImportFailure(HotWebImport::Missing);
    // Built ahead of time because an open failure, a failed query and a store without a root all
    // return this same message.
    const QString foreign = Translate("%1 doesn't appear to be a Firefox bookmark store.")
                                .arg(QDir::toNativeSeparators(places));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return ImportFailure(HotWebImport::Unreadable,
                             ImportReadError(places, Translate("Qt's SQLite driver is not "
                                                               "installed")));
    // The temporary folder and the copy inside it are removed when `aside` goes out of scope at
    // return.
    QTemporaryDir aside;
    const QString copy = aside.filePath(QStringLiteral("places.sqlite"));
    if (QString error; !aside.isValid() || !CopyStore(places, copy, &error))
        return ImportFailure(HotWebImport::Unreadable, ImportReadError(places, error));

    QHash<qint64, QList<PlacesRow>> children;
    PlacesRow root;
    bool haveRoot = false;
    QString failure;
    // A unique connection name keeps this import apart from any other QSQLITE connection open in
    // the process.
    const QString connection = QStringLiteral("hotweb-places-") + QUuid::createUuid().toString();
    {
        // The database handle and the query live in this block, so they are destroyed before
        // removeDatabase. Qt needs this to drop the connection without a connection-in-use
        // warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(copy);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            UnixDates dates;
            // The LEFT JOIN keeps folders and separators, which have no place, and their Url reads
            // as empty. Ordering by parent, then position groups each folder's children in display
            // order.
            if (!q.exec(QStringLiteral(
                    "SELECT b.id, b.type, b.parent, b.title, b.guid, p.url, b.dateAdded "
                    "FROM moz_bookmarks b "
                    "LEFT JOIN moz_places p ON p.id = b.fk ORDER BY b.parent, b.position, b.id"))) {
                failure = q.lastError().text();
            }
            while (failure.isEmpty() && q.next()) {
                PlacesRow row;
                row.Id = q.value(0).toLongLong();
                row.Type = q.value(1).toInt();
                const qint64 parent = q.value(2).toLongLong();
                row.Title = q.value(3).toString().toUtf8();
                row.Guid = q.value(4).toString().toUtf8();
                row.Url = q.value(5).toString().toUtf8();
                // Microseconds since 1970.
                row.Added = dates.SerialOf(q.value(6).toDouble() / 1e6);
                // The first folder with no parent is the tree root. Any later parent-0 row goes
                // under children[0] and is never walked.
                if (parent == 0 && row.Type == 2 && !haveRoot) {
                    root = row;
                    haveRoot = true;
                } else {
                    children[parent].append(row);
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // A copy that cannot be opened, a failed query (e.g. no moz_bookmarks table) or a missing root
    // all mean the file is not taken as a Firefox store.
    if (!failure.isEmpty() || !haveRoot)
        return ImportFailure(HotWebImport::Foreign, foreign);

    ImportBuilder builder(now);
    PlacesWalk walk{children, builder, nextFolderId};
    // Only folders directly below the root become top-level folders. The tags root is skipped
    // because its folders are tags, not bookmark folders. Bookmarks sitting directly below the
    // root are not imported.
    for (const PlacesRow &top : children.value(root.Id)) {
        if (top.Type == 2 && top.Guid != "tags________")
            walk.Folder(top, 0);
    }
    // walk.Counter is the last folder id handed out, or nextFolderId when no folder was added.
    return builder.Finish(walk.Counter, places);
}
