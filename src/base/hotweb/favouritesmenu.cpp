/*
 * Turns the collection into menu data. Bookmarks are grouped once by folder id, then FolderEntry
 * recurses through the folder tree from each top-level node.
 */
#include "base/hotweb/favouritesmenu.h"

#include <QHash>

namespace {

struct MenuSource
{
    const HotWebCollection &C;
    // Filled once, so each folder looks up its bookmarks instead of scanning the whole table;
    // positions stay in table order.
    QHash<qint32, QList<int>> FolderMarks = {}; // folder id -> bookmark positions
};

FavouritesEntry FolderEntry(const MenuSource &source, int node)
{
    // The tree holds nodes; their table position is what Position records.
    const int position = source.C.Tree.PositionOf(node);
    const rhotwebfolder &folder = source.C.Folders.at(position);
    FavouritesEntry entry;
    entry.Type = FavouritesEntry::Kind::Folder;
    entry.Caption = HotWebText(folder.Name);
    entry.Icon = folder.Icon;
    entry.Position = position;
    for (int child : source.C.Tree.ChildrenOf(node))
        entry.Children.append(FolderEntry(source, child));
    // Bookmarks follow all sub-folders; a folder without bookmarks gets an empty list from
    // value().
    for (int mark : source.FolderMarks.value(folder.FolderId)) {
        const rhotweb &bookmark = source.C.Bookmarks.at(mark);
        FavouritesEntry item;
        item.Type = FavouritesEntry::Kind::Bookmark;
        item.Caption = HotWebText(bookmark.Name);
        item.Url = HotWebText(bookmark.Url);
        item.Icon = bookmark.MarkerIcon;
        item.Position = mark;
        entry.Children.append(item);
    }
    return entry;
}

} // namespace

QList<FavouritesEntry> BuildFavouritesMenu(const HotWebCollection &c)
{
    QList<FavouritesEntry> menu;
    const QList<int> &top = c.Tree.ChildrenOf(-1);
    if (top.isEmpty())
        return menu;
    MenuSource source{.C = c};
    for (int i = 0; i < c.Bookmarks.size(); ++i) {
        // Deleted bookmarks join no group, so they appear under no folder.
        if (c.Bookmarks.at(i).FolderId != DeletedBookmarkFolder)
            source.FolderMarks[c.Bookmarks.at(i).FolderId].append(i);
    }
    for (int node : top)
        menu.append(FolderEntry(source, node));
    return menu;
}
