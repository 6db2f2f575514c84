#include "cli/commands.h"

#include "base/core/dateserial.h"
#include "base/hotweb/browserbridge.h"
#include "base/hotweb/chromiumimport.h"
#include "base/hotweb/favoritesimport.h"
#include "base/hotweb/firefoximport.h"
#include "base/hotweb/hotwebcollection.h"
#include "base/hotweb/netscapeexport.h"
#include "base/hotweb/netscapeimport.h"
#include "base/hotweb/operaimport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

// Commands: bookmarks dump FILE.hwb | resave IN.hwb -o OUT.hwb | find FILE.hwb TEXT |
// import --KIND [SRC] -o OUT.hwb | export --netscape IN.hwb -o OUT.html |
// capture [--browser NAME] [--port N].
namespace {

// Loads a bookmark file as the manager opens it; false with one line on
// stderr when it is missing, unreadable or too large.
bool LoadBookmarks(HotWebCollection &c, const QString &path, QTextStream &err)
{
    const HotWebLoadResult r = c.LoadHotWebFile(path);
    switch (r.Status) {
    case HotWebLoad::Loaded:
        return true;
    case HotWebLoad::Missing:
        err << "tollbeam-cli: cannot read " << QDir::toNativeSeparators(path) << ": no such file\n";
        return false;
    case HotWebLoad::Unreadable:
    case HotWebLoad::TooLarge:
        err << "tollbeam-cli: " << r.Message << "\n";
        return false;
    }
    return false;
}

QJsonObject Dump(const HotWebCollection &c)
{
    QJsonArray folders;
    for (const rhotwebfolder &f : c.Folders) {
        folders.append(QJsonObject{{QStringLiteral("id"), f.FolderId},
                                   {QStringLiteral("name"), HotWebText(f.Name)},
                                   {QStringLiteral("level"), f.Level},
                                   {QStringLiteral("importance"), f.Importance},
                                   {QStringLiteral("icon"), f.Icon},
                                   {QStringLiteral("parentPosition"), f.ParentPosition}});
    }
    QJsonArray bookmarks;
    for (const rhotweb &b : c.Bookmarks) {
        bookmarks.append(QJsonObject{{QStringLiteral("folderId"), b.FolderId},
                                     {QStringLiteral("name"), HotWebText(b.Name)},
                                     {QStringLiteral("url"), HotWebText(b.Url)},
                                     {QStringLiteral("rating"), b.Rating},
                                     {QStringLiteral("reserved1"), b.Reserved1},
                                     {QStringLiteral("reserved2"), b.Reserved2},
                                     {QStringLiteral("markerIcon"), b.MarkerIcon},
                                     {QStringLiteral("lastVisited"), b.LastVisited},
                                     {QStringLiteral("created"), b.Created},
                                     {QStringLiteral("description"), HotWebText(b.Description)}});
    }
    return QJsonObject{{QStringLiteral("folders"), folders},
                       {QStringLiteral("bookmarks"), bookmarks},
                       {QStringLiteral("nextFolderId"), c.NextFolderId}};
}

int RunDump(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1) {
        err << "tollbeam-cli: usage: bookmarks dump FILE.hwb\n";
        return 2;
    }
    HotWebCollection c;
    if (!LoadBookmarks(c, args[0], err))
        return 2;
    out << QJsonDocument(Dump(c)).toJson(QJsonDocument::Indented);
    return 0;
}

int RunResave(const QStringList &args, QTextStream &err)
{
    if (args.size() != 3 || (args[1] != u"-o" && args[1] != u"--output")) {
        err << "tollbeam-cli: usage: bookmarks resave IN.hwb -o OUT.hwb\n";
        return 2;
    }
    HotWebCollection c;
    if (!LoadBookmarks(c, args[0], err))
        return 2;
    const SaveResult saved = c.SaveHotWebFile(args[2]);
    if (!saved.Ok) {
        err << "tollbeam-cli: " << saved.Error << "\n";
        return 2;
    }
    return 0;
}

int RunFind(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 2 || args[1].isEmpty()) {
        err << "tollbeam-cli: usage: bookmarks find FILE.hwb TEXT\n";
        return 2;
    }
    HotWebCollection c;
    if (!LoadBookmarks(c, args[0], err))
        return 2;
    const QString &text = args[1];
    // In the order of the file: folders as the tree shows them, each
    // folder's bookmarks in table order.
    QHash<qint32, QList<int>> byFolder;
    for (int i = 0; i < c.Bookmarks.size(); ++i)
        byFolder[c.Bookmarks[i].FolderId].append(i);
    for (int node : c.Tree.PreOrder()) {
        const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
        const QString path = c.FolderPath(node);
        for (int i : byFolder.value(f.FolderId)) {
            const rhotweb &b = c.Bookmarks[i];
            const QString name = HotWebText(b.Name);
            const QString url = HotWebText(b.Url);
            if (name.contains(text, Qt::CaseInsensitive) ||
                url.contains(text, Qt::CaseInsensitive) ||
                HotWebText(b.Description).contains(text, Qt::CaseInsensitive))
                out << path << '\t' << name << '\t' << url << '\n';
        }
    }
    return 0;
}

// The value after "-o" / "--output" taken out of `args`; empty when missing.
QString TakeOutput(QStringList &args)
{
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == u"-o" || args[i] == u"--output") {
            const QString out = args[i + 1];
            args.remove(i, 2);
            return out;
        }
    }
    return {};
}

