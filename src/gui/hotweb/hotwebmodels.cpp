/*
 * Presents the collection to Qt's item views: FolderTreeModel maps the folder tree to a one-column
 * tree, and BookmarkGridModel maps the collection's listing to a table. Both read the collection
 * directly on every call and keep no copy, so after the collection's tables change the owner must
 * call Reset, or Repaint when only the look changes. The tree model never changes the collection
 * itself. Renames and drops become signals emitted through queued calls, after the view has
 * finished, and the receiver does the work. Each tree item carries its folder's node number as its
 * internal id.
 */
#include "gui/hotweb/hotwebmodels.h"

#include "base/hotweb/hotwebcollection.h"
#include "gui/hotweb/hotwebicons.h"

#include <QColor>
#include <QFont>
#include <QMimeData>

FolderTreeModel::FolderTreeModel(HotWebCollection &collection, QObject *parent)
    : QAbstractItemModel(parent), m_c(collection)
{
}

QModelIndex FolderTreeModel::IndexOf(int node) const
{
    // A node that is no longer alive yields the invalid index, which views treat as the root.
    if (!m_c.Tree.IsAlive(node))
        return {};
    return createIndex(m_c.Tree.RowOf(node), 0, quintptr(node));
}

int FolderTreeModel::NodeOf(const QModelIndex &index)
{
    // -1 stands for the root; index() and rowCount() pass it to ChildrenOf to get the top-level
    // folders.
    return index.isValid() ? int(index.internalId()) : -1;
}

void FolderTreeModel::Reset()
{
    beginResetModel();
    // Removes expanded nodes that are no longer alive, so the set names only folders still in the
    // tree. This runs inside the reset, so views rebuild against the pruned set.
    QSet<int> alive;
    for (int node : std::as_const(Expanded)) {
        if (m_c.Tree.IsAlive(node))
            alive.insert(node);
    }
    Expanded = alive;
    endResetModel();
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const QList<int> &children = m_c.Tree.ChildrenOf(NodeOf(parent));
    if (column != 0 || row < 0 || row >= children.size())
        return {};
    return createIndex(row, 0, quintptr(children[row]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const int node = NodeOf(child);
    if (!m_c.Tree.IsAlive(node))
        return {};
    // A top-level folder's parent is not alive, so IndexOf turns it into the invalid root index.
    return IndexOf(m_c.Tree.ParentOf(node));
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    // A stale index of a deleted folder reports no children instead of reading a dead node's list.
    if (parent.isValid() && !m_c.Tree.IsAlive(NodeOf(parent)))
        return 0;
    return int(m_c.Tree.ChildrenOf(NodeOf(parent)).size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const int node = NodeOf(index);
    if (!m_c.Tree.IsAlive(node))
        return {};
    // Nodes are not positions: PositionOf maps the node to its record in Folders.
    const rhotwebfolder &f = m_c.Folders[m_c.Tree.PositionOf(node)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return HotWebText(f.Name);
    case Qt::DecorationRole:
        // The open picture follows the Expanded set, not the view's own state, so expanding or
        // collapsing has to update Expanded to change the picture.
        return FolderImage(f.Icon, Expanded.contains(node));
    default:
        return {};
    }
}

bool FolderTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // Renaming re-sorts the tree: done once the editor has closed.
    QMetaObject::invokeMethod(
        this,
        [this, node = NodeOf(index), name = value.toString()] {
            Q_EMIT RenameRequested(node, name);
        },
        Qt::QueuedConnection);
    // True is returned before the rename is made; the view shows the new name only once the
    // collection has changed and the model is reset.
    return true;
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

Qt::DropActions FolderTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList FolderTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(FolderNodeMime), QString::fromLatin1(BookmarkRowsMime)};
}

QMimeData *FolderTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // Only the first index's node is carried, as its number in decimal text.
    data->setData(QString::fromLatin1(FolderNodeMime), QByteArray::number(NodeOf(indexes.first())));
    return data;
}

