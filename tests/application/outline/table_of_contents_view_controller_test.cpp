/*
 * Runs the outline controller and its tree view over one small fixed tree, checking what the model
 * shows, which entry a page maps to, and when a selection is announced. A Path is a chain of child
 * indexes from the top level down, so {0} is the root and {0, 2, 0} is C1. The fixture loads the
 * tree first and then collects announced pages in posted. Tests change the selection through the
 * view's own selection model, so the controller reacts as it would to a user, while moveToPage is
 * the programmatic route that must stay silent.
 */
#include "application/outline/table_of_contents_view_controller.h"

#include <gtest/gtest.h>

#include "outline_nodes.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QTreeView>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/qt_application.h"

namespace {

using Path = TableOfContentsItem::TreePath;

// root
//   A (3): A1 (5), A2 (3)
//   B (0)
//   C (10): C1 (12)
std::shared_ptr<TableOfContentsItem> sampleRoot() {
    auto root = node("", 0,
                     {node("A", 3, {node("A1", 5), node("A2", 3)}), node("B", 0),
                      node("C", 10, {node("C1", 12)})});
    // The label "Sample" that the model test expects for the root is the /Title of this
    // dictionary.
    root->setRootInfo(QPDFObjectHandle::parse("<< /Title (Sample) >>"), std::nullopt);
    return root;
}

class TableOfContentsViewControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        controller.setItems({sampleRoot()});
        token = center.addObserver(
            "TableOfContentsViewItemDidSelect", &controller, [this](const qm::Notification& n) {
                // any_cast needs the exact type: a page stored as int would throw here instead of
                // being converted.
                posted.push_back(std::any_cast<long long>(n.userInfo.at("page")));
            });
    }

    QModelIndex at(const Path& path) { return controller.model().indexForPath(path); }
    // A path replaces the whole selection with that one row and makes it current. No path clears
    // both the selection and the current index.
    void select(const std::optional<Path>& path) {
        QItemSelectionModel* selection = controller.outlineView()->selectionModel();
        if (path) {
            selection->setCurrentIndex(
                at(*path), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            selection->clear();
        }
    }
    std::vector<Path> selected() { return controller.selection(); }

    // Before any widget.
    QApplication& app = qm::test::ensureApplication();
    // Members are built in this order and destroyed in reverse, so the center exists before the
    // controller that takes it and outlives it.
    qm::NotificationCenter center;
    TableOfContentsViewController controller{center};
    qm::ObserverToken token;
    std::vector<long long> posted;
};

