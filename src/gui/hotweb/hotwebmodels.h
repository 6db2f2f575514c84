#pragma once

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QFont>
#include <QSet>

#include <functional>

class HotWebCollection;

// What is dragged from the bookmark grid and between folders.
inline constexpr char BookmarkRowsMime[] = "application/x-tollbeam-bookmark-rows";
inline constexpr char FolderNodeMime[] = "application/x-tollbeam-folder-node";

// The collection's folder tree as an item model: one item per tree node, its
// internal id being the node. Names are edited in place (the change is
// handed on, not made here); drops onto a folder are handed on likewise.
class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit FolderTreeModel(HotWebCollection &collection, QObject *parent = nullptr);

    // Nodes shown open (their picture is the open folder).
    QSet<int> Expanded;
    // Whether a drop is allowed at all (not while a bookmark is edited), and
    // the node that has the focus (a drop onto it is refused).
    std::function<bool()> DropsAllowed;
    std::function<int()> FocusedNode;

    QModelIndex IndexOf(int node) const;
    static int NodeOf(const QModelIndex &index);
    void Reset();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

Q_SIGNALS:
    void RenameRequested(int node, const QString &name);
    void FolderDropped(int node, int target);
    void BookmarksDropped(int target);

private:
    HotWebCollection &m_c;
};

// The listing of the current folder: "Go", the name (or the address) with
// its marker icon, and the rating.
class BookmarkGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit BookmarkGridModel(HotWebCollection &collection, QObject *parent = nullptr);

    bool ShowUrl = false;
    bool ShowRating = true;
    bool HintsAsTips = false; // ShowHotWebHint: the address as a tooltip
    QString SearchText;
    // The grid's font in bold: rows matching the search text.
    QFont Bold;

    void Reset();
    void Repaint();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    HotWebCollection &m_c;
};
