#include "base/hotweb/netscapeexport.h"

#include "base/core/dateserial.h"
#include "base/core/filewrite.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

void AppendEscaped(QByteArray &out, const QByteArray &text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out.append("&#38;", 5);
            break;
        case '<':
            out.append("&#60;", 5);
            break;
        case '>':
            out.append("&#62;", 5);
            break;
        case '"':
            out.append("&#34;", 5);
            break;
        case '\'':
            out.append("&#39;", 5);
            break;
        default:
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
    const bool ascii =
        std::all_of(stored.cbegin(), stored.cend(), [](char c) { return quint8(c) < 0x80; });
    AppendEscaped(out, ascii ? stored : HotWebText(stored).toUtf8());
}

// Seconds since 1970 of a serial date-time (local time); the offset of
// each day is looked up once.
class UnixTimes
{
public:
    QByteArray Of(double serial)
    {
        if (serial == 0 || !std::isfinite(serial) || std::fabs(serial) > 3e6)
            return {};
        const double day = std::floor(serial);
        auto midnight = m_days.constFind(qint64(day));
        if (midnight == m_days.cend()) {
            const QDateTime start = SerialToDateTime(day);
            if (!start.isValid())
                return {};
            midnight = m_days.insert(qint64(day), start.toSecsSinceEpoch());
        }
        return QByteArray::number(*midnight + qint64(std::llround((serial - day) * 86400.0)));
    }

private:
    QHash<qint64, qint64> m_days;
};

} // namespace

QByteArray EncodeNetscapeFile(const HotWebCollection &c)
{
    QHash<qint32, QList<int>> byFolder;
    for (int i = 0; i < c.Bookmarks.size(); ++i)
        byFolder[c.Bookmarks[i].FolderId].append(i);

    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n"
                     "<H1>Bookmarks</H1>\n"
                     "<DL><p>\n";
    out.reserve(c.Bookmarks.size() * 96 + c.Folders.size() * 64 + out.size());
    int depth = 0; // depth of the folder whose list is open
    UnixTimes times;
    const auto indent = [&out](int level) { out.append(QByteArray(4 * (level + 1), ' ')); };
    for (int node : c.Tree.PreOrder()) {
        const int level = c.Tree.Depth(node);
        for (; depth > level; --depth) {
            indent(depth - 1);
            out.append("</DL><p>\n");
        }
        const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
        indent(level);
        out.append("<DT><H3>");
        AppendText(out, f.Name);
        out.append("</H3>\n");
        indent(level);
        out.append("<DL><p>\n");
        depth = level + 1;
        const auto listed = byFolder.constFind(f.FolderId);
        if (listed == byFolder.cend())
            continue;
        for (int i : *listed) {
            const rhotweb &b = c.Bookmarks[i];
            indent(depth);
            out.append("<DT><A HREF=\"");
            AppendText(out, b.Url);
            out.append('"');
            if (const QByteArray added = times.Of(b.Created); !added.isEmpty())
                out.append(" ADD_DATE=\"" + added + '"');
            if (const QByteArray visited = times.Of(b.LastVisited); !visited.isEmpty())
                out.append(" LAST_VISIT=\"" + visited + '"');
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
    }
    for (; depth > 0; --depth) {
        indent(depth - 1);
        out.append("</DL><p>\n");
    }
    out.append("</DL><p>\n");
    return out;
}

SaveResult ExportNetscapeFile(const HotWebCollection &c, const QString &path)
{
    return WriteFileWhole(path, EncodeNetscapeFile(c), false);
}
