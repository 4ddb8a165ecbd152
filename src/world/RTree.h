// A Guttman R-tree with quadratic split over two-dimensional integer
// rectangles, the spatial index of the collision broad phase. The tree owns
// its nodes (taken from a pool of fixed-size blocks that is freed only with
// the tree); the data in its leaves belongs to the caller.
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/MemoryManager.h"

class CInstance;

template <class DATATYPE, class ELEMTYPE, class ELEMTYPEREAL, int MAXNODES, int MINNODES>
class RTree {
    static_assert(MINNODES > 0 && MINNODES <= MAXNODES / 2, "a split must be able to fill both halves");

public:
    // Edges inclusive.
    struct Rect {
        ELEMTYPE min_x, min_y, max_x, max_y;
    };
    struct Node;
    struct Branch {
        Rect rect;
        Node* child;     // internal levels
        DATATYPE data;   // leaves
    };
    struct Node {
        int count;
        int level;  // 0 leaf, higher towards the root, -1 fresh from the pool
        Branch branch[MAXNODES];
    };
    // Answers false to stop the whole search.
    using Callback = bool (*)(DATATYPE data, void* context);

    explicit RTree(int poolBlockSize = 1024) : m_BlockSize(poolBlockSize > 0 ? poolBlockSize : 1)
    {
        m_Root = TakeNode();
        m_Root->level = 0;
    }
    virtual ~RTree()
    {
        for (Node* block : m_Blocks) MemoryManager_Free(block);
    }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    void Insert(const Rect& rect, const DATATYPE& data)
    {
        Branch branch{rect, nullptr, data};
        InsertAtLevel(branch, 0);
    }

    // True when the data was not found under the rectangle; then nothing changed.
    bool Remove(const Rect& rect, const DATATYPE& data)
    {
        std::vector<Node*> cut;
        if (RemoveRec(rect, data, m_Root, cut)) return true;
        // Nodes left with too few branches give them back to the tree at their
        // own level, the last node cut first.
        for (auto it = cut.rbegin(); it != cut.rend(); ++it) {
            Node* reinsert = *it;
            for (int i = 0; i < reinsert->count; ++i) InsertAtLevel(reinsert->branch[i], reinsert->level);
            ReturnNode(reinsert);
        }
        if (m_Root->level > 0 && m_Root->count == 1) {
            Node* child = m_Root->branch[0].child;
            ReturnNode(m_Root);
            m_Root = child;
        }
        return false;
    }

    // Calls back for every leaf entry whose rectangle overlaps the query;
    // returns the number of entries found (the one that stopped the search
    // included).
    int Search(const Rect& rect, Callback callback, void* context) const
    {
        int hits = 0;
        SearchRec(m_Root, rect, callback, context, hits);
        return hits;
    }

    // The smallest rectangle holding every branch of the node.
    static Rect NodeCover(const Node* node)
    {
        Rect cover = node->branch[0].rect;
        for (int i = 1; i < node->count; ++i) cover = Combine(cover, node->branch[i].rect);
        return cover;
    }
    Rect RootCover() const { return m_Root->count > 0 ? NodeCover(m_Root) : Rect{0, 0, 0, 0}; }
    const Node* Root() const { return m_Root; }

    static bool Overlap(const Rect& a, const Rect& b)
    {
        return a.max_x >= b.min_x && b.max_x >= a.min_x && a.max_y >= b.min_y && b.max_y >= a.min_y;
    }

private:
    static Rect Combine(const Rect& a, const Rect& b)
    {
        return Rect{a.min_x < b.min_x ? a.min_x : b.min_x, a.min_y < b.min_y ? a.min_y : b.min_y,
                    a.max_x > b.max_x ? a.max_x : b.max_x, a.max_y > b.max_y ? a.max_y : b.max_y};
    }
    // Taken in the real type before subtracting: a box from one end of the
    // integer range to the other spans more than the range holds.
    static ELEMTYPEREAL Area(const Rect& r)
    {
        return (ELEMTYPEREAL(r.max_x) - ELEMTYPEREAL(r.min_x)) * (ELEMTYPEREAL(r.max_y) - ELEMTYPEREAL(r.min_y));
    }

