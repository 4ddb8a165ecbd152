#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "world/RTree.h"

namespace {

using Tree = RTree<int, int, float, 6, 2>;
using Rect = Tree::Rect;

bool Collect(int data, void* context)
{
    static_cast<std::vector<int>*>(context)->push_back(data);
    return true;
}

std::vector<int> Find(const Tree& tree, Rect query)
{
    std::vector<int> found;
    int hits = RTree_Search(&tree, query.min_x, query.min_y, query.max_x, query.max_y, Collect, &found);
    EXPECT_EQ(hits, int(found.size()));
    std::sort(found.begin(), found.end());
    return found;
}

// Every node below the root holds at least 2 branches, levels step down by
// one, and every branch rectangle holds its child's cover.
void CheckNode(const Tree::Node* node, bool isRoot, int& entries)
{
    ASSERT_LE(node->count, 6);
    if (!isRoot) {
        ASSERT_GE(node->count, 2);
    }
    if (node->level == 0) {
        entries += node->count;
        return;
    }
    for (int i = 0; i < node->count; ++i) {
        const Tree::Node* child = node->branch[i].child;
        ASSERT_EQ(child->level, node->level - 1);
        Rect cover = Tree::NodeCover(child), r = node->branch[i].rect;
        ASSERT_TRUE(r.min_x <= cover.min_x && r.min_y <= cover.min_y && r.max_x >= cover.max_x &&
                    r.max_y >= cover.max_y);
        CheckNode(child, false, entries);
    }
}

int CheckTree(const Tree& tree)
{
    int entries = 0;
    CheckNode(tree.Root(), true, entries);
    return entries;
}

TEST(RTree, SplitOfTheRootLeaf)
{
    struct Case {
        const char* name;
        std::vector<Rect> rects;
        Rect cover0, cover1;  // the node that split keeps group 0
        int count0, count1;
    } cases[] = {
        // Two clusters: the seeds are the two rectangles furthest apart.
        {"clusters", {{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {100, 0, 101, 1}, {102, 0, 103, 1},
                      {104, 0, 105, 1}, {106, 0, 107, 1}},
         {0, 0, 5, 1}, {100, 0, 107, 1}, 3, 4},
        // One outlier: once group 0 holds 5, the rest fills group 1 up to the minimum.
        {"outlier", {{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {6, 0, 7, 1}, {8, 0, 9, 1},
                     {10, 0, 11, 1}, {500, 0, 501, 1}},
         {0, 0, 9, 1}, {10, 0, 501, 1}, 5, 2},
    };
    for (const Case& c : cases) {
        Tree tree(4);
        for (size_t i = 0; i < c.rects.size(); ++i) tree.Insert(c.rects[i], int(i));
        const Tree::Node* root = tree.Root();
        ASSERT_EQ(root->level, 1) << c.name;
        ASSERT_EQ(root->count, 2) << c.name;
        const Tree::Node* kept = root->branch[0].child;
        const Tree::Node* sibling = root->branch[1].child;
        EXPECT_EQ(kept->count, c.count0) << c.name;
        EXPECT_EQ(sibling->count, c.count1) << c.name;
        Rect k = Tree::NodeCover(kept), s = Tree::NodeCover(sibling);
        EXPECT_TRUE(k.min_x == c.cover0.min_x && k.max_x == c.cover0.max_x) << c.name << " kept " << k.min_x << ".." << k.max_x;
        EXPECT_TRUE(s.min_x == c.cover1.min_x && s.max_x == c.cover1.max_x) << c.name << " new " << s.min_x << ".." << s.max_x;
        EXPECT_EQ(CheckTree(tree), 7) << c.name;
    }
}

TEST(RTree, UnderfullLeafIsCutAndItsEntryReinserted)
{
    Tree tree(4);
    Rect rects[] = {{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {100, 0, 101, 1},
                    {102, 0, 103, 1}, {104, 0, 105, 1}, {106, 0, 107, 1}};
    for (int i = 0; i < 7; ++i) tree.Insert(rects[i], i);
    ASSERT_EQ(tree.Root()->level, 1);

    EXPECT_FALSE(tree.Remove(rects[0], 0));
    EXPECT_EQ(tree.Root()->level, 1);  // the left leaf still holds 2
    EXPECT_FALSE(tree.Remove(rects[1], 1));
    // The left leaf fell to 1 entry: cut, its entry joined the right leaf, and
    // the root left with one branch gave way to that leaf.
    EXPECT_EQ(tree.Root()->level, 0);
    EXPECT_EQ(tree.Root()->count, 5);
    EXPECT_EQ(Find(tree, {-1000, -1000, 1000, 1000}), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(Find(tree, rects[2]), (std::vector<int>{2}));
}

TEST(RTree, RemoveUnderAWrongRectangle)
{
    Tree tree(4);
    for (int i = 0; i < 10; ++i) tree.Insert({i * 10, 0, i * 10 + 5, 5}, i);
    // Not found where the caller looked: nothing changes, and the retry under
    // the root's cover finds it.
    EXPECT_TRUE(tree.Remove({500, 500, 600, 600}, 3));
    EXPECT_EQ(CheckTree(tree), 10);
    EXPECT_FALSE(tree.Remove(tree.RootCover(), 3));
    EXPECT_EQ(CheckTree(tree), 9);
    // Absent data is not found under either rectangle.
    EXPECT_TRUE(tree.Remove({30, 0, 35, 5}, 3));
    EXPECT_TRUE(tree.Remove(tree.RootCover(), 42));
    EXPECT_EQ(CheckTree(tree), 9);
}

TEST(RTree, SearchIncludesEdgesAndStopsWhenAsked)
{
    Tree tree;
    tree.Insert({0, 0, 10, 10}, 1);
    struct Case {
        Rect query;
        bool found;
    } cases[] = {
        {{10, 10, 20, 20}, true},   // shares one corner
        {{10, 0, 20, 10}, true},    // shares an edge
        {{11, 0, 20, 10}, false},
        {{0, -5, 10, -1}, false},
        {{3, 3, 4, 4}, true},       // inside
        {{-5, -5, 15, 15}, true},   // around
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(tree, c.query).size(), c.found ? 1u : 0u)
            << c.query.min_x << "," << c.query.min_y << " " << c.query.max_x << "," << c.query.max_y;

    Tree many;
    for (int i = 0; i < 40; ++i) many.Insert({i, i, i + 1, i + 1}, i);
    int calls = 0;
    auto stopAtThird = [](int, void* context) { return ++*static_cast<int*>(context) < 3; };
    EXPECT_EQ(RTree_Search(&many, 0, 0, 100, 100, stopAtThird, &calls), 3);
    EXPECT_EQ(calls, 3);
}

// Many inserts and removals against a plain list: the tree finds exactly what
// a brute-force scan finds, and keeps its shape throughout.
TEST(RTree, AgreesWithAScan)
{
    std::mt19937 random(7);
    auto coord = [&](int range) { return int(random() % unsigned(range)); };
    Tree tree(16);  // small blocks: the pool grows several times
    std::vector<Rect> rects;
    for (int i = 0; i < 600; ++i) {
        int x = coord(1000), y = coord(1000);
        rects.push_back({x, y, x + coord(40), y + coord(40)});
        tree.Insert(rects.back(), i);
    }
    std::set<int> live;
    for (int i = 0; i < 600; ++i) live.insert(i);
    for (int i = 0; i < 600; i += 2) {
        ASSERT_FALSE(tree.Remove(rects[size_t(i)], i)) << i;
        live.erase(i);
    }
    ASSERT_EQ(CheckTree(tree), int(live.size()));
    for (int q = 0; q < 200; ++q) {
        int x = coord(1000), y = coord(1000);
        Rect query{x, y, x + coord(120), y + coord(120)};
        std::vector<int> expected;
        for (int i : live)
            if (Tree::Overlap(rects[size_t(i)], query)) expected.push_back(i);
        ASSERT_EQ(Find(tree, query), expected) << "query " << q;
    }
    // Removed nodes are reused; inserting everything again keeps the shape.
    for (int i = 0; i < 600; i += 2) tree.Insert(rects[size_t(i)], i);
    EXPECT_EQ(CheckTree(tree), 600);
}

}  // namespace
