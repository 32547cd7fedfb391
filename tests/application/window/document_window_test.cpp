// The assembled document window: page view, side bar with thumbnails and outline, split view
// and the side-bar commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "../isolated_settings.h"
#include "../recording_alert_presenter.h"
#include "../temp_directory.h"
#include "application/document/normal_pdf_document.h"
#include "application/document/quill_document_controller.h"
#include "application/shell/main_menu.h"
#include "application/shell/strings_table.h"
#include "application/window/pdf_window_controller.h"
#include "application/window/side_bar_width.h"
#include "application/window/split_view_rules.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/resource_locator.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"
#include "support/raw_pdf_writer.h"

namespace {

using Objects = std::map<int, std::string>;
using qm::WindowAction;

// Eight pages, each with a grey box; page 1 links to page 6. The outline: "Part 1" → 1,
// "Part 2" → 3 with "Part 2.1" → 5 below it, "Part 3" → 7.
std::string outlinedPdf() {
    // Page n is object n + 2, so pages 1 to 8 are objects 3 to 10. The destinations below follow
    // from this: 5 0 R is page 3 and 8 0 R is page 6.
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R /Outlines 30 0 R >>";
    std::string kids;
    for (int i = 0; i < 8; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
        const std::string annots = i == 0 ? " /Annots [40 0 R]" : "";
        o[3 + i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 20 0 R" +
                   annots + " >>";
    }
    o[2] = "<< /Type /Pages /Kids [" + kids + "] /Count 8 >>";
    const std::string content = "0.5 g 30 30 240 340 re f";
    // Length counts the content alone; the line break before endstream is not part of it.
    o[20] =
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    // The count covers the rows visible when opened. Part 2 is closed, so its child is left out
    // and 3 remain.
    o[30] = "<< /Type /Outlines /First 31 0 R /Last 33 0 R /Count 3 >>";
    o[31] = "<< /Title (Part 1) /Parent 30 0 R /Next 32 0 R /Dest [3 0 R /Fit] >>";
    // A negative count marks the entry as closed, with one row that would appear on opening it.
    o[32] =
        "<< /Title (Part 2) /Parent 30 0 R /Prev 31 0 R /Next 33 0 R /Dest [5 0 R /Fit] "
        "/First 34 0 R /Last 34 0 R /Count -1 >>";
    o[34] = "<< /Title (Part 2.1) /Parent 32 0 R /Dest [7 0 R /Fit] >>";
    o[33] = "<< /Title (Part 3) /Parent 30 0 R /Prev 32 0 R /Dest [9 0 R /Fit] >>";
    o[40] = "<< /Type /Annot /Subtype /Link /Rect [10 10 100 60] /Dest [8 0 R /Fit] >>";
    return qm::test::writeRawPdf(o, "/Root 1 0 R");
}

// Each test opens complete windows over a generated PDF held in memory. The members outlive the
// controllers, which are local to the tests.
class DocumentWindowTest : public ::testing::Test {
  protected:
    // The last side bar width is shared between windows, so it is reset before and after each test
    // to keep one test's width out of the next.
    void SetUp() override { qm::setLastSideBarWidth(0); }
    void TearDown() override { qm::setLastSideBarWidth(0); }

    // Builds a window in the order it needs: the file name and the data are set before it is
    // shown. It then waits until the destinations are read, since the outline and the tests of it
    // depend on them. The caller owns the controller and with it the window.
    std::unique_ptr<PDFWindowController> open(const std::string& bytes = outlinedPdf()) {
        auto controller = std::make_unique<PDFWindowController>(
            std::function<void()>{}, PDFWindowController::Environment{nullptr, &center_});
        // Set before showing: the window is laid out and treated as visible, but does not appear
        // on the screen.
        controller->window().setAttribute(Qt::WA_DontShowOnScreen);
        // The path is not read here; its last part becomes the title row of the outline.
        controller->setOriginalFile(OriginalFile("/docs/outlined.pdf", QStringLiteral("PDF")));
        controller->setPDFDataProvider(qm::test::memoryProvider(bytes));
        // Layout work is posted by showing, so events are processed before a test measures widths.
        controller->showWindow();
        QCoreApplication::processEvents();
        // The outline arrives once the destinations have been read.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return controller->destinationBuilder() != nullptr; }, 5000));
        return controller;
    }

    static int sideWidth(const PDFWindowController& controller) {
        return controller.sideContainerView()->width();
    }

    QApplication& app_ = qm::test::ensureApplication();
    qm::test::IsolatedSettings settings_;
    qm::NotificationCenter center_;
};

TEST_F(DocumentWindowTest, OpeningFillsPageViewThumbnailsAndOutline) {
    const auto controller = open();
    // The page pane first, the side bar second, in thumbnail mode.
    const qm::RootSplitView* const split = controller->rootSplitView();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->widget(0), controller->scrollView());
    EXPECT_EQ(split->widget(1), controller->sideContainerView());
    EXPECT_TRUE(controller->sideContainerView()->isThumbnailMode());
    // The default width includes the divider's handle, so the side bar itself is narrower by that
    // much.
    EXPECT_EQ(sideWidth(*controller), qm::split::kDefaultSideBarWidth - split->handleWidth());

    // Page 1 arrives on screen.
    const ImageFieldView* const view = controller->imageFieldView();
    // The page is drawn in the background, so the test polls the layer for up to 5 seconds instead
    // of looking once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto layer = view->firstLayer();
            return layer && !layer->contents.isNull();
        },
        5000));
    EXPECT_EQ(view->currentPage(), 0);

    // The thumbnails of the cells in view arrive, and only those were asked for.
    ThumbnailsView* const strip = controller->thumbnailsViewController()->thumbnailView();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->itemViews().size(), 8u);
    // Taken before waiting, so the wait covers the cells in view at this moment. Fewer than 8 of
    // them means that the last cell is out of view and can serve as the one not asked for.
    const auto visible = strip->itemsInRect(strip->visibleRect());
    ASSERT_FALSE(visible.empty());
    ASSERT_LT(visible.size(), 8u);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(visible.begin(), visible.end(),
                               [](const auto& item) { return item->hasImage(); });
        },
        5000));
    EXPECT_FALSE(strip->itemViews().back()->touch());
    EXPECT_EQ(strip->selectionIndex(), 0);

    // The outline: the title row with the document's three parts.
    const auto& items = controller->tableOfContentViewController()->items();
    // A single top row stands for the document. Its count of 3 takes in the direct children, not
    // Part 2.1 further down.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->title(), "outlined.pdf");
    EXPECT_EQ(items[0]->count(), 3u);

    // Links are live once read: page 1's link leads to page 6.
    std::shared_ptr<const std::vector<LinkAnnotation>> links;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Null means not read yet, which differs from an empty list for a page without links.
            // Pages are counted from 1 here, unlike in the page view.
            links = controller->anntationsForPage(controller->documentWrapper()->pageAt(1));
            return links != nullptr;
        },
        5000));
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->size(), 1u);
    EXPECT_EQ((*links)[0].page, 6);
}

