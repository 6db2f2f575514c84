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

// The favourites menu as data: one entry per top-level folder (Level 0) in
// table order; below each folder, first the folders one level deeper whose
// ParentPosition is its table position, then its bookmarks (by FolderId) in
// table order. Empty when there are no folders. Deleted bookmarks belong to
// no folder and never show.
QList<FavouritesEntry> BuildFavouritesMenu(const QList<rhotwebfolder> &folders,
                                           const QList<rhotweb> &bookmarks);
