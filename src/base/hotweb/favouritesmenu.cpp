#include "base/hotweb/favouritesmenu.h"

#include <QHash>

namespace {

struct MenuSource
{
    const QList<rhotwebfolder> &Folders;
    const QList<rhotweb> &Bookmarks;
    QHash<int, QList<int>> ChildFolders = {};   // parent position -> folder positions
    QHash<qint32, QList<int>> FolderMarks = {}; // folder id -> bookmark positions
};

FavouritesEntry FolderEntry(const MenuSource &source, int position)
{
    const rhotwebfolder &folder = source.Folders.at(position);
    FavouritesEntry entry;
    entry.Type = FavouritesEntry::Kind::Folder;
    entry.Caption = HotWebText(folder.Name);
    entry.Icon = folder.Icon;
    entry.Position = position;
    // A child is one level deeper than its parent, so every folder shows at
    // most once and the depth is bounded by the table.
    for (int child : source.ChildFolders.value(position)) {
        if (source.Folders.at(child).Level == folder.Level + 1)
            entry.Children.append(FolderEntry(source, child));
    }
    for (int mark : source.FolderMarks.value(folder.FolderId)) {
        const rhotweb &bookmark = source.Bookmarks.at(mark);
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

QList<FavouritesEntry> BuildFavouritesMenu(const QList<rhotwebfolder> &folders,
                                           const QList<rhotweb> &bookmarks)
{
    QList<FavouritesEntry> menu;
    if (folders.isEmpty())
        return menu;
    MenuSource source{.Folders = folders, .Bookmarks = bookmarks};
    for (int i = 0; i < folders.size(); ++i) {
        if (folders.at(i).Level > 0)
            source.ChildFolders[folders.at(i).ParentPosition].append(i);
    }
    for (int i = 0; i < bookmarks.size(); ++i) {
        if (bookmarks.at(i).FolderId != DeletedBookmarkFolder)
            source.FolderMarks[bookmarks.at(i).FolderId].append(i);
    }
    for (int i = 0; i < folders.size(); ++i) {
        if (folders.at(i).Level == 0)
            menu.append(FolderEntry(source, i));
    }
    return menu;
}
