// Importing and exporting 10000 bookmarks: a Netscape bookmark file shaped
// like a browser's export (dates and icons on every line), a Firefox
// places.sqlite and a Chromium Bookmarks file (each beside one plain pass
// over the same file: every row selected, the JSON parsed; the counters give
// both times and their ratio), and writing the collection back as a bookmark
// file.

#include "base/hotweb/chromiumimport.h"
#include "base/hotweb/firefoximport.h"
#include "base/hotweb/netscapeexport.h"
#include "base/hotweb/netscapeimport.h"
#include "benchmain.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// 100 folders of 100 bookmarks each give the 10000 bookmarks that every importer must report.
constexpr int Folders = 100;
constexpr int PerFolder = 100;

// Writes three source files into one temporary directory, all with the same 100 by 100 layout: the
// Netscape HTML file, places.sqlite and the Chromium JSON file.
struct Fixture
{
    QTemporaryDir Dir;
    QString Html;
    QString Places;
    QString Chromium;

    Fixture()
    {
        Html = Dir.filePath(QStringLiteral("bookmarks.html"));
        // The header of the bookmark file. Each folder follows as an H3 heading with its own DL
        // list, and the outer DL is closed after the last folder.
        QByteArray text = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" "
                          "CONTENT=\"text/html; charset=UTF-8\">\n<TITLE>Bookmarks</TITLE>\n"
                          "<H1>Bookmarks</H1>\n<DL><p>\n";
        for (int f = 0; f < Folders; ++f) {
            // Folder names and links carry &amp; and titles carry &#8212;, so entity decoding runs
            // on every line of the import.
            text += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">Folder " +
                    QByteArray::number(f) + " &amp; more</H3>\n    <DL><p>\n";
            for (int b = 0; b < PerFolder; ++b) {
                const QByteArray n = QByteArray::number(f * PerFolder + b);
                text += "        <DT><A HREF=\"https://www.example" + n +
                        ".org/page/index.html?a=1&amp;b=2\" ADD_DATE=\"1700000000\" "
                        "LAST_MODIFIED=\"1700000002\" ICON=\"data:image/png;base64,"
                        "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAAA\">Site " +
                        n + " &#8212; a page</A>\n";
            }
            text += "    </DL><p>\n";
        }
        text += "</DL><p>\n";
        QFile out(Html);
        // A short write counts as a failure, just as a failed open does.
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            qFatal("cannot write the HTML fixture");
        out.close();

        Places = Dir.filePath(QStringLiteral("places.sqlite"));
        {
            // A named connection leaves Qt's default connection untouched. The braces destroy db
            // and q before removeDatabase is called, because Qt warns when a connection is removed
            // while objects still use it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fixture");
            db.setDatabaseName(Places);
            if (!db.open())
                qFatal("cannot create places.sqlite");
            QSqlQuery q(db);
            // The schema is cut down to the columns the fixture fills. Bookmark rows point to
            // their address through fk, which matches moz_places.id.
            q.exec(QStringLiteral("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url "
                                  "LONGVARCHAR, title LONGVARCHAR)"));
            q.exec(QStringLiteral("CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type "
                                  "INTEGER, fk INTEGER, parent INTEGER, position INTEGER, title "
                                  "LONGVARCHAR, guid TEXT, dateAdded INTEGER)"));
            // All inserts run inside one transaction, so SQLite commits once instead of once per
            // row.
            db.transaction();
            // Inserts one moz_bookmarks row. fk is a QVariant so that folders can pass an empty
            // one, which is stored as NULL. dateAdded is derived from the id: id 10 gives
            // 1700000000000000 + 10 × 1000000 = 1700000010000000.
            const auto bookmark = [&q](int id, int type, QVariant fk, int parent, int position,
                                       const QString &title, const QString &guid) {
                // The statement is prepared again on each call because q runs the moz_places
                // insert between bookmark inserts.
                q.prepare(
                    QStringLiteral("INSERT INTO moz_bookmarks VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
                for (const QVariant &v :
                     {QVariant(id), QVariant(type), fk, QVariant(parent), QVariant(position),
                      QVariant(title), QVariant(guid),
                      QVariant(Q_INT64_C(1700000000000000) + id * Q_INT64_C(1000000))})
                    q.addBindValue(v);
                q.exec();
            };
            // Row 1, with parent 0, is the root and row 2 is its child "menu". Every folder hangs
            // under row 2. Type 2 marks folder rows here and type 1 marks bookmark rows.
            bookmark(1, 2, {}, 0, 0, {}, QStringLiteral("root________"));
            bookmark(2, 2, {}, 1, 0, QStringLiteral("menu"), QStringLiteral("menu________"));
            // Folders and bookmarks share one id counter that starts at 10. Folder 0 gets 10 and
            // its bookmarks get 11 to 110, then folder 1 gets 111. Place ids count from 1 on their
            // own, so a bookmark's id and its fk differ.
            int id = 10;
            int place = 1;
            for (int f = 0; f < Folders; ++f) {
                const int folder = id++;
                bookmark(folder, 2, {}, 2, f, QStringLiteral("Folder %1").arg(f),
                         QStringLiteral("f%1").arg(folder));
                for (int b = 0; b < PerFolder; ++b) {
                    q.prepare(QStringLiteral("INSERT INTO moz_places VALUES (?, ?, ?)"));
                    q.addBindValue(place);
                    q.addBindValue(
                        QStringLiteral("https://www.example%1.org/page/index.html").arg(place));
                    // The place title is left NULL. The title is stored on the bookmark row
                    // instead.
                    q.addBindValue(QString());
                    q.exec();
                    bookmark(id, 1, place, folder, b, QStringLiteral("Site %1").arg(place),
                             QStringLiteral("b%1").arg(id));
                    ++id;
                    ++place;
                }
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));

        Chromium = Dir.filePath(QStringLiteral("Bookmarks"));
        QJsonArray folders;
        for (int f = 0; f < Folders; ++f) {
            QJsonArray children;
            for (int b = 0; b < PerFolder; ++b) {
                const QString n = QString::number(f * PerFolder + b);
                // Every url entry carries all of its fields as strings, including date_added and
                // id.
                children.append(QJsonObject{
                    {QStringLiteral("type"), QStringLiteral("url")},
                    {QStringLiteral("name"), QStringLiteral("Site ") + n},
                    {QStringLiteral("url"),
                     QStringLiteral("https://www.example") + n + QStringLiteral(".org/page")},
                    {QStringLiteral("date_added"), QStringLiteral("13345000000000000")},
                    {QStringLiteral("guid"), QStringLiteral("00000000-0000-4000-8000-") + n},
                    {QStringLiteral("id"), n}});
            }
            folders.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("folder")},
                                       {QStringLiteral("name"), QStringLiteral("Folder %1").arg(f)},
                                       {QStringLiteral("children"), children}});
        }
        // The only root written is bookmark_bar, and it holds the 100 folders as children.
        const QJsonObject root{{QStringLiteral("type"), QStringLiteral("folder")},
                               {QStringLiteral("name"), QStringLiteral("Bookmarks bar")},
                               {QStringLiteral("children"), folders}};
        const QByteArray json =
            QJsonDocument(QJsonObject{{QStringLiteral("checksum"), QStringLiteral("0")},
                                      {QStringLiteral("version"), 1},
                                      {QStringLiteral("roots"),
                                       QJsonObject{{QStringLiteral("bookmark_bar"), root}}}})
                .toJson();
        QFile chromium(Chromium);
        // The same short-write check. The file is closed when chromium goes out of scope at the
        // end of the constructor.
        if (!chromium.open(QIODevice::WriteOnly) || chromium.write(json) != json.size())
            qFatal("cannot write the Chromium fixture");
    }
};

