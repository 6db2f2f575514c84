/*
 * Shared machinery for the bookmark importers: reading or opening a source file with each failure
 * turned into a result, trimming text, building a fresh collection from what an importer finds,
 * and handing it over. An importer feeds folders and bookmarks to an ImportBuilder and then calls
 * Finish. Finish refuses the whole import on an overflow or an identifier out of range, gathers
 * bookmarks of unknown folders into "Unfiled", checks each folder's listing capacity and builds
 * the tree. AdoptImport swaps an imported result into the open collection. ImportHotWebSource
 * picks the importer by kind, and UsualImportSource finds where a source of that kind usually
 * lives.
 */
#include "base/hotweb/hotwebimport.h"

#include "base/core/fileread.h"
#include "base/hotweb/chromiumimport.h"
#include "base/hotweb/favoritesimport.h"
#include "base/hotweb/firefoximport.h"
#include "base/hotweb/netscapeimport.h"
#include "base/hotweb/operaimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

QString Translate(const char *text, int n = -1)
{
    return QCoreApplication::translate("HotWeb", text, nullptr, n);
}

// The builder takes identifiers and levels as 64-bit numbers, so a value that would wrap in a
// qint32 field is caught here rather than stored changed.
bool FitsId(qint64 id)
{
    return id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max();
}

bool IsBlankOrControl(char c)
{
    // Bytes 0x00 through 0x20 (space included) and DEL count; every byte of 0x80 and above is
    // kept, so no UTF-8 or Latin-1 letter is ever trimmed.
    return quint8(c) <= 0x20 || c == 0x7f;
}

} // namespace

HotWebImportResult ImportFailure(HotWebImport status, const QString &message)
{
    HotWebImportResult r;
    r.Status = status;
    r.Message = message;
    return r;
}