bool FolderTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                      const QModelIndex &parent) const
{
    // Only onto a folder, never beside one, and never onto the focused one.
    const int target = NodeOf(parent);
    // Row -1 with a valid parent means a drop onto an item; any other row means a drop between
    // items, which is refused.
    if (row != -1 || !m_c.Tree.IsAlive(target) || (DropsAllowed && !DropsAllowed()))
        return false;
    if (FocusedNode && target == FocusedNode())
        return false;
    if (data->hasFormat(QString::fromLatin1(FolderNodeMime))) {
        const int node = data->data(QString::fromLatin1(FolderNodeMime)).toInt();
        // Refuses a folder dropped inside its own subtree, and a dragged node that has since died.
        return m_c.Tree.IsAlive(node) && !m_c.Tree.IsWithin(target, node);
    }
    // Bookmark rows are accepted by format alone; their payload is not read here.
    return data->hasFormat(QString::fromLatin1(BookmarkRowsMime));
}

bool FolderTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                   int column, const QModelIndex &parent)
{
    // Checked again here so a drop that breaks the rules never emits a signal.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const int target = NodeOf(parent);
    const bool folder = data->hasFormat(QString::fromLatin1(FolderNodeMime));
    // The folder flag and node are read now, while the mime data still exists, and are copied into
    // the queued call.
    const int node = folder ? data->data(QString::fromLatin1(FolderNodeMime)).toInt() : -1;
    // The tree changes shape: done after the view has finished the drop.
    QMetaObject::invokeMethod(
        this,
        [this, folder, node, target] {
            if (folder)
                Q_EMIT FolderDropped(node, target);
            else
                Q_EMIT BookmarksDropped(target);
        },
        Qt::QueuedConnection);
    // Nothing is removed from the source: the move is made on the tables.
    return false;
}

BookmarkGridModel::BookmarkGridModel(HotWebCollection &collection, QObject *parent)
    : QAbstractTableModel(parent), m_c(collection)
{
}

void BookmarkGridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void BookmarkGridModel::Repaint()
{
    // An empty listing has no cells to announce, and index(-1, ...) would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // Headers are refreshed too, because the title of column 1 follows ShowUrl.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int BookmarkGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the root has rows, one per listing entry.
    return parent.isValid() ? 0 : int(m_c.BookmarkListing.size());
}

int BookmarkGridModel::columnCount(const QModelIndex &parent) const
{
    // The rating column is the third one and is dropped entirely when ShowRating is off. Because
    // the column count changes, switching it needs Reset rather than Repaint.
    return parent.isValid() ? 0 : (ShowRating ? 3 : 2);
}

QVariant BookmarkGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_c.BookmarkListing.size())
        return {};
    // Each listing entry points into Bookmarks by position and carries the row's selection mark.
    const ListingEntry &entry = m_c.BookmarkListing[index.row()];
    const rhotweb &b = m_c.Bookmarks[entry.Position];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 1)
            return HotWebText(ShowUrl ? b.Url : b.Name);
        if (index.column() == 2)
            return QString::number(b.Rating) + u'%';
        return {};
    case Qt::DecorationRole:
        // The Go button is shown pressed on selected rows.
        if (index.column() == 0)
            return GoImage(entry.Selected);
        if (index.column() == 1)
            return MarkerImage(b.MarkerIcon);
        return {};
    case Qt::BackgroundRole:
        if (entry.Selected)
            return QColor(255, 255, 196);
        return {};
    case Qt::FontRole:
        // A row is bold when the search text occurs, case-sensitively, in either its name or its
        // address, whichever one the column shows.
        if (!SearchText.isEmpty() &&
            (HotWebText(b.Name).contains(SearchText) || HotWebText(b.Url).contains(SearchText)))
            return Bold;
        return {};
    case Qt::ToolTipRole:
        // The tooltip appears only when HintsAsTips is set, while the status tip always carries
        // the address.
        return HintsAsTips ? HotWebText(b.Url) : QVariant();
    case Qt::StatusTipRole:
        return HotWebText(b.Url);
    case Qt::TextAlignmentRole:
        return index.column() == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant BookmarkGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Go");
    case 1:
        return ShowUrl ? tr("URL address") : tr("Website Name");
    case 2:
        return tr("Rated");
    default:
        return {};
    }
}