TEST_F(DocumentWindowTest, ChoosingAThumbnailShowsItsPageAndTheOutlineFollows) {
    const auto controller = open();
    ThumbnailsView* const strip = controller->thumbnailsViewController()->thumbnailView();
    ASSERT_NE(strip, nullptr);
    // Calls the strip's click handling directly, without a mouse event.
    strip->itemViewDidClicked(strip->itemAt(4));

    // The same page under two countings: index 4 in the page view and in the strip, page 5 in the
    // window controller.
    EXPECT_EQ(controller->imageFieldView()->currentPage(), 4);
    EXPECT_EQ(controller->currentPage(), 5u);
    EXPECT_EQ(strip->selectionIndex(), 4);
    // "Part 2.1" (page 5) is the row for the page; its parent is collapsed, so "Part 2" stands
    // for it.
    const auto selection = controller->tableOfContentViewController()->selection();
    ASSERT_EQ(selection.size(), 1u);
    const auto expected = controller->tableOfContentViewController()->findExpanededPathTo(5);
    EXPECT_EQ(selection[0], expected);
    // The page left behind goes into the history, which makes the jump one that can be undone.
    EXPECT_EQ(controller->backHistory(), (std::deque<std::uint64_t>{1}));

    // A page change of the page view selects the page's cell.
    controller->perform(WindowAction::goToNextPage);
    // The opposite direction: the page view moves from index 4 to 5 and the strip follows.
    EXPECT_EQ(strip->selectionIndex(), 5);
}

