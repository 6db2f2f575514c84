/*
 * Keeps folders as nodes in one list indexed by id. Nodes are never erased, only marked dead, so
 * ids stay valid until Clear. Each node has a parent and an ordered child list, top-level nodes
 * sit in m_roots, and m_alive counts living nodes. Edits move ids between these lists; walks and
 * sorts only read them.
 */
#include "base/hotweb/foldertree.h"

#include <algorithm>

void FolderTree::Clear()
{
    m_nodes.clear();
    m_roots.clear();
    m_alive = 0;
}

int FolderTree::Add(int parent, int position)
{
    Node node;
    node.Position = position;
    // A dead or negative parent puts the node at the top level.
    node.Parent = IsAlive(parent) ? parent : -1;
    m_nodes.append(node);
    const int id = int(m_nodes.size()) - 1;
    SiblingsOf(id).append(id);
    ++m_alive;
    return id;
}

void FolderTree::Remove(int node)
{
    if (!IsAlive(node))
        return;
    // The node is first detached from its siblings. The loop then marks it and every descendant
    // dead without recursion, so m_alive drops by the size of the subtree.
    SiblingsOf(node).removeOne(node);
    QList<int> pending{node};
    while (!pending.isEmpty()) {
        Node &n = m_nodes[pending.takeLast()];
        pending.append(n.Children);
        n.Children.clear();
        n.Alive = false;
        --m_alive;
    }
}

bool FolderTree::Move(int node, int parent)
{
    // IsWithin(parent, node) refuses a move into the node itself or its own subtree, which would
    // cut the subtree off from the roots.
    if (!IsAlive(node) || (parent != -1 && (!IsAlive(parent) || IsWithin(parent, node))))
        return false;
    SiblingsOf(node).removeOne(node);
    m_nodes[node].Parent = parent;
    SiblingsOf(node).append(node);
    return true;
}

bool FolderTree::IsAlive(int node) const
{
    return node >= 0 && node < m_nodes.size() && m_nodes[node].Alive;
}

const QList<int> &FolderTree::ChildrenOf(int node) const
{
    return node < 0 ? m_roots : m_nodes[node].Children;
}

// Precondition: `node` is a valid index. The returned list is the one that holds the node.
QList<int> &FolderTree::SiblingsOf(int node)
{
    const int parent = m_nodes[node].Parent;
    return parent < 0 ? m_roots : m_nodes[parent].Children;
}

int FolderTree::RowOf(int node) const
{
    const int parent = m_nodes[node].Parent;
    return int(ChildrenOf(parent).indexOf(node));
}

int FolderTree::Depth(int node) const
{
    int depth = 0;
    for (int p = m_nodes[node].Parent; p >= 0; p = m_nodes[p].Parent)
        ++depth;
    return depth;
}

bool FolderTree::IsWithin(int node, int ancestor) const
{
    for (int n = node; n >= 0; n = m_nodes[n].Parent) {
        if (n == ancestor)
            return true;
    }
    return false;
}

QList<int> FolderTree::PreOrder() const
{
    QList<int> out;
    out.reserve(m_alive);
    for (int root : m_roots)
        AppendPreOrder(root, out);
    return out;
}

void FolderTree::AppendPreOrder(int node, QList<int> &out) const
{
    // Iterative, so a deep chain of folders cannot exhaust the stack.
    QList<int> pending{node};
    while (!pending.isEmpty()) {
        const int n = pending.takeLast();
        out.append(n);
        const QList<int> &children = m_nodes[n].Children;
        // Children are pushed last to first, so the first child is popped next and the output
        // follows display order.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.append(*it);
    }
}

void FolderTree::SortAll(const std::function<bool(int, int)> &less)
{
    std::stable_sort(m_roots.begin(), m_roots.end(), less);
    // Dead nodes have no children left and are skipped.
    for (Node &n : m_nodes) {
        if (n.Alive && n.Children.size() > 1)
            std::stable_sort(n.Children.begin(), n.Children.end(), less);
    }
}
