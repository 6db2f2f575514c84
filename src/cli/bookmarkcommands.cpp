/*
 * Implements the bookmark commands of tollbeam-cli on top of HotWebCollection. Dump, resave, find
 * and export each load an existing bookmark file through LoadBookmarks. Import builds a new
 * collection from a browser source instead. Resave and import both write through SaveCollection,
 * and capture asks running browsers for their current page. BookmarkCommands ties each command
 * name to its arguments, options and Run function. Bad input ends a command with status 2, and
 * capture returns 1 when no browser answers.
 */
#include "cli/commands.h"

#include "base/core/dateserial.h"
#include "base/hotweb/browserbridge.h"
#include "base/hotweb/chromiumimport.h"
#include "base/hotweb/favoritesimport.h"
#include "base/hotweb/firefoximport.h"
#include "base/hotweb/hotwebcollection.h"
#include "base/hotweb/hotwebimport.h"
#include "base/hotweb/netscapeexport.h"
#include "base/hotweb/netscapeimport.h"
#include "base/hotweb/operaimport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

// Commands: bookmarks dump, resave, find, import, export and capture.
namespace {

// Loads a bookmark file as the manager opens it; false with one line on
// stderr when it is missing, unreadable, too large or no bookmark file.
bool LoadBookmarks(HotWebCollection &c, const QString &path, QTextStream &err)
{
    // A Missing file gets its own message with the path in native separators. The other failures
    // print the loader's own Message as it stands.
    const HotWebLoadResult r = c.LoadHotWebFile(path);
    switch (r.Status) {
    case HotWebLoad::Loaded:
        return true;
    case HotWebLoad::Missing:
        err << "tollbeam-cli: cannot read " << QDir::toNativeSeparators(path) << ": no such file\n";
        return false;
    case HotWebLoad::Unreadable:
    case HotWebLoad::TooLarge:
    case HotWebLoad::Foreign:
        err << "tollbeam-cli: " << r.Message << "\n";
        return false;
    }
    // Reached only if Status holds a value outside the listed cases; that counts as a failed load.
    return false;
}

// Mirrors the collection field by field: folders in Folders order, bookmarks in Bookmarks order,
// with every text field passed through HotWebText. NextFolderId is copied as stored.
QJsonObject Dump(const HotWebCollection &c)
{
    QJsonArray folders;
    for (const rhotwebfolder &f : c.Folders) {
        QJsonObject folder{{QStringLiteral("id"), f.FolderId},
                           {QStringLiteral("name"), HotWebText(f.Name)},
                           {QStringLiteral("level"), f.Level},
                           {QStringLiteral("importance"), f.Importance},
                           {QStringLiteral("icon"), f.Icon},
                           {QStringLiteral("parentPosition"), f.ParentPosition}};
        // Only a browser's own top folder says which it stands for.
        if (f.Root != BookmarkRoot::None)
            folder.insert(QStringLiteral("root"), qint32(f.Root));
        folders.append(folder);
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
    // Three keys at the top level, so the dump is one JSON object, never a bare array.
    return QJsonObject{{QStringLiteral("folders"), folders},
                       {QStringLiteral("bookmarks"), bookmarks},
                       {QStringLiteral("nextFolderId"), c.NextFolderId}};
}

// Writes the collection as a bookmark file to `output` ("-": standard output).
int SaveCollection(HotWebCollection &c, const QString &output, QTextStream &out, QTextStream &err)
{
    // For "-" the encoded bytes go through EmitOutput instead of SaveHotWebFile. Any other path is
    // saved as a file, and a failed save returns WriteFailedStatus rather than 2.
    if (IsStandardOutput(output))
        return EmitOutput(c.EncodeHotWebFile(), output, out, err);
    const SaveResult saved = c.SaveHotWebFile(output);
    if (!saved.Ok) {
        err << "tollbeam-cli: " << saved.Error << "\n";
        return WriteFailedStatus;
    }
    return 0;
}

// Status 2 when the file cannot be loaded; otherwise prints indented JSON and returns 0.
int RunDump(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    HotWebCollection c;
    if (!LoadBookmarks(c, line.Argument(0), err))
        return 2;
    out << QJsonDocument(Dump(c)).toJson(QJsonDocument::Indented);
    return 0;
}

// Output is declared required for resave, so Value("output") is never the empty default here.
int RunResave(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    HotWebCollection c;
    if (!LoadBookmarks(c, line.Argument(0), err))
        return 2;
    return SaveCollection(c, line.Value(QStringLiteral("output")), out, err);
}

// An empty or omitted TEXT is refused before the file is read. This keeps the command from listing
// every bookmark.
int RunFind(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    const QString &text = line.Argument(1);
    if (text.isEmpty()) {
        err << "tollbeam-cli: bookmarks find: TEXT is empty\n";
        return 2;
    }
    HotWebCollection c;
    if (!LoadBookmarks(c, line.Argument(0), err))
        return 2;
    // Only "text" and "json" pass the parser for find, and the default is "text". Format() also
    // checks a --json switch, which find does not declare, so that check is always false here.
    const bool json = line.Format() == u"json";
    QJsonArray found;
    // In the order of the file: folders as the tree shows them, each
    // folder's bookmarks in table order.
    QHash<qint32, QList<int>> byFolder;
    for (int i = 0; i < c.Bookmarks.size(); ++i)
        byFolder[c.Bookmarks[i].FolderId].append(i);
    // PreOrder yields tree nodes. PositionOf maps a node to its index in Folders, and FolderPath
    // gives the folder column printed for each match.
    for (int node : c.Tree.PreOrder()) {
        const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
        const QString path = c.FolderPath(node);
        for (int i : byFolder.value(f.FolderId)) {
            const rhotweb &b = c.Bookmarks[i];
            const QString name = HotWebText(b.Name);
            const QString url = HotWebText(b.Url);
            // A bookmark is kept if TEXT occurs in its name, address or description, ignoring
            // case. For example, TEXT "news" keeps a bookmark named "Daily NEWS" whatever its
            // address.
            if (!name.contains(text, Qt::CaseInsensitive) &&
                !url.contains(text, Qt::CaseInsensitive) &&
                !HotWebText(b.Description).contains(text, Qt::CaseInsensitive))
                continue;
            if (json)
                found.append(QJsonObject{{QStringLiteral("folder"), path},
                                         {QStringLiteral("name"), name},
                                         {QStringLiteral("url"), url}});
            else
                out << path << '\t' << name << '\t' << url << '\n';
        }
    }
    // JSON is printed once, after the walk, as an array; it is "[]" when nothing matched. Finding
    // nothing still returns 0.
    if (json)
        out << QJsonDocument(found).toJson(QJsonDocument::Indented);
    return 0;
}

// The kinds of source, by the switch that names each.
struct ImportKind
{
    // The option name, without dashes, that selects this kind.
    const char *Switch;
    HotWebSource Kind;
    const char *Description;
};
// One list drives both the import flags that BookmarkCommands declares and the checks in
// RunImport, so a new entry is parsed and documented at once.
constexpr ImportKind ImportKinds[] = {
    {"netscape", HotWebSource::Netscape, "An HTML bookmark file."},
    {"opera", HotWebSource::Opera, "An Opera hotlist (.adr)."},
    {"folder", HotWebSource::Favorites, "A Favorites folder of .url and .desktop links."},
    {"firefox", HotWebSource::Firefox, "A Firefox profile."},
    {"chromium", HotWebSource::Chromium, "A Chromium or Chrome profile."},
};

// Exactly one kind switch must be set. A second set switch fails as soon as the loop reaches it,
// and no switch at all fails after the loop. Both cases return 2 with the synopsis.
int RunImport(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    std::optional<HotWebSource> kind;
    for (const ImportKind &k : ImportKinds) {
        if (!line.IsSet(QLatin1String(k.Switch)))
            continue;
        if (kind) {
            err << "tollbeam-cli: bookmarks import: one kind of source only (usage: "
                << CommandSynopsis(line.Declaration()) << ")\n";
            return 2;
        }
        kind = k.Kind;
    }
    if (!kind) {
        err << "tollbeam-cli: bookmarks import needs the kind of source: --netscape, --opera, "
               "--folder, --firefox or --chromium (usage: "
            << CommandSynopsis(line.Declaration()) << ")\n";
        return 2;
    }
    // An omitted SRC and an empty one are treated alike.
    QString source = line.Argument(0);
    // Without SRC the usual place of that kind is read, when it has one.
    if (source.isEmpty()) {
        const QString home = QDir::homePath();
        // No usual source means that kind has none or nothing was found there. Netscape and Opera
        // always need a named file. Favorites gets a message naming ~/Favorites, and any other
        // kind gets one naming the home folder.
        const std::optional<QString> usual = UsualImportSource(*kind, home);
        if (!usual) {
            if (*kind == HotWebSource::Netscape || *kind == HotWebSource::Opera)
                err << "tollbeam-cli: bookmarks import: name the file to import\n";
            else if (*kind == HotWebSource::Favorites)
                err << "tollbeam-cli: bookmarks import: there is no "
                    << QDir::toNativeSeparators(QDir(home).filePath(QStringLiteral("Favorites")))
                    << " folder; name the folder to import\n";
            else
                err << "tollbeam-cli: no browser profile found under "
                    << QDir::toNativeSeparators(home) << "; name the profile to import\n";
            return 2;
        }
        source = *usual;
    }
    // The import is stamped with the current time as a date serial.
    const double now = DateTimeToSerial(QDateTime::currentDateTime());
    const qint32 next = 0; // a new collection numbers its folders from 1
    HotWebImportResult r = ImportHotWebSource(*kind, source, next, now);
    switch (r.Status) {
    // A non-empty Notice is only reported on stderr. The collection is still saved and the status
    // can still be 0.
    case HotWebImport::Imported:
        // What was left out or cut is said; the import itself went through.
        if (!r.Notice.isEmpty())
            err << "tollbeam-cli: " << r.Notice << "\n";
        break;
    // A missing source uses the same wording as LoadBookmarks, with the path as resolved,
    // including a usual path that was found.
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
    // --output is required for import, so the new collection always has a destination: a file, or
    // standard output for "-".
    return SaveCollection(r.Collection, line.Value(QStringLiteral("output")), out, err);
}

int RunExport(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    HotWebCollection c;
    if (!LoadBookmarks(c, line.Argument(0), err))
        return 2;
    // The --netscape flag is declared but never read, because HTML is the only export format.
    return EmitOutput(EncodeNetscapeFile(c), line.Value(QStringLiteral("output")), out, err);
}

int RunCapture(const CommandLine &line, const CliOptions &, QTextStream &out, QTextStream &err)
{
    // The --browser option is a Choice over the CliName of each KnownBrowser. Parse keeps the
    // value in its declared spelling, so the exact comparison below finds its browser.
    std::optional<BrowserIndex> only;
    BrowserBridge::Config config;
    config.Home = QDir::homePath();
    if (const auto browser = line.Given(QStringLiteral("browser"))) {
        for (const KnownBrowser &b : KnownBrowsers()) {
            if (*browser == QLatin1String(b.CliName))
                only = b.Index;
        }
    }
    // One --port sets both the Chromium and the Opera port. The parser limits it to 1..65535, so
    // the quint16 cast never wraps.
    if (line.IsSet(QStringLiteral("port")))
        config.ChromiumPort = config.OperaPort = quint16(line.Number(QStringLiteral("port")));
    BrowserBridge bridge(config);
    BrowserAnswer answer;
    QStringList why;
    // Browsers are skipped unless they match --browser. The loop stops at the first non-empty
    // Reply, and each non-empty Why from the browsers asked before it is kept for the failure
    // message.
    for (const KnownBrowser &b : KnownBrowsers()) {
        // Asked in their order; the first that answers gives the page.
        if (only && *only != b.Index)
            continue;
        answer = QueryBrowserNow(bridge, b.Index);
        if (!answer.Reply.isEmpty()) {
            // A reply taken from a session file is used, but a notice about it is printed on
            // stderr.
            if (answer.FromSessionFile)
                err << "tollbeam-cli: " << SessionFileNotice(b.Index) << '\n';
            break;
        }
        if (!answer.Why.isEmpty())
            why << answer.Why;
    }
    // When no browser answered, answer is the last one asked, or default-constructed if none was
    // asked. Its Reply is then empty, so an empty Url covers both a missing reply and a reply
    // without an address.
    const BrowserPage page = SplitBrowserReply(answer.Reply);
    if (page.Url.isEmpty()) {
        for (const QString &w : std::as_const(why))
            err << "tollbeam-cli: " << w << '\n';
        err << "tollbeam-cli: no browser answered (Firefox shows its page through its session "
               "store; Chromium and Opera only when started with --remote-debugging-port)\n";
        // Status 1, not 2, keeps "no browser answered" apart from a malformed command line.
        return 1;
    }
    // One line on stdout: the address, a tab, then the title.
    out << page.Url << '\t' << page.Title << '\n';
    return 0;
}

} // namespace

// Each entry lists, in order, the name, summary, positional arguments, options, Run function and
// details text. The kind flags come first in importOptions, followed by the required --output.
QList<CommandDeclaration> BookmarkCommands()
{
    using namespace CliDecl;
    const ArgumentDeclaration file = Argument(QStringLiteral("FILE.hwb"), ValueKind::File);
    QList<OptionDeclaration> importOptions;
    for (const ImportKind &k : ImportKinds)
        importOptions << Flag(QLatin1String(k.Switch), QLatin1String(k.Description));
    OptionDeclaration importOutput = Output(QStringLiteral("the bookmark file"));
    // Both import and resave require --output. The copy below inherits Required and the "the
    // bookmark file" wording.
    importOutput.Required = true;
    importOptions << importOutput;
    OptionDeclaration resaveOutput = importOutput;
    QStringList browsers;
    // The KnownBrowsers CLI names are the only values --browser accepts.
    for (const KnownBrowser &b : KnownBrowsers())
        browsers << QLatin1String(b.CliName);
    return {
        {QStringLiteral("bookmarks dump"),
         QStringLiteral("Print a bookmark file as JSON."),
         {file},
         {Format({QStringLiteral("json")})},
         RunDump,
         {}},
        {QStringLiteral("bookmarks resave"),
         QStringLiteral("Load and save a bookmark file as the manager does."),
         {file},
         {resaveOutput},
         RunResave,
         {}},
        {QStringLiteral("bookmarks find"),
         QStringLiteral("Bookmarks whose name, address or description hold TEXT."),
         {file, Argument(QStringLiteral("TEXT"))},
         {Format({QStringLiteral("text"), QStringLiteral("json")})},
         RunFind,
         QStringLiteral("One line per bookmark: folder path, name and address, separated by "
                        "tabs.")},
        {QStringLiteral("bookmarks import"),
         QStringLiteral("A browser's bookmarks as a new bookmark file (SRC: a file, a folder or "
                        "a profile folder; a profile or Favorites folder may be left out)."),
         {OptionalArgument(QStringLiteral("SRC"), ValueKind::File)},
         importOptions,
         RunImport,
         QStringLiteral("Without SRC, --firefox and --chromium read the default profile and "
                        "--folder reads ~/Favorites; when there is none the command stops with "
                        "status 2.")},
        {QStringLiteral("bookmarks export"),
         QStringLiteral("A bookmark file as HTML that browsers import."),
         {file},
         {Flag(QStringLiteral("netscape"),
               QStringLiteral("As an HTML bookmark file (the only format; may be left out).")),
          Output(QStringLiteral("the HTML file"))},
         RunExport,
         {}},
        {QStringLiteral("bookmarks capture"),
         QStringLiteral("The page a running browser shows (url<TAB>title)."),
         {},
         {Choice({QStringLiteral("browser")}, QStringLiteral("Ask only this browser."), browsers),
          Number({QStringLiteral("port")},
                 QStringLiteral("The browser's remote debugging port on 127.0.0.1."),
                 QStringLiteral("n"), 1, 65535)},
         RunCapture,
         QStringLiteral("Exit status 1 when no browser answers.")},
    };
}