TEST_F(DocumentWindowTest, DraggingTheHandleMovesTheDivider) {
    const auto controller = open();
    qm::RootSplitView* const split = controller->rootSplitView();
    // The position is confirmed before the drag, because a window too narrow for it would clamp it
    // and upset the sums below.
    split->setPositionOfDivider(600);
    ASSERT_EQ(split->dividerPosition(), 600);

    SideContainerView* const side = controller->sideContainerView();
    const qm::RectD handle = side->geometryOfParts().handle;
    // Mouse events as the window delivers them: the scene position is in window points.
    const auto send = [&](QEvent::Type type, QPointF windowPoint) {
        // Mapped anew for each event, because the side bar moves with the divider. The same point
        // of the window then has another local position, so a drag measured in local coordinates
        // would disturb itself.
        const QPointF local = side->mapFrom(&controller->window(), windowPoint);
        // As in Qt's own events, a release no longer lists the button among those held, and a move
        // names no button as its cause.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, windowPoint, side->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(side, &event);
    };
    const QPointF start = side->mapTo(&controller->window(), QPointF(handle.midX(), handle.midY()));
    send(QEvent::MouseButtonPress, start);
    ASSERT_TRUE(side->isHandleDragging());
    send(QEvent::MouseMove, start + QPointF(15, 0));
    EXPECT_EQ(split->dividerPosition(), 615);
    // Offsets count from the press, not from the previous move. After 15, -30 and 40 the divider
    // stands at 600 + 40 = 640; adding the moves up would give 625.
    send(QEvent::MouseMove, start + QPointF(-30, 0));
    send(QEvent::MouseMove, start + QPointF(40, 0));
    send(QEvent::MouseButtonRelease, start + QPointF(40, 0));
    EXPECT_FALSE(side->isHandleDragging());
    EXPECT_EQ(split->dividerPosition(), 640);

    // However far the drag goes, the side bar stays 150 points wide.
    center_.post("SideContainerHandleWillStartResize", side);
    center_.post("SideContainerHandleDidResize", side, {{"delta", 900.0}});
    EXPECT_EQ(sideWidth(*controller), qm::split::kMinimumSideBarWidth);
}

TEST_F(DocumentWindowTest, HidingAndShowingRestoresTheWidthAcrossWindows) {
    const auto first = open();
    // A width other than the default, so that restoring it cannot be confused with falling back to
    // the default.
    first->rootSplitView()->setPositionOfDivider(560);
    const int width = sideWidth(*first);
    QAction* const sideBarItem = first->menus().action(WindowAction::showHideSideBar);
    // The check mark of the menu item and the toolbar image are brought up to date as events are
    // processed, hence the call after each change.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sideBarItem->isChecked());

    sideBarItem->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->sideContainerView()->isHidden());
    // With the side bar hidden, neither it nor the handle keeps any space beside the page.
    EXPECT_EQ(first->scrollView()->width(), first->rootSplitView()->width());
    EXPECT_FALSE(sideBarItem->isChecked());
    EXPECT_EQ(first->window().toolbar().sidebarButton()->imageName(0), "TB_sidebar");

    sideBarItem->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(first->sideContainerView()->isHidden());
    EXPECT_EQ(sideWidth(*first), width);
    EXPECT_TRUE(sideBarItem->isChecked());
    EXPECT_EQ(first->window().toolbar().sidebarButton()->imageName(0), "TB_sidebar_On");

    // Hidden in the first window, shown in a second one: the second takes the first's width.
    first->perform(WindowAction::showHideSideBar);
    const auto second = open();
    // Two toggles hide and show the side bar again, and the width after them is that of the first
    // window, not the default.
    second->perform(WindowAction::showHideSideBar);
    second->perform(WindowAction::showHideSideBar);
    EXPECT_EQ(sideWidth(*second), width);
}

