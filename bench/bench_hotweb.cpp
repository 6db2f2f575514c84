// The bookmark collection at its capacities: 5000 folders nested up to 8
// levels and 10000 bookmarks (4000 of them in one folder). Load with the
// tree build, save, and the listing of the 4000-bookmark folder with every
// cell text the grid shows.

#include "base/hotweb/hotwebcollection.h"
#include "benchmain.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Built once and shared by every benchmark here through Shared(). Dir owns the temporary directory
// that holds big.hwb and any output files. BigFolder is the id of the folder that receives the
// first MaxListedBookmarks bookmarks.
struct Fixture
{
    QTemporaryDir Dir;
    QString Path;
    qint32 BigFolder = 0;

    Fixture()
    {
        // A fixed seed gives every run the same names, ratings and folder choices, so timings stay
        // comparable between runs.
        QRandomGenerator random(20261216);
        HotWebCollection c;
        for (int i = 0; i < MaxHotWebFolders; ++i) {
            rhotwebfolder f;
            // Folder i gets id 101 + i, so BigFolder, taken from folder 0, is 101.
            f.FolderId = 101 + i;
            f.Level = i % 8; // chains down to the eighth level, then back up
            f.Name = "Folder " + QByteArray::number(random.bounded(100000));
            f.Icon = i % 11;
            c.Folders.append(f);
        }
        BigFolder = c.Folders[0].FolderId;
        for (int i = 0; i < MaxHotWebBookmarks; ++i) {
            rhotweb b;
            // Every bookmark past MaxListedBookmarks picks index 1 + bounded(MaxHotWebFolders -
            // 1), which covers 1 to MaxHotWebFolders - 1, so none of them lands in the big folder.
            b.FolderId = i < MaxListedBookmarks
                             ? BigFolder
                             : c.Folders[1 + random.bounded(MaxHotWebFolders - 1)].FolderId;
            b.Name = "Site " + QByteArray::number(random.bounded(1000000));
            b.Url = "https://www.example" + QByteArray::number(i) + ".org/page/index.html";
            b.Rating = int(random.bounded(101));
            b.Created = 40000 + random.bounded(6000);
            b.Description = "A description of the site\r\nwith a second line";
            c.Bookmarks.append(b);
        }
        c.BuildFolderTree();
        Path = Dir.filePath(QStringLiteral("big.hwb"));
        // A failed write aborts the program, so no benchmark ever times a load of a missing file.
        if (!c.SaveHotWebFile(Path).Ok)
            qFatal("cannot write the fixture");
    }
};

Fixture &Shared()
{
    // A function-local static is built on the first call, so the file is written once and only if
    // a benchmark that needs it runs.
    static Fixture f;
    return f;
}

void BM_LoadAndBuildTree(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        // A fresh collection in each iteration means every load starts from empty. Reading
        // Tree.Count keeps the built tree from being optimised away.
        HotWebCollection c;
        if (c.LoadHotWebFile(f.Path).Status != HotWebLoad::Loaded)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(c.Tree.Count());
    }
}
BENCHMARK(BM_LoadAndBuildTree)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state)
{
    Fixture &f = Shared();
    // Loaded once before the loop. Each iteration rewrites out.hwb, so the fixture's big.hwb stays
    // unchanged.
    HotWebCollection c;
    c.LoadHotWebFile(f.Path);
    const QString out = f.Dir.filePath(QStringLiteral("out.hwb"));
    for (auto _ : state) {
        if (!c.SaveHotWebFile(out).Ok)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// The save's text alone, without the temporary file, its flush to disk and
// the rename.
void BM_SaveEncodeOnly(benchmark::State &state)
{
    Fixture &f = Shared();
    HotWebCollection c;
    c.LoadHotWebFile(f.Path);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.EncodeHotWebFile().size());
}
BENCHMARK(BM_SaveEncodeOnly)->Unit(benchmark::kMillisecond);

void BM_GridFill4000(benchmark::State &state)
{
    Fixture &f = Shared();
    HotWebCollection c;
    c.LoadHotWebFile(f.Path);
    // The registered arguments run this benchmark twice, once sorted by name and once by rating.
    const BookmarkSort sort = BookmarkSort(state.range(0));
    for (auto _ : state) {
        c.FillBookmarkListing(f.BigFolder, sort);
        qsizetype chars = 0;
        // Position indexes into Bookmarks. The name and the rating are turned into text as the
        // grid cells would be, and the lengths are summed so the conversions cannot be dropped.
        for (const ListingEntry &e : c.BookmarkListing) {
            const rhotweb &b = c.Bookmarks[e.Position];
            chars += HotWebText(b.Name).size() + QString::number(b.Rating).size();
        }
        benchmark::DoNotOptimize(chars);
    }
    // Taken from the last iteration's listing, which should hold every bookmark of the big folder.
    state.counters["rows"] = double(c.BookmarkListing.size());
}
BENCHMARK(BM_GridFill4000)
    ->Arg(int(BookmarkSort::Name))
    ->Arg(int(BookmarkSort::Rating))
    ->Unit(benchmark::kMillisecond);

} // namespace

TOLLBEAM_BENCHMARK_MAIN()
