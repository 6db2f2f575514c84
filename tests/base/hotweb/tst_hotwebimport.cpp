// Reading bookmarks from browsers' files into a new collection, and writing
// the collection as a bookmark file browsers read.

#include "base/core/dateserial.h"
#include "base/hotweb/bookmarkdates.h"
#include "base/hotweb/chromiumimport.h"
#include "base/hotweb/favoritesimport.h"
#include "base/hotweb/firefoximport.h"
#include "base/hotweb/netscapeexport.h"
#include "base/hotweb/netscapeimport.h"
#include "base/hotweb/operaimport.h"
#include "support/testfiles.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr double ImportMoment = 45000.5;

// The collection as the manager shows it: each folder in tree order
// ("[name]", indented by depth), then its bookmarks ("name <url>").
QStringList Describe(const HotWebCollection &c)
{
    QStringList out;
    for (int node : c.Tree.PreOrder()) {
        const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
        const QString indent(2 * c.Tree.Depth(node), u' ');
        out << indent + u'[' + HotWebText(f.Name) + u']';
        for (const rhotweb &b : c.Bookmarks) {
            if (b.FolderId == f.FolderId)
                out << indent + QStringLiteral("  ") + HotWebText(b.Name) + QStringLiteral(" <") +
                           HotWebText(b.Url) + u'>';
        }
    }
    return out;
}

// Every bookmark is in a folder of the tree, every folder's level is its
// depth, and no identifier is above NextFolderId.
void CheckConsistent(const HotWebCollection &c)
{
    QSet<qint32> ids;
    for (int node : c.Tree.PreOrder()) {
        const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
        QCOMPARE(f.Level, c.Tree.Depth(node));
        QVERIFY2(f.FolderId <= c.NextFolderId, qPrintable(HotWebText(f.Name)));
        ids.insert(f.FolderId);
    }
    QCOMPARE(c.Tree.Count(), int(c.Folders.size()));
    for (const rhotweb &b : c.Bookmarks) {
        QVERIFY2(ids.contains(b.FolderId), qPrintable(HotWebText(b.Name)));
        QVERIFY(b.Created != 0);
    }
    QVERIFY(c.HotWebModified);
}

const QByteArray NetscapeHead = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n";
const QByteArray OneFolder = NetscapeHead + "<DL><p>\n<DT><H3>F</H3>\n<DL><p>\n";

QByteArray NetscapeWith(int folders, int perFolder)
{
    QByteArray text = NetscapeHead + "<DL><p>\n";
    for (int f = 0; f < folders; ++f) {
        text += "<DT><H3>F" + QByteArray::number(f) + "</H3>\n<DL><p>\n";
        for (int b = 0; b < perFolder; ++b)
            text += "<DT><A HREF=\"http://h/" + QByteArray::number(b) + "\">B</A>\n";
        text += "</DL><p>\n";
    }
    return text + "</DL>\n";
}

