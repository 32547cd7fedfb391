/*
 * Tests the outline item on trees built in memory: how the root chooses its title, how setting the
 * root's info gives the nodes their paths and parents, and how the tree becomes a map from page to
 * item. Only the title cases parse PDF text; the other tests build their nodes directly.
 */
#include "application/outline/table_of_contents_item.h"

#include <gtest/gtest.h>

#include "outline_nodes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(TableOfContentsItemTest, RootTitleComesFromInfoThenFileName) {
    struct Case {
        const char* info;  // null: no Info dictionary
        std::optional<std::string> filename;
        std::string title;
    };
    // A Title that is a string wins even when trimming leaves it empty, so blanks alone do not
    // fall back to the file name. A missing or non-string Title does, and without a file name the
    // fixed text is used.
    const Case cases[] = {
        {"<< /Title ( \\t Annual Report \\n) >>", "report.pdf", "Annual Report"},
        {"<< /Title (   ) >>", "report.pdf", ""},
        {"<< /Title <FEFF0020004A00E4006E00200020> >>", std::nullopt, "J\xC3\xA4n"},
        {"<< /Author (someone) >>", "report.pdf", "report.pdf"},
        {"<< /Title /NotAString >>", "report.pdf", "report.pdf"},
        {nullptr, "report.pdf", "report.pdf"},
        {nullptr, std::nullopt, "NO_TITLE"},
        {"<< /Title 12 >>", std::nullopt, "NO_TITLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info ? c.info : "(no Info)");
        auto root = std::make_shared<TableOfContentsItem>();
        root->setRootInfo(c.info ? QPDFObjectHandle::parse(c.info) : QPDFObjectHandle::newNull(),
                          c.filename);
        EXPECT_EQ(root->title(), c.title);
    }
}

TEST(TableOfContentsItemTest, RootInfoGivesEveryNodeItsPathAndParent) {
    auto leaf = node("leaf", 4);
    auto middle = node("middle", 3, {node("m0", 0), leaf});
    auto root = node("", 0, {node("first", 1), middle});
    // Paths start at 0 for the root and add the child's index at each level, so the second child
    // of the second child has 0, 1, 1. The root's empty title becomes the file name, which the
    // description of its child then shows.
    root->setRootInfo(QPDFObjectHandle::newNull(), "f.pdf");

    EXPECT_EQ(root->treePath(), (TableOfContentsItem::TreePath{0}));
    EXPECT_EQ(root->children()[0]->treePath(), (TableOfContentsItem::TreePath{0, 0}));
    EXPECT_EQ(middle->treePath(), (TableOfContentsItem::TreePath{0, 1}));
    EXPECT_EQ(middle->children()[0]->treePath(), (TableOfContentsItem::TreePath{0, 1, 0}));
    EXPECT_EQ(leaf->treePath(), (TableOfContentsItem::TreePath{0, 1, 1}));
    EXPECT_EQ(leaf->parent(), middle);
    EXPECT_EQ(middle->parent(), root);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(middle->count(), 2u);
    EXPECT_EQ(middle->description(), "middle <parent: f.pdf, children: 2>");
}

TEST(TableOfContentsItemTest, PageMapKeepsTheFirstEntryInOutlineOrder) {
    auto parent = node("parent", 5, {node("child same page", 5), node("child", 6)});
    auto laterTwin = node("later twin", 6);
    // Items with page 0 stay out of the map. For page 6 the nested child comes before the later
    // twin in preorder and wins although it is deeper. The last page number does not fit in 32
    // bits, so a narrower key would lose it.
    auto root = node("root", 0, {node("nowhere", 0), parent, laterTwin, node("big", 1LL << 40)});

    const TableOfContentsItem::PageMap map = root->pageMap();
    std::vector<std::pair<long long, std::string>> entries;
    for (const auto& [page, item] : map) {
        entries.emplace_back(page, item->title());
    }
    EXPECT_EQ(entries, (std::vector<std::pair<long long, std::string>>{
                           {5, "parent"}, {6, "child"}, {1LL << 40, "big"}}));
    // The map must hold the very same item, not a copy with an equal title.
    EXPECT_EQ(map.at(5), parent);
}

}  // namespace