    Node* TakeNode()
    {
        Node* node;
        if (m_FreeList) {
            node = m_FreeList;
            m_FreeList = node->branch[0].child;
        } else {
            if (m_Blocks.empty() || m_NextUnused == m_BlockSize) {
                m_Blocks.push_back(static_cast<Node*>(MEMORY_ALLOC(sizeof(Node) * size_t(m_BlockSize))));
                m_NextUnused = 0;
            }
            node = m_Blocks.back() + m_NextUnused++;
        }
        node->count = 0;
        node->level = -1;
        return node;
    }
    // The free list is threaded through the first branch's child pointer.
    void ReturnNode(Node* node)
    {
        node->count = 0;
        node->level = -1;
        node->branch[0].child = m_FreeList;
        m_FreeList = node;
    }

    void InsertAtLevel(const Branch& branch, int level)
    {
        Node* sibling = nullptr;
        if (InsertRec(branch, m_Root, sibling, level)) {
            Node* root = TakeNode();
            root->level = m_Root->level + 1;
            root->branch[0] = Branch{NodeCover(m_Root), m_Root, DATATYPE{}};
            root->branch[1] = Branch{NodeCover(sibling), sibling, DATATYPE{}};
            root->count = 2;
            m_Root = root;
        }
    }

    // True when the node split; the new sibling is returned through `sibling`.
    bool InsertRec(const Branch& branch, Node* node, Node*& sibling, int level)
    {
        if (node->level > level) {
            int i = PickBranch(branch.rect, node);
            Node* childSibling = nullptr;
            if (!InsertRec(branch, node->branch[i].child, childSibling, level)) {
                node->branch[i].rect = Combine(branch.rect, node->branch[i].rect);
                return false;
            }
            node->branch[i].rect = NodeCover(node->branch[i].child);
            return AddBranch(Branch{NodeCover(childSibling), childSibling, DATATYPE{}}, node, sibling);
        }
        return AddBranch(branch, node, sibling);
    }

    bool AddBranch(const Branch& branch, Node* node, Node*& sibling)
    {
        if (node->count < MAXNODES) {
            node->branch[node->count++] = branch;
            return false;
        }
        Split(node, branch, sibling);
        return true;
    }