int RunImport(QStringList args, QTextStream &err)
{
    const QString usage = QStringLiteral(
        "tollbeam-cli: usage: bookmarks import --netscape|--opera|--folder|--firefox|--chromium "
        "SRC -o OUT.hwb\n");
    const QString output = TakeOutput(args);
    if (output.isEmpty() || args.isEmpty() || args.size() > 2) {
        err << usage;
        return 2;
    }
    const QString kind = args[0];
    QString source = args.value(1);
    const QString home = QDir::homePath();
    // Without SRC the browsers' own places are read.
    if (source.isEmpty()) {
        if (kind == u"--firefox")
            source = DefaultFirefoxProfile(home);
        else if (kind == u"--chromium")
            source = DefaultChromiumProfile(home);
        else if (kind == u"--folder")
            source = DefaultFavoritesFolder(home);
        if (source.isEmpty()) {
            err << "tollbeam-cli: no browser profile found under " << QDir::toNativeSeparators(home)
                << "\n";
            return 2;
        }
    }
    const double now = DateTimeToSerial(QDateTime::currentDateTime());
    const qint32 next = 0; // a new collection numbers its folders from 1
    HotWebImportResult r;
    if (kind == u"--netscape")
        r = ImportNetscapeFile(source, next, now);
    else if (kind == u"--opera")
        r = ImportOperaHotlist(source, next, now);
    else if (kind == u"--folder")
        r = ImportFavoritesFolder(source, now);
    else if (kind == u"--firefox")
        r = ImportFirefoxPlaces(source, next, now);
    else if (kind == u"--chromium")
        r = ImportChromiumBookmarks(source, next, now);
    else {
        err << usage;
        return 2;
    }
    switch (r.Status) {
    case HotWebImport::Imported:
        break;
    case HotWebImport::Missing:
        err << "tollbeam-cli: cannot read " << QDir::toNativeSeparators(source)
            << ": no such file\n";
        return 2;
    case HotWebImport::Foreign:
    case HotWebImport::Unreadable:
    case HotWebImport::TooLarge:
        err << "tollbeam-cli: " << r.Message << "\n";
        return 2;
    }
    const SaveResult saved = r.Collection.SaveHotWebFile(output);
    if (!saved.Ok) {
        err << "tollbeam-cli: " << saved.Error << "\n";
        return 2;
    }
    return 0;
}

int RunExport(QStringList args, QTextStream &err)
{
    const QString output = TakeOutput(args);
    if (output.isEmpty() || args.size() != 2 || args[0] != u"--netscape") {
        err << "tollbeam-cli: usage: bookmarks export --netscape IN.hwb -o OUT.html\n";
        return 2;
    }
    HotWebCollection c;
    if (!LoadBookmarks(c, args[1], err))
        return 2;
    const SaveResult saved = ExportNetscapeFile(c, output);
    if (!saved.Ok) {
        err << "tollbeam-cli: " << saved.Error << "\n";
        return 2;
    }
    return 0;
}

int RunCapture(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString usage = QStringLiteral(
        "tollbeam-cli: usage: bookmarks capture [--browser firefox|chromium|opera] [--port N]\n");
    std::optional<BrowserIndex> only;
    BrowserBridge::Config config;
    config.Home = QDir::homePath();
    for (int i = 0; i < args.size(); ++i) {
        const QString value = args.value(i + 1);
        if (args[i] == u"--browser" && !value.isEmpty()) {
            for (const KnownBrowser &b : KnownBrowsers()) {
                if (value == QLatin1String(b.CliName))
                    only = b.Index;
            }
            if (!only) {
                err << usage;
                return 2;
            }
        } else if (args[i] == u"--port" && !value.isEmpty()) {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (!ok || port == 0 || port > 65535) {
                err << usage;
                return 2;
            }
            config.ChromiumPort = config.OperaPort = quint16(port);
        } else {
            err << usage;
            return 2;
        }
        ++i;
    }
    BrowserBridge bridge(config);
    BrowserPage page;
    if (only) {
        page = QueryOneBrowser(bridge, *only);
    } else {
        // Asked in their order; the first that answers gives the page.
        for (const KnownBrowser &b : KnownBrowsers()) {
            page = QueryOneBrowser(bridge, b.Index);
            if (!page.Url.isEmpty())
                break;
        }
    }
    if (page.Url.isEmpty()) {
        err << "tollbeam-cli: no browser answered (Firefox shows its page through its session "
               "store; Chromium and Opera only when started with --remote-debugging-port)\n";
        return 1;
    }
    out << page.Url << '\t' << page.Title << '\n';
    return 0;
}

} // namespace

int RunBookmarkCommand(const QString &command, const QStringList &args, const CliOptions &,
                       QTextStream &out, QTextStream &err)
{
    if (command != u"bookmarks")
        return NotMine;
    const QString sub = args.value(0);
    if (sub == u"dump")
        return RunDump(args.mid(1), out, err);
    if (sub == u"resave")
        return RunResave(args.mid(1), err);
    if (sub == u"find")
        return RunFind(args.mid(1), out, err);
    if (sub == u"import")
        return RunImport(args.mid(1), err);
    if (sub == u"export")
        return RunExport(args.mid(1), err);
    if (sub == u"capture")
        return RunCapture(args.mid(1), out, err);
    err << "tollbeam-cli: bookmarks needs a subcommand: dump, resave, find, import, export or "
           "capture\n";
    return 2;
}