// The extra 230 points go to the page pane in full, so a width chosen for the side bar survives
// resizing.
TEST_F(DocumentWindowTest, ResizingTheWindowChangesOnlyThePagePane) {
    const auto controller = open();
    const int side = sideWidth(*controller);
    const int page = controller->scrollView()->width();
    controller->window().resize(controller->window().width() + 230, controller->window().height());
    QCoreApplication::processEvents();
    EXPECT_EQ(sideWidth(*controller), side);
    EXPECT_EQ(controller->scrollView()->width(), page + 230);
}

TEST_F(DocumentWindowTest, ModeCommandsShowAHiddenSideBarInTheirMode) {
    struct Case {
        WindowAction command;
        bool thumbnails;
    };
    for (const Case c : {Case{WindowAction::showTableofContents, false},
                         Case{WindowAction::showThumbnail, true}}) {
        SCOPED_TRACE(qm::windowActionName(c.command));
        const auto controller = open();
        // A new window starts in thumbnail mode, so for that command the mode is changed first;
        // otherwise the test would pass without the command switching anything.
        if (c.thumbnails) {
            controller->perform(WindowAction::showTableofContents);
        }
        // The mode is kept while the side bar is hidden, so the command has both to show it and to
        // set the mode.
        controller->perform(WindowAction::showHideSideBar);
        ASSERT_TRUE(controller->sideContainerView()->isHidden());
        controller->perform(c.command);
        EXPECT_FALSE(controller->sideContainerView()->isHidden());
        EXPECT_EQ(controller->sideContainerView()->isThumbnailMode(), c.thumbnails);
        QCoreApplication::processEvents();
        // The two menu items exclude each other: one is checked exactly when the other is not.
        EXPECT_EQ(controller->menus().action(WindowAction::showThumbnail)->isChecked(),
                  c.thumbnails);
        EXPECT_EQ(controller->menus().action(WindowAction::showTableofContents)->isChecked(),
                  !c.thumbnails);
    }
}

TEST_F(DocumentWindowTest, TheOutlinesRootOpensTheFirstTimeOnly) {
    const auto controller = open();
    QTreeView* const outline = controller->tableOfContentViewController()->outlineView();
    // The title row of the document, the parent of the parts.
    const QModelIndex root = controller->tableOfContentViewController()->model().index(0, 0);
    ASSERT_TRUE(root.isValid());
    EXPECT_FALSE(outline->isExpanded(root));

    // The first switch to the outline opens the root, so the user sees the parts and not a single
    // closed row.
    controller->perform(WindowAction::showTableofContents);
    EXPECT_TRUE(outline->isExpanded(root));

    // Collapsed by the user, it stays collapsed when the outline shows again.
    outline->collapse(root);
    controller->perform(WindowAction::showThumbnail);
    controller->perform(WindowAction::showTableofContents);
    EXPECT_FALSE(outline->isExpanded(root));
}

TEST_F(DocumentWindowTest, TheWindowsMenusJoinTheApplicationsMenus) {
    qm::test::RecordingAlertPresenter alerts;
    // Declared before the document, so it is still there when the document and its window are
    // destroyed.
    QuillDocumentController documents(alerts);
    const qm::test::TempDirectory files;
    const std::string path = files.write("outlined.pdf", outlinedPdf());
    NormalPDFDocument document;
    // A false result means that reading succeeded.
    ASSERT_FALSE(document.readFromPath(path));
    // The callback adds the application's menus while the window is being made, and they have to
    // merge with those the window brings along.
    document.makeWindowControllers({}, [&](QMainWindow& window) {
        qm::installMainMenu(window, {documents, {}, {}, {}, {}}, true);
    });
    // A plain pointer to a controller that the document keeps; it is valid as long as the document
    // holds it.
    PDFWindowController* const controller = document.windowController();
    ASSERT_NE(controller, nullptr);

    std::vector<QString> order;
    for (const QAction* const item : controller->window().menuBar()->actions()) {
        // The name may sit on the menu or on the item that opens it, so the item's name is used
        // where the menu has none.
        order.push_back(item->menu()->objectName().isEmpty() ? item->objectName()
                                                             : item->menu()->objectName());
    }
    EXPECT_EQ(order, (std::vector<QString>{"menuFile", "menuEdit", "viewMenu", "goMenu",
                                           "windowMenu", "menuHelp"}));
    // Edit is the second menu and holds items from both sides: the window's Copy comes first and
    // the application's preferences come last.
    const QList<QAction*> edit = controller->window().menuBar()->actions()[1]->menu()->actions();
    ASSERT_FALSE(edit.isEmpty());
    EXPECT_EQ(edit.front(), controller->menus().action(WindowAction::copy));
    EXPECT_EQ(edit.back()->objectName(), "showPreferenceWindow");
    controller->window().close();
}

