// Importing and exporting 10000 bookmarks: a Netscape bookmark file shaped
// like a browser's export (dates and icons on every line), a Firefox
// places.sqlite, and writing the collection back as a bookmark file.

#include "base/hotweb/firefoximport.h"
#include "base/hotweb/netscapeexport.h"
#include "base/hotweb/netscapeimport.h"
#include "benchmain.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Folders = 100;
constexpr int PerFolder = 100;

struct Fixture
{
    QTemporaryDir Dir;
    QString Html;
    QString Places;

    Fixture()
    {
        Html = Dir.filePath(QStringLiteral("bookmarks.html"));
        QByteArray text = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" "
                          "CONTENT=\"text/html; charset=UTF-8\">\n<TITLE>Bookmarks</TITLE>\n"
                          "<H1>Bookmarks</H1>\n<DL><p>\n";
        for (int f = 0; f < Folders; ++f) {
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
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            qFatal("cannot write the HTML fixture");
        out.close();

        Places = Dir.filePath(QStringLiteral("places.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fixture");
            db.setDatabaseName(Places);
            if (!db.open())
                qFatal("cannot create places.sqlite");
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url "
                                  "LONGVARCHAR, title LONGVARCHAR)"));
            q.exec(QStringLiteral("CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type "
                                  "INTEGER, fk INTEGER, parent INTEGER, position INTEGER, title "
                                  "LONGVARCHAR, guid TEXT)"));
            db.transaction();
            const auto bookmark = [&q](int id, int type, QVariant fk, int parent, int position,
                                       const QString &title, const QString &guid) {
                q.prepare(QStringLiteral("INSERT INTO moz_bookmarks VALUES (?, ?, ?, ?, ?, ?, ?)"));
                for (const QVariant &v : {QVariant(id), QVariant(type), fk, QVariant(parent),
                                          QVariant(position), QVariant(title), QVariant(guid)})
                    q.addBindValue(v);
                q.exec();
            };
            bookmark(1, 2, {}, 0, 0, {}, QStringLiteral("root________"));
            bookmark(2, 2, {}, 1, 0, QStringLiteral("menu"), QStringLiteral("menu________"));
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

void BM_ImportPlaces(benchmark::State &state)
{
    TimeImport(state, [](Fixture &f) { return ImportFirefoxPlaces(f.Places, 100, 45000); });
}
BENCHMARK(BM_ImportPlaces)->Unit(benchmark::kMillisecond);

void BM_ExportNetscape(benchmark::State &state)
{
    Fixture &f = Shared();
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