void CreatePlaces(const QString &path, const QList<QVariantList> &bookmarks,
                  const QList<QVariantList> &places)
{
    const QString name = QStringLiteral("fixture-") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url "
                                      "LONGVARCHAR, title LONGVARCHAR)")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER "
            "DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, guid TEXT, "
            "dateAdded INTEGER)")));
        db.transaction();
        for (const QVariantList &row : bookmarks) {
            q.prepare(QStringLiteral("INSERT INTO moz_bookmarks (id, type, fk, parent, position, "
                                     "title, guid, dateAdded) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const QVariant &v : row)
                q.addBindValue(v);
            if (row.size() < 8)
                q.addBindValue(QVariant()); // no date added
            QVERIFY(q.exec());
        }
        for (const QVariantList &row : places) {
            q.prepare(QStringLiteral("INSERT INTO moz_places (id, url, title) VALUES (?, ?, ?)"));
            for (const QVariant &v : row)
                q.addBindValue(v);
            QVERIFY(q.exec());
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestHotWebImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tagHelpers_data()
    {
        QTest::addColumn<QByteArray>("helper");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("outside: tags removed")
            << QByteArray("outside") << QByteArray("<DT><A HREF=\"x\">Tom</A> cat")
            << QByteArray("Tom cat");
        QTest::newRow("outside: entities any case")
            << QByteArray("outside") << QByteArray("a&AMP;b&nbsp;c&Quot;") << QByteArray("a&b c\"");
        QTest::newRow("outside: decoded brackets stay text")
            << QByteArray("outside") << QByteArray("Keep &lt;this&gt; whole")
            << QByteArray("Keep <this> whole");
        QTest::newRow("outside: one pass, &amp;lt; gives &lt;")
            << QByteArray("outside") << QByteArray("x&amp;lt;y&amp;gt;z")
            << QByteArray("x&lt;y&gt;z");
        QTest::newRow("outside: a > inside a quoted value ends no tag")
            << QByteArray("outside") << QByteArray("<A HREF=\"data:,<b>x</b>\">Name</A>")
            << QByteArray("Name");
        QTest::newRow("outside: stray brackets are text")
            << QByteArray("outside") << QByteArray("a>b< c<d>e") << QByteArray("a>b< ce");
        QTest::newRow("attribute: quoted")
            << QByteArray("HREF") << QByteArray("A HREF=\"http://a/?b=1\" ADD_DATE=\"2\"")
            << QByteArray("http://a/?b=1");
        QTest::newRow("attribute: name any case, spaces around =")
            << QByteArray("HREF") << QByteArray("a href =   'http://s/'")
            << QByteArray("http://s/");
        QTest::newRow("attribute: a value ends at its own quote")
            << QByteArray("HREF") << QByteArray("A HREF='http://q/it\"s' X=\"y\"")
            << QByteArray("http://q/it\"s");
        QTest::newRow("attribute: unquoted runs to a blank")
            << QByteArray("HREF") << QByteArray("A HREF=http://x.example/p_1.php?id=1&amp;k=2 X")
            << QByteArray("http://x.example/p_1.php?id=1&k=2");
        QTest::newRow("attribute: decoded after it was found")
            << QByteArray("HREF") << QByteArray("A HREF=\"http://q/?a=&quot;1&quot;&amp;b=&lt;\"")
            << QByteArray("http://q/?a=\"1\"&b=<");
        QTest::newRow("attribute: a name inside another's value is no attribute")
            << QByteArray("HREF") << QByteArray("A TITLE=\"HREF=x\"") << QByteArray();
        QTest::newRow("attribute: missing")
            << QByteArray("HREF") << QByteArray("A NAME=\"x\"") << QByteArray();
        QTest::newRow("attribute: nothing after =")
            << QByteArray("HREF") << QByteArray("A HREF=   ") << QByteArray();
        QTest::newRow("references: decimal, hex, invalid kept")
            << QByteArray("decode") << QByteArray("&#39;&#x27;&#X41;&#0;&#abc;&#233;")
            << QByteArray("''A&#0;&#abc;\xc3\xa9");
        QTest::newRow("references: named and numeric in one pass")
            << QByteArray("decode") << QByteArray("&amp;#38;&#38;amp;&lt;&unknown;")
            << QByteArray("&#38;&amp;<&unknown;");
    }
    void tagHelpers()
    {
        QFETCH(QByteArray, helper);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        if (helper == "outside")
            QCOMPARE(TextOutsideTags(text), expected);
        else if (helper == "decode")
            QCOMPARE(DecodeBookmarkEntities(text), expected);
        else
            QCOMPARE(ExtractAttribute(helper, text), expected);
    }

    void netscape_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Firefox export")
            << QByteArray(
                   NetscapeHead +
                   "<!-- This is an automatically generated file.\n"
                   "     It will be read and overwritten.\n"
                   "     DO NOT EDIT! -->\n"
                   "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                   "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; "
                   "script-src 'none'\">\n"
                   "<TITLE>Bookmarks</TITLE>\n"
                   "<H1>Bookmarks Menu</H1>\n\n"
                   "<DL><p>\n"
                   "    <DT><A HREF=\"https://support.mozilla.org/\" ADD_DATE=\"1700000000\" "
                   "LAST_MODIFIED=\"1700000001\" ICON_URI=\"https://s/favicon.ico\" "
                   "ICON=\"data:image/png;base64,iVBORw0KGgo=\">Get Help</A>\n"
                   "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000002\" "
                   "PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks Toolbar</H3>\n"
                   "    <DL><p>\n"
                   "        <DT><A HREF=\"https://www.example.org/caf%C3%A9\" "
                   "ADD_DATE=\"1700000000\">Caf\xc3\xa9 Stra\xc3\x9f"
                   "e</A>\n"
                   "        <DT><H3 ADD_DATE=\"1700000000\">Nested</H3>\n"
                   "        <DL><p>\n"
                   "            <DT><A HREF=\"https://deep.example/?a=1&amp;b=2\" "
                   "ADD_DATE=\"1\">Deep &amp; Down</A>\n"
                   "            <DD>A description\n"
                   "        </DL><p>\n"
                   "    </DL><p>\n"
                   "    <DT><H3 ADD_DATE=\"1700000000\" "
                   "UNFILED_BOOKMARKS_FOLDER=\"true\">Other Bookmarks</H3>\n"
                   "    <DL><p>\n"
                   "        <DT><A HREF=\"https://other.example/\">It&#39;s other</A>\n"
                   "    </DL><p>\n"
                   "</DL>\n")
            << QStringList{
                   QStringLiteral("[Bookmarks Menu]"),
                   QStringLiteral("  Get Help <https://support.mozilla.org/>"),
                   QStringLiteral("[Bookmarks Toolbar]"),
                   QStringLiteral("  Caf\u00e9 Stra\u00dfe <https://www.example.org/caf%C3%A9>"),
                   QStringLiteral("  [Nested]"),
                   QStringLiteral("    Deep & Down <https://deep.example/?a=1&b=2>"),
                   QStringLiteral("[Other Bookmarks]"),
                   QStringLiteral("  It's other <https://other.example/>")};
        QTest::newRow("Chromium export")
            << QByteArray(NetscapeHead +
                          "<!-- This is an automatically generated file.\n"
                          "     It will be read and overwritten.\n"
                          "     DO NOT EDIT! -->\n"
                          "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                          "charset=UTF-8\">\n"
                          "<TITLE>Bookmarks</TITLE>\n"
                          "<H1>Bookmarks</H1>\n"
                          "<DL><p>\n"
                          "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\" "
                          "PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\n"
                          "    <DL><p>\n"
                          "        <DT><A HREF=\"https://news.example/\" ADD_DATE=\"1700000000\" "
                          "ICON=\"data:image/png;base64,AAAA\">News \xe2\x80\x94 daily</A>\n"
                          "    </DL><p>\n"
                          "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"0\">Other "
                          "bookmarks</H3>\n"
                          "    <DL><p>\n"
                          "        <DT><A HREF=\"https://z.example/\" ADD_DATE=\"1\">Zeta &amp; "
                          "co</A>\n"
                          "    </DL><p>\n"
                          "</DL><p>\n")
            << QStringList{QStringLiteral("[Bookmarks bar]"),
                           QStringLiteral("  News \u2014 daily <https://news.example/>"),
                           QStringLiteral("[Other bookmarks]"),
                           QStringLiteral("  Zeta & co <https://z.example/>")};
        QTest::newRow("levels from DL and /DL")
            << QByteArray(NetscapeHead + "<DL>\n<DT><H3>A</H3>\n<DL>\n<DT><H3>B</H3>\n</DL>\n"
                                         "<DT><H3>C</H3>\n")
            << QStringList{QStringLiteral("[A]"), QStringLiteral("  [B]"), QStringLiteral("[C]")};
        QTest::newRow("&amp; in name and address")
            << QByteArray(OneFolder + "<DT><A HREF=\"http://a/?x=1&amp;y=2\">R&amp;D</A>\n")
            << QStringList{QStringLiteral("[F]"), QStringLiteral("  R&D <http://a/?x=1&y=2>")};
        QTest::newRow("&lt;...&gt; in a title stays text")
            << QByteArray(OneFolder + "<DT><A HREF=\"http://a/\">Keep &lt;this&gt; whole</A>\n")
            << QStringList{QStringLiteral("[F]"),
                           QStringLiteral("  Keep <this> whole <http://a/>")};
        QTest::newRow("unquoted address taken whole")
            << QByteArray(OneFolder + "<DT><A HREF=http://x.example/page.php?id=1>Plain</A>\n")
            << QStringList{QStringLiteral("[F]"),
                           QStringLiteral("  Plain <http://x.example/page.php?id=1>")};
        QTest::newRow("data: address with brackets and quotes inside taken whole")
            << QByteArray(OneFolder + "<DT><A HREF=\"data:text/html,<p class='x'>a > b</p>&amp;c\" "
                                      "ADD_DATE=\"1\">Data <i>page</i></A>\n"
                                      "<DT><A HREF='javascript:alert(\"<hi>\")'>Script</A>\n")
            << QStringList{QStringLiteral("[F]"),
                           QStringLiteral("  Data page <data:text/html,<p class='x'>a > b</p>&c>"),
                           QStringLiteral("  Script <javascript:alert(\"<hi>\")>")};
        QTest::newRow("& and quotes in names and query strings")
            << QByteArray(OneFolder + "<DT><A HREF=\"http://q/?a=1&amp;b=&quot;2&quot;&amp;c='3'\">"
                                      "Tom &amp; &quot;Jerry&quot; &#39;s</A>\n")
            << QStringList{QStringLiteral("[F]"),
                           QStringLiteral("  Tom & \"Jerry\" 's <http://q/?a=1&b=\"2\"&c='3'>")};
        // Each </DL> closes the list opened last: what follows belongs to the
        // folder whose list is open again, or to none.
        QTest::newRow("entries after a closed sub-folder stay in their own folder")
            << QByteArray(NetscapeHead +
                          "<DL><p>\n"
                          "  <DT><H3>Nested A</H3>\n"
                          "  <DL><p>\n"
                          "    <DT><A HREF=\"http://a1/\">In A 1</A>\n"
                          "    <DT><H3>Nested B</H3>\n"
                          "    <DL><p>\n"
                          "      <DT><H3>Nested C</H3>\n"
                          "      <DL><p>\n"
                          "        <DT><A HREF=\"http://c/\">In C</A>\n"
                          "      </DL><p>\n"
                          "    </DL><p>\n"
                          "    <DT><A HREF=\"http://a2/\">In A 2 after sub-folder</A>\n"
                          "  </DL><p>\n"
                          "  <DT><H3>Work</H3>\n"
                          "  <DL><p>\n"
                          "    <DT><A HREF=\"http://w/\">In Work</A>\n"
                          "  </DL><p>\n"
                          "  <DT><A HREF=\"http://top/\">Top after Work</A>\n"
                          "</DL><p>\n")
            << QStringList{QStringLiteral("[Nested A]"),
                           QStringLiteral("  In A 1 <http://a1/>"),
                           QStringLiteral("  In A 2 after sub-folder <http://a2/>"),
                           QStringLiteral("  [Nested B]"),
                           QStringLiteral("    [Nested C]"),
                           QStringLiteral("      In C <http://c/>"),
                           QStringLiteral("[Unfiled]"),
                           QStringLiteral("  Top after Work <http://top/>"),
                           QStringLiteral("[Work]"),
                           QStringLiteral("  In Work <http://w/>")};
        QTest::newRow("CR LF lines") << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<DL>\r\n"
                                                   "<DT><H3>Win</H3>\r\n")
                                     << QStringList{QStringLiteral("[Win]")};
    }
    void netscape()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bookmarks.html"));
        QVERIFY(WriteWholeFile(path, file));
        HotWebImportResult r = ImportNetscapeFile(path, 100, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QCOMPARE(Describe(r.Collection), expected);
        CheckConsistent(r.Collection);
    }

    void netscapeIdentifiers()
    {
        // The counter starts one past NextFolderId and is raised before each
        // folder; the folder for loose bookmarks comes after the last one.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.htm"));
        QVERIFY(WriteWholeFile(path, NetscapeHead + "<DL>\n<DT><A HREF=\"http://l/\">L</A>\n"
                                                    "<DT><H3>A</H3>\n<DT><H3>B</H3>\n"));
        const HotWebImportResult r = ImportNetscapeFile(path, 41, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QCOMPARE(r.Collection.Folders.size(), 3);
        QCOMPARE(r.Collection.Folders[0].FolderId, 43);
        QCOMPARE(r.Collection.Folders[1].FolderId, 44);
        QCOMPARE(HotWebText(r.Collection.Folders[2].Name), QStringLiteral("Unfiled"));
        QCOMPARE(r.Collection.Folders[2].FolderId, 45);
        QCOMPARE(r.Collection.NextFolderId, 45);
        QCOMPARE(r.Collection.Bookmarks[0].FolderId, 45);
    }

    // A browser's marked folders become its top folders, its loose
    // bookmarks its menu; each bookmark keeps the date it was added, and the
    // import's moment stands in only where the file has none.
    void netscapeRootsDatesAndDescriptions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.html"));
        QVERIFY(WriteWholeFile(path, NetscapeHead +
                                         "<DL><p>\n"
                                         "<DT><A HREF=\"http://m/\" ADD_DATE=\"1700000000\" "
                                         "LAST_VISIT=\"1700086400\">In menu</A>\n"
                                         "<DD>About &lt;m&gt;\n"
                                         "<DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Bar</H3>\n"
                                         "<DL><p>\n"
                                         "<DT><H3 PERSONAL_TOOLBAR_FOLDER=\"true\">Deeper</H3>\n"
                                         "<DL><p><DT><A HREF=\"http://d/\">Undated</A></DL><p>\n"
                                         "</DL><p>\n"
                                         "<DT><H3 UNFILED_BOOKMARKS_FOLDER=\"true\">Rest</H3>\n"
                                         "<DL><p></DL><p>\n"
                                         "</DL>\n"));
        const HotWebImportResult r = ImportNetscapeFile(path, 0, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        const HotWebCollection &c = r.Collection;
        QCOMPARE(Describe(c),
                 (QStringList{QStringLiteral("[Bar]"), QStringLiteral("  [Deeper]"),
                              QStringLiteral("    Undated <http://d/>"),
                              QStringLiteral("[Bookmarks Menu]"),
                              QStringLiteral("  In menu <http://m/>"), QStringLiteral("[Rest]")}));
        CheckConsistent(c);
        QHash<QString, BookmarkRoot> roots;
        for (const rhotwebfolder &f : c.Folders)
            roots.insert(HotWebText(f.Name), f.Root);
        QCOMPARE(roots.value(QStringLiteral("Bar")), BookmarkRoot::Toolbar);
        // Only a top folder is the browser's own.
        QCOMPARE(roots.value(QStringLiteral("Deeper")), BookmarkRoot::None);
        QCOMPARE(roots.value(QStringLiteral("Rest")), BookmarkRoot::Other);
        QCOMPARE(roots.value(QStringLiteral("Bookmarks Menu")), BookmarkRoot::Menu);
        const rhotweb &menu = c.Bookmarks[0];
        QCOMPARE(menu.Created, DateTimeToSerial(QDateTime::fromSecsSinceEpoch(1700000000)));
        QCOMPARE(menu.LastVisited, DateTimeToSerial(QDateTime::fromSecsSinceEpoch(1700086400)));
        QCOMPARE(menu.Description, QByteArray("About <m>"));
        QCOMPARE(c.Bookmarks[1].Created, ImportMoment);
    }

    // A date written to a browser's file and read back is the same date, on
    // the days the clocks change too (the tests run in Europe/London).
    void datesWrittenAndReadBack()
    {
        UnixDates dates;
        const double changes = DateToSerial(QDate(2024, 3, 31));
        for (double serial : {changes + 0.02, changes + 0.5, changes + 0.99, 45000.25,
                              DateToSerial(QDate(2024, 10, 27)) + 0.1}) {
            const std::optional<qint64> seconds = dates.SecondsOf(serial);
            QVERIFY(seconds);
            QCOMPARE(dates.SerialOf(double(*seconds)), serial);
        }
        const QDateTime noon(QDate(2023, 11, 14), QTime(12, 0));
        QCOMPARE(dates.SerialOf(double(noon.toSecsSinceEpoch())), DateTimeToSerial(noon));
        QVERIFY(!dates.SecondsOf(0));
        QCOMPARE(dates.SerialOf(0), 0.0);
        QCOMPARE(dates.SerialOf(1e15), 0.0);
    }

    // An address longer than its field would be another address once cut:
    // such bookmarks stay out and are named; a name cut to its field is kept
    // and counted.
    void longAddressesLeftOut()
    {
        const QByteArray longUrl = "http://long.example/" + QByteArray(300, 'x');
        QByteArray file = OneFolder + "<DT><A HREF=\"http://fits/" +
                          QByteArray(BookmarkTextCapacity - 12, 'y') + "\">Fits</A>\n";
        for (int i = 1; i <= NamedLeftOut + 2; ++i)
            file += "<DT><A HREF=\"" + longUrl + "\">Long " + QByteArray::number(i) + "</A>\n";
        file += "<DT><A HREF=\"http://n/\">" + QByteArray(300, 'n') + "</A>\n";
        file += "</DL><DT><H3>" + QByteArray(100, 'f') + "</H3>\n";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.html"));
        QVERIFY(WriteWholeFile(path, file));
        const HotWebImportResult r = ImportNetscapeFile(path, 0, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QCOMPARE(r.Collection.Bookmarks.size(), 2);
        QCOMPARE(r.Collection.Bookmarks[0].Url.size(), BookmarkTextCapacity);
        QCOMPARE(r.Collection.Bookmarks[1].Name.size(), BookmarkTextCapacity);
        QCOMPARE(r.Cuts.LongAddresses, NamedLeftOut + 2);
        QCOMPARE(r.Cuts.FirstLeftOut.size(), NamedLeftOut);
        QCOMPARE(r.Cuts.NamesCut, 2);
        QVERIFY2(r.Notice.contains(QStringLiteral("\"Long 1\"")), qPrintable(r.Notice));
        QVERIFY(r.Notice.contains(QStringLiteral("\"Long %1\"").arg(NamedLeftOut)));
        QVERIFY(!r.Notice.contains(QStringLiteral("\"Long %1\"").arg(NamedLeftOut + 1)));
        QVERIFY(r.Notice.contains(QString::number(NamedLeftOut + 2)));
        QVERIFY(r.Notice.contains(QString::number(BookmarkTextCapacity)));
        // Nothing cut, nothing to say.
        const QString plain = dir.filePath(QStringLiteral("plain.html"));
        QVERIFY(WriteWholeFile(plain, OneFolder + "<DT><A HREF=\"http://p/\">P</A>\n"));
        const HotWebImportResult fine = ImportNetscapeFile(plain, 0, ImportMoment);
        QVERIFY(fine.Cuts.IsEmpty());
        QVERIFY(fine.Notice.isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<HotWebImport>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("netscape: wrong first line")
            << QStringLiteral("netscape") << QByteArray("<!DOCTYPE html>\n<DL>\n")
            << HotWebImport::Foreign
            << QStringLiteral("This doesn't appear to be a valid Netscape bookmarks file.");
        QTest::newRow("netscape: first line in other case")
            << QStringLiteral("netscape") << QByteArray("<!doctype netscape-bookmark-file-1>\n")
            << HotWebImport::Foreign
            << QStringLiteral("This doesn't appear to be a valid Netscape bookmarks file.");
        QTest::newRow("netscape: empty file")
            << QStringLiteral("netscape") << QByteArray() << HotWebImport::Foreign
            << QStringLiteral("This doesn't appear to be a valid Netscape bookmarks file.");
        QTest::newRow("opera: wrong first line")
            << QStringLiteral("opera") << QByteArray("Opera Hotlist version 3.0\n")
            << HotWebImport::Foreign
            << QStringLiteral("This doesn't appear to be a valid Opera Hotlist file.");
        QTest::newRow("netscape: 10001 bookmarks")
            << QStringLiteral("netscape") << NetscapeWith(3, 3334) << HotWebImport::TooLarge
            << QStringLiteral("more than 10000 bookmarks");
        QTest::newRow("netscape: 5001 folders")
            << QStringLiteral("netscape") << NetscapeWith(5001, 0) << HotWebImport::TooLarge
            << QStringLiteral("more than 5000 folders");
        QTest::newRow("netscape: 4001 bookmarks in one folder")
            << QStringLiteral("netscape") << NetscapeWith(1, 4001) << HotWebImport::TooLarge
            << QStringLiteral("more than 4000 bookmarks");
        QTest::newRow("chromium: not JSON")
            << QStringLiteral("chromium") << QByteArray("{oops") << HotWebImport::Foreign
            << QStringLiteral("Chromium bookmarks file");
        QTest::newRow("firefox: not a database")
            << QStringLiteral("firefox") << QByteArray("not sqlite at all") << HotWebImport::Foreign
            << QStringLiteral("Firefox bookmark store");
    }
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, file);
        QFETCH(HotWebImport, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("source"));
        QVERIFY(WriteWholeFile(path, file));
        const HotWebImportResult r = kind == u"netscape" ? ImportNetscapeFile(path, 1, ImportMoment)
                                     : kind == u"opera"  ? ImportOperaHotlist(path, 1, ImportMoment)
                                     : kind == u"chromium"
                                         ? ImportChromiumBookmarks(path, 1, ImportMoment)
                                         : ImportFirefoxPlaces(path, 1, ImportMoment);
        QCOMPARE(r.Status, status);
        QVERIFY2(r.Message.contains(message), qPrintable(r.Message));
        QVERIFY(r.Collection.Folders.isEmpty());
        QVERIFY(r.Collection.Bookmarks.isEmpty());
    }

    void largestSourceThatFits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.htm"));
        QVERIFY(WriteWholeFile(path, NetscapeWith(3, 3333) + "<DT><A HREF=\"x\">Last</A>\n"));
        const HotWebImportResult r = ImportNetscapeFile(path, 1, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QCOMPARE(r.Collection.Bookmarks.size(), MaxHotWebBookmarks);
    }

    void missingSources()
    {
        QTemporaryDir dir;
        const QString nothing = dir.filePath(QStringLiteral("nothing"));
        QCOMPARE(ImportNetscapeFile(nothing, 1, 0).Status, HotWebImport::Missing);
        QCOMPARE(ImportOperaHotlist(nothing, 1, 0).Status, HotWebImport::Missing);
        QCOMPARE(ImportFavoritesFolder(nothing, 0).Status, HotWebImport::Missing);
        QCOMPARE(ImportFirefoxPlaces(nothing, 1, 0).Status, HotWebImport::Missing);
        QCOMPARE(ImportChromiumBookmarks(nothing, 1, 0).Status, HotWebImport::Missing);
        QCOMPARE(ImportNetscapeFile(dir.path(), 1, 0).Status, HotWebImport::Unreadable);
    }

    void opera_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        const QByteArray head =
            "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n"
            "#URL\n\tNAME=Loose\n\tURL=http://loose.example/\n\tSHORT NAME=l\n\n"
            "#FOLDER\n\tID=1\n\tNAME=Work\n\tCREATED=1\n\n"
            "#URL\n\tNAME=Wiki\n\tURL=http://wiki.example/\n\tSHORT NAME=w\n\n"
            "#URL\n\tNAME=NoShort\n\tURL=http://noshort.example/\n\n"
            "#FOLDER\n\tNAME=Inner\n\n"
            "#URL\n\tNAME=Deep\n\tURL=http://deep.example/\n\tSHORT NAME=d\n-\n";
        const QByteArray tail =
            "#FOLDER\n\tNAME=Home\n#URL\n\tNAME=Mail\n\tURL=http://mail.example/\n"
            "\tSHORT NAME=m\n-\n";
        QTest::newRow("two closing lines: Home at the top")
            << QByteArray(head + "-\n" + tail)
            << QStringList{
                   QStringLiteral("[Home]"),    QStringLiteral("  Mail <http://mail.example/>"),
                   QStringLiteral("[Unfiled]"), QStringLiteral("  Loose <http://loose.example/>"),
                   QStringLiteral("[Work]"),    QStringLiteral("  Wiki <http://wiki.example/>"),
                   QStringLiteral("  [Inner]"), QStringLiteral("    Deep <http://deep.example/>")};
        QTest::newRow("one closing line: Home inside Work")
            << QByteArray(head + tail)
            << QStringList{
                   QStringLiteral("[Unfiled]"), QStringLiteral("  Loose <http://loose.example/>"),
                   QStringLiteral("[Work]"),    QStringLiteral("  Wiki <http://wiki.example/>"),
                   QStringLiteral("  [Home]"),  QStringLiteral("    Mail <http://mail.example/>"),
                   QStringLiteral("  [Inner]"), QStringLiteral("    Deep <http://deep.example/>")};
        QTest::newRow("CR LF lines")
            << QByteArray("Opera Hotlist version 2.0\r\n#FOLDER\r\n\tNAME=W\r\n#URL\r\n\tNAME=A\r\n"
                          "\tURL=http://a/\r\n\tSHORT NAME=a\r\n")
            << QStringList{QStringLiteral("[W]"), QStringLiteral("  A <http://a/>")};
    }
    void opera()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("opera6.adr"));
        QVERIFY(WriteWholeFile(path, file));
        const HotWebImportResult r = ImportOperaHotlist(path, 10, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QCOMPARE(Describe(r.Collection), expected);
        CheckConsistent(r.Collection);
        // Folders are numbered from one past NextFolderId.
        QCOMPARE(r.Collection.Folders[0].FolderId, 11);
    }

    void favorites()
    {
        QTemporaryDir dir;
        QDir root(dir.path());
        for (const char *sub : {"A/News", "B/News", ".hidden", "Empty"})
            QVERIFY(root.mkpath(QLatin1String(sub)));
        const auto write = [&root](const char *name, const QByteArray &content) {
            QVERIFY(WriteWholeFile(root.filePath(QLatin1String(name)), content));
        };
        write("Top.url", "[InternetShortcut]\r\nURL=http://top.example/\r\n");
        write("notes.txt", "URL=http://not-a-shortcut/\n");
        write("A/News/Daily.URL", "[DEFAULT]\nBASEURL=http://x/\n[internetshortcut]\nurl = "
                                  "http://a-news/\n");
        write("A/Site.desktop",
              "[Desktop Entry]\nType=Link\nName=Nice site\nURL=http://site/\nIcon=web\n");
        write("A/App.desktop", "[Desktop Entry]\nType=Application\nExec=app\n");
        write("A/NoUrl.url", "[Other]\nURL=http://elsewhere/\n");
        write("B/News/Weekly.url", "[InternetShortcut]\nURL=http://b-news/\n");
        write(".hidden/Secret.url", "[InternetShortcut]\nURL=http://secret/\n");
        QVERIFY(
            QFile::link(root.filePath(QStringLiteral("A")), root.filePath(QStringLiteral("Loop"))));

        const HotWebImportResult r = ImportFavoritesFolder(dir.path(), ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QCOMPARE(
            Describe(r.Collection),
            (QStringList{QStringLiteral("[A]"), QStringLiteral("  NoUrl <>"),
                         QStringLiteral("  Nice site <http://site/>"), QStringLiteral("  [News]"),
                         QStringLiteral("    Daily <http://a-news/>"), QStringLiteral("[B]"),
                         QStringLiteral("  [News]"), QStringLiteral("    Weekly <http://b-news/>"),
                         QStringLiteral("[Empty]"), QStringLiteral("[Unfiled]"),
                         QStringLiteral("  Top <http://top.example/>")}));
        CheckConsistent(r.Collection);
        QSet<qint32> newsIds;
        for (const rhotwebfolder &f : r.Collection.Folders) {
            if (f.Name == "News")
                newsIds.insert(f.FolderId);
        }
        QCOMPARE(newsIds.size(), 2);
    }

    void emptyFavoritesFolder()
    {
        QTemporaryDir dir;
        const HotWebImportResult r = ImportFavoritesFolder(dir.path(), ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QVERIFY(r.Collection.Folders.isEmpty());
        QVERIFY(r.Collection.Bookmarks.isEmpty());
    }

    void secondImportReplacesFirst()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.htm"));
        const QString second = dir.filePath(QStringLiteral("second.htm"));
        const QString foreign = dir.filePath(QStringLiteral("foreign.htm"));
        QVERIFY(WriteWholeFile(first, OneFolder + "<DT><A HREF=\"http://one/\">One</A>\n"));
        QVERIFY(WriteWholeFile(second, NetscapeHead + "<DL>\n<DT><H3>G</H3>\n<DL>\n"
                                                      "<DT><A HREF=\"http://two/\">Two</A>\n"));
        QVERIFY(WriteWholeFile(foreign, "<html>\n"));
        HotWebCollection open;
        open.HotWebFileName = QStringLiteral("/data/mine.hwb");
        open.NextFolderId = 7;
        QVERIFY(AdoptImport(open, ImportNetscapeFile(first, open.NextFolderId, ImportMoment)));
        const qint32 afterFirst = open.NextFolderId;
        QVERIFY(AdoptImport(open, ImportNetscapeFile(second, open.NextFolderId, ImportMoment)));
        QCOMPARE(Describe(open),
                 (QStringList{QStringLiteral("[G]"), QStringLiteral("  Two <http://two/>")}));
        QVERIFY(open.Folders[0].FolderId > afterFirst);
        QCOMPARE(open.HotWebFileName, QStringLiteral("/data/mine.hwb"));
        QVERIFY(open.HotWebModified);

        // A refused source leaves the open collection as it was.
        open.HotWebModified = false;
        const QStringList before = Describe(open);
        QVERIFY(!AdoptImport(open, ImportNetscapeFile(foreign, open.NextFolderId, ImportMoment)));
        QCOMPARE(Describe(open), before);
        QVERIFY(!open.HotWebModified);
    }

    void firefoxPlaces()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
        QTemporaryDir home;
        const QString profile =
            home.filePath(QStringLiteral(".mozilla/firefox/ab12.default-release"));
        QVERIFY(QDir().mkpath(profile));
        QVERIFY(WriteWholeFile(home.filePath(QStringLiteral(".mozilla/firefox/profiles.ini")),
                               "[Profile0]\nName=default-release\nIsRelative=1\n"
                               "Path=ab12.default-release\nDefault=1\n\n[General]\n"
                               "StartWithLastProfile=1\n"));
        const QString places = QDir(profile).filePath(QStringLiteral("places.sqlite"));
        CreatePlaces(
            places,
            {{1, 2, QVariant(), 0, 0, QString(), QStringLiteral("root________")},
             {2, 2, QVariant(), 1, 0, QStringLiteral("menu"), QStringLiteral("menu________")},
             {3, 2, QVariant(), 1, 1, QStringLiteral("toolbar"), QStringLiteral("toolbar_____")},
             {4, 2, QVariant(), 1, 2, QStringLiteral("tags"), QStringLiteral("tags________")},
             {5, 2, QVariant(), 1, 3, QStringLiteral("unfiled"), QStringLiteral("unfiled_____")},
             {6, 2, QVariant(), 1, 4, QStringLiteral("mobile"), QStringLiteral("mobile______")},
             {10, 1, 100, 2, 1, QStringLiteral("Second"), QStringLiteral("g10"),
              Q_INT64_C(1700000000123456)},
             {11, 1, 101, 2, 0, QStringLiteral("First \u00e9"), QStringLiteral("g11")},
             {12, 3, QVariant(), 2, 2, QString(), QStringLiteral("g12")},
             {13, 2, QVariant(), 3, 0, QStringLiteral("Dev"), QStringLiteral("g13")},
             {14, 1, 102, 13, 0, QStringLiteral("Docs"), QStringLiteral("g14")},
             {15, 2, QVariant(), 4, 0, QStringLiteral("work"), QStringLiteral("g15")},
             {16, 1, 101, 15, 0, QString(), QStringLiteral("g16")},
             {17, 1, 103, 3, 1, QStringLiteral("Most Visited"), QStringLiteral("g17")}},
            {{100, QStringLiteral("http://second/"), QString()},
             {101, QStringLiteral("http://first/"), QString()},
             {102, QStringLiteral("https://docs.example/"), QString()},
             {103, QStringLiteral("place:sort=8&maxResults=10"), QString()}});
        QCOMPARE(DefaultFirefoxProfile(home.path()), profile);
        const QByteArray original = ReadWholeFile(places);

        const HotWebImportResult r = ImportFirefoxPlaces(profile, 20, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QCOMPARE(Describe(r.Collection),
                 (QStringList{QStringLiteral("[Bookmarks Menu]"),
                              QStringLiteral("  First \u00e9 <http://first/>"),
                              QStringLiteral("  Second <http://second/>"),
                              QStringLiteral("[Bookmarks Toolbar]"), QStringLiteral("  [Dev]"),
                              QStringLiteral("    Docs <https://docs.example/>"),
                              QStringLiteral("[Mobile Bookmarks]"),
                              QStringLiteral("[Other Bookmarks]")}));
        CheckConsistent(r.Collection);
        QCOMPARE(r.Collection.Folders[0].FolderId, 21);
        // The four top folders are the browser's own, to go back as such.
        QList<BookmarkRoot> roots;
        for (int node : r.Collection.Tree.ChildrenOf(-1))
            roots << r.Collection.Folders[r.Collection.Tree.PositionOf(node)].Root;
        QCOMPARE(roots, (QList<BookmarkRoot>{BookmarkRoot::Menu, BookmarkRoot::Toolbar,
                                             BookmarkRoot::Mobile, BookmarkRoot::Other}));
        // The date added (microseconds since 1970) where the store has one.
        for (const rhotweb &b : r.Collection.Bookmarks) {
            const double added =
                b.Name == "Second"
                    ? DateTimeToSerial(QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1700000000123)))
                    : ImportMoment;
            QVERIFY2(std::fabs(b.Created - added) < 1e-6, b.Name.constData());
        }
        // Read from a copy: the store itself is left exactly as it was.
        QCOMPARE(ReadWholeFile(places), original);
    }

    void firefoxDefaultProfile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("expected"); // below ~/.mozilla/firefox, or absolute
        QTest::newRow("install section wins")
            << QByteArray("[Profile1]\nPath=old.default\nIsRelative=1\nDefault=1\n\n"
                          "[Install4F96D1932A9F858E]\nDefault=new.default-release\nLocked=1\n")
            << QStringLiteral("new.default-release");
        QTest::newRow("profile marked default")
            << QByteArray("[Profile0]\nPath=a.first\nIsRelative=1\n\n[Profile1]\nPath=b.second\n"
                          "IsRelative=1\nDefault=1\n")
            << QStringLiteral("b.second");
        QTest::newRow("first profile otherwise")
            << QByteArray("[General]\nStartWithLastProfile=1\n[Profile0]\nPath=only.one\n")
            << QStringLiteral("only.one");
        QTest::newRow("absolute path")
            << QByteArray("[Profile0]\nPath=/srv/ff\nIsRelative=0\n") << QStringLiteral("/srv/ff");
        QTest::newRow("no profile")
            << QByteArray("[General]\nStartWithLastProfile=1\n") << QString();
    }
    void firefoxDefaultProfile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const QDir base(home.filePath(QStringLiteral(".mozilla/firefox")));
        QVERIFY(QDir().mkpath(base.path()));
        QVERIFY(WriteWholeFile(base.filePath(QStringLiteral("profiles.ini")), ini));
        const QString want =
            expected.isEmpty() || expected.startsWith(u'/') ? expected : base.filePath(expected);
        QCOMPARE(DefaultFirefoxProfile(home.path()), want);
    }

    void chromium()
    {
        QTemporaryDir home;
        QCOMPARE(DefaultChromiumProfile(home.path()), QString());
        const QString profile = home.filePath(QStringLiteral(".config/google-chrome/Default"));
        QVERIFY(QDir().mkpath(profile));
        QVERIFY(WriteWholeFile(
            QDir(profile).filePath(QStringLiteral("Bookmarks")),
            "{\"checksum\":\"0\",\"roots\":{\"bookmark_bar\":{\"children\":[{\"type\":\"url\","
            "\"name\":\"Qt\",\"date_added\":\"13345000000000000\","
            "\"url\":\"https://qt.io/"
            "\"},{\"type\":\"folder\",\"name\":\"Tools\",\"children\":[{\"type\":\"url\","
            "\"name\":\"CMake\",\"url\":\"https://cmake.org/\"}]}],\"name\":\"Bookmarks "
            "bar\",\"type\":\"folder\"},"
            "\"other\":{\"children\":[],\"name\":\"Other "
            "bookmarks\",\"type\":\"folder\"},\"synced\":{\"children\":"
            "[{\"type\":\"url\",\"name\":\"Phone "
            "\\u00fc\",\"url\":\"https://m.example/\"}],\"name\":\"Mobile bookmarks\","
            "\"type\":\"folder\"}},\"version\":1}"));
        QCOMPARE(DefaultChromiumProfile(home.path()), profile);
        const HotWebImportResult r = ImportChromiumBookmarks(profile, 0, ImportMoment);
        QCOMPARE(r.Status, HotWebImport::Imported);
        QCOMPARE(Describe(r.Collection),
                 (QStringList{QStringLiteral("[Bookmarks bar]"),
                              QStringLiteral("  Qt <https://qt.io/>"), QStringLiteral("  [Tools]"),
                              QStringLiteral("    CMake <https://cmake.org/>"),
                              QStringLiteral("[Mobile bookmarks]"),
                              QStringLiteral("  Phone \u00fc <https://m.example/>"),
                              QStringLiteral("[Other bookmarks]")}));
        CheckConsistent(r.Collection);
        QList<BookmarkRoot> roots;
        for (int node : r.Collection.Tree.ChildrenOf(-1))
            roots << r.Collection.Folders[r.Collection.Tree.PositionOf(node)].Root;
        QCOMPARE(roots, (QList<BookmarkRoot>{BookmarkRoot::Toolbar, BookmarkRoot::Mobile,
                                             BookmarkRoot::Other}));
        // Microseconds since 1601.
        const double qtAdded = DateTimeToSerial(
            QDateTime::fromSecsSinceEpoch(Q_INT64_C(13345000000) - Q_INT64_C(11644473600)));
        for (const rhotweb &b : r.Collection.Bookmarks)
            QCOMPARE(b.Created, b.Name == "Qt" ? qtAdded : ImportMoment);
    }

    // Export and import again: names, addresses with "&" and quotes,
    // descriptions, folders, dates added and the browser's own top folders
    // come back. Named references are written, as browsers write them.
    void exportRoundTrip()
    {
        HotWebCollection c;
        const auto folder = [&c](qint32 id, const QByteArray &name, qint32 level,
                                 BookmarkRoot root = BookmarkRoot::None) {
            rhotwebfolder f;
            f.FolderId = id;
            f.Name = name;
            f.Level = level;
            f.Root = root;
            c.Folders.append(f);
        };
        const auto bookmark = [&c](qint32 folderId, const QByteArray &name, const QByteArray &url) {
            rhotweb b;
            b.FolderId = folderId;
            b.Name = name;
            b.Url = url;
            b.Created = ImportMoment + 3 * c.Bookmarks.size();
            b.Description = "first\r\nsecond <DL>";
            c.Bookmarks.append(b);
        };
        folder(5, "A > B", 0);
        folder(6, "Inner <DL>", 1);
        folder(7, "Caf\xc3\xa9 & co", 0);
        folder(8, "Empty", 1);
        folder(9, "Bookmarks Toolbar", 0, BookmarkRoot::Toolbar);
        folder(10, "Bookmarks Menu", 0, BookmarkRoot::Menu);
        folder(11, "Other Bookmarks", 0, BookmarkRoot::Other);
        folder(12, "On the bar", 1);
        bookmark(5, "Tom & Jerry", "http://x/?a=1&b='2'");
        bookmark(5, "<b>bold</b> \"quoted\"", "http://y/\"q\"");
        bookmark(6, "&amp; literal &#39; too", "http://z/");
        bookmark(7, "it's", "http://w/,comma");
        bookmark(-2, "deleted", "http://gone/");
        bookmark(9, "Bar & grill", "http://bar/?q=\"x\"&r=<y>");
        bookmark(10, "From the menu", "http://menu/");
        bookmark(11, "Left over", "http://other/");
        bookmark(12, "Deep on the bar", "http://deep/");
        c.NextFolderId = 12;
        c.BuildFolderTree();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.html"));
        QVERIFY(ExportNetscapeFile(c, path));
        const QByteArray written = ReadWholeFile(path);
        QVERIFY(!written.contains("<b>"));
        QVERIFY(!written.contains("http://gone/"));
        QVERIFY(written.contains("Tom &amp; Jerry"));
        QVERIFY(written.contains("http://bar/?q=&quot;x&quot;&amp;r=&lt;y&gt;"));
        for (const char *numeric : {"&#38;", "&#60;", "&#62;", "&#34;"})
            QVERIFY2(!written.contains(numeric), numeric);
        QCOMPARE(written.count("PERSONAL_TOOLBAR_FOLDER=\"true\""), 1);
        QCOMPARE(written.count("UNFILED_BOOKMARKS_FOLDER=\"true\""), 1);
        // The menu's content is written outside every folder, as browsers
        // read their menu.
        QVERIFY(!written.contains("Bookmarks Menu</H3>"));

        const HotWebImportResult back = ImportNetscapeFile(path, 0, ImportMoment - 100);
        QCOMPARE(back.Status, HotWebImport::Imported);
        QCOMPARE(Describe(back.Collection), Describe(c));
        CheckConsistent(back.Collection);
        QHash<QByteArray, BookmarkRoot> roots;
        for (const rhotwebfolder &f : back.Collection.Folders)
            roots.insert(f.Name, f.Root);
        for (const rhotwebfolder &f : std::as_const(c.Folders))
            QCOMPARE(roots.value(f.Name), f.Root);
        QHash<QByteArray, rhotweb> byName;
        for (const rhotweb &b : back.Collection.Bookmarks)
            byName.insert(b.Name, b);
        for (const rhotweb &b : std::as_const(c.Bookmarks)) {
            if (b.FolderId == DeletedBookmarkFolder)
                continue;
            QVERIFY2(byName.contains(b.Name), b.Name.constData());
            QCOMPARE(byName[b.Name].Created, b.Created);
            QCOMPARE(byName[b.Name].Description, b.Description);
        }
    }
};

QTEST_GUILESS_MAIN(TestHotWebImport)
#include "tst_hotwebimport.moc"
