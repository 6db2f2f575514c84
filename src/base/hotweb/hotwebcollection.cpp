/*
 * Loads, edits and saves a HotWeb bookmark collection. It has a table of folder records, a table
 * of bookmarks tied to folders by FolderId, and a FolderTree whose nodes point at folder
 * positions. The file is text with one record per CRLF line and fields split by byte 0x02: '>'
 * lines are folders in tree pre-order, each followed by its bookmarks. Loading builds a separate
 * collection and replaces this one only after every check passes; BuildFolderTree rebuilds the
 * tree from the stored levels. Deleted folders leave only the tree, and deleted bookmarks get
 * DeletedBookmarkFolder, so table positions stay fixed until a save and a reload.
 */
#include "base/hotweb/hotwebcollection.h"

#include "base/core/fileread.h"
#include "base/core/filewrite.h"
#include "base/core/shortstring.h"
#include "base/core/textlines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

// Field separator of the file format; inside text fields it is replaced by a space on save.
constexpr char Separator = '\x02';

// A decimal integer with an optional leading minus sign; anything else,
// or a number outside 32 bits, reads as 0.
qint32 ParseNumber(const QByteArray &field)
{
    qsizetype i = 0;
    const bool negative = !field.isEmpty() && field[0] == '-';
    if (negative)
        i = 1;
    if (i >= field.size())
        return 0;
    qint64 value = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        // The bound allows max+1, so "-2147483648" parses to the minimum. "2147483648" passes the
        // loop but fails the check below. "", "-" and "12a" all give 0.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return 0;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<qint32>::max())
        return 0;
    return qint32(value);
}

