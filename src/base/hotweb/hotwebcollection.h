#pragma once

#include "base/core/datafiles.h"
#include "base/hotweb/foldertree.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the tables hold. A load, an import or an addition that would pass one
// of these is refused with a message; nothing is written past a table.
inline constexpr int MaxHotWebFolders = 5000;
inline constexpr int MaxHotWebBookmarks = 10000;
inline constexpr int MaxListedBookmarks = 4000;
// Text capacities in bytes; a longer text is cut on a whole character.
inline constexpr int FolderNameCapacity = 80;
inline constexpr int BookmarkTextCapacity = 255;
// Folder pictures (each closed and open) and bookmark marker icons.
inline constexpr int FolderIconCount = 11;
inline constexpr int MarkerIconCount = 132;
// A larger .hwb file is not read.
inline constexpr qint64 MaxHotWebFileBytes = 64LL * 1024 * 1024;
// The FolderId of deleted bookmarks: a value no folder has.
inline constexpr qint32 DeletedBookmarkFolder = -2;

// Which of a browser's own top folders a folder stands for, so an export
// gives it back to the browser as that folder. Stored as a number in the
// eighth field of a folder line, which only such folders have.
enum class BookmarkRoot : qint32
{
    None = 0,
    Menu = 1,    // Firefox's bookmarks menu
    Toolbar = 2, // the bookmarks toolbar or bar
    Other = 3,   // Firefox's other (unfiled) bookmarks, Chromium's other bookmarks
    Mobile = 4,  // bookmarks of the browser's phone
};

// Texts are kept as the bytes of the file: UTF-8, or Latin-1 from older
// installs, written back unchanged.
struct rhotwebfolder
{
    qint32 FolderId = 0;
    QByteArray Name;
    qint32 Level = 0;
    qint32 Importance = 0;
    qint32 Icon = 0;
    qint32 ParentPosition = -1;
    BookmarkRoot Root = BookmarkRoot::None;
};

struct rhotweb
{
    qint32 FolderId = 0;
    QByteArray Name;
    QByteArray Url;
    qint32 Rating = 0;
    qint32 Reserved1 = 0;
    double Created = 0;
    double LastVisited = 0;
    qint32 Reserved2 = 0;
    QByteArray Description; // lines separated by CR LF
    qint32 MarkerIcon = 0;
};

struct ListingEntry
{
    bool Selected = false;
    qint32 Position = 0;
};

enum class BookmarkSort
{
    Name,
    CreationDate,
    Rating,
    Url,
};

enum class HotWebLoad
{
    Loaded,
    Missing,    // the file does not exist: nothing changed
    Unreadable, // it could not be read: nothing changed
    TooLarge,   // more records than the tables hold, or a huge file: nothing changed
    Foreign,    // text in it, but not one folder or bookmark line: nothing changed
};

struct HotWebLoadResult
{
    HotWebLoad Status = HotWebLoad::Missing;
    QString Message; // for the user; empty when loaded or missing
};

// What the details panel gives to a bookmark.
struct BookmarkFields
{
    QString Name;
    QString Url;
    qint32 Rating = 0;
    QString Description;
};

// A bookmark found by a search and the tree node of its folder.
struct BookmarkHit
{
    int Node = -1;
    int FolderPosition = -1;
    int Bookmark = -1;
};

// The decoded text of a stored field (UTF-8, else Latin-1).
QString HotWebText(const QByteArray &bytes);
// Bytes cut to `capacity` on a whole character: a UTF-8 text loses no half
// character, any other text is cut at the byte.
QByteArray CutHotWebBytes(const QByteArray &bytes, int capacity);
// The whole day number a date-time is saved as (truncated toward zero).
qint32 HotWebDayNumber(double serial);

// The bookmark collection: folder and bookmark tables, the folder tree, the
// rows listed for one folder, and the state of the open file. It lives for
// the whole run, whether the manager window is open or not. Every change to
// the tree keeps each folder's Level and ParentPosition equal to its depth
// and its parent's table position.
class HotWebCollection
{
public:
    static QString UntitledName() { return QStringLiteral("untitled.hwb"); }

    // The folder a file name without a folder ("untitled.hwb") lives in.
    void SetDataFolder(const QString &folder) { m_dataFolder = folder; }
    // A file name as given, or inside the data folder when it has no folder.
    QString ResolvePath(const QString &fileName) const;
    // True while the collection has never been saved under a name of its own.
    bool IsUntitled() const;

