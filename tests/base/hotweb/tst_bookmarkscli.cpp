// tollbeam-cli bookmarks: dump, resave and find on small files written here.

#include "support/clirunner.h"
#include "support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds one record line. The fields are joined by a 0x02 byte, a bookmark line gets one more 0x02
// after its last field, and every line ends in CR LF. For example, Line({"a","b"}, true) gives
// "a\x02b\x02\r\n".
QByteArray Line(const QByteArrayList &fields, bool bookmark)
{
    return fields.join('\x02') + (bookmark ? "\x02" : "") + "\r\n";
}

// Folder record starting with ">": level, id, name, the value dump reports as importance (20), a
// fixed 4, then the parent's table position, which is -1 for a top-level folder.
QByteArray Folder(int level, int id, const QByteArray &name, int parent = -1)
{
    return Line({">", QByteArray::number(level), QByteArray::number(id), name, "20", "4",
                 QByteArray::number(parent)},
                false);
}

// Bookmark record starting with "+": owning folder id, name, url, a fixed 75, then the values dump
// reports as reserved1, reserved2, markerIcon, lastVisited and created, and last the description,
// which may be empty.
QByteArray Bookmark(int folder, const QByteArray &name, const QByteArray &url,
                    const QByteArray &description = {})
{
    return Line({"+", QByteArray::number(folder), name, url, "75", "1", "2", "9", "45000", "44000",
                 description},
                true);
}

} // namespace

