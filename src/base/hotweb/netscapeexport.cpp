/*
 * Writes a collection as a Netscape bookmark file in one pass over the folder tree in pre-order.
 * It counts the nested <DL> lists still open, so a folder's list is closed only when a folder
 * outside it comes next. Bookmarks are grouped by folder identifier up front and written under
 * their folder's heading, escaped so that markup characters and control bytes are never read as
 * tags.
 */
#include "base/hotweb/netscapeexport.h"

#include "base/core/filewrite.h"
#include "base/hotweb/bookmarkdates.h"

#include <QHash>

#include <algorithm>

namespace {

// The named references browsers write themselves (their importers decode
// these, not always numeric ones); a control character as a numeric one.
void AppendEscaped(QByteArray &out, const QByteArray &text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out.append("&amp;", 5);
            break;
        case '<':
            out.append("&lt;", 4);
            break;
        case '>':
            out.append("&gt;", 4);
            break;
        case '"':
            out.append("&quot;", 6);
            break;
        default:
            // Bytes below 0x20 become decimal references, e.g. a tab (9) becomes "&#9;". Bytes
            // from 0x80 up pass through unchanged.
            if (quint8(c) < 0x20) {
                out.append("&#", 2);
                out.append(QByteArray::number(quint8(c)));
                out.append(';');
            } else {
                out.append(c);
            }
        }
    }
}

// Texts stored in another encoding than UTF-8 are written as UTF-8.
void AppendText(QByteArray &out, const QByteArray &stored)
{
    // Only text holding a byte at or above 0x80 goes through HotWebText; pure ASCII is escaped as
    // stored.
    const bool ascii =
        std::all_of(stored.cbegin(), stored.cend(), [](char c) { return quint8(c) < 0x80; });
    AppendEscaped(out, ascii ? stored : HotWebText(stored).toUtf8());
}

} // namespace

QByteArray EncodeNetscapeFile(const HotWebCollection &c)
{
    // Indices are grouped per FolderId in one pass, each list in table order, so a folder's
    // bookmarks are found without rescanning the table.
    QHash<qint32, QList<int>> byFolder;
    for (int i = 0; i < c.Bookmarks.size(); ++i)
        byFolder[c.Bookmarks[i].FolderId].append(i);

    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n"
                     "<H1>Bookmarks</H1>\n"
                     "<DL><p>\n";
    out.reserve(c.Bookmarks.size() * 96 + c.Folders.size() * 64 + out.size());
    int depth = 0; // lists open inside the file's own
    UnixDates times;
    // Level 0 is indented four spaces because every folder sits inside the file's own top <DL>.
    const auto indent = [&out](int level) { out.append(QByteArray(4 * (level + 1), ' ')); };
    // Closes open lists until `level` remain: with depth 3, closeTo(1) writes two "</DL><p>"
    // lines, indented 12 then 8 spaces.
    const auto closeTo = [&](int level) {
        for (; depth > level; --depth) {
            indent(depth - 1);
            out.append("</DL><p>\n");
        }
    };
    const auto bookmarks = [&](qint32 folderId) {
        const auto listed = byFolder.constFind(folderId);
        if (listed == byFolder.cend())
            return;
        for (int i : *listed) {
            const rhotweb &b = c.Bookmarks[i];
            indent(depth);
            out.append("<DT><A HREF=\"");
            AppendText(out, b.Url);
            out.append('"');
            if (const auto added = times.SecondsOf(b.Created))
                out.append(" ADD_DATE=\"" + QByteArray::number(*added) + '"');
            if (const auto visited = times.SecondsOf(b.LastVisited))
                out.append(" LAST_VISIT=\"" + QByteArray::number(*visited) + '"');
            out.append('>');
            AppendText(out, b.Name);
            out.append("</A>\n");
            if (!b.Description.isEmpty()) {
                indent(depth);
                out.append("<DD>");
                AppendText(out, b.Description);
                out.append('\n');
            }
        }
    };
    // A browser's own top folders go back as that browser writes them: the
    // menu's content outside every folder (one level up), the toolbar and
    // the other bookmarks as marked folders.
    bool inMenu = false;
    // Pre-order puts each folder before its children, so closing lists down to a folder's level
    // shuts exactly the lists of folders that do not contain it.
    for (int node : c.Tree.PreOrder()) {
        const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
        const int treeDepth = c.Tree.Depth(node);
        // Only top folders keep their Root; a nested folder marked as a browser root is written as
        // a plain folder.
        const BookmarkRoot root = treeDepth == 0 ? f.Root : BookmarkRoot::None;
        if (treeDepth == 0)
            inMenu = root == BookmarkRoot::Menu;
        // The menu folder gets no heading. Its bookmarks go into the file's own list once lists
        // left open by earlier folders are closed.
        if (root == BookmarkRoot::Menu) {
            closeTo(0);
            bookmarks(f.FolderId);
            continue;
        }
        // Descendants of the menu move up one level, e.g. a menu child at tree depth 1 is written
        // at level 0.
        const int level = treeDepth - (inMenu ? 1 : 0);
        closeTo(level);
        indent(level);
        out.append("<DT><H3");
        if (root == BookmarkRoot::Toolbar)
            out.append(" PERSONAL_TOOLBAR_FOLDER=\"true\"");
        else if (root == BookmarkRoot::Other)
            out.append(" UNFILED_BOOKMARKS_FOLDER=\"true\"");
        out.append('>');
        AppendText(out, f.Name);
        out.append("</H3>\n");
        indent(level);
        out.append("<DL><p>\n");
        // The folder's own list is now open, so its bookmarks and children go one level deeper.
        depth = level + 1;
        bookmarks(f.FolderId);
    }
    closeTo(0);
    out.append("</DL><p>\n");
    return out;
}

SaveResult ExportNetscapeFile(const HotWebCollection &c, const QString &path)
{
    return WriteFileWhole(path, EncodeNetscapeFile(c), false);
}
