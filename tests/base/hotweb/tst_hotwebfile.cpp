// The bookmark collection's file: reading, writing, the tree it builds and
// what it refuses.

#include "base/core/dateserial.h"
#include "base/hotweb/hotwebcollection.h"
#include "support/testfiles.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every record line is its fields joined by this one byte; datesTruncatedToDays splits encoded
// output on the same byte to reach single fields.
const QByteArray Sep("\x02");

// Builds a folder record in file order: marker ">", level, id, name, importance, icon, parent
// position. The default parent of -1 marks a top-level folder, which is how treeBuild reads
// ParentPosition for roots. browserRootField appends an eighth field to the result.
QByteArray FolderLine(int level, int id, const QByteArray &name, int parent = -1,
                      int importance = 0, int icon = 0)
{
    return QByteArrayList{">",
                          QByteArray::number(level),
                          QByteArray::number(id),
                          name,
                          QByteArray::number(importance),
                          QByteArray::number(icon),
                          QByteArray::number(parent)}
        .join(Sep);
}

// Builds a bookmark record: "+", folder id, name, url, rating, three fields fixed at "0", visited,
// created and description, followed by a trailing separator. Rating is written fifth even though
// it is the last parameter. Visited lands at field 8 and created at field 9, which are the indexes
// datesTruncatedToDays reads.
QByteArray BookmarkLine(int folderId, const QByteArray &name, const QByteArray &url,
                        const QByteArray &description = {}, int visited = 0, int created = 0,
                        int rating = 0)
{
    return QByteArrayList{"+",
                          QByteArray::number(folderId),
                          name,
                          url,
                          QByteArray::number(rating),
                          "0",
                          "0",
                          "0",
                          QByteArray::number(visited),
                          QByteArray::number(created),
                          description}
               .join(Sep) +
           Sep;
}

// Ends every record with CR LF, the last one included, because that is the form the round-trip
// cases expect a save to reproduce exactly.
QByteArray FileOf(const QByteArrayList &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

// The folder names of the tree in pre-order, each indented by its depth.
QStringList TreeOutline(const HotWebCollection &c)
{
    QStringList out;
    // PreOrder yields node handles, not table indexes; PositionOf maps each one to its entry in
    // Folders, so depth comes from the tree and the name from the table.
    for (int node : c.Tree.PreOrder())
        out << QString(c.Tree.Depth(node), u'.') +
                   HotWebText(c.Folders[c.Tree.PositionOf(node)].Name);
    return out;
}

// Positions of the listing, as names.
QStringList ListedNames(const HotWebCollection &c)
{
    QStringList out;
    // Position indexes Bookmarks, so the names come out in listing order, not in table order.
    for (const ListingEntry &e : c.BookmarkListing)
        out << HotWebText(c.Bookmarks[e.Position].Name);
    return out;
}

} // namespace

class TestHotWebFile : public QObject
{
    Q_OBJECT

private:
    // One directory serves every test in the object, so each Loaded call overwrites the same
    // "in.hwb".
    QTemporaryDir m_dir;