// Fields split at every separator; a trailing empty field is not produced.
QList<QByteArray> SplitFields(const QByteArray &line)
{
    // Bookmark lines end with a separator, so "…\x02created\x02desc\x02" splits with a last empty
    // field that is dropped here. Only one field is dropped, so an empty description ("…\x02\x02")
    // still keeps its own empty field.
    QList<QByteArray> fields = line.split(Separator);
    if (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

QByteArray TrimBlanksAndControls(const QByteArray &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Every byte up to 0x20 counts, so tabs, CR and other control bytes are trimmed too. UTF-8
    // lead and continuation bytes are all above 0x7F and are never cut.
    while (from < to && quint8(text[from]) <= 0x20)
        ++from;
    while (to > from && quint8(text[to - 1]) <= 0x20)
        --to;
    return text.mid(from, to - from);
}

// Folder names compare byte by byte with only A-Z and a-z folded.
bool FolderNameLess(const QByteArray &a, const QByteArray &b)
{
    // Only ASCII letters fold, so "apple" sorts before "Banana" ('A' < 'B'). Other bytes compare
    // unsigned and unfolded. When one name is a prefix of the other, the shorter comes first.
    const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 x = quint8(fold(a[i]));
        const quint8 y = quint8(fold(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

QByteArray WithCrLf(const QString &text)
{
    QString t = text;
    // Every line-break form becomes CRLF: "a\rb\r\nc\n" turns into "a\r\nb\r\nc\r\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    t.replace(u'\n', QStringLiteral("\r\n"));
    return t.toUtf8();
}

QString FolderOf(const QString &path)
{
    // The absolute folder of the path, ending in a separator, e.g. C:\data\bm.hot gives C:\data\.
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath() + u'/');
}

} // namespace

QString HotWebText(const QByteArray &bytes)
{
    return DecodeText(bytes);
}

QByteArray CutHotWebBytes(const QByteArray &bytes, int capacity)
{
    if (bytes.size() <= capacity)
        return bytes;
    const QString text = QString::fromUtf8(bytes);
    // Bytes that do not survive a UTF-8 round trip are cut by byte count. Valid UTF-8 is
    // re-encoded by EncodeText within the capacity.
    if (text.toUtf8() != bytes)
        return bytes.left(capacity);
    return EncodeText(text, capacity);
}

qint32 HotWebDayNumber(double serial)
{
    // Day serials are truncated toward zero: 45123.75 gives 45123 and -1.5 gives -1. NaN,
    // infinities and values beyond 32 bits give 0.
    if (!std::isfinite(serial) || std::fabs(serial) >= 2147483647.0)
        return 0;
    return qint32(std::trunc(serial));
}

QString HotWebCollection::ResolvePath(const QString &fileName) const
{
    // A relative name resolves against the data folder. An empty name, an absolute path or no data
    // folder leaves the name as given.
    if (fileName.isEmpty() || QFileInfo(fileName).isAbsolute() || m_dataFolder.isEmpty())
        return fileName;
    return QDir(m_dataFolder).filePath(fileName);
}

bool HotWebCollection::IsUntitled() const
{
    return QFileInfo(HotWebFileName).fileName() == UntitledName();
}

HotWebLoadResult HotWebCollection::LoadHotWebFile(const QString &fileName)
{
    const QString path = ResolvePath(fileName);
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.exists())
        return {HotWebLoad::Missing, {}};
    // The size is checked before reading so a huge file is refused early. Its size is shown in
    // whole MB, e.g. 37.9 MB shows as 37.
    if (file.size() > MaxHotWebFileBytes) {
        return {HotWebLoad::TooLarge,
                Translate("%1 is too large for a bookmark file (%2 MB; at most %3 MB are read). "
                          "Nothing was loaded.")
                    .arg(shown)
                    .arg(file.size() / (1024 * 1024))
                    .arg(MaxHotWebFileBytes / (1024 * 1024))};
    }
    // A device or a pipe named as the file is refused, never read forever.
    const FileRead read = ReadRegularFile(path, MaxHotWebFileBytes);
    if (!read.Ok())
        return {read.Result == FileRead::Outcome::TooLarge ? HotWebLoad::TooLarge
                                                           : HotWebLoad::Unreadable,
                Translate("Could not read %1: %2").arg(shown, read.Error)};
    const QByteArray &content = read.Bytes;

    // Everything is parsed into `fresh`, so each early return leaves this collection untouched.
    HotWebCollection fresh;
    bool anyFolder = false;
    bool anyText = false;
    qint32 largestId = 0;
    qsizetype start = 0;
    while (start < content.size()) {
        const QByteArray line = TakeLine(content, start);
        if (line.isEmpty())
            continue;
        // Lines of only blanks and controls do not count as text. A file of only such lines
        // therefore loads as an empty collection rather than a foreign file.
        anyText = anyText || !TrimBlanksAndControls(line).isEmpty();
        const QList<QByteArray> f = SplitFields(line);
        // f[0] is the marker. Folders need 7 fields and an eighth holds the root kind. Lines with
        // too few fields are skipped silently.
        if (line[0] == '>') {
            if (f.size() < 7)
                continue;
            if (fresh.Folders.size() >= MaxHotWebFolders) {
                return {HotWebLoad::TooLarge,
                        Translate("%1 holds more than %2 folders, more than HotWeb keeps. "
                                  "Nothing was loaded.")
                            .arg(shown)
                            .arg(MaxHotWebFolders)};
            }
            rhotwebfolder r;
            r.Level = ParseNumber(f[1]);
            r.FolderId = ParseNumber(f[2]);
            r.Name = CutHotWebBytes(f[3], FolderNameCapacity);
            r.Importance = ParseNumber(f[4]);
            r.Icon = ParseNumber(f[5]);
            r.ParentPosition = ParseNumber(f[6]);
            if (f.size() > 7) {
                const qint32 root = ParseNumber(f[7]);
                // A root value outside 1 to qint32(Mobile) is ignored, and the folder keeps its
                // default root.
                if (root > 0 && root <= qint32(BookmarkRoot::Mobile))
                    r.Root = BookmarkRoot(root);
            }
            // largestId starts at the first folder's id rather than 0, so a file whose ids are all
            // negative still gets its real largest id.
            largestId = anyFolder ? std::max(largestId, r.FolderId) : r.FolderId;
            anyFolder = true;
            fresh.Folders.append(r);
        } else {
            // Any other line is a bookmark with 11 fields: marker, folder id, name, address,
            // rating, two reserved numbers, marker icon, last visit, creation and description.
            if (f.size() < 11)
                continue;
            if (fresh.Bookmarks.size() >= MaxHotWebBookmarks) {
                return {HotWebLoad::TooLarge,
                        Translate("%1 holds more than %2 bookmarks, more than HotWeb keeps. "
                                  "Nothing was loaded.")
                            .arg(shown)
                            .arg(MaxHotWebBookmarks)};
            }
            rhotweb r;
            r.FolderId = ParseNumber(f[1]);
            r.Name = CutHotWebBytes(f[2], BookmarkTextCapacity);
            r.Url = CutHotWebBytes(f[3], BookmarkTextCapacity);
            r.Rating = ParseNumber(f[4]);
            r.Reserved1 = ParseNumber(f[5]);
            r.Reserved2 = ParseNumber(f[6]);
            r.MarkerIcon = ParseNumber(f[7]);
            r.LastVisited = ParseNumber(f[8]);
            r.Created = ParseNumber(f[9]);
            QByteArray description = f[10];
            // The save writes description line breaks as 0x05 (LF) and 0x06 (CR) so the record
            // stays on one line; they are turned back here.
            for (char &c : description) {
                if (c == '\x05')
                    c = '\n';
                else if (c == '\x06')
                    c = '\r';
            }
            r.Description = description;
            fresh.Bookmarks.append(r);
        }
    }

    // Another kind of file (or random bytes) has no line of either kind; an
    // empty collection saves as an empty file.
    if (anyText && fresh.Folders.isEmpty() && fresh.Bookmarks.isEmpty())
        return {HotWebLoad::Foreign,
                Translate("%1 is not a HotWeb bookmark file. Nothing was loaded.").arg(shown)};

    // No folder may list more bookmarks than a listing holds.
    QHash<qint32, int> perFolder;
    for (const rhotweb &b : std::as_const(fresh.Bookmarks))
        ++perFolder[b.FolderId];
    for (const rhotwebfolder &folder : std::as_const(fresh.Folders)) {
        const int count = perFolder.value(folder.FolderId);
        if (count > MaxListedBookmarks) {
            return {HotWebLoad::TooLarge,
                    Translate("The folder \"%1\" of %2 holds %3 bookmarks; a folder lists at "
                              "most %4. Nothing was loaded.")
                        .arg(HotWebText(folder.Name), shown)
                        .arg(count)
                        .arg(MaxListedBookmarks)};
        }
    }

    // AddFolder pre-increments, so the next new folder gets largestId + 1.
    fresh.NextFolderId = anyFolder ? largestId : 1;
    // BuildFolderTree also sorts the tree and rewrites each folder's Level and ParentPosition from
    // it.
    fresh.BuildFolderTree();
    // With false, the file names come from `fresh`, which has none; they are set just below.
    ReplaceTables(std::move(fresh), false);
    HotWebFileName = QFileInfo(path).absoluteFilePath();
    HotWebFilePath = FolderOf(path);
    HotWebModified = false;
    return {HotWebLoad::Loaded, {}};
}

void HotWebCollection::ReplaceTables(HotWebCollection &&other, bool keepNames)
{
    // Takes the tables and the tree from `other`. The listing, selection and bookmark indexes are
    // reset because they pointed into the old tables.
    Folders = std::move(other.Folders);
    Bookmarks = std::move(other.Bookmarks);
    Tree = std::move(other.Tree);
    NextFolderId = other.NextFolderId;
    if (!keepNames) {
        HotWebFileName = other.HotWebFileName;
        HotWebFilePath = other.HotWebFilePath;
    }
    BookmarkListing.clear();
    SelectedCount = 0;
    CurrentBookmark = -1;
    EditedBookmark = -1;
    CurrentFolderPosition = 0;
    // The first folder record becomes current. With no folders the id is 0, and HasCurrentFolder
    // is false because position 0 is out of range.
    CurrentFolderId = Folders.isEmpty() ? 0 : Folders.first().FolderId;
}

QByteArray HotWebCollection::EncodeHotWebFile() const
{
    // The bookmarks of each folder identifier in table order, gathered once.
    QHash<qint32, QList<int>> byFolder;
    qsizetype size = 0;
    for (int i = 0; i < Bookmarks.size(); ++i) {
        const rhotweb &b = Bookmarks[i];
        byFolder[b.FolderId].append(i);
        // The 96 and 48 bytes per record are slack for numbers and separators, so the reserved
        // buffer rarely has to grow.
        size += b.Name.size() + b.Url.size() + b.Description.size() + 96;
    }
    for (const rhotwebfolder &f : Folders)
        size += f.Name.size() + 48;

    QByteArray out;
    out.reserve(size);
    const auto number = [&out](qint64 value) {
        // 24 chars hold any qint64 in decimal: at most 19 digits and a sign.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end - digits);
        out.append(Separator);
    };
    // Names and addresses stay on one line and hold no separator; in a
    // description line breaks become 0x05 (LF) and 0x06 (CR).
    const auto text = [&out](QByteArrayView bytes, bool description) {
        const qsizetype at = out.size();
        out.append(bytes);
        // The text is appended first and then rewritten in place. A separator always becomes a
        // space; line breaks become spaces only in single-line fields.
        char *p = out.data() + at;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            char &c = p[i];
            if (c == Separator)
                c = ' ';
            else if (c == '\n')
                c = description ? '\x05' : ' ';
            else if (c == '\r')
                c = description ? '\x06' : ' ';
        }
        out.append(Separator);
    };
    for (int node : Tree.PreOrder()) {
        const int position = Tree.PositionOf(node);
        // A node whose position is outside the table is skipped instead of indexed.
        if (position < 0 || position >= Folders.size())
            continue;
        const rhotwebfolder &f = Folders[position];
        const int parent = Tree.ParentOf(node);
        out.append('>');
        out.append(Separator);
        // Depth and parent position come from the tree, not from the record, so the file matches
        // what is shown.
        number(Tree.Depth(node));
        number(f.FolderId);
        text(TrimBlanksAndControls(f.Name), false);
        number(f.Importance);
        number(f.Icon);
        number(parent < 0 ? -1 : Tree.PositionOf(parent));
        if (f.Root != BookmarkRoot::None)
            number(qint32(f.Root));
        // A folder line thus holds 7 fields, or 8 with a root kind.
        out.chop(1); // the folder line has no trailing separator
        out.append("\r\n", 2);
        const auto listed = byFolder.constFind(f.FolderId);
        if (listed == byFolder.cend())
            continue;
        for (int i : *listed) {
            const rhotweb &b = Bookmarks[i];
            out.append('+');
            out.append(Separator);
            number(b.FolderId);
            text(b.Name, false);
            text(b.Url, false);
            number(b.Rating);
            number(b.Reserved1);
            number(b.Reserved2);
            number(b.MarkerIcon);
            // Dates are written as whole day numbers, so the time of day is lost.
            number(HotWebDayNumber(b.LastVisited));
            number(HotWebDayNumber(b.Created));
            // The description keeps its trailing separator, so the line ends "…\x02desc\x02".
            text(b.Description, true);
            out.append("\r\n", 2);
        }
    }
    return out;
}

SaveResult HotWebCollection::SaveHotWebFile(const QString &fileName)
{
    const QString path = ResolvePath(fileName);
    // On a failed write the names and the modified flag stay as they were.
    if (const SaveResult written = WriteFileWhole(path, EncodeHotWebFile(), false); !written)
        return written;
    HotWebFileName = QFileInfo(path).absoluteFilePath();
    HotWebFilePath = FolderOf(path);
    HotWebModified = false;
    return {};
}

void HotWebCollection::BuildFolderTree()
{
    Tree.Clear();
    int previous = -1;
    int previousDepth = 0;
    for (int p = 0; p < Folders.size(); ++p) {
        // A negative level counts as the top level; a jump of more than one
        // level places the folder directly below the one before it.
        const int level = std::max(0, int(Folders[p].Level));
        int node;
        // Example with levels 0,1,3,1,0: A goes on top and B under A. C goes under B, so level 3
        // becomes depth 2. D climbs from C to B and joins A's children. E goes on top.
        if (previous < 0 || level == 0) {
            node = Tree.Add(-1, p);
        } else if (level > previousDepth) {
            node = Tree.Add(previous, p);
        } else {
            // The ancestor at the folder's level (or the previous node itself
            // at an equal level) gets it as its next sibling.
            int sibling = previous;
            // Climbs from the previous node until its depth is no greater than the new level.
            while (Tree.Depth(sibling) > level)
                sibling = Tree.ParentOf(sibling);
            node = Tree.Add(Tree.ParentOf(sibling), p);
        }
        previous = node;
        previousDepth = Tree.Depth(node);
    }
    SortTree();
}

void HotWebCollection::SortTree()
{
    // Each parent's children are sorted by folder name. The sort is stable, so equal names keep
    // their previous order.
    Tree.SortAll([this](int a, int b) {
        return FolderNameLess(Folders[Tree.PositionOf(a)].Name, Folders[Tree.PositionOf(b)].Name);
    });
    SyncTreeFields();
}

void HotWebCollection::SyncTreeFields()
{
    // Pre-order visits a parent before its children, so the parent's Level is already updated when
    // a child reads it.
    for (int node : Tree.PreOrder()) {
        rhotwebfolder &f = Folders[Tree.PositionOf(node)];
        const int parent = Tree.ParentOf(node);
        f.Level = parent < 0 ? 0 : Folders[Tree.PositionOf(parent)].Level + 1;
        f.ParentPosition = parent < 0 ? -1 : Tree.PositionOf(parent);
    }
}

void HotWebCollection::NewCollection()
{
    Folders.clear();
    Bookmarks.clear();
    Tree.Clear();
    HotWebFileName = UntitledName();
    BookmarkListing.clear();
    SelectedCount = 0;
    CurrentBookmark = -1;
    EditedBookmark = -1;
    CurrentFolderPosition = 0;
    CurrentFolderId = 0;
    // With NextFolderId at 0, the first AddFolder gives id 1.
    NextFolderId = 0;
    HotWebModified = false;
}

int HotWebCollection::AddFolder(int node, bool inside, QString *refusal)
{
    if (Folders.size() >= MaxHotWebFolders) {
        if (refusal)
            *refusal = Translate("HotWeb keeps at most %1 folders; this collection has "
                                 "no room for another one.")
                           .arg(MaxHotWebFolders);
        return -1;
    }
    // Refused at the largest qint32 because the increment below would overflow.
    if (NextFolderId == std::numeric_limits<qint32>::max()) {
        if (refusal)
            *refusal = Translate("No folder identifier is left in this collection.");
        return -1;
    }
    int parent = -1;
    // A dead or -1 node adds at the top level. `inside` makes the node itself the parent;
    // otherwise the new folder becomes its sibling.
    if (Tree.IsAlive(node))
        parent = inside ? node : Tree.ParentOf(node);
    const int position = int(Folders.size());
    rhotwebfolder f;
    f.FolderId = ++NextFolderId;
    // The number counts every folder record, dead ones included, so with 3 records the name is
    // "New folder 4".
    f.Name = (Translate("New folder ") + QString::number(position + 1)).toUtf8();
    Folders.append(f);
    const int added = Tree.Add(parent, position);
    SortTree();
    HotWebModified = true;
    return added;
}

bool HotWebCollection::RenameFolder(int node, const QString &name)
{
    if (!Tree.IsAlive(node) || name.isEmpty())
        return false;
    // The name decides the folder's place among its siblings, so the tree is sorted again.
    Folders[Tree.PositionOf(node)].Name = EncodeText(name, FolderNameCapacity);
    SortTree();
    HotWebModified = true;
    return true;
}

void HotWebCollection::DeleteFolder(int node)
{
    if (!Tree.IsAlive(node))
        return;
    // Only the tree forgets the folder. Its record and bookmarks stay in the tables but are left
    // out on save, since EncodeHotWebFile writes only folders found in the tree.
    Tree.Remove(node);
    HotWebModified = true;
}

bool HotWebCollection::MoveFolder(int node, int target)
{
    // A target of -1 moves the folder to the top level. Tree.Move also refuses a target inside the
    // folder's own subtree.
    if (!Tree.IsAlive(node) || node == target || !Tree.Move(node, target))
        return false;
    SortTree();
    HotWebModified = true;
    return true;
}

void HotWebCollection::SetFolderLook(int position, int icon, qint64 importance)
{
    if (position < 0 || position >= Folders.size())
        return;
    Folders[position].Icon = icon;
    // Importance is kept in 0..99 from its absolute value: -250 gives 50 and 1234 gives 34.
    Folders[position].Importance = qint32((importance < 0 ? -importance : importance) % 100);
    HotWebModified = true;
}

void HotWebCollection::FocusFolder(int node)
{
    if (!Tree.IsAlive(node)) {
        // Position -1 makes HasCurrentFolder false, so bookmarks cannot be saved until a living
        // folder is focused.
        CurrentFolderPosition = -1;
        CurrentFolderId = DeletedBookmarkFolder;
        return;
    }
    CurrentFolderPosition = Tree.PositionOf(node);
    CurrentFolderId = Folders[CurrentFolderPosition].FolderId;
}

int HotWebCollection::FolderPositionOf(int node) const
{
    return Tree.IsAlive(node) ? Tree.PositionOf(node) : -1;
}

int HotWebCollection::NodeOfFolder(int position) const
{
    // Linear search over living nodes; it gives -1 when the folder's node is dead.
    for (int node : Tree.PreOrder()) {
        if (Tree.PositionOf(node) == position)
            return node;
    }
    return -1;
}

QString HotWebCollection::FolderPath(int node) const
{
    QStringList names;
    // Walks from the node up to the top, giving e.g. "Menu/News/Local". `node` must be a valid id.
    for (int n = node; n >= 0; n = Tree.ParentOf(n))
        names.prepend(HotWebText(Folders[Tree.PositionOf(n)].Name));
    return names.join(u'/');
}

bool HotWebCollection::HasCurrentFolder() const
{
    return CurrentFolderPosition >= 0 && CurrentFolderPosition < Folders.size();
}

void HotWebCollection::FillBookmarkListing(qint32 folderId, BookmarkSort sort, bool folderSelected)
{
    BookmarkListing.clear();
    SelectedCount = 0;
    // The listing and selection are cleared even when no folder is selected.
    if (!folderSelected)
        return;
    // At most MaxListedBookmarks entries are collected, in table order.
    for (int i = 0; i < Bookmarks.size() && BookmarkListing.size() < MaxListedBookmarks; ++i) {
        if (Bookmarks[i].FolderId == folderId)
            BookmarkListing.append({false, i});
    }
    const auto &b = Bookmarks;
    const auto by = [&b, sort](const ListingEntry &x, const ListingEntry &y) {
        const rhotweb &l = b[x.Position];
        const rhotweb &r = b[y.Position];
        switch (sort) {
        case BookmarkSort::Name:
            // Name and Url compare raw bytes, so capitals sort before lower case. Rating sorts
            // highest first, and creation oldest first.
            return l.Name < r.Name;
        case BookmarkSort::Url:
            return l.Url < r.Url;
        case BookmarkSort::Rating:
            return l.Rating > r.Rating;
        case BookmarkSort::CreationDate:
            return l.Created < r.Created;
        }
        return false;
    };
    // Stable: equal keys keep table order.
    std::stable_sort(BookmarkListing.begin(), BookmarkListing.end(), by);
}

void HotWebCollection::ClickRow(int row, bool shift, bool ctrl)
{
    if (row < 0 || row >= BookmarkListing.size()) {
        // A click outside the rows clears the selection.
        SetAllSelected(false);
        return;
    }
    if (shift) {
        // Without a valid anchor, the range starts at the clicked row itself.
        if (AnchorRow < 0 || AnchorRow >= BookmarkListing.size())
            AnchorRow = row;
        // Shift adds the rows from anchor to row without clearing others: anchor 2 and a click on
        // 5 select rows 2 to 5, and the same holds in reverse.
        for (int r = std::min(AnchorRow, row); r <= std::max(AnchorRow, row); ++r)
            BookmarkListing[r].Selected = true;
    } else if (ctrl) {
        BookmarkListing[row].Selected = !BookmarkListing[row].Selected;
    } else if (!BookmarkListing[row].Selected) {
        for (ListingEntry &e : BookmarkListing)
            e.Selected = false;
        BookmarkListing[row].Selected = true;
    }
    // Every click on a row moves the anchor there.
    AnchorRow = row;
    RecountSelected();
}

void HotWebCollection::SetAllSelected(bool selected)
{
    for (ListingEntry &e : BookmarkListing)
        e.Selected = selected;
    RecountSelected();
}

void HotWebCollection::RecountSelected()
{
    // Recounted from the listing after every change, so SelectedCount always matches it.
    SelectedCount = int(std::count_if(BookmarkListing.cbegin(), BookmarkListing.cend(),
                                      [](const ListingEntry &e) { return e.Selected; }));
}

int HotWebCollection::BookmarkOfRow(int row) const
{
    return row >= 0 && row < BookmarkListing.size() ? BookmarkListing[row].Position : -1;
}

int HotWebCollection::RowOfBookmark(int position) const
{
    for (int r = 0; r < BookmarkListing.size(); ++r) {
        if (BookmarkListing[r].Position == position)
            return r;
    }
    return -1;
}

bool HotWebCollection::IsValidBookmark(int position) const
{
    // Deleted bookmarks stay in the table with DeletedBookmarkFolder as their folder, so positions
    // keep pointing at the same records.
    return position >= 0 && position < Bookmarks.size() &&
           Bookmarks[position].FolderId != DeletedBookmarkFolder;
}

int HotWebCollection::ListedCount(qint32 folderId) const
{
    // Counts table records, not the listing, so bookmarks beyond the listing cap count too.
    return int(std::count_if(Bookmarks.cbegin(), Bookmarks.cend(),
                             [folderId](const rhotweb &b) { return b.FolderId == folderId; }));
}

int HotWebCollection::SaveBookmark(bool isNew, const BookmarkFields &fields, double now,
                                   QString *refusal)
{
    const auto refuse = [refusal](const QString &why) {
        if (refusal)
            *refusal = why;
        return -1;
    };
    if (!HasCurrentFolder())
        return refuse(Translate("Please add or select a HotWeb folder first"));
    // Only a bookmark that enters the current folder, whether new or edited from another folder,
    // is checked against the folder cap. Editing one that is already there is not.
    const bool joinsFolder = isNew || !IsValidBookmark(EditedBookmark) ||
                             Bookmarks[EditedBookmark].FolderId != CurrentFolderId;
    if (isNew && Bookmarks.size() >= MaxHotWebBookmarks)
        return refuse(Translate("HotWeb keeps at most %1 bookmarks; save the file and open it "
                                "again to free the places of deleted ones.")
                          .arg(MaxHotWebBookmarks));
    if (joinsFolder && ListedCount(CurrentFolderId) >= MaxListedBookmarks)
        return refuse(Translate("A folder lists at most %1 bookmarks; this one is full.")
                          .arg(MaxListedBookmarks));
    if (!isNew && (EditedBookmark < 0 || EditedBookmark >= Bookmarks.size()))
        return -1;
    // A new record is appended with its creation time and becomes both the current and the edited
    // bookmark.
    if (isNew) {
        rhotweb b;
        b.Created = now;
        Bookmarks.append(b);
        CurrentBookmark = EditedBookmark = int(Bookmarks.size()) - 1;
    }
    rhotweb &b = Bookmarks[EditedBookmark];
    b.Name = EncodeText(fields.Name, BookmarkTextCapacity);
    b.Url = EncodeText(fields.Url, BookmarkTextCapacity);
    // The bookmark always lands in the current folder, so saving an edit moves it there.
    b.FolderId = CurrentFolderId;
    b.Rating = fields.Rating;
    // The description is stored with CRLF line breaks.
    b.Description = WithCrLf(fields.Description);
    HotWebModified = true;
    return EditedBookmark;
}

int HotWebCollection::DeleteSelectedBookmarks()
{
    if (SelectedCount <= 0 || !IsValidBookmark(CurrentBookmark))
        return 0;
    int removed = 0;
    for (const ListingEntry &e : std::as_const(BookmarkListing)) {
        if (e.Selected) {
            // Soft delete: the listing still holds these entries until it is refilled.
            Bookmarks[e.Position].FolderId = DeletedBookmarkFolder;
            ++removed;
        }
    }
    if (!IsValidBookmark(CurrentBookmark))
        CurrentBookmark = -1;
    if (!IsValidBookmark(EditedBookmark))
        EditedBookmark = -1;
    HotWebModified = true;
    return removed;
}

bool HotWebCollection::MoveSelectedBookmarks(qint32 folderId, QString *refusal)
{
    int moving = 0;
    // Selected bookmarks already in the target do not count. With the target holding
    // MaxListedBookmarks - 2 and three others selected, the move is refused and nothing changes.
    for (const ListingEntry &e : std::as_const(BookmarkListing)) {
        if (e.Selected && Bookmarks[e.Position].FolderId != folderId)
            ++moving;
    }
    if (moving == 0)
        return false;
    if (ListedCount(folderId) + moving > MaxListedBookmarks) {
        if (refusal)
            *refusal = Translate("A folder lists at most %1 bookmarks; these do not fit in it.")
                           .arg(MaxListedBookmarks);
        return false;
    }
    for (const ListingEntry &e : std::as_const(BookmarkListing)) {
        if (e.Selected)
            Bookmarks[e.Position].FolderId = folderId;
    }
    // Cleared because the current bookmark may have left the folder being shown.
    CurrentBookmark = -1;
    HotWebModified = true;
    return true;
}

bool HotWebCollection::SetMarkerIcon(int position, int icon)
{
    if (!IsValidBookmark(position) || icon < 0 || icon >= MarkerIconCount)
        return false;
    Bookmarks[position].MarkerIcon = icon;
    HotWebModified = true;
    return true;
}

void HotWebCollection::MarkVisited(int position, double now)
{
    if (!IsValidBookmark(position))
        return;
    Bookmarks[position].LastVisited = now;
    HotWebModified = true;
}

int HotWebCollection::DeleteDuplicateBookmarks()
{
    QHash<qint32, QSet<QByteArray>> seen;
    int removed = 0;
    for (rhotweb &b : Bookmarks) {
        if (b.FolderId == DeletedBookmarkFolder || b.Url.isEmpty())
            continue;
        QByteArray key = b.Url;
        if (key.endsWith('/'))
            key.chop(1);
        QSet<QByteArray> &addresses = seen[b.FolderId];
        if (addresses.contains(key)) {
            b.FolderId = DeletedBookmarkFolder;
            ++removed;
        } else {
            addresses.insert(key);
        }
    }
    if (removed > 0) {
        if (!IsValidBookmark(CurrentBookmark))
            CurrentBookmark = -1;
        HotWebModified = true;
    }
    return removed;
}

std::optional<BookmarkHit> HotWebCollection::FindFirst(const QString &text) const
{
    // `after` is -1, so every bookmark of the first folder is a candidate.
    return Search(text, 0, -1);
}

std::optional<BookmarkHit> HotWebCollection::FindNext(const QString &text) const
{
    if (!HasCurrentFolder())
        return std::nullopt;
    // Continues after the current bookmark's table position within the current folder, then goes
    // on to later folders.
    return Search(text, CurrentFolderPosition, CurrentBookmark);
}

std::optional<BookmarkHit> HotWebCollection::Search(const QString &text, int firstFolder,
                                                    int after) const
{
    // Empty text finds nothing.
    if (text.isEmpty() || firstFolder < 0)
        return std::nullopt;
    QHash<qint32, QList<int>> byFolder;
    for (int i = 0; i < Bookmarks.size(); ++i)
        byFolder[Bookmarks[i].FolderId].append(i);
    // Only folders shown in the tree are searched.
    QHash<int, int> nodeOf;
    for (int node : Tree.PreOrder()) {
        // A position reached by more than one node keeps the first node in pre-order.
        if (!nodeOf.contains(Tree.PositionOf(node)))
            nodeOf.insert(Tree.PositionOf(node), node);
    }
    // Folders are visited in table order, not tree order, and bookmarks in table order. Matching
    // is case-sensitive on the name or the address.
    for (int p = firstFolder; p < Folders.size(); ++p) {
        const auto node = nodeOf.constFind(p);
        if (node == nodeOf.cend())
            continue;
        for (int i : byFolder.value(Folders[p].FolderId)) {
            // In the starting folder, bookmarks at or before `after` in the table are skipped.
            if (p == firstFolder && i <= after)
                continue;
            const rhotweb &b = Bookmarks[i];
            if (HotWebText(b.Name).contains(text) || HotWebText(b.Url).contains(text))
                return BookmarkHit{*node, p, i};
        }
    }
    return std::nullopt;
}