TEST_F(TableOfContentsViewControllerTest, ModelShowsTheTreeWithTheRootAsGroup) {
    TableOfContentsModel& model = controller.model();
    // Stays attached for the whole test, so the two resets at the end are checked as well; Fatal
    // aborts at the first inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(model.data(root).toString(), "Sample");
    EXPECT_TRUE(model.data(root, TableOfContentsModel::GroupRole).toBool());
    EXPECT_TRUE(model.data(root, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model.rowCount(root), 3);

    const QModelIndex c1 = at({0, 2, 0});
    EXPECT_EQ(model.data(c1).toString(), "C1");
    EXPECT_EQ(model.data(c1, TableOfContentsModel::PageRole).toLongLong(), 12);
    EXPECT_FALSE(model.data(c1, TableOfContentsModel::GroupRole).toBool());
    EXPECT_FALSE(model.data(c1, Qt::FontRole).isValid());
    EXPECT_EQ(c1.parent(), at({0, 2}));
    EXPECT_EQ(c1.parent().parent(), root);
    // The root's children are 0 to 2 and there is one top-level row, so both paths fall just past
    // the end and give an invalid index.
    EXPECT_FALSE(at({0, 3}).isValid());
    EXPECT_FALSE(at({1}).isValid());

    // A new tree resets the model in a way the tester accepts.
    controller.setItems({node("", 0, {node("only", 1)})});
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 1);
    controller.setItems({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(TableOfContentsViewControllerTest, PathForAPageStopsAtTheFirstCollapsedAncestor) {
    struct Case {
        long long page;
        Path rootOpen;   // after openRoot: only the root expanded
        Path aAlsoOpen;  // with A expanded as well
    };
    // The target is the entry with the greatest page not above the one asked, cut back to the last
    // row that is visible. Page 9 targets A1 (5): with A collapsed the result is A, {0, 0}, and
    // with A open it is {0, 0, 0}. Page 4 stays on A although A2 also has page 3, and page 12
    // stops at C because C is collapsed throughout.
    const Case cases[] = {
        {-1, {0}, {0}},         {0, {0}, {0}},
        {2, {0}, {0}},          {3, {0, 0}, {0, 0}},
        {4, {0, 0}, {0, 0}},    {5, {0, 0}, {0, 0, 0}},
        {9, {0, 0}, {0, 0, 0}}, {10, {0, 2}, {0, 2}},
        {12, {0, 2}, {0, 2}},   {1LL << 62, {0, 2}, {0, 2}},
    };
    // Nothing expanded: every entry hides under the root.
    for (const Case& c : cases) {
        EXPECT_EQ(controller.findExpanededPathTo(c.page), Path{0}) << c.page;
    }
    controller.openRoot();
    EXPECT_TRUE(controller.outlineView()->isExpanded(at({0})));
    // openRoot opens one level only; the rootOpen column depends on A and C staying closed.
    EXPECT_FALSE(controller.outlineView()->isExpanded(at({0, 0})));
    for (const Case& c : cases) {
        EXPECT_EQ(controller.findExpanededPathTo(c.page), c.rootOpen) << c.page;
    }
    controller.outlineView()->expand(at({0, 0}));
    for (const Case& c : cases) {
        EXPECT_EQ(controller.findExpanededPathTo(c.page), c.aAlsoOpen) << c.page;
    }
    // Following never expands anything.
    controller.moveToPage(12, 0);
    // C1 (12) lies under the collapsed C, so the move has to settle for C itself.
    EXPECT_FALSE(controller.outlineView()->isExpanded(at({0, 2})));
}

TEST_F(TableOfContentsViewControllerTest, MoveToPageFollowsUnlessTheSelectionShowsEitherPage) {
    struct Case {
        std::optional<Path> before;
        long long page;
        long long secondary;
        Path after;
    };
    // The selection stays when its entry's page equals either page shown. With A (3) selected,
    // pages 2 and 3 keep A, while following page 2 would have chosen the root. A secondary of 0
    // means no second page, so B, whose page is 0, does not match it and page 3 moves on to A.
    const Case cases[] = {
        {std::nullopt, 5, 0, {0, 0}},  // no selection matches nothing
        {std::nullopt, 1, 0, {0}},    {Path{0, 0}, 3, 0, {0, 0}},
        {Path{0, 0}, 2, 3, {0, 0}},  // spread: the second page is shown too
        {Path{0, 2}, 11, 10, {0, 2}}, {Path{0, 0}, 10, 11, {0, 2}},
        {Path{0, 1}, 3, 0, {0, 0}},  // single page: an entry without a page still follows
        {Path{0}, 12, 0, {0, 2}},     {Path{0}, 2, 0, {0}},
        {Path{0, 2}, 1, 0, {0}},
    };
    controller.openRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << ", " << c.secondary);
        select(c.before);
        // Selecting the starting row counts as a user selection and posts, so that entry is
        // dropped before the move is measured.
        posted.clear();
        controller.moveToPage(c.page, c.secondary);
        EXPECT_EQ(selected(), std::vector<Path>{c.after});
        EXPECT_TRUE(posted.empty());
        EXPECT_FALSE(controller.moving());
    }
}

TEST_F(TableOfContentsViewControllerTest, EachUserSelectionPostsItsPageOnce) {
    controller.openRoot();
    struct Case {
        Path row;
        long long page;
    };
    // A2 has the same page as A, yet choosing it still posts, since the row changed. Entries with
    // page 0 post 0.
    const Case cases[] = {{{0, 2}, 10}, {{0}, 0}, {{0, 1}, 0}, {{0, 0}, 3}, {{0, 0, 1}, 3}};
    for (const Case& c : cases) {
        posted.clear();
        // What the view does with a click on the row.
        select(c.row);
        EXPECT_EQ(posted, std::vector<long long>{c.page});
        EXPECT_EQ(selected(), std::vector<Path>{c.row});
    }
    // Clearing the selection posts nothing.
    posted.clear();
    select(std::nullopt);
    EXPECT_TRUE(posted.empty());
}

TEST(TableOfContentsViewControllerLifetimeTest, AParentMayDestroyTheView) {
    qm::test::ensureApplication();
    qm::NotificationCenter center;
    TableOfContentsViewController controller(center);
    controller.setItems({sampleRoot()});
    {
        QWidget container;
        // The container dies at the end of this block and deletes the view as its child, while the
        // controller lives on.
        controller.outlineView()->setParent(&container);
    }
    EXPECT_EQ(controller.outlineView(), nullptr);
    // Without a view no row counts as expanded, so page 5 stops at the root as in a fully
    // collapsed tree.
    EXPECT_EQ(controller.findExpanededPathTo(5), Path{0});
    controller.moveToPage(5, 0);
    controller.openRoot();
}

}  // namespace