QString ImportReadError(const QString &path, const QString &reason)
{
    return Translate("Could not read %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Returns nullopt when the file is open and ready to read. A missing file gives Missing with no
// message, and a folder is reported as such before any attempt to open it.
std::optional<HotWebImportResult> OpenImportFile(QFile &file)
{
    const QString path = file.fileName();
    if (!file.exists())
        return ImportFailure(HotWebImport::Missing);
    if (QFileInfo(path).isDir())
        return ImportFailure(HotWebImport::Unreadable,
                             ImportReadError(path, Translate("it is a folder")));
    if (!file.open(QIODevice::ReadOnly))
        return ImportFailure(HotWebImport::Unreadable, ImportReadError(path, file.errorString()));
    return std::nullopt;
}

std::optional<HotWebImportResult> ReadImportFile(const QString &path, qint64 cap,
                                                 QByteArray &content)
{
    FileRead read = ReadRegularFile(path, cap);
    // NotAFile and Failed both fall out of the switch into Unreadable, carrying the reader's own
    // error text.
    switch (read.Result) {
    case FileRead::Outcome::Read:
        content = std::move(read.Bytes);
        return std::nullopt;
    case FileRead::Outcome::Missing:
        return ImportFailure(HotWebImport::Missing);
    case FileRead::Outcome::TooLarge:
        return ImportFailure(HotWebImport::TooLarge, ImportReadError(path, read.Error));
    case FileRead::Outcome::NotAFile:
    case FileRead::Outcome::Failed:
        break;
    }
    return ImportFailure(HotWebImport::Unreadable, ImportReadError(path, read.Error));
}

QByteArray TrimImportedText(const QByteArray &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Scans from both ends. For example, "\t Home \r\n" gives "Home", and an all-blank text gives
    // an empty result because from reaches to.
    while (from < to && IsBlankOrControl(text[from]))
        ++from;
    while (to > from && IsBlankOrControl(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Joins at most two sentences with a space. For example, 7 long addresses with 5 remembered names
// give the five quoted names followed by "...".
QString ImportCutsNotice(const ImportCuts &cuts, const QString &source)
{
    QStringList parts;
    if (cuts.LongAddresses > 0) {
        QStringList names;
        for (const QByteArray &name : cuts.FirstLeftOut)
            names << u'"' + HotWebText(name) + u'"';
        if (cuts.LongAddresses > cuts.FirstLeftOut.size())
            names << Translate("...");
        // %n takes the count for plural forms before %1, %2 and %3 are filled in order.
        parts << Translate("Bookmarks of %1 left out because their address is longer than %2 "
                           "characters: %n (%3).",
                           cuts.LongAddresses)
                     .arg(QDir::toNativeSeparators(source))
                     .arg(BookmarkTextCapacity)
                     .arg(names.join(QStringLiteral(", ")));
    }
    if (cuts.NamesCut > 0)
        parts << Translate("Names cut to fit: %n.", cuts.NamesCut);
    return parts.join(u' ');
}

QByteArray BrowserRootName(BookmarkRoot root)
{
    switch (root) {
    case BookmarkRoot::Menu:
        return Translate("Bookmarks Menu").toUtf8();
    case BookmarkRoot::Toolbar:
        return Translate("Bookmarks Toolbar").toUtf8();
    case BookmarkRoot::Other:
        return Translate("Other Bookmarks").toUtf8();
    case BookmarkRoot::Mobile:
        return Translate("Mobile Bookmarks").toUtf8();
    case BookmarkRoot::None:
        break;
    }
    return {};
}

void ImportBuilder::AddFolder(qint64 id, const QByteArray &name, qint64 level, BookmarkRoot root)
{
    // Once the table is full, later folders are dropped and the flag makes Finish refuse the whole
    // import rather than keep part of it.
    if (m_c.Folders.size() >= MaxHotWebFolders) {
        m_folderOverflow = true;
        return;
    }
    if (!FitsId(id) || !FitsId(level)) {
        m_badId = true;
        return;
    }
    rhotwebfolder f;
    f.FolderId = qint32(id);
    f.Name = CutHotWebBytes(name, FolderNameCapacity);
    f.Level = qint32(level);
    f.Root = root;
    // A true comparison adds 1, so each cut name counts once.
    m_cuts.NamesCut += f.Name.size() < name.size();
    m_c.Folders.append(f);
}

void ImportBuilder::AddBookmark(qint64 folderId, const ImportedBookmark &source)
{
    // The address test comes before the table-full test, so a bookmark that is left out never
    // counts toward an overflow. Only the first NamedLeftOut are named, each cut to a folder
    // name's length.
    if (source.Url.size() > BookmarkTextCapacity) {
        if (++m_cuts.LongAddresses <= NamedLeftOut) {
            const QByteArray named = source.Name.isEmpty() ? source.Url : source.Name;
            m_cuts.FirstLeftOut << CutHotWebBytes(named, FolderNameCapacity);
        }
        return;
    }
    if (m_c.Bookmarks.size() >= MaxHotWebBookmarks) {
        m_bookmarkOverflow = true;
        return;
    }
    rhotweb b;
    // An identifier outside 32 bits belongs to no folder: such a bookmark
    // goes to "Unfiled" like one found before any folder.
    b.FolderId = FitsId(folderId) ? qint32(folderId) : DeletedBookmarkFolder;
    b.Name = CutHotWebBytes(source.Name, BookmarkTextCapacity);
    m_cuts.NamesCut += b.Name.size() < source.Name.size();
    b.Url = source.Url;
    // A date of 0 means the source gave none, so the moment of the import is used.
    b.Created = source.Created != 0 ? source.Created : m_now;
    b.LastVisited = source.LastVisited;
    b.Description = source.Description;
    m_c.Bookmarks.append(b);
}

HotWebImportResult ImportBuilder::Finish(qint64 nextFolderId, const QString &source)
{
    const QString shown = QDir::toNativeSeparators(source);
    const auto tooLarge = [](const QString &what) {
        return ImportFailure(HotWebImport::TooLarge,
                             what + u' ' + Translate("Nothing was imported."));
    };
    // The identifier check comes first, so its message wins when a source is both badly numbered
    // and too large.
    if (m_badId || !FitsId(nextFolderId))
        return tooLarge(Translate("%1 has more folders than HotWeb can number.").arg(shown));
    if (m_folderOverflow)
        return tooLarge(Translate("%1 holds more than %2 folders, more than HotWeb keeps.")
                            .arg(shown, QString::number(MaxHotWebFolders)));
    if (m_bookmarkOverflow)
        return tooLarge(Translate("%1 holds more than %2 bookmarks, more than HotWeb keeps.")
                            .arg(shown, QString::number(MaxHotWebBookmarks)));

    QSet<qint32> ids;
    // Starts at nextFolderId and rises to the largest folder identifier. For example, nextFolderId
    // 120 with folders up to 150 gives 150; an "Unfiled" folder then gets 151, and NextFolderId
    // becomes 151.
    qint64 largest = nextFolderId;
    for (const rhotwebfolder &f : std::as_const(m_c.Folders)) {
        ids.insert(f.FolderId);
        largest = std::max<qint64>(largest, f.FolderId);
    }
    bool unfiled = false;
    // This also catches bookmarks given DeletedBookmarkFolder by AddBookmark, because no folder
    // holds -2.
    for (const rhotweb &b : std::as_const(m_c.Bookmarks))
        unfiled = unfiled || !ids.contains(b.FolderId);
    // "Unfiled" is one more folder at level 0, so the folder limit and the identifier range are
    // checked again before it is appended.
    if (unfiled) {
        if (m_c.Folders.size() >= MaxHotWebFolders)
            return tooLarge(Translate("%1 holds more than %2 folders, more than HotWeb keeps.")
                                .arg(shown, QString::number(MaxHotWebFolders)));
        if (!FitsId(largest + 1))
            return tooLarge(Translate("%1 has more folders than HotWeb can number.").arg(shown));
        rhotwebfolder f;
        f.FolderId = qint32(++largest);
        f.Name = Translate("Unfiled").toUtf8();
        m_c.Folders.append(f);
        // Only bookmarks whose folder is unknown move here; the set holds the identifiers from
        // before "Unfiled" was added.
        for (rhotweb &b : m_c.Bookmarks) {
            if (!ids.contains(b.FolderId))
                b.FolderId = f.FolderId;
        }
    }
    // Counted after the move into "Unfiled", so that folder's listing is checked as well.
    QHash<qint32, int> listed;
    for (const rhotweb &b : std::as_const(m_c.Bookmarks)) {
        if (++listed[b.FolderId] > MaxListedBookmarks)
            return tooLarge(Translate("%1 has a folder with more than %2 bookmarks, more than "
                                      "a HotWeb folder lists.")
                                .arg(shown, QString::number(MaxListedBookmarks)));
    }
    m_c.NextFolderId = qint32(largest);
    // The first folder in the table becomes current, or 0 when the source had no folder and no
    // bookmark.
    m_c.CurrentFolderId = m_c.Folders.isEmpty() ? 0 : m_c.Folders.first().FolderId;
    m_c.BuildFolderTree();
    m_c.HotWebModified = true;
    HotWebImportResult r;
    r.Status = HotWebImport::Imported;
    r.Collection = std::move(m_c);
    r.Cuts = m_cuts;
    r.Notice = ImportCutsNotice(m_cuts, source);
    return r;
}

bool AdoptImport(HotWebCollection &open, HotWebImportResult &&result)
{
    // A failed result leaves `open` exactly as it was.
    if (result.Status != HotWebImport::Imported)
        return false;
    open.ReplaceTables(std::move(result.Collection), true);
    // Set after ReplaceTables, so whatever that call does to the flag, an adopted import counts as
    // unsaved.
    open.HotWebModified = true;
    return true;
}

HotWebImportResult ImportHotWebSource(HotWebSource kind, const QString &source, qint32 nextFolderId,
                                      double now)
{
    switch (kind) {
    case HotWebSource::Netscape:
        return ImportNetscapeFile(source, nextFolderId, now);
    case HotWebSource::Opera:
        return ImportOperaHotlist(source, nextFolderId, now);
    case HotWebSource::Favorites:
        // A folder of shortcuts numbers its folders itself, so nextFolderId is not passed to it.
        return ImportFavoritesFolder(source, now);
    case HotWebSource::Firefox:
        return ImportFirefoxPlaces(source, nextFolderId, now);
    case HotWebSource::Chromium:
        return ImportChromiumBookmarks(source, nextFolderId, now);
    }
    // Reached only for a kind value outside the enum; it reads as a missing source, so no message
    // is shown.
    return ImportFailure(HotWebImport::Missing);
}

std::optional<QString> UsualImportSource(HotWebSource kind, const QString &home)
{
    QString found;
    switch (kind) {
    case HotWebSource::Favorites:
        found = DefaultFavoritesFolder(home);
        break;
    case HotWebSource::Firefox:
        if (const QString profile = DefaultFirefoxProfile(home); !profile.isEmpty())
            found = QDir(profile).filePath(QStringLiteral("places.sqlite"));
        break;
    case HotWebSource::Chromium:
        if (const QString profile = DefaultChromiumProfile(home); !profile.isEmpty())
            found = QDir(profile).filePath(QStringLiteral("Bookmarks"));
        break;
    case HotWebSource::Netscape:
    case HotWebSource::Opera:
        break;
    }
    // Netscape and Opera never set `found`, and an empty profile leaves it empty, so each of these
    // cases gives nullopt.
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

QString ImportDialogStart(HotWebSource kind, const QString &home)
{
    return UsualImportSource(kind, home).value_or(home);
}