class TestBookmarksCli : public QObject
{
    Q_OBJECT

private:
    // Holds every file these tests write and is removed with the test object. m_file is written
    // once in initTestCase and is then only read, by dump, resave and find.
    QTemporaryDir m_dir;
    QString m_file;
    QString m_other; // a file of another kind

private Q_SLOTS:
    void initTestCase()
    {
        // Written out of order: Zoo (with a sub-folder) before Art.
        m_file = m_dir.filePath(QStringLiteral("set.hwb"));
        QVERIFY(WriteWholeFile(
            m_file, Folder(0, 7, "Zoo") + Bookmark(7, "Lions", "http://lions/") +
                        Folder(1, 300, "Caf\xe9", 0) +
                        Bookmark(300, "Beans", "http://beans/", "dark\x06\x05roast") +
                        Folder(0, 12, "Art") + Bookmark(12, "Gallery", "http://LIONS.example/")));
        m_other = m_dir.filePath(QStringLiteral("other.hwb"));
        // failures expects a dump of this file to end with status 2, nothing on stdout and one
        // stderr line.
        QVERIFY(WriteWholeFile(m_other, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x10", 18)));
    }

    void dump()
    {
        const CliResult r = RunCli({QStringLiteral("bookmarks"), QStringLiteral("dump"), m_file});
        QCOMPARE(r.Status, 0);
        QVERIFY2(r.Err.isEmpty(), r.Err.constData());
        const QJsonObject root = QJsonDocument::fromJson(r.Out).object();
        // The expected 300 equals the largest folder id in the file, out of 7, 300 and 12.
        QCOMPARE(root.value(QStringLiteral("nextFolderId")).toInt(), 300);
        const QJsonArray folders = root.value(QStringLiteral("folders")).toArray();
        QCOMPARE(folders.size(), 3);
        // Table order of the file; the Latin-1 name read intact.
        QCOMPARE(folders[1].toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Caf\u00e9"));
        // Café sits at level 1 with parentPosition 0, which is the table place of Zoo, the first
        // record written.
        QCOMPARE(folders[1].toObject().value(QStringLiteral("level")).toInt(), 1);
        QCOMPARE(folders[1].toObject().value(QStringLiteral("parentPosition")).toInt(), 0);
        QCOMPARE(folders[0].toObject().value(QStringLiteral("importance")).toInt(), 20);
        // Bookmarks also keep file order, so index 1 is Beans, the second bookmark line.
        const QJsonObject beans = root.value(QStringLiteral("bookmarks")).toArray()[1].toObject();
        QCOMPARE(beans.value(QStringLiteral("folderId")).toInt(), 300);
        // The two control bytes stored in the description come back in the dump as a CR LF break.
        QCOMPARE(beans.value(QStringLiteral("description")).toString(),
                 QStringLiteral("dark\r\nroast"));
        QCOMPARE(beans.value(QStringLiteral("markerIcon")).toInt(), 9);
        QCOMPARE(beans.value(QStringLiteral("reserved1")).toInt(), 1);
        QCOMPARE(beans.value(QStringLiteral("reserved2")).toInt(), 2);
        QCOMPARE(beans.value(QStringLiteral("lastVisited")).toDouble(), 45000.0);
        QCOMPARE(beans.value(QStringLiteral("created")).toDouble(), 44000.0);
    }

    // Resave writes the tree order with sorted names.
    void resave()
    {
        const QString out = m_dir.filePath(QStringLiteral("out.hwb"));
        const CliResult r = RunCli({QStringLiteral("bookmarks"), QStringLiteral("resave"), m_file,
                                    QStringLiteral("-o"), out});
        QCOMPARE(r.Status, 0);
        // The parent position is the parent's place in the table at save
        // time: Zoo is first in the file read, second in the file written.
        const auto expected = [](int zooPosition) {
            // Top-level folders are written with parent -1. Each folder is followed by its own
            // bookmarks, and Art now precedes Zoo by name.
            return Folder(0, 12, "Art", -1) + Bookmark(12, "Gallery", "http://LIONS.example/") +
                   Folder(0, 7, "Zoo", -1) + Bookmark(7, "Lions", "http://lions/") +
                   Folder(1, 300, "Caf\xe9", zooPosition) +
                   Bookmark(300, "Beans", "http://beans/", "dark\x06\x05roast");
        };
        QCOMPARE(ReadWholeFile(out), expected(0));
        const QString again = m_dir.filePath(QStringLiteral("again.hwb"));
        QCOMPARE(RunCli({QStringLiteral("bookmarks"), QStringLiteral("resave"), out,
                         QStringLiteral("-o"), again})
                     .Status,
                 0);
        // The second pass reads out.hwb, where Zoo is at position 1. It writes the same tree, with
        // only the child's parent field changed from 0 to 1.
        QCOMPARE(ReadWholeFile(again), expected(1));
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("lines");
        // The match ignores case and covers both name and address: "lions" hits Lions by its name
        // and Gallery by its upper-case URL. Each output row is folder path, name and URL
        // separated by tabs, and Art's row comes before Zoo's.
        QTest::newRow("name and address, any case")
            << "lions"
            << QByteArray("Art\tGallery\thttp://LIONS.example/\nZoo\tLions\thttp://lions/\n");
        // The match also reaches the description. The path joins folders with "/", and the Latin-1
        // folder name comes out in UTF-8.
        QTest::newRow("description, in a sub-folder")
            << "ROAST" << QByteArray("Zoo/Caf\xc3\xa9\tBeans\thttp://beans/\n");
        // No match still gives status 0, with nothing on stdout.
        QTest::newRow("nothing") << "absent" << QByteArray();
    }
    void find()
    {
        QFETCH(QString, text);
        const CliResult r =
            RunCli({QStringLiteral("bookmarks"), QStringLiteral("find"), m_file, text});
        QCOMPARE(r.Status, 0);
        QFETCH(QByteArray, lines);
        QCOMPARE(r.Out, lines);
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("dump of a missing file")
            << QStringList{"bookmarks", "dump", "/nonexistent/x.hwb"};
        QTest::newRow("find in a folder") << QStringList{"bookmarks", "find", "/", "x"};
        QTest::newRow("dump of a file of another kind")
            << QStringList{"bookmarks", "dump", m_other};
        QTest::newRow("resave without -o") << QStringList{"bookmarks", "resave", "in.hwb"};
        QTest::newRow("unknown subcommand") << QStringList{"bookmarks", "sort"};
    }
    void failures()
    {
        QFETCH(QStringList, args);
        const CliResult r = RunCli(args);
        // Every refusal here, from a bad path to an unknown subcommand, gives status 2, an empty
        // stdout and exactly one line on stderr.
        QCOMPARE(r.Status, 2);
        QVERIFY(r.Out.isEmpty());
        QCOMPARE(r.Err.count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestBookmarksCli)
#include "tst_bookmarkscli.moc"