    // Fails the whole run with qFatal rather than a test failure, since no later step can go on
    // without the file.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!WriteWholeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Goes through a real file rather than encoding in memory, so each test exercises
    // LoadHotWebFile's reading as well. A fixture that does not reach Loaded stops the run and
    // prints the loader's own message.
    HotWebCollection Loaded(const QByteArray &bytes)
    {
        HotWebCollection c;
        const HotWebLoadResult r = c.LoadHotWebFile(Write(QStringLiteral("in.hwb"), bytes));
        if (r.Status != HotWebLoad::Loaded)
            qFatal("fixture did not load: %s", qPrintable(r.Message));
        return c;
    }

private Q_SLOTS:
    // A file already in the saved form (tree order, sorted names, levels and
    // parent positions true) comes back byte for byte.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        // The smallest case: one top folder and no bookmark line at all.
        QTest::newRow("one folder, no bookmarks") << FileOf({FolderLine(0, 101, "Only")});
        // The description holds the in-field line-break bytes; descriptionLinesComeBackAsCrLf
        // shows they load as CR LF, and here they must encode back to the same bytes.
        QTest::newRow("description with two lines") << FileOf(
            {FolderLine(0, 101, "News"), BookmarkLine(101, "Paper", "http://paper.example/",
                                                      "first\x06\x05second", 45000, 44000, 80)});
        QTest::newRow("empty description")
            << FileOf({FolderLine(0, 101, "News"), BookmarkLine(101, "Paper", "http://p/")});
        // These bytes are not valid UTF-8, so the round trip checks that names are stored and
        // written as raw bytes, never re-encoded.
        QTest::newRow("Latin-1 names of an older install")
            << FileOf({FolderLine(0, 101, "Caf\xe9"),
                       BookmarkLine(101, "R\xe9sum\xe9", "http://r/", "na\xefve")});
        QTest::newRow("UTF-8 names")
            << FileOf({FolderLine(0, 101, "Caf\xc3\xa9"),
                       BookmarkLine(101, "\xe2\x82\xac rates", "http://e/")});
        // A has importance 50 and icon 3. Inner is level 1 with parent position 0, which is A's
        // index. The bookmark's visited, created and rating are negative and must survive the
        // round trip. B follows A's branch because the saved form is tree order.
        QTest::newRow("nested, negative numbers kept")
            << FileOf({FolderLine(0, 5, "A", -1, 50, 3), FolderLine(1, 7, "Inner", 0),
                       BookmarkLine(7, "x", "u", {}, -3, -2, -40), FolderLine(0, 6, "B", -1)});
    }
    void roundTrip()
    {
        QFETCH(QByteArray, file);
        HotWebCollection c = Loaded(file);
        // The in-memory encoding must match before any file is touched, so a mismatch here points
        // at the encoder and not at the writer.
        QCOMPARE(c.EncodeHotWebFile(), file);
        const QString out = m_dir.filePath(QStringLiteral("out.hwb"));
        // Set by hand so the check after the save shows that a successful save clears it.
        c.HotWebModified = true;
        QVERIFY(c.SaveHotWebFile(out).Ok);
        QCOMPARE(ReadWholeFile(out), file);
        QVERIFY(!c.HotWebModified);
        // A successful save adopts the absolute path as the file name. HotWebFilePath becomes the
        // directory in native separators with a trailing separator.
        QCOMPARE(c.HotWebFileName, QFileInfo(out).absoluteFilePath());
        QCOMPARE(c.HotWebFilePath, QDir::toNativeSeparators(m_dir.path() + u'/'));
    }

    void descriptionLinesComeBackAsCrLf()
    {
        HotWebCollection c = Loaded(
            FileOf({FolderLine(0, 1, "F"), BookmarkLine(1, "n", "u", "one\x06\x05two\x05three")}));
        QCOMPARE(c.Bookmarks.size(), 1);
        // The two-byte pair becomes CR LF, and a lone second byte becomes a bare LF, so both line
        // ends survive a load.
        QCOMPARE(c.Bookmarks[0].Description, QByteArray("one\r\ntwo\nthree"));
    }

    // Dates are saved as whole days: the time of day is lost.
    void datesTruncatedToDays()
    {
        HotWebCollection c;
        // NewCollection leaves no folder, so the bookmark below needs a folder added and focused
        // first.
        c.NewCollection();
        const int node = c.AddFolder(-1, false);
        // SaveBookmark places a new bookmark in the focused folder, so this call must come before
        // it.
        c.FocusFolder(node);
        const QDateTime moment(QDate(2026, 12, 16), QTime(18, 30));
        const double now = DateTimeToSerial(moment);
        // Returns 0, the position of the only bookmark in an empty table; -1 would mean refusal,
        // as in capacityRefusals.
        QCOMPARE(c.SaveBookmark(true, {QStringLiteral("n"), QStringLiteral("u"), 5, {}}, now), 0);
        const QByteArrayList fields = c.EncodeHotWebFile().split('\n').at(1).split('\x02');
        // A new bookmark has never been visited, so field 8 is written as 0.
        QCOMPARE(fields.at(8), QByteArray("0"));
        // The created field holds the day's serial only: 18:30 on the same date encodes exactly as
        // that date's midnight.
        QCOMPARE(fields.at(9), QByteArray::number(qint64(DateToSerial(moment.date()))));

        HotWebCollection back = Loaded(c.EncodeHotWebFile());
        // Read back, the creation moment is midnight of the same day, so the time of day does not
        // survive a save.
        QCOMPARE(SerialToDateTime(back.Bookmarks[0].Created),
                 QDateTime(moment.date(), QTime(0, 0)));
        QCOMPARE(back.Bookmarks[0].LastVisited, 0.0);
    }

    // Short, empty and broken lines: skipped or read as 0, never fatal.
    void brokenLines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("bookmarks");
        QTest::addColumn<int>("firstLevel");
        QTest::addColumn<int>("firstId");
        // Six fields where FolderLine gives seven, so this line is one field short and is skipped.
        const QByteArray shortFolder = ">\x02"
                                       "0\x02"
                                       "9\x02"
                                       "Short\x02"
                                       "0\x02"
                                       "0";
        // Ten fields where BookmarkLine gives eleven plus a trailing empty one, so this line is
        // skipped too.
        const QByteArray shortBookmark = "+\x02"
                                         "9\x02"
                                         "n\x02"
                                         "u\x02"
                                         "0\x02"
                                         "0\x02"
                                         "0\x02"
                                         "0\x02"
                                         "0\x02"
                                         "0";
        // Only the full lines count: one folder with id 3 and level 0, and one bookmark.
        QTest::newRow("six-field folder and ten-field bookmark skipped")
            << FileOf({shortFolder, FolderLine(0, 3, "Kept"), shortBookmark,
                       BookmarkLine(3, "k", "u")})
            << 1 << 1 << 0 << 3;
        // Empty lines before and after a record are passed over, and no record is built from them.
        QTest::newRow("empty lines")
            << QByteArray("\r\n\r\n" + FolderLine(0, 4, "A") + "\r\n\r\n") << 1 << 0 << 0 << 4;
        // Rewrites the level as "x1" and the id as "12a". Both read as 0, so a number with stray
        // characters on either side yields 0, not 12.
        QTest::newRow("non-numbers read as 0")
            << FileOf({FolderLine(0, 0, "A").replace(">\x02"
                                                     "0\x02"
                                                     "0",
                                                     ">\x02x1\x02"
                                                     "12a")})
            << 1 << 0 << 0 << 0;
        // The id 4294967297 is 2^32 + 1; it reads as 0 rather than wrapping around to 1.
        QTest::newRow("number past 32 bits reads as 0") << FileOf({">\x02"
                                                                   "0\x02"
                                                                   "4294967297\x02"
                                                                   "A\x02"
                                                                   "0\x02"
                                                                   "0\x02-1"})
                                                        << 1 << 0 << 0 << 0;
        // A bare LF also ends a line, and a last line with no line end is still read.
        QTest::newRow("bare LF line ends and no final line end")
            << QByteArray(FolderLine(0, 8, "A") + "\n" + BookmarkLine(8, "b", "u")) << 1 << 1 << 0
            << 8;
    }
    void brokenLines()
    {
        QFETCH(QByteArray, file);
        HotWebCollection c = Loaded(file);
        QFETCH(int, folders);
        QCOMPARE(c.Folders.size(), folders);
        QFETCH(int, bookmarks);
        QCOMPARE(c.Bookmarks.size(), bookmarks);
        // Level and id are checked only when a folder was kept; a case with no folder would have
        // no first folder to read.
        if (!c.Folders.isEmpty()) {
            QFETCH(int, firstLevel);
            QCOMPARE(c.Folders[0].Level, firstLevel);
            QFETCH(int, firstId);
            QCOMPARE(c.Folders[0].FolderId, firstId);
        }
    }

    // Names cut to their capacity on a whole character.
    void cuts_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("kept");
        const QByteArray e("\xc3\xa9");
        // A folder name holds 80 bytes, so 100 ASCII bytes keep 80 and exactly 80 keep all of
        // them.
        QTest::newRow("folder, ASCII") << true << QByteArray(100, 'a') << QByteArray(80, 'a');
        QTest::newRow("folder, exactly 80") << true << QByteArray(80, 'b') << QByteArray(80, 'b');
        // 79 ASCII bytes followed by a two-byte character would end at byte 81. The cut falls
        // before that character rather than splitting it, leaving 79 bytes.
        QTest::newRow("folder, two-byte character across 80")
            << true << QByteArray(79, 'a') + e + "zz" << QByteArray(79, 'a');
        // These bytes form no UTF-8 sequence, so each counts as one character and 90 are cut to
        // 80.
        QTest::newRow("folder, Latin-1")
            << true << QByteArray(90, '\xe9') << QByteArray(80, '\xe9');
        // A bookmark name and url hold 255 bytes each.
        QTest::newRow("bookmark, ASCII") << false << QByteArray(300, 'c') << QByteArray(255, 'c');
        // Each euro sign is three bytes, and 85 × 3 = 255 fills the field exactly, so 85 of the 90
        // are kept.
        QTest::newRow("bookmark, euro signs") << false << QByteArray("\xe2\x82\xac").repeated(90)
                                              << QByteArray("\xe2\x82\xac").repeated(85);
    }
    void cuts()
    {
        QFETCH(bool, folder);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, kept);
        HotWebCollection c =
            Loaded(FileOf({FolderLine(0, 1, folder ? name : "F"), BookmarkLine(1, name, name)}));
        if (folder) {
            QCOMPARE(c.Folders[0].Name, kept);
        } else {
            QCOMPARE(c.Bookmarks[0].Name, kept);
            QCOMPARE(c.Bookmarks[0].Url, kept);
        }
    }

    // Levels place the folders; the tree is sorted with only letters folded.
    void treeBuild_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("outline");
        // With letters folded, "b" and "B" compare equal and stay next to each other, and "_x"
        // sorts after both of them.
        QTest::newRow("siblings sorted, letters folded")
            << QList<int>{0, 0, 0, 0} << QStringList{"b", "_x", "B", "a"}
            << QStringList{"a", "b", "B", "_x"};
        // C is T's child, G is C's child and D is T's second child. S is read last but sorts
        // before T among the top folders.
        QTest::newRow("down and back up")
            << QList<int>{0, 1, 2, 1, 0} << QStringList{"T", "C", "G", "D", "S"}
            << QStringList{"S", "T", ".C", "..G", ".D"};
        // Level 3 after a level-0 folder is treated as one below that folder, so J is T's child. K
        // at level 1 is then J's sibling.
        QTest::newRow("jump of two levels goes below the previous")
            << QList<int>{0, 3, 1} << QStringList{"T", "J", "K"} << QStringList{"T", ".J", ".K"};
        // A negative level is read as top level, so N is a sibling of T and sorts before it.
        QTest::newRow("negative level is the top level")
            << QList<int>{0, 1, -4} << QStringList{"T", "C", "N"} << QStringList{"N", "T", ".C"};
        // With nothing above it, the first record at level 2 becomes a top folder. E at level 2 is
        // then deeper than F's true depth of 0 and goes below F, and G goes below E.
        QTest::newRow("first record at a deep level")
            << QList<int>{2, 2, 3} << QStringList{"F", "E", "G"} << QStringList{"F", ".E", "..G"};
    }
    void treeBuild()
    {
        QFETCH(QList<int>, levels);
        QFETCH(QStringList, names);
        QByteArrayList lines;
        // Ids start at 10 so that each folder gets a distinct, nonzero id.
        for (int i = 0; i < levels.size(); ++i)
            lines << FolderLine(levels[i], 10 + i, names[i].toUtf8());
        HotWebCollection c = Loaded(FileOf(lines));
        QFETCH(QStringList, outline);
        QCOMPARE(TreeOutline(c), outline);
        // Level and ParentPosition follow the tree.
        for (int node : c.Tree.PreOrder()) {
            const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
            // After loading, the stored Level is rewritten to the tree depth, whatever the file
            // said.
            QCOMPARE(f.Level, c.Tree.Depth(node));
            const int parent = c.Tree.ParentOf(node);
            // ParentPosition is the parent's index in Folders, or -1 for a top folder.
            QCOMPARE(f.ParentPosition, parent < 0 ? -1 : c.Tree.PositionOf(parent));
        }
    }

    void nextFolderIdIsTheLargestRead()
    {
        HotWebCollection c = Loaded(
            FileOf({FolderLine(0, 7, "a"), FolderLine(0, 300, "b"), FolderLine(0, 12, "c")}));
        // NextFolderId is the largest id read (300), not the last one read (12).
        QCOMPARE(c.NextFolderId, 300);
        const int node = c.AddFolder(-1, false);
        // A new folder takes NextFolderId + 1.
        QCOMPARE(c.Folders[c.Tree.PositionOf(node)].FolderId, 301);

        // A file with only a bookmark line still loads, and with no folder read NextFolderId is 1.
        HotWebCollection empty = Loaded(FileOf({BookmarkLine(3, "orphan", "u")}));
        QCOMPARE(empty.NextFolderId, 1);
    }

    void newCollectionNumbersFromOne()
    {
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 50, "a")}));
        c.NewCollection();
        // NewCollection drops the loaded folder and the file name.
        QVERIFY(c.IsUntitled());
        const int node = c.AddFolder(-1, true);
        // Numbering restarts, so the first folder takes id 1 and the default name carries that
        // number.
        QCOMPARE(c.Folders[c.Tree.PositionOf(node)].FolderId, 1);
        QCOMPARE(HotWebText(c.Folders[c.Tree.PositionOf(node)].Name),
                 QStringLiteral("New folder 1"));
        QVERIFY(c.HotWebModified);
    }

    // A deleted folder leaves out its branch and the branch's bookmarks;
    // two folders of one name keep their own bookmarks.
    void deletedBranchDropsOutAtSave()
    {
        // Folder positions are 0 Keep (id 1), 1 Same (id 2) with Child (id 3) under it, and 3
        // another Same (id 4). Each folder has one bookmark.
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 1, "Keep"), BookmarkLine(1, "k1", "u"),
                                            FolderLine(0, 2, "Same"), BookmarkLine(2, "s2", "u"),
                                            FolderLine(1, 3, "Child"), BookmarkLine(3, "c3", "u"),
                                            FolderLine(0, 4, "Same"), BookmarkLine(4, "s4", "u")}));
        // NodeOfFolder takes a position in Folders. Position 1 is the first "Same", which the next
        // check confirms by name.
        const int doomed = c.NodeOfFolder(1);
        QCOMPARE(HotWebText(c.Folders[c.Tree.PositionOf(doomed)].Name), QStringLiteral("Same"));
        // Deleting Same with id 2 also removes Child with id 3 beneath it.
        c.DeleteFolder(doomed);
        HotWebCollection back = Loaded(c.EncodeHotWebFile());
        // The remaining "Same" is the one with id 4, and its tree keeps no trace of the deleted
        // branch.
        QCOMPARE(TreeOutline(back), (QStringList{"Keep", "Same"}));
        QCOMPARE(back.Bookmarks.size(), 2);
        // s2 and c3 are left out of the encoding along with their folders, so k1 and s4 are all
        // that come back.
        QCOMPARE(back.Bookmarks[1].Name, QByteArray("s4"));
        // s4 is still bound to the surviving folder's id, not to the deleted folder that had the
        // same name.
        QCOMPARE(back.Bookmarks[1].FolderId, back.Folders[1].FolderId);
    }

    // Adding, renaming and moving keep the levels and parent positions true,
    // so a save writes what the tree shows.
    void editsKeepLevelsTrue()
    {
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 1, "A"), FolderLine(0, 2, "B")}));
        const int a = c.NodeOfFolder(0);
        const int b = c.NodeOfFolder(1);
        // Adds a folder under A. Its node is what the renames and moves below act on.
        const int sub = c.AddFolder(a, true);
        QVERIFY(c.RenameFolder(sub, QStringLiteral("Z sub")));
        // An empty name is refused.
        QVERIFY(!c.RenameFolder(sub, QString()));
        // Moving A under its own descendant would make a cycle, so the move is refused.
        QVERIFY(!c.MoveFolder(a, sub)); // into its own branch
        QVERIFY(!c.MoveFolder(a, a));
        // Moving B under Z sub makes it two levels deep.
        QVERIFY(c.MoveFolder(b, sub));
        QCOMPARE(TreeOutline(c), (QStringList{"A", ".Z sub", "..B"}));
        // B keeps position 1 in Folders after the move; only its Level and ParentPosition change.
        QCOMPARE(c.Folders[1].Level, 2);
        QCOMPARE(c.Folders[1].ParentPosition, c.Tree.PositionOf(sub));
        HotWebCollection back = Loaded(c.EncodeHotWebFile());
        QCOMPARE(TreeOutline(back), TreeOutline(c));
    }

    void folderLook_data()
    {
        QTest::addColumn<qint64>("typed");
        QTest::addColumn<int>("stored");
        // The four cases agree with taking the magnitude and keeping its remainder by 100. So 150
        // gives 50, -30 gives 30, 100 gives 0, and the lowest int's magnitude 2147483648 gives 48
        // with no overflow.
        QTest::newRow("150") << qint64(150) << 50;
        QTest::newRow("-30") << qint64(-30) << 30;
        QTest::newRow("100") << qint64(100) << 0;
        QTest::newRow("lowest int") << qint64(std::numeric_limits<qint32>::min()) << 48;
    }
    void folderLook()
    {
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 1, "A")}));
        QFETCH(qint64, typed);
        // The icon, 7 here, is stored exactly as passed; only the importance is reduced.
        c.SetFolderLook(0, 7, typed);
        QFETCH(int, stored);
        QCOMPARE(c.Folders[0].Importance, stored);
        QCOMPARE(c.Folders[0].Icon, 7);
    }

    void listingSort_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("order");
        // name/url/rating/created: b/z/10/3, B/y/20/1, a/x/10/2
        QTest::newRow("name, plain bytes") << int(BookmarkSort::Name) << QStringList{"B", "a", "b"};
        // The urls x, y and z give a, B, b.
        QTest::newRow("url") << int(BookmarkSort::Url) << QStringList{"a", "B", "b"};
        // The highest rating comes first: B has 20. b and a tie at 10 and keep their table order.
        QTest::newRow("rating, ties keep table order")
            << int(BookmarkSort::Rating) << QStringList{"B", "b", "a"};
        // Created 1, 2 and 3 belong to B, a and b respectively.
        QTest::newRow("created, oldest first")
            << int(BookmarkSort::CreationDate) << QStringList{"B", "a", "b"};
    }
    void listingSort()
    {
        HotWebCollection c = Loaded(FileOf(
            {FolderLine(0, 1, "F"), BookmarkLine(1, "b", "z", {}, 0, 3, 10),
             BookmarkLine(1, "B", "y", {}, 0, 1, 20), BookmarkLine(1, "a", "x", {}, 0, 2, 10)}));
        QFETCH(int, sort);
        // The listing is built for the folder with id 1, not for a position.
        c.FillBookmarkListing(1, BookmarkSort(sort));
        QFETCH(QStringList, order);
        QCOMPARE(ListedNames(c), order);
    }

    void selection()
    {
        QByteArrayList lines{FolderLine(0, 1, "F")};
        for (char n = 'a'; n <= 'f'; ++n)
            lines << BookmarkLine(1, QByteArray(1, n), "u");
        HotWebCollection c = Loaded(FileOf(lines));
        // Sorted by name, row i holds the letter 'a' + i.
        c.FillBookmarkListing(1, BookmarkSort::Name);
        // Selects row 1 alone.
        c.ClickRow(1, false, false);
        // With the second flag set, the selection runs from row 1 through row 4, giving four
        // selected rows.
        c.ClickRow(4, true, false);
        QCOMPARE(c.SelectedCount, 4);
        // With the third flag set, only row 2 changes: it is taken out, and rows 1, 3 and 4 stay
        // selected.
        c.ClickRow(2, false, true);
        QList<bool> flags;
        for (const ListingEntry &e : c.BookmarkListing)
            flags << e.Selected;
        QCOMPARE(flags, (QList<bool>{false, true, false, true, true, false}));
        // A row past the end of the listing clears the whole selection.
        c.ClickRow(99, false, false);
        QCOMPARE(c.SelectedCount, 0);
    }

    void deleteAndMoveBookmarks()
    {
        HotWebCollection c = Loaded(
            FileOf({FolderLine(0, 1, "A"), BookmarkLine(1, "a1", "u"), BookmarkLine(1, "a2", "u"),
                    BookmarkLine(1, "a3", "u"), FolderLine(0, 2, "B")}));
        c.FillBookmarkListing(1, BookmarkSort::Name);
        // Every listed bookmark is selected before the move; CurrentBookmark is set to one of
        // them.
        c.SetAllSelected(true);
        c.CurrentBookmark = 0;
        // Moves the selection into the folder with id 2.
        QVERIFY(c.MoveSelectedBookmarks(2));
        c.FillBookmarkListing(1, BookmarkSort::Name);
        QVERIFY(c.BookmarkListing.isEmpty());
        c.FillBookmarkListing(2, BookmarkSort::Name);
        QCOMPARE(ListedNames(c), (QStringList{"a1", "a2", "a3"}));
        c.ClickRow(1, false, false);
        c.CurrentBookmark = c.BookmarkOfRow(1);
        // Only row 1 is selected, so exactly one bookmark is deleted.
        QCOMPARE(c.DeleteSelectedBookmarks(), 1);
        // The current bookmark was the one deleted, so CurrentBookmark resets to -1.
        QCOMPARE(c.CurrentBookmark, -1);
        HotWebCollection back = Loaded(c.EncodeHotWebFile());
        // The deleted bookmark is left out of the encoding, so two come back.
        QCOMPARE(back.Bookmarks.size(), 2);
    }

    void duplicatesRemovedPerFolder()
    {
        HotWebCollection c = Loaded(FileOf(
            {FolderLine(0, 1, "A"), BookmarkLine(1, "first", "http://x.example"),
             BookmarkLine(1, "again", "http://x.example/"), BookmarkLine(1, "other", "http://y/"),
             FolderLine(0, 2, "B"), BookmarkLine(2, "elsewhere", "http://x.example")}));
        QCOMPARE(c.DeleteDuplicateBookmarks(), 1);
        // The later duplicate is marked with DeletedBookmarkFolder; the first one stays in folder
        // 1.
        QCOMPARE(c.Bookmarks[1].FolderId, DeletedBookmarkFolder);
        QCOMPARE(c.Bookmarks[0].FolderId, 1);
        QCOMPARE(c.Bookmarks[3].FolderId, 2);
    }

    void search()
    {
        HotWebCollection c = Loaded(FileOf(
            {FolderLine(0, 1, "A"), BookmarkLine(1, "Alpha", "http://one/"),
             BookmarkLine(1, "Beta", "http://needle/"), FolderLine(0, 2, "B"),
             BookmarkLine(2, "needle", "http://two/"), BookmarkLine(2, "Gamma", "http://three/")}));
        // Beta's address contains the text and comes first in the table, ahead of the bookmark
        // whose name is the text.
        auto hit = c.FindFirst(QStringLiteral("needle"));
        QVERIFY(hit);
        QCOMPARE(hit->Bookmark, 1); // found by its address
        // FindNext continues from the current folder and bookmark, so both are set from the
        // previous hit.
        c.CurrentFolderPosition = hit->FolderPosition;
        c.CurrentBookmark = hit->Bookmark;
        hit = c.FindNext(QStringLiteral("needle"));
        QVERIFY(hit);
        QCOMPARE(hit->Bookmark, 2);
        // The second hit is in the folder at position 1.
        QCOMPARE(hit->FolderPosition, 1);
        c.CurrentFolderPosition = hit->FolderPosition;
        c.CurrentBookmark = hit->Bookmark;
        QVERIFY(!c.FindNext(QStringLiteral("needle")));
        // The search is case-sensitive, so the upper-case text finds nothing.
        QVERIFY(!c.FindFirst(QStringLiteral("NEEDLE")));
        // An empty search text finds nothing.
        QVERIFY(!c.FindFirst(QString()));
    }

    // Capacities: a file with more records than fit loads nothing; an
    // addition past a table is refused.
    void capacityRefusals_data()
    {
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("bookmarksInFirst");
        QTest::addColumn<bool>("loads");
        QTest::newRow("folders at capacity") << MaxHotWebFolders << 0 << true;
        QTest::newRow("one folder too many") << MaxHotWebFolders + 1 << 0 << false;
        QTest::newRow("listing at capacity") << 1 << MaxListedBookmarks << true;
        QTest::newRow("one listed bookmark too many") << 1 << MaxListedBookmarks + 1 << false;
    }
    void capacityRefusals()
    {
        QFETCH(int, folders);
        QFETCH(int, bookmarksInFirst);
        QByteArrayList lines;
        for (int i = 0; i < folders; ++i)
            lines << FolderLine(0, i + 1, "f");
        for (int i = 0; i < bookmarksInFirst; ++i)
            lines << BookmarkLine(1, "b", "u");
        // The oversized file is written first so that the load below can be refused against an
        // already loaded collection.
        const QString path = Write(QStringLiteral("big.hwb"), FileOf(lines));

        // A loaded one-folder collection lets a refusal be seen to leave the earlier state
        // untouched.
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 9, "Before")}));
        const HotWebLoadResult r = c.LoadHotWebFile(path);
        QFETCH(bool, loads);
        QCOMPARE(r.Status == HotWebLoad::Loaded, loads);
        if (r.Status != HotWebLoad::Loaded) {
            // A refusal is always TooLarge, with a message, and the collection keeps its single
            // "Before" folder.
            QCOMPARE(r.Status, HotWebLoad::TooLarge);
            QVERIFY(!r.Message.isEmpty());
            QCOMPARE(TreeOutline(c), QStringList{"Before"});
            return;
        }
        // Full: the next addition is refused and nothing is written past it.
        QString why;
        if (folders == MaxHotWebFolders) {
            // At capacity the new folder is refused with -1, and why is filled in.
            QCOMPARE(c.AddFolder(-1, false, &why), -1);
            QCOMPARE(c.Folders.size(), MaxHotWebFolders);
        } else {
            // The bookmark below is added to the focused folder, so folder position 0 must be
            // focused first.
            c.FocusFolder(c.NodeOfFolder(0));
            // The listing is full, so SaveBookmark refuses the new bookmark and the table stays at
            // capacity.
            QCOMPARE(c.SaveBookmark(true, {QStringLiteral("n"), {}, 0, {}}, 1.0, &why), -1);
            QCOMPARE(c.Bookmarks.size(), MaxListedBookmarks);
        }
        QVERIFY(!why.isEmpty());
    }

    void tooManyBookmarksLoadsNothing()
    {
        QByteArrayList lines;
        for (int f = 0; f < 3; ++f) {
            lines << FolderLine(0, f + 1, "f");
            // Three folders of 3334 bookmarks make 10002 in total. No single folder is too large,
            // so the refusal comes from the total alone.
            for (int i = 0; i < 3334; ++i)
                lines << BookmarkLine(f + 1, "b", "u");
        }
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 9, "Before")}));
        const HotWebLoadResult r =
            c.LoadHotWebFile(Write(QStringLiteral("many.hwb"), FileOf(lines)));
        QCOMPARE(r.Status, HotWebLoad::TooLarge);
        // The refused file leaves the earlier single folder in place.
        QCOMPARE(c.Folders.size(), 1);
    }

    // A file of another kind (random bytes, a text without one folder or
    // bookmark line) loads nothing and names the file; an empty file is an
    // empty collection, as an empty one saves.
    void otherFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QByteArray noise(4096, '\0');
        // A fixed seed makes the noise the same on every run.
        QRandomGenerator random(20261217);
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("random bytes") << noise << false;
        QTest::newRow("binary noise with separators")
            << QByteArray("\x00\xff\x02\x02>\x02\r\n\x05\x06", 10) << false;
        QTest::newRow("a text file") << QByteArray("Dear diary,\r\ntoday...\r\n") << false;
        // A single bookmark line that is too short gives no usable record, so the file is taken as
        // foreign.
        QTest::newRow("only short lines") << FileOf({"+\x02"
                                                     "5\x02x"})
                                          << false;
        QTest::newRow("empty file") << QByteArray() << true;
        // A line holding only a space counts as blank, and a file of blank lines loads as empty.
        QTest::newRow("blank lines") << QByteArray("\r\n \r\n") << true;
        QTest::newRow("one good line among others")
            << QByteArray("junk\r\n" + FolderLine(0, 3, "Kept") + "\r\n") << true;
    }
    void otherFilesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 9, "Before")}));
        const QString before = c.HotWebFileName;
        const QString path = Write(QStringLiteral("other.hwb"), bytes);
        const HotWebLoadResult r = c.LoadHotWebFile(path);
        if (loads) {
            QCOMPARE(r.Status, HotWebLoad::Loaded);
            QCOMPARE(c.HotWebFileName, QFileInfo(path).absoluteFilePath());
            return;
        }
        QCOMPARE(r.Status, HotWebLoad::Foreign);
        // The message names the path in native separators.
        QVERIFY2(r.Message.contains(QDir::toNativeSeparators(path)), qPrintable(r.Message));
        QCOMPARE(TreeOutline(c), QStringList{"Before"});
        // A refused file does not become the collection's file.
        QCOMPARE(c.HotWebFileName, before);
    }

    // A browser's own top folder carries which it is in an eighth field,
    // kept through a load and a save; other folder lines keep their seven.
    void browserRootField()
    {
        const QByteArray file =
            FileOf({FolderLine(0, 4, "Bar") + Sep + "2", FolderLine(0, 5, "Mine")});
        HotWebCollection c = Loaded(file);
        QCOMPARE(c.Folders[0].Root, BookmarkRoot::Toolbar);
        QCOMPARE(c.Folders[1].Root, BookmarkRoot::None);
        // Encoding writes the eighth field back only on the folder that had one.
        QCOMPARE(c.EncodeHotWebFile(), file);
        // A number that names no such folder is an ordinary folder.
        const HotWebCollection odd = Loaded(FileOf({FolderLine(0, 4, "X") + Sep + "9"}));
        QCOMPARE(odd.Folders[0].Root, BookmarkRoot::None);
    }

    void missingAndUnreadable()
    {
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 9, "Before")}));
        const QString name = c.HotWebFileName;
        // A path with nothing at it reports Missing.
        QCOMPARE(c.LoadHotWebFile(m_dir.filePath(QStringLiteral("nowhere.hwb"))).Status,
                 HotWebLoad::Missing);
        // A directory exists but cannot be read as a file, so it reports Unreadable.
        const HotWebLoadResult r = c.LoadHotWebFile(m_dir.path()); // a folder
        QCOMPARE(r.Status, HotWebLoad::Unreadable);
        QCOMPARE(TreeOutline(c), QStringList{"Before"});
        QCOMPARE(c.HotWebFileName, name);
    }

    // A save that fails (a full disk) leaves the old file whole and the
    // collection modified.
    void failedSaveKeepsOldFile()
    {
        QTemporaryDir mountPoint;
        const QString point = mountPoint.path();
        // Mounts a 64 KiB tmpfs; without the rights to mount, the test is skipped.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("tmpfs"), point}) != 0)
            QSKIP("a small full file system needs root (mount -t tmpfs)");
        // The guard unmounts on every exit, including the early returns of failing checks.
        const auto unmount =
            qScopeGuard([&point] { QProcess::execute(QStringLiteral("umount"), {point}); });
        const QString path = point + QStringLiteral("/kept.hwb");
        const QByteArray old = FileOf({FolderLine(0, 1, "Old")});
        QVERIFY(WriteWholeFile(path, old));
        QFile filler(point + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // Writes until a write or a flush fails, which leaves the file system full.
        while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
        }
        filler.close();

        HotWebCollection c = Loaded(old);
        // 2000 bookmarks with a 100-byte name and a 100-byte url come to about 400,000 bytes, far
        // beyond the 64 KiB available.
        rhotweb big;
        big.FolderId = 1;
        big.Name = QByteArray(100, 'n');
        big.Url = QByteArray(100, 'u');
        for (int i = 0; i < 2000; ++i)
            c.Bookmarks.append(big);
        c.HotWebModified = true;
        const QString before = c.HotWebFileName;
        const SaveResult r = c.SaveHotWebFile(path);
        QVERIFY(!r.Ok);
        // The error message names the file.
        QVERIFY(r.Error.contains(QStringLiteral("kept.hwb")));
        QVERIFY(c.HotWebModified);
        QCOMPARE(c.HotWebFileName, before);
        QCOMPARE(ReadWholeFile(path), old);
        // Exactly two files remain: kept.hwb and the filler.
        QCOMPARE(QDir(point).entryList(QDir::Files).size(), 2); // no temporary left
    }

    void failedSaveIntoMissingFolder()
    {
        HotWebCollection c = Loaded(FileOf({FolderLine(0, 1, "A")}));
        c.HotWebModified = true;
        // The directory does not exist, so the save fails and the collection stays modified.
        QVERIFY(!c.SaveHotWebFile(m_dir.filePath(QStringLiteral("no/such/dir/x.hwb"))).Ok);
        QVERIFY(c.HotWebModified);
    }
};

// Runs the tests without creating a GUI application; the moc include supplies the Q_OBJECT code
// for the test class.
QTEST_GUILESS_MAIN(TestHotWebFile)
#include "tst_hotwebfile.moc"