Fixture &Shared()
{
    static Fixture f;
    return f;
}

// Times one importer over the shared source, checking what it read.
template <typename Import> void TimeImport(benchmark::State &state, Import import)
{
    // Each iteration imports from scratch. Any count other than 10000 bookmarks marks the run as
    // failed.
    for (auto _ : state) {
        HotWebImportResult r = import(Shared());
        if (r.Collection.Bookmarks.size() != Folders * PerFolder)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(r);
    }
}

void BM_ImportNetscape(benchmark::State &state)
{
    TimeImport(state, [](Fixture &f) { return ImportNetscapeFile(f.Html, 100, 45000); });
}
BENCHMARK(BM_ImportNetscape)->Unit(benchmark::kMillisecond);

// Times an importer (the benchmark's own time) and, in each iteration, one
// plain pass over the same file; the counters give both per iteration in
// milliseconds and how many times the plain pass the import takes.
template <typename Import, typename Plain>
void TimeAgainstPlainPass(benchmark::State &state, Import import, Plain plain)
{
    using Clock = std::chrono::steady_clock;
    // Both durations build up across iterations in seconds and are averaged after the loop.
    std::chrono::duration<double> imported{};
    std::chrono::duration<double> plained{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        HotWebImportResult r = import(Shared());
        // middle is read before PauseTiming, so the library's own time covers the import and its
        // call to Shared().
        const Clock::time_point middle = Clock::now();
        state.PauseTiming();
        const qsizetype rows = plain(Shared());
        // The plain pass is measured with the steady clock while library timing is paused, so the
        // reported benchmark time leaves it out.
        plained += Clock::now() - middle;
        state.ResumeTiming();
        imported += middle - start;
        // The plain count only has to reach 10000. The SQL pass also returns the root, the menu
        // and the 100 folder rows, 10102 rows in all, so an exact match would fail.
        if (r.Collection.Bookmarks.size() != Folders * PerFolder || rows < Folders * PerFolder)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(r);
    }
    // The totals are averaged per iteration: for example, 2.5 s of import over 50 iterations gives
    // import_ms 50. ratio falls back to 0 when the plain pass took no measurable time, which
    // avoids a division by zero.
    const double n = double(state.iterations());
    state.counters["import_ms"] = imported.count() * 1000 / n;
    state.counters["plain_ms"] = plained.count() * 1000 / n;
    state.counters["ratio"] = plained.count() > 0 ? imported.count() / plained.count() : 0;
}

