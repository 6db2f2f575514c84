#pragma once

#include "base/hotweb/hotwebcollection.h"

#include <QList>
#include <QString>

// One entry of the HotWeb favourites menu: a folder with its submenu, or a
// bookmark that opens its address.
struct FavouritesEntry
{
    enum class Kind
    {
        Folder,
        Bookmark,
    };

    Kind Type = Kind::Folder;
    QString Caption;
    QString Url;                     // bookmarks only; also their hint
    int Icon = 0;                    // the folder's picture or the bookmark's marker
    int Position = -1;               // table position of the folder or bookmark
    QList<FavouritesEntry> Children; // folders only: sub-folders, then bookmarks

    bool operator==(const FavouritesEntry &) const = default;
};

// The favourites menu as data, as the folder tree shows the collection: one
// entry per top-level folder of the tree, in the tree's order; below each
// folder, first its sub-folders, then its bookmarks (by FolderId) in table
// order. Empty when the tree has no folder. A deleted folder is in no tree,
// so neither it nor its bookmarks show; deleted bookmarks belong to no folder.
QList<FavouritesEntry> BuildFavouritesMenu(const HotWebCollection &c);
