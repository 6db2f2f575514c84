// The HotWeb favourites menu built from the folder and bookmark tables.

#include "base/hotweb/favouritesmenu.h"

#include <QTest>

namespace {

rhotwebfolder Folder(qint32 id, const char *name, qint32 level, qint32 parent, qint32 icon = 0)
{
    rhotwebfolder f;
    f.FolderId = id;
    f.Name = name;
    f.Level = level;
    f.ParentPosition = parent;
    f.Icon = icon;
    return f;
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
    void menuFollowsLevelsParentsAndFolderIds_data();
    void menuFollowsLevelsParentsAndFolderIds();
    void entriesCarryPicturesAddressesAndPositions();
};

void TestFavouritesMenu::menuFollowsLevelsParentsAndFolderIds_data()
{
    QTest::addColumn<QList<rhotwebfolder>>("folders");
    QTest::addColumn<QList<rhotweb>>("bookmarks");
    QTest::addColumn<QString>("outline");

    QTest::newRow("no folders: no menu, even with bookmarks")
        << QList<rhotwebfolder>{} << QList<rhotweb>{Bookmark(1, "A", "http://a/")} << QString();
    QTest::newRow("bookmark in a sub-folder shows only there")
        << QList<rhotwebfolder>{Folder(1, "Top", 0, -1), Folder(2, "Sub", 1, 0)}
        << QList<rhotweb>{Bookmark(2, "Deep", "http://deep/"), Bookmark(1, "Near", "http://near/")}
        << QStringLiteral("Top[Sub[Deep<http://deep/>] Near<http://near/>]");
    QTest::newRow("top folders in table order, sub-folders before bookmarks")
        << QList<rhotwebfolder>{Folder(5, "B", 0, -1), Folder(6, "A", 0, -1), Folder(7, "B1", 1, 0),
                                Folder(8, "A1", 1, 1), Folder(9, "B2", 1, 0)}
        << QList<rhotweb>{Bookmark(5, "b-first", "u1"), Bookmark(8, "a1", "u2"),
                          Bookmark(5, "b-second", "u3")}
        << QStringLiteral("B[B1[] B2[] b-first<u1> b-second<u3>] A[A1[a1<u2>]]");
    QTest::newRow("a child needs both the parent's position and one level more")
        << QList<rhotwebfolder>{Folder(1, "Top", 0, -1), Folder(2, "Mid", 1, 0),
                                Folder(3, "Skip", 2, 0), Folder(4, "Low", 2, 1)}
        << QList<rhotweb>{} << QStringLiteral("Top[Mid[Low[]]]");
    QTest::newRow("deleted bookmarks never show")
        << QList<rhotwebfolder>{Folder(1, "Top", 0, -1)}
        << QList<rhotweb>{Bookmark(DeletedBookmarkFolder, "Gone", "g"), Bookmark(1, "Kept", "k")}
        << QStringLiteral("Top[Kept<k>]");
    QTest::newRow("a folder naming itself as parent shows once")
        << QList<rhotwebfolder>{Folder(1, "Top", 0, -1), Folder(2, "Loop", 1, 1)}
        << QList<rhotweb>{} << QStringLiteral("Top[]");
}

void TestFavouritesMenu::menuFollowsLevelsParentsAndFolderIds()
{
    QFETCH(QList<rhotwebfolder>, folders);
    QFETCH(QList<rhotweb>, bookmarks);
    QFETCH(QString, outline);
    QCOMPARE(Outline(BuildFavouritesMenu(folders, bookmarks)), outline);
}

void TestFavouritesMenu::entriesCarryPicturesAddressesAndPositions()
{
    const QList<rhotwebfolder> folders{Folder(3, "Caf\xc3\xa9", 0, -1, 7),
                                       Folder(4, "Sub", 1, 0, 2)};
    const QList<rhotweb> bookmarks{Bookmark(4, "N\xe4he", "http://x/", 41)};
    const QList<FavouritesEntry> menu = BuildFavouritesMenu(folders, bookmarks);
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
    QCOMPARE(mark.Icon, bookmarks[0].MarkerIcon);
    QCOMPARE(mark.Position, 0);
}

QTEST_GUILESS_MAIN(TestFavouritesMenu)
#include "tst_favouritesmenu.moc"