// The plain pass: every bookmark row with its address, as one select.
qsizetype SelectAllPlaces(Fixture &f)
{
    qsizetype rows = 0;
    {
        // Its own connection name and a read-only open, so this pass cannot change the file the
        // importer reads.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "plain");
        db.setDatabaseName(f.Places);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // Forward-only, so the driver does not keep earlier rows for scrolling back.
            q.setForwardOnly(true);
            // The LEFT JOIN keeps folder rows, whose fk is NULL, with a NULL url.
            q.exec(QStringLiteral("SELECT b.id, b.type, b.parent, b.title, b.guid, p.url, "
                                  "b.dateAdded FROM moz_bookmarks b LEFT JOIN moz_places p ON "
                                  "p.id = b.fk"));
            while (q.next()) {
                // All seven selected columns are fetched from every row.
                for (int i = 0; i < 7; ++i)
                    benchmark::DoNotOptimize(q.value(i));
                ++rows;
            }
        }
        // The connection is closed even when the open failed, and the block ends before
        // removeDatabase.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return rows;
}

void BM_ImportPlaces(benchmark::State &state)
{
    TimeAgainstPlainPass(
        state, [](Fixture &f) { return ImportFirefoxPlaces(f.Places, 100, 45000); },
        SelectAllPlaces);
}
BENCHMARK(BM_ImportPlaces)->Unit(benchmark::kMillisecond);

// The plain pass: the file read and parsed as JSON.
qsizetype ParseChromium(Fixture &f)
{
    QFile file(f.Chromium);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The pass does not walk the tree. A parsed object simply counts as the full 10000, and a
    // failed parse returns 0, which fails the count check.
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    benchmark::DoNotOptimize(doc);
    return doc.isObject() ? Folders * PerFolder : 0;
}

void BM_ImportChromium(benchmark::State &state)
{
    TimeAgainstPlainPass(
        state, [](Fixture &f) { return ImportChromiumBookmarks(f.Chromium, 100, 45000); },
        ParseChromium);
}
BENCHMARK(BM_ImportChromium)->Unit(benchmark::kMillisecond);

void BM_ExportNetscape(benchmark::State &state)
{
    Fixture &f = Shared();
    // Imported once before the loop. Each iteration writes the same collection to export.html
    // again.
    const HotWebImportResult imported = ImportNetscapeFile(f.Html, 100, 45000);
    const QString out = f.Dir.filePath(QStringLiteral("export.html"));
    for (auto _ : state) {
        if (!ExportNetscapeFile(imported.Collection, out).Ok)
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportNetscape)->Unit(benchmark::kMillisecond);

} // namespace

TOLLBEAM_BENCHMARK_MAIN()
