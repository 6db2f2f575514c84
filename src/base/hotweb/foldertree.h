#pragma once

#include <QList>

#include <functional>

// The folder tree of a bookmark collection. Each node holds the table
// position of its folder record; the tree, not the table order, decides how
// folders are shown and in which order they are saved. Node ids stay valid
// until the tree is cleared; a removed node is dead and in no child list.
class FolderTree
{
public:
    struct Node
    {
        int Position = -1;
        int Parent = -1; // -1 for a top-level node
        QList<int> Children;
        bool Alive = true;
    };

    void Clear();
    // Adds a node as the last child of `parent` (-1: top level); returns its id.
    int Add(int parent, int position);
    // Removes the node and everything below it.
    void Remove(int node);
    // Makes `node` the last child of `parent` (-1: top level). Refused (false)
    // when `parent` is the node itself or lies below it.
    bool Move(int node, int parent);

    bool IsAlive(int node) const;
    const Node &At(int node) const { return m_nodes[node]; }
    int PositionOf(int node) const { return m_nodes[node].Position; }
    int ParentOf(int node) const { return m_nodes[node].Parent; }
    // The children of `node`, or the top-level nodes for -1.
    const QList<int> &ChildrenOf(int node) const;
    // The node's index among its parent's children.
    int RowOf(int node) const;
    // 0 for a top-level node.
    int Depth(int node) const;
    // True when `node` is `ancestor` or lies below it.
    bool IsWithin(int node, int ancestor) const;
    // Living nodes.
    int Count() const { return m_alive; }
    // Every living node: a node, then its first child with all below it, then
    // its next child, and so on.
    QList<int> PreOrder() const;
    // Sorts the children of every node (and the top level) separately; the
    // sort is stable.
    void SortAll(const std::function<bool(int, int)> &less);

private:
    QList<int> &SiblingsOf(int node);
    void AppendPreOrder(int node, QList<int> &out) const;

    QList<Node> m_nodes;
    QList<int> m_roots;
    int m_alive = 0;
};
