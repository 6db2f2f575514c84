// The HotWeb favourites menu built from the folder tree and the bookmark table.

#include "base/hotweb/favouritesmenu.h"

#include <QTest>

namespace {

// Level is the folder's depth: 0 for a top folder, 1 for a folder under the closest preceding
// folder of level 0.
rhotwebfolder Folder(qint32 id, const char *name, qint32 level, qint32 icon = 0)
{
    rhotwebfolder f;
    f.FolderId = id;
    f.Name = name;
    f.Level = level;
    f.Icon = icon;
    return f;
}

// The collection with its tree built from the folders' levels; the folder
// named `deleted` (if any) then deleted from the tree as the manager does.
HotWebCollection Collection(const QList<rhotwebfolder> &folders, const QList<rhotweb> &bookmarks,
                            const QByteArray &deleted = {})
{
    HotWebCollection c;
    c.Folders = folders;
    c.Bookmarks = bookmarks;
    c.BuildFolderTree();
    // Walks the tree in pre-order and deletes only the first folder whose name matches. An empty
    // `deleted` skips the loop entirely.
    for (int node : c.Tree.PreOrder()) {
        if (!deleted.isEmpty() && c.Folders[c.Tree.PositionOf(node)].Name == deleted) {
            c.DeleteFolder(node);
            break;
        }
    }
    return c;
}

rhotweb Bookmark(qint32 folderId, const char *name, const char *url, qint32 marker = 0)
{
    rhotweb b;
    b.FolderId = folderId;
    b.Name = name;
    b.Url = url;
    b.MarkerIcon = marker;
    return b;
}

// The menu as one line: folders as Name[...], bookmarks as Name<url>.
QString Outline(const QList<FavouritesEntry> &entries)
{
    QStringList parts;
    for (const FavouritesEntry &e : entries) {
        if (e.Type == FavouritesEntry::Kind::Folder)
            parts << e.Caption + QLatin1Char('[') + Outline(e.Children) + QLatin1Char(']');
        else
            parts << e.Caption + QLatin1Char('<') + e.Url + QLatin1Char('>');
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestFavouritesMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuFollowsTheTree_data();
    void menuFollowsTheTree();
    void entriesCarryPicturesAddressesAndPositions();
};

void TestFavouritesMenu::menuFollowsTheTree_data()
{
    QTest::addColumn<QList<rhotwebfolder>>("folders");
    QTest::addColumn<QList<rhotweb>>("bookmarks");
    QTest::addColumn<QByteArray>("deleted");
    QTest::addColumn<QString>("outline");

    // With no folders, the bookmark in folder 1 has nowhere to appear.
    QTest::newRow("no folders: no menu, even with bookmarks")
        << QList<rhotwebfolder>{} << QList<rhotweb>{Bookmark(1, "A", "http://a/")} << QByteArray()
        << QString();
    QTest::newRow("bookmark in a sub-folder shows only there")
        << QList<rhotwebfolder>{Folder(1, "Top", 0), Folder(2, "Sub", 1)}
        << QList<rhotweb>{Bookmark(2, "Deep", "http://deep/"), Bookmark(1, "Near", "http://near/")}
        << QByteArray() << QStringLiteral("Top[Sub[Deep<http://deep/>] Near<http://near/>]");
    // The table lists B before A and B2 before B1, yet the outline shows A first and B1 before B2.
    // Bookmarks keep their table order: b-first before b-second.
    QTest::newRow("folders in the tree's order, sub-folders before bookmarks")
        << QList<rhotwebfolder>{Folder(5, "B", 0), Folder(7, "B2", 1), Folder(9, "B1", 1),
                                Folder(6, "A", 0), Folder(8, "A1", 1)}
        << QList<rhotweb>{Bookmark(5, "b-first", "u1"), Bookmark(8, "a1", "u2"),
                          Bookmark(5, "b-second", "u3")}
        << QByteArray() << QStringLiteral("A[A1[a1<u2>]] B[B1[] B2[] b-first<u1> b-second<u3>]");
    // A bookmark filed under DeletedBookmarkFolder is left out, while others in the same table
    // stay.
    QTest::newRow("deleted bookmarks never show")
        << QList<rhotwebfolder>{Folder(1, "Top", 0)}
        << QList<rhotweb>{Bookmark(DeletedBookmarkFolder, "Gone", "g"), Bookmark(1, "Kept", "k")}
        << QByteArray() << QStringLiteral("Top[Kept<k>]");
    // A deleted folder stays in the table until the next load: neither it
    // nor its sub-folders nor their bookmarks show.
    QTest::newRow("a deleted top folder and all below it are gone")
        << QList<rhotwebfolder>{Folder(1, "Gone", 0), Folder(2, "GoneSub", 1), Folder(3, "Kept", 0)}
        << QList<rhotweb>{Bookmark(1, "g1", "u1"), Bookmark(2, "g2", "u2"), Bookmark(3, "k", "u3")}
        << QByteArray("Gone") << QStringLiteral("Kept[k<u3>]");
    QTest::newRow("a deleted sub-folder is gone, its parent stays")
        << QList<rhotwebfolder>{Folder(1, "Top", 0), Folder(2, "Sub", 1)}
        << QList<rhotweb>{Bookmark(2, "s", "u1"), Bookmark(1, "t", "u2")} << QByteArray("Sub")
        << QStringLiteral("Top[t<u2>]");
    QTest::newRow("deleting the only folder leaves no menu")
        << QList<rhotwebfolder>{Folder(1, "Only", 0)} << QList<rhotweb>{Bookmark(1, "o", "u")}
        << QByteArray("Only") << QString();
}

void TestFavouritesMenu::menuFollowsTheTree()
{
    QFETCH(QList<rhotwebfolder>, folders);
    QFETCH(QList<rhotweb>, bookmarks);
    QFETCH(QByteArray, deleted);
    QFETCH(QString, outline);
    QCOMPARE(Outline(BuildFavouritesMenu(Collection(folders, bookmarks, deleted))), outline);
}

void TestFavouritesMenu::entriesCarryPicturesAddressesAndPositions()
{
    // The folder name is a multi-byte sequence read through HotWebText. The bookmark name holds a
    // single high byte.
    const QList<rhotwebfolder> folders{Folder(3, "Caf\xc3\xa9", 0, 7), Folder(4, "Sub", 1, 2)};
    const QList<rhotweb> bookmarks{Bookmark(4, "N\xe4he", "http://x/", 41)};
    // Each expected Position here equals the item's index in its own list: folders at 0 and 1, the
    // bookmark at 0.
    const QList<FavouritesEntry> menu = BuildFavouritesMenu(Collection(folders, bookmarks));
    QCOMPARE(menu.size(), 1);
    const FavouritesEntry &top = menu.first();
    QCOMPARE(top.Caption, HotWebText(folders[0].Name));
    QCOMPARE(top.Icon, folders[0].Icon);
    QCOMPARE(top.Position, 0);
    const FavouritesEntry &sub = top.Children.first();
    QCOMPARE(sub.Icon, folders[1].Icon);
    QCOMPARE(sub.Position, 1);
    const FavouritesEntry &mark = sub.Children.first();
    QCOMPARE(mark.Type, FavouritesEntry::Kind::Bookmark);
    // Latin-1 bytes from older files read as Latin-1.
    QCOMPARE(mark.Caption, QString::fromLatin1(bookmarks[0].Name));
    QCOMPARE(mark.Url, QString::fromLatin1(bookmarks[0].Url));
    // A bookmark's picture comes from MarkerIcon, while a folder's comes from Icon.
    QCOMPARE(mark.Icon, bookmarks[0].MarkerIcon);
    QCOMPARE(mark.Position, 0);
}

QTEST_GUILESS_MAIN(TestFavouritesMenu)
#include "tst_favouritesmenu.moc"