// The access key of a menu text: the character after its first single "&", upper-cased; none
// when it has none ("&&" is a plain "&").
std::optional<QChar> accessKey(const QString& text) {
    // Stopping one short of the end keeps the look-ahead in range and skips a trailing "&". In
    // "Cut && &Paste" the pair is stepped over and the result is P; an empty text gives none.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                // Upper case makes "&f" and "&F" the same key, as they are on the keyboard.
                return text[i + 1].toUpper();
            }
            // Skips the second half of the pair, which would otherwise be taken as the start of an
            // access key.
            ++i;
        }
    }
    return std::nullopt;
}

// Every item of the menu bar and of each of its menus can be reached from the keyboard, each by
// a key of its own within its menu, in every language of the strings table. The window is built
// in English; each English text is traced back to its key to read the other language's text.
TEST_F(DocumentWindowTest, EveryMenuItemHasAnAccessKeyOfItsOwnInEveryLanguage) {
    qm::test::RecordingAlertPresenter alerts;
    QuillDocumentController documents(alerts);
    const qm::test::TempDirectory files;
    NormalPDFDocument document;
    ASSERT_FALSE(document.readFromPath(files.write("outlined.pdf", outlinedPdf())));
    document.makeWindowControllers({}, [&](QMainWindow& window) {
        qm::installMainMenu(window, {documents, {}, [] {}, [] {}, {}}, true);
    });
    PDFWindowController* const controller = document.windowController();
    ASSERT_NE(controller, nullptr);

    const std::filesystem::path strings = qm::resourcesDirectory() / "strings";
    QFile englishFile(QString::fromStdString((strings / "application.en.json").string()));
    ASSERT_TRUE(englishFile.open(QIODevice::ReadOnly));
    const QJsonObject english = QJsonDocument::fromJson(englishFile.readAll()).object();
    std::map<QString, QString> keyOfText;
    for (auto it = english.begin(); it != english.end(); ++it) {
        // emplace keeps the first key when two entries have the same English text, so both are
        // then looked up under that one.
        keyOfText.emplace(it.value().toString(), it.key());
    }

    // Each list of items reached by one key press: the menu bar, then each menu. The contents
    // of Open Recent are file names, made as it opens.
    std::vector<std::pair<QString, QList<QAction*>>> lists{
        {QStringLiteral("menu bar"), controller->window().menuBar()->actions()}};
    for (const QAction* const title : controller->window().menuBar()->actions()) {
        ASSERT_NE(title->menu(), nullptr);
        // One level is collected: a submenu counts as an item of its menu, while its contents are
        // not looked at.
        lists.emplace_back(title->text(), title->menu()->actions());
    }
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        const qm::StringsTable table =
            qm::StringsTable::load(strings, QStringLiteral("application"), language);
        for (const auto& [name, items] : lists) {
            SCOPED_TRACE(name.toStdString());
            // New for each list and language, because the same letter may be used again in another
            // menu.
            std::map<QChar, QString> taken;
            for (const QAction* const item : items) {
                if (item->isSeparator()) {
                    continue;
                }
                const auto key = keyOfText.find(item->text());
                // A text that is not in the English table was not taken from it, and its
                // translation could not be looked up.
                ASSERT_NE(key, keyOfText.end()) << item->text().toStdString();
                const QString text = table.text(key->second);
                const std::optional<QChar> access = accessKey(text);
                ASSERT_TRUE(access.has_value()) << text.toStdString();
                // When the letter is taken, emplace inserts nothing and points to the earlier
                // entry, so the message can name both texts.
                const auto [other, added] = taken.emplace(*access, text);
                EXPECT_TRUE(added) << text.toStdString() << " and " << other->second.toStdString()
                                   << " share " << QString(*access).toStdString();
            }
        }
    }
    controller->window().close();
}

}  // namespace