    // Least enlargement, then the smaller area, then the first.
    static int PickBranch(const Rect& rect, const Node* node)
    {
        int best = 0;
        ELEMTYPEREAL bestIncrease = 0, bestArea = 0;
        for (int i = 0; i < node->count; ++i) {
            ELEMTYPEREAL area = Area(node->branch[i].rect);
            ELEMTYPEREAL increase = Area(Combine(rect, node->branch[i].rect)) - area;
            if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
                best = i;
                bestIncrease = increase;
                bestArea = area;
            }
        }
        return best;
    }

    static constexpr int kTotal = MAXNODES + 1;

    void Split(Node* node, const Branch& extra, Node*& sibling)
    {
        Branch branches[kTotal];
        for (int i = 0; i < MAXNODES; ++i) branches[i] = node->branch[i];
        branches[MAXNODES] = extra;

        ELEMTYPEREAL area[kTotal];
        for (int i = 0; i < kTotal; ++i) area[i] = Area(branches[i].rect);

        int group[kTotal];
        for (int& g : group) g = -1;
        int count[2] = {0, 0};
        Rect cover[2];
        ELEMTYPEREAL coverArea[2];
        auto assign = [&](int index, int g) {
            group[index] = g;
            cover[g] = count[g] == 0 ? branches[index].rect : Combine(cover[g], branches[index].rect);
            coverArea[g] = Area(cover[g]);
            ++count[g];
        };

        int seed0 = 0, seed1 = 1;
        ELEMTYPEREAL worst = 0;
        for (int i = 0; i < kTotal - 1; ++i)
            for (int j = i + 1; j < kTotal; ++j) {
                ELEMTYPEREAL waste = Area(Combine(branches[i].rect, branches[j].rect)) - area[i] - area[j];
                if ((i == 0 && j == 1) || waste > worst) {
                    worst = waste;
                    seed0 = i;
                    seed1 = j;
                }
            }
        assign(seed0, 0);
        assign(seed1, 1);

        const int limit = kTotal - MINNODES;
        while (count[0] + count[1] < kTotal && count[0] < limit && count[1] < limit) {
            ELEMTYPEREAL biggest = -1;
            int chosen = -1, chosenGroup = 0;
            for (int i = 0; i < kTotal; ++i) {
                if (group[i] >= 0) continue;
                ELEMTYPEREAL growth0 = Area(Combine(branches[i].rect, cover[0])) - coverArea[0];
                ELEMTYPEREAL growth1 = Area(Combine(branches[i].rect, cover[1])) - coverArea[1];
                ELEMTYPEREAL diff = growth1 - growth0;
                int preferred = diff >= 0 ? 0 : 1;
                if (diff < 0) diff = -diff;
                if (diff > biggest || (diff == biggest && count[preferred] < count[chosenGroup])) {
                    biggest = diff;
                    chosen = i;
                    chosenGroup = preferred;
                }
            }
            assign(chosen, chosenGroup);
        }
        if (count[0] + count[1] < kTotal) {
            int rest = count[0] >= limit ? 1 : 0;
            for (int i = 0; i < kTotal; ++i)
                if (group[i] < 0) assign(i, rest);
        }

        sibling = TakeNode();
        sibling->level = node->level;
        node->count = 0;
        for (int i = 0; i < kTotal; ++i) {
            Node* target = group[i] == 0 ? node : sibling;
            target->branch[target->count++] = branches[i];
        }
    }

    static void Disconnect(Node* node, int index)
    {
        node->branch[index] = node->branch[node->count - 1];
        --node->count;
    }

    // True when not found below this node.
    bool RemoveRec(const Rect& rect, const DATATYPE& data, Node* node, std::vector<Node*>& cut)
    {
        if (node->level > 0) {
            for (int i = 0; i < node->count; ++i) {
                if (!Overlap(rect, node->branch[i].rect)) continue;
                Node* child = node->branch[i].child;
                if (!RemoveRec(rect, data, child, cut)) {
                    if (child->count >= MINNODES) {
                        node->branch[i].rect = NodeCover(child);
                    } else {
                        cut.push_back(child);
                        Disconnect(node, i);
                    }
                    return false;
                }
            }
            return true;
        }
        for (int i = 0; i < node->count; ++i)
            if (node->branch[i].data == data) {
                Disconnect(node, i);
                return false;
            }
        return true;
    }

    // False when the callback stopped the search.
    static bool SearchRec(const Node* node, const Rect& rect, Callback callback, void* context, int& hits)
    {
        for (int i = 0; i < node->count; ++i) {
            if (!Overlap(node->branch[i].rect, rect)) continue;
            if (node->level > 0) {
                if (!SearchRec(node->branch[i].child, rect, callback, context, hits)) return false;
            } else {
                ++hits;
                if (!callback(node->branch[i].data, context)) return false;
            }
        }
        return true;
    }

    int m_BlockSize;
    std::vector<Node*> m_Blocks;
    int m_NextUnused = 0;
    Node* m_FreeList = nullptr;
    Node* m_Root = nullptr;
};

using InstanceRTree = RTree<CInstance*, int, float, 6, 2>;

// The number of instances whose box overlaps the query (edges included),
// each passed to the callback until it answers false.
template <class Tree>
int RTree_Search(const Tree* tree, int minX, int minY, int maxX, int maxY,
                 typename Tree::Callback callback, void* context)
{
    return tree->Search(typename Tree::Rect{minX, minY, maxX, maxY}, callback, context);
}
