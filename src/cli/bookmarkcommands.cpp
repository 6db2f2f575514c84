#include "cli/commands.h"

#include "base/hotweb/hotwebcollection.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

// Commands: bookmarks dump FILE.hwb | resave IN.hwb -o OUT.hwb | find FILE.hwb TEXT.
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
    err << "tollbeam-cli: bookmarks needs a subcommand: dump, resave or find\n";
    return 2;
}