    QList<rhotwebfolder> Folders;
    QList<rhotweb> Bookmarks;
    FolderTree Tree;
    QString HotWebFileName = UntitledName();
    QString HotWebFilePath;
    bool HotWebModified = false;
    qint32 NextFolderId = 100;
    qint32 CurrentFolderId = 0;
    qint32 CurrentFolderPosition = 0;
    qint32 CurrentBookmark = -1;
    qint32 EditedBookmark = -1;
    QList<ListingEntry> BookmarkListing;
    int SelectedCount = 0;
    int AnchorRow = -1;

    // Replaces the collection by the file's content and builds the tree. The
    // file is read whole into a fresh collection first, so a failure leaves
    // everything as it was.
    HotWebLoadResult LoadHotWebFile(const QString &path);
    // Writes the collection through a temporary file in tree order; on
    // success names the file, remembers its folder and clears HotWebModified.
    // A failure changes nothing (the old file stays whole).
    SaveResult SaveHotWebFile(const QString &path);
    // The file's bytes as SaveHotWebFile writes them.
    QByteArray EncodeHotWebFile() const;
    // Rebuilds the tree from the folder table by Level and sorts it.
    void BuildFolderTree();
    // "New HotWeb file": empty tables, "untitled.hwb", identifiers from 1.
    void NewCollection();
    // Takes over another collection's tables (an import or a load), keeping
    // the file names of this one when `keepNames` is set.
    void ReplaceTables(HotWebCollection &&other, bool keepNames);

    // Folders. `node` is a tree node, -1 for none.
    // A folder beside (`inside` false) or inside `node`; the new node, or -1
    // with the reason in `refusal` when no folder can be added.
    int AddFolder(int node, bool inside, QString *refusal = nullptr);
    // False (nothing changes) for an empty name.
    bool RenameFolder(int node, const QString &name);
    void DeleteFolder(int node);
    // Makes `node` the last child of `target` (-1: top level); refused onto
    // the folder itself or onto a folder below it.
    bool MoveFolder(int node, int target);
    // Icon number and |importance| mod 100 of the folder at `position`.
    void SetFolderLook(int position, int icon, qint64 importance);
    // The folder of `node` becomes the current folder (-1: none).
    void FocusFolder(int node);
    int FolderPositionOf(int node) const;
    // The first node in pre-order showing the folder at `position`, or -1.
    int NodeOfFolder(int position) const;
    // "Top/Sub/Folder" of a node.
    QString FolderPath(int node) const;
    bool HasCurrentFolder() const;

    // The listing of one folder, sorted; `folderSelected` false lists nothing.
    // A folder with more bookmarks than the listing holds lists the first ones.
    void FillBookmarkListing(qint32 folderId, BookmarkSort sort, bool folderSelected = true);
    // A mouse click on listing row `row` (0-based) with the keys held.
    void ClickRow(int row, bool shift, bool ctrl);
    void SetAllSelected(bool selected);
    void RecountSelected();
    // The bookmark shown on listing row `row`, or -1.
    int BookmarkOfRow(int row) const;
    // The listing row showing bookmark `position`, or -1.
    int RowOfBookmark(int position) const;
    bool IsValidBookmark(int position) const;

    // Bookmarks.
    // Stores the edited fields into a new bookmark (`isNew`) or into
    // EditedBookmark, in the current folder. Returns the position, or -1 with
    // the reason when a table or the folder's listing is full.
    int SaveBookmark(bool isNew, const BookmarkFields &fields, double now,
                     QString *refusal = nullptr);
    // Every selected row's bookmark leaves the collection (it is no longer
    // shown nor saved). Returns how many.
    int DeleteSelectedBookmarks();
    // Every selected row's bookmark moves to the folder; refused when that
    // folder's listing would pass its capacity.
    bool MoveSelectedBookmarks(qint32 folderId, QString *refusal = nullptr);
    // False (nothing changes) for a number outside the marker icons.
    bool SetMarkerIcon(int position, int icon);
    void MarkVisited(int position, double now);
    // Per folder, every later bookmark with the same address as an earlier
    // one (a trailing "/" ignored) is removed. Returns how many.
    int DeleteDuplicateBookmarks();

    // Searches by name or address, case-sensitively. FindFirst visits the
    // folders by table position from the first; FindNext goes on after
    // CurrentBookmark in the current folder, then the following folders.
    std::optional<BookmarkHit> FindFirst(const QString &text) const;
    std::optional<BookmarkHit> FindNext(const QString &text) const;

private:
    std::optional<BookmarkHit> Search(const QString &text, int firstFolder, int after) const;
    void SyncTreeFields();
    void SortTree();
    int ListedCount(qint32 folderId) const;

    QString m_dataFolder;
};
