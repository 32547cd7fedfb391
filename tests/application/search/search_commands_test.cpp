/*
 * Drives text search through a real window controller on PDFs built in memory, and checks which
 * hit is shown, where its highlight lies, what Copy puts on the clipboard, and how menus, toolbar,
 * cursor and alerts follow. documentOf writes the bytes of a document and the fixture opens them
 * with its own executor, notification center and recording alert presenter. Tests that depend on a
 * page image or on the end of the analysis must run the executor's pending work themselves. Pages
 * are numbered from 1 in searches and from 0 in the page view's calls.
 */
#include "application/search/search_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/images/pdf_image.h"
#include "analysis/text/pdf_text.h"
#include "analysis/text/pdf_text_block.h"
#include "application/isolated_settings.h"
#include "application/recording_alert_presenter.h"
#include "application/shell/strings_table.h"
#include "application/window/pdf_window_controller.h"
#include "display/page_layer.h"
#include "support/gated_provider.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"
#include "support/raw_pdf_writer.h"

namespace {

using A = qm::WindowAction;

// One page of a generated document. Both strings go into the file as they are, so content must be
// valid page operators and extra must be complete dictionary entries such as "/Rotate 90".
struct Page {
    std::string content;
    std::string extra;  // page dictionary entries
};

// F1: a simple font whose characters are all 500 units wide. F2: Identity-H with "A" → あ and
// "B" → い, 1000 wide; F4 the same written vertically. Im1: a 2×2 grey image.
std::string documentOf(const std::vector<Page>& pages) {
    // Keyed by object number. The references inside the strings below are written by hand, so
    // renumbering an object means changing each string that points to it.
    std::map<int, std::string> o;
    std::string widths;
    // Codes 32 to 126 make 95 widths, which must agree with FirstChar and LastChar in object 6.
    for (int i = 32; i <= 126; ++i) {
        widths += " 500";
    }
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    // One resource dictionary serves all the pages, so any page's content can use F1, F2, F4 and
    // Im1.
    o[5] = "<< /Font << /F1 6 0 R /F2 7 0 R /F4 9 0 R >> /XObject << /Im1 12 0 R >> >>";
    o[6] =
        "<< /Type /Font /Subtype /TrueType /BaseFont /TestSans /FirstChar 32 /LastChar 126 "
        "/Widths [" +
        widths + "] /Encoding /WinAnsiEncoding /FontDescriptor 8 0 R >>";
    // Shared by F1 and by the font beneath F2 and F4. It names no embedded font program, and its
    // ascent of 800 and descent of -200 span 10 points at size 10.
    o[8] =
        "<< /Type /FontDescriptor /FontName /TestSans /Flags 32 /FontBBox [0 -200 1000 800] "
        "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>";
    o[7] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-H "
        "/DescendantFonts [10 0 R] /ToUnicode 11 0 R >>";
    // Differs from F2 only in its encoding: Identity-V selects vertical writing, so the same codes
    // run down the page.
    o[9] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-V "
        "/DescendantFonts [10 0 R] /ToUnicode 11 0 R >>";
    // With no /W array, each character takes the default width /DW of 1000, which is 10 points at
    // size 10.
    o[10] =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestCID /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 8 0 R /DW 1000 >>";
    // This map is what makes the two-byte codes searchable as text. The count before beginbfchar
    // must equal the number of pairs that follow it.
    o[11] = qm::test::pdfStream("",
                                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                "2 beginbfchar\n<0041> <3042>\n<0042> <3044>\nendbfchar\n"
                                "endcmap end end");
    // The length is passed explicitly because the first byte is zero and would otherwise end the
    // string at once. The rows are 00 40 and 80 FF, whose first and last pixels the image copy
    // test reads back.
    o[12] = qm::test::pdfStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        std::string("\x00\x40\x80\xFF", 4));
    std::string kids;
    // Each page takes two numbers, the page and then its content stream: the third page is object
    // 104 with content 105. Starting at 100 keeps them clear of the fixed objects above.
    int number = 100;
    for (const Page& page : pages) {
        o[number] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R " +
                    page.extra + " /Contents " + std::to_string(number + 1) + " 0 R >>";
        o[number + 1] = qm::test::pdfStream("", page.content);
        kids += std::to_string(number) + " 0 R ";
        number += 2;
    }
    // Written last because the page tree needs the list of kids gathered in the loop.
    o[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return qm::test::writeRawPdf(o, "/Root 1 0 R");
}

// Shows one line of F1 text at size 10 with its baseline starting at (x, y). The text goes
// unescaped into a PDF literal string, so it must not hold backslashes or unbalanced parentheses.
std::string line(double x, double y, const std::string& text) {
    return "BT /F1 10 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
           ") Tj ET\n";
}

// "needle" on pages 1, 2, 3 and 7; page 8 is blank.
std::string sampleDocument() {
    // The pages differ in what can upset a search or its highlight: a turned page 3, a cropped
    // page 4, horizontal two-byte text on page 5 and the same two characters in reverse order, set
    // vertically, on page 6. In the TJ array, -1000 moves 10 points to the right at size 10, as
    // wide as two F1 characters.
    return documentOf({
        // The second line's words are set apart by position alone, with no space shown.
        {line(72, 700, "alpha needle beta") +
         "BT /F1 10 Tf 72 600 Td [(word) -1000 (gap)] TJ ET\n"},
        {"BT /F1 10 Tf 72 700 Td (first line) Tj 0 -20 Td (needle here) Tj ET"},
        {line(72, 500, "rotor needle"), "/Rotate 90"},
        {line(150, 300, "crate"), "/CropBox [50 100 400 600]"},
        {"BT /F2 10 Tf 72 700 Td <00410042> Tj ET"},
        {"BT /F4 10 Tf 300 700 Td <00420041> Tj ET"},
        {line(72, 650, "needle") + "q 20 0 0 20 100 100 cm /Im1 Do Q"},
        {""},
    });
}

// Holds what the controllers are built on. They receive the addresses of center_ and alerts_, so a
// controller must be gone before the fixture is; the tests ensure this by keeping it in a local
// variable.
class SearchCommandsTest : public ::testing::Test {
  protected:
    // Opens a document without waiting for its analysis, which the tests of pending searches rely
    // on. The attribute is set before anything shows the window, so that a later show does not put
    // it on the screen.
    std::unique_ptr<PDFWindowController> open(std::shared_ptr<const qm::DataProvider> provider) {
        auto controller = std::make_unique<PDFWindowController>(
            std::function<void()>{},
            PDFWindowController::Environment{executor_, &center_, &alerts_});
        controller->window().setAttribute(Qt::WA_DontShowOnScreen);
        controller->setPDFDataProvider(std::move(provider));
        return controller;
    }
    // Opens the sample document and finishes its analysis, so that a search gives its result
    // before searchProc returns.
    std::unique_ptr<PDFWindowController> open() {
        auto controller = open(qm::test::memoryProvider(sampleDocument()));
        // The searches below find the analysis done.
        EXPECT_NE(controller->pdfParseDocument(), nullptr);
        return controller;
    }

    // Enters a string the way the field does, without going through a widget. Shift in the
    // modifiers steps backwards when the string is repeated.
    static void search(PDFWindowController& controller, const QString& text,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        controller.searchCommands()->searchProc(text, modifiers);
    }
    // Gives 0 while no hit has been shown, a value that no page number has.
    static long long shownPage(const PDFWindowController& controller) {
        const auto& item = controller.searchCommands()->currentResultItem();
        return item ? item->number() : 0;
    }
    // The highlight's path once page `number`'s image has arrived.
    QRectF highlightOnPage(PDFWindowController& controller, long long number) {
        // The layer exists only after the page's image has arrived, and that needs the executor's
        // work to be run here. The loop therefore alternates between waiting, running and
        // updating. After ten seconds it gives up and the result is an empty rectangle, which
        // callers check for, instead of a hang.
        ImageFieldView* const view = controller.imageFieldView();
        view->updateLayer();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!view->selectionLayerAt(number - 1) && std::chrono::steady_clock::now() < deadline) {
            executor_->waitForPending(1, 100);
            executor_->runPending();
            view->updateLayer();
        }
        const auto layer = view->selectionLayerAt(number - 1);
        return layer ? layer->path.boundingRect() : QRectF();
    }

    // Members are initialised in the order they are declared, so the QApplication exists before
    // the other members are built.
    QApplication& app_ = qm::test::ensureApplication();
    qm::test::IsolatedSettings settings_;
    qm::NotificationCenter center_;
    qm::test::RecordingAlertPresenter alerts_;
    // Shared with each controller the fixture opens; running it here delivers their queued work.
    std::shared_ptr<qm::ManualExecutor> executor_ = std::make_shared<qm::ManualExecutor>();
};

TEST_F(SearchCommandsTest, HitsStepInPageOrderWithWrap) {
    const auto controller = open();
    qm::SearchCommands& commands = *controller->searchCommands();
    // Entering the string again steps; with Shift it steps back; the segment and the menu
    // commands do the same.
    struct Step {
        const char* what;
        std::function<void()> act;
        long long page;
    };
    // The rows build on one another: each starts from the hit the row before left. With hits on
    // pages 1, 2, 3 and 7, the walk goes 1, 2, 3, 7, wraps to 1, wraps back to 7, then 3, 7 and 3.
    const std::vector<Step> steps = {
        {"search", [&] { search(*controller, "needle"); }, 1},
        {"same string", [&] { search(*controller, "needle"); }, 2},
        {"same string", [&] { search(*controller, "needle"); }, 3},
        {"next command", [&] { controller->perform(A::goSearchNext); }, 7},
        {"wrap to the first", [&] { search(*controller, "needle"); }, 1},
        {"shift wraps to the last", [&] { search(*controller, "needle", Qt::ShiftModifier); }, 7},
        {"back segment", [&] { controller->window().toolbar().searchBackNext()->click(0); }, 3},
        {"next segment", [&] { controller->window().toolbar().searchBackNext()->click(1); }, 7},
        {"back command", [&] { controller->perform(A::goSearchBack); }, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(shownPage(*controller), step.page);
        // The page view turns to the hit, and the hit is the element selection.
        EXPECT_EQ(controller->currentPage(), static_cast<std::uint64_t>(step.page));
        const auto selected = controller->elementSelection().selectionElements();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected.front(), commands.currentResultItem()->result());
    }
    // Stepping moves within one result, so the count is still the four hits of the first search.
    EXPECT_EQ(commands.searchResult()->count(), 4);
    EXPECT_TRUE(alerts_.shown.empty());
}

TEST_F(SearchCommandsTest, TheFirstHitShownIsOnOrAfterTheCurrentPage) {
    struct Case {
        long long current;  // 1-based
        long long shown;
    };
    // From page 4 the next hit is on page 7. Page 8 lies after the last hit, so the search wraps
    // to page 1.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{4, 7}, Case{7, 7}, Case{8, 1}}) {
        SCOPED_TRACE(c.current);
        // A fresh window for each case, since repeating the string in the same one would step
        // instead of searching.
        const auto controller = open();
        // The page view counts from 0, while currentPage below counts from 1.
        controller->imageFieldView()->updateCurrentPage(c.current - 1);
        ASSERT_EQ(controller->currentPage(), static_cast<std::uint64_t>(c.current));
        search(*controller, "needle");
        EXPECT_EQ(shownPage(*controller), c.shown);
    }
}

TEST_F(SearchCommandsTest, ACaseChangeStartsANewSearch) {
    const auto controller = open();
    search(*controller, "needle");
    search(*controller, "needle");
    ASSERT_EQ(shownPage(*controller), 2);
    // Found case-insensitively, but searched anew from the current page rather than stepped.
    search(*controller, "NEEDLE");
    // Stepping would have shown page 3; a new search from page 2 finds the hit on page 2 itself.
    EXPECT_EQ(shownPage(*controller), 2);
    EXPECT_EQ(controller->searchCommands()->searchResult()->searchText(), u"NEEDLE");
    // Now the string equals the last one exactly, so it steps.
    search(*controller, "NEEDLE");
    EXPECT_EQ(shownPage(*controller), 3);
}

TEST_F(SearchCommandsTest, NoMatchShowsTheAlertAndKeepsTheShownHit) {
    const auto controller = open();
    const qm::SearchCommands& commands = *controller->searchCommands();
    // Before any hit was shown, every entry searches anew and alerts.
    search(*controller, "zebra");
    search(*controller, "zebra");
    ASSERT_EQ(alerts_.shown.size(), 2u);
    EXPECT_EQ(alerts_.shown[0].messageText, qm::localizedString("search_no_matches"));
    // The message must differ from its key, so a lookup that merely handed the key back would fail
    // here.
    EXPECT_NE(alerts_.shown[0].messageText, QStringLiteral("search_no_matches"));
    EXPECT_TRUE(alerts_.shown[0].informativeText.isEmpty());
    EXPECT_EQ(alerts_.shown[0].buttons, QStringList{qm::defaultStrings().text("OK")});
    EXPECT_EQ(controller->elementSelection().selectionElements().size(), 0u);

    search(*controller, "crate");
    ASSERT_EQ(shownPage(*controller), 4);
    // Kept to compare with after the failed search, which empties the result but must leave the
    // current item alone.
    const auto hit = commands.currentResultItem();
    search(*controller, "zebra");
    EXPECT_EQ(alerts_.shown.size(), 3u);
    // The empty result stays: the same string again does nothing, and stepping is off.
    search(*controller, "zebra");
    EXPECT_EQ(alerts_.shown.size(), 3u);
    EXPECT_EQ(commands.searchResult()->count(), 0);
    EXPECT_EQ(commands.currentResultItem(), hit);
    EXPECT_FALSE(highlightOnPage(*controller, 4).isEmpty());
    EXPECT_EQ(controller->elementSelection().selectionElements().front(), hit->result());
    // The two commands depend on different things: stepping needs hits in the result, while Copy
    // needs only a selected element, and that is still the old hit.
    EXPECT_FALSE(controller->validateMenuItem(A::goSearchNext).enabled);
    EXPECT_TRUE(controller->validateMenuItem(A::copy).enabled);

    // An empty string ends the search and the highlight; the selection stays for Copy.
    search(*controller, "");
    EXPECT_FALSE(commands.searchResult().has_value());
    // Index 3 is page 4, where the highlight was until now.
    EXPECT_EQ(controller->imageFieldView()->selectionLayerAt(3), nullptr);
    EXPECT_TRUE(controller->validateMenuItem(A::copy).enabled);
    EXPECT_EQ(alerts_.shown.size(), 3u);
}

TEST_F(SearchCommandsTest, MenusAndSegmentsFollowTheSearch) {
    const auto controller = open();
    // Validation runs before the state is read, so the answer reflects the search just made and
    // not an earlier one.
    const auto enabled = [&](A action) {
        controller->validation()->update();
        return controller->menus().action(action)->isEnabled();
    };
    const qm::SegmentedControl* const segments = controller->window().toolbar().searchBackNext();
    EXPECT_FALSE(enabled(A::goSearchNext));
    EXPECT_FALSE(enabled(A::goSearchBack));
    EXPECT_FALSE(enabled(A::copy));
    EXPECT_TRUE(enabled(A::showSearchDialog));
    // The toolbar segments are enabled even before a search, unlike the menu commands.
    EXPECT_TRUE(segments->isEnabledForSegment(0) && segments->isEnabledForSegment(1));
    // One hit enables both, although stepping does nothing.
    search(*controller, "crate");
    EXPECT_TRUE(enabled(A::goSearchNext));
    EXPECT_TRUE(enabled(A::goSearchBack));
    EXPECT_TRUE(enabled(A::copy));
    controller->perform(A::goSearchNext);
    // Moves away from the hit on page 4, so that showing it again would be noticed as a change of
    // page.
    controller->imageFieldView()->updateCurrentPage(0);
    controller->perform(A::goSearchBack);
    EXPECT_EQ(controller->currentPage(), 1u) << "one hit is not shown again";
}

TEST_F(SearchCommandsTest, TheHighlightLiesOnTheGlyphs) {
    // F1 characters are 5 points wide at size 10; F2 ones 10 points, also down a vertical line.
    // The highlight is in box space: the crop box's lower-left corner is its origin.
    struct Case {
        const char* text;
        long long page;
        QPointF origin;  // where the first glyph is drawn, PDF space
        double width;    // along the line
        bool vertical;
        QPointF cropOrigin;
    };
    // Origins follow from the content streams: "alpha " is six characters of 5 points, so "needle"
    // starts at 72 + 30 = 102. On page 2 "needle " takes 35 points, giving 107, and the line lies
    // 20 below 700.
    const Case cases[] = {
        {"needle", 1, {102, 700}, 30, false, {}},
        {"here", 2, {107, 680}, 20, false, {}},
        {"rotor", 3, {72, 500}, 25, false, {}},
        {"crate", 4, {150, 300}, 25, false, {50, 100}},
        {"\u3042\u3044", 5, {72, 700}, 20, false, {}},
        {"\u3044\u3042", 6, {300, 700}, 20, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto controller = open();
        search(*controller, QString::fromUtf8(c.text));
        ASSERT_EQ(shownPage(*controller), c.page);
        const QRectF box = highlightOnPage(*controller, c.page);
        ASSERT_FALSE(box.isEmpty());
        // The same rectangle as the hit's characters, moved by the crop box.
        const auto* const block = dynamic_cast<const PDFTextBlock*>(
            controller->searchCommands()->currentResultItem()->result().get());
        ASSERT_NE(block, nullptr);
        // Starts as a null rectangle, which a union ignores, and grows to enclose the hit's
        // characters.
        QRectF characters;
        for (const PDFTextRef& text : block->textArray()) {
            const qm::RectD r = text->rectInPDF();
            // PDF space has y growing upwards, so here top() is the lower edge of the characters
            // and bottom() the upper one. The comparisons below rely on this.
            characters |= QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
        }
        EXPECT_NEAR(box.left(), characters.left() - c.cropOrigin.x(), 0.01);
        EXPECT_NEAR(box.top(), characters.top() - c.cropOrigin.y(), 0.01);
        EXPECT_NEAR(box.width(), characters.width(), 0.01);
        EXPECT_NEAR(box.height(), characters.height(), 0.01);
        // And on the glyphs as the content stream draws them.
        const QPointF origin = c.origin - c.cropOrigin;
        // In vertical writing the glyphs are centred on the line's x and run downwards, so the
        // length of the line is the height of the box and its lower edge is near 700 - 20 = 680.
        if (c.vertical) {
            EXPECT_NEAR(box.center().x(), origin.x(), 0.5);
            EXPECT_NEAR(box.height(), c.width, 0.5);
            EXPECT_NEAR(box.top(), origin.y() - c.width, 1.5);
        } else {
            EXPECT_NEAR(box.left(), origin.x(), 0.01);
            EXPECT_NEAR(box.width(), c.width, 0.01);
            // The baseline must fall inside the box, with room for descenders below it and for
            // ascenders above.
            EXPECT_LT(box.top(), origin.y());
            EXPECT_GT(box.bottom(), origin.y());
            EXPECT_LE(box.height(), 10.5);
        }
    }
}

TEST_F(SearchCommandsTest, TheHitIsScrolledIntoViewOnTheCurrentPageAndOnAnother) {
    // Hits at the foot of page 1 (the current page), at the foot of page 2 on the right, and
    // near the top of page 3.
    const std::string document = documentOf({
        {line(72, 700, "head") + line(72, 30, "needle"), ""},
        {line(500, 20, "needle"), ""},
        {line(72, 760, "needle"), ""},
    });
    const struct {
        const char* name;
        A layout;
    } modes[] = {{"page by page", A::singlePageLayout},
                 {"continuous", A::singlePageContinuousLayout}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        const auto controller = open(qm::test::memoryProvider(document));
        ASSERT_NE(controller->pdfParseDocument(), nullptr);
        controller->window().resize(900, 700);
        controller->showWindow();
        // Without an animation the magnification applies at once, so the rectangles read below are
        // final.
        controller->scrollView()->setMagnificationAnimationDuration(std::chrono::milliseconds(0));
        controller->perform(mode.layout);
        // At 2.0 a page is 1224 by 1584, more than a window of 900 by 700 can show, so a hit has
        // to be scrolled to.
        controller->scrollView()->setMagnification(2.0);
        QCoreApplication::processEvents();
        ImageFieldView* const view = controller->imageFieldView();
        ASSERT_NE(view->host(), nullptr);
        ASSERT_EQ(controller->currentPage(), 1u);
        // The first search finds page 1, the current page; repeating the string steps to pages 2
        // and 3.
        for (const long long page : {1, 2, 3}) {
            SCOPED_TRACE(page);
            search(*controller, "needle");
            ASSERT_EQ(shownPage(*controller), page);
            EXPECT_EQ(controller->currentPage(), static_cast<std::uint64_t>(page));
            const QRectF inBox = highlightOnPage(*controller, page);
            ASSERT_FALSE(inBox.isEmpty());
            // The pages are unturned: box space is the page frame flipped upright.
            const pdf::pdf_page_info& record =
                mode.layout == A::singlePageLayout
                    ? view->layout()->first
                    : view->layout()->pages.at(static_cast<std::size_t>(page - 1));
            const qm::RectD frame = pdf::frame_at_scale(record, 1.0);
            // Box space has y growing upwards and the view has it growing downwards. The hit's
            // upper edge, inBox.bottom(), becomes its top in the view: in a frame 792 high, an
            // upper edge at 38 lies 754 below the top of the frame.
            const QRectF inView(frame.minX() + inBox.left(), frame.maxY() - inBox.bottom(),
                                inBox.width(), inBox.height());
            const qm::RectD v = view->host()->visibleRect();
            const QRectF visible(v.minX(), v.minY(), v.width(), v.height());
            // Guards the check that follows: if the whole page were visible, the hit would be in
            // view without any scrolling.
            ASSERT_LT(visible.height(), 400);
            EXPECT_TRUE(visible.contains(inView))
                << "visible " << v.minX() << "," << v.minY() << " " << v.width() << "x"
                << v.height() << " hit " << inView.x() << "," << inView.y();
        }
    }
}

TEST_F(SearchCommandsTest, CopyPutsTheHitOnTheClipboard) {
    struct Case {
        const char* text;
        QString copied;
    };
    const Case cases[] = {
        {"needle", "needle"},
        // The hit starts the page's second line.
        {"needle here", "\nneedle here"},
        // The word gap reads as a space.
        {"word gap", "\nword gap"},
        {"\u3044\u3042", QString::fromUtf8("\u3044\u3042")},
    };
    QClipboard* const clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto controller = open();
        // The clipboard outlives the controller, so the text of the previous case must go before
        // this one is judged.
        clipboard->clear();
        // Nothing selected: Copy is off, and does nothing when performed.
        controller->searchCommands()->copy();
        EXPECT_TRUE(clipboard->text().isEmpty());
        search(*controller, QString::fromUtf8(c.text));
        controller->perform(A::copy);
        EXPECT_EQ(clipboard->text(), c.copied);
        // Some platforms have a second clipboard for selections, as X11 does; where it exists,
        // Copy must fill it too.
        if (clipboard->supportsSelection()) {
            EXPECT_EQ(clipboard->text(QClipboard::Selection), c.copied);
        }
    }
}

TEST_F(SearchCommandsTest, AnImageElementCopiesAsAnImage) {
    const auto controller = open();
    const PDFParsePageRef page = controller->pdfParsePage(7);
    ASSERT_TRUE(page && page->images() && page->images()->size() == 1);
    // Selects the image directly, since a text search cannot reach it.
    controller->elementSelection().select(page->images()->front(), 7);
    QClipboard* const clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    controller->perform(A::copy);
    const QImage image = clipboard->image();
    // The copy has the image's own 2 by 2 pixels, although the page draws it 20 points wide and
    // high.
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(qGray(image.pixel(0, 0)), 0x00);
    EXPECT_EQ(qGray(image.pixel(1, 1)), 0xFF);
}

TEST_F(SearchCommandsTest, ASearchWaitsForTheAnalysisWithoutBlocking) {
    const auto provider = std::make_shared<qm::test::GatedProvider>(sampleDocument());
    const auto controller = open(provider);
    // The window has read what it needs; the analysis, held until the first page is drawn,
    // has read nothing yet.
    ASSERT_TRUE(controller->pdfParseDocumentGenerator()->isHeld());
    // Shut only after opening, so that the window's own reads have gone through and the analysis
    // alone is held up.
    provider->shut();
    qm::SearchCommands& commands = *controller->searchCommands();
    search(*controller, "needle");
    // Returned at once: the string waits, with a busy cursor.
    EXPECT_EQ(commands.pendingSearch(), QStringLiteral("needle"));
    EXPECT_FALSE(commands.searchResult().has_value());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // A second search replaces the first.
    search(*controller, "crate");
    // There is one pending string at a time, so the hit shown at the end must be the one for
    // "crate".
    EXPECT_EQ(commands.pendingSearch(), QStringLiteral("crate"));

    // The gate opens first because the next call needs the analysis to finish, which takes reads
    // from the provider.
    provider->open();
    ASSERT_NE(controller->pdfParseDocument(), nullptr);
    // The end of the analysis is announced through the executor; running it starts the pending
    // search and restores the cursor.
    executor_->runPending();
    EXPECT_FALSE(commands.pendingSearch().has_value());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(commands.searchResult().has_value());
    EXPECT_EQ(commands.searchResult()->searchText(), u"crate");
    EXPECT_EQ(shownPage(*controller), 4);
    EXPECT_TRUE(alerts_.shown.empty());
}

TEST_F(SearchCommandsTest, AnEmptySearchOrACloseDropsThePendingOne) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "empty search");
        const auto provider = std::make_shared<qm::test::GatedProvider>(sampleDocument());
        const auto controller = open(provider);
        ASSERT_TRUE(controller->pdfParseDocumentGenerator()->isHeld());
        provider->shut();
        qm::SearchCommands& commands = *controller->searchCommands();
        // The document does not contain this string, so if the dropped search ran after all, an
        // alert would give it away.
        search(*controller, "zebra");
        ASSERT_TRUE(commands.pendingSearch().has_value());
        // The analysis ends, and its news is on the way, when the search is dropped.
        provider->open();
        ASSERT_NE(controller->pdfParseDocument(), nullptr);
        if (close) {
            controller->window().close();
        } else {
            search(*controller, "");
        }
        EXPECT_FALSE(commands.pendingSearch().has_value());
        // The override cursor belongs to the whole application, so a leftover one would also show
        // in other windows.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Delivers the news after the drop; it must find nothing left to start.
        executor_->runPending();
        // No search ran: no alert for the missing string, no result.
        EXPECT_TRUE(alerts_.shown.empty());
        EXPECT_FALSE(commands.searchResult().has_value());
        // And none runs afterwards in a closed window.
        if (close) {
            search(*controller, "needle");
            EXPECT_FALSE(commands.searchResult().has_value());
        }
    }
}

TEST_F(SearchCommandsTest, FindFocusesTheFieldOrOpensTheSheet) {
    const auto controller = open();
    qm::PdfWindow& window = controller->window();
    window.show();
    // A widget has focus only inside the active window, so the window is activated and events are
    // processed before focus is checked.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    QLineEdit* const field = window.toolbar().searchField();
    controller->menus().action(A::showSearchDialog)->trigger();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(controller->searchCommands()->searchDialog(), nullptr);

    // Typed into the field, Return searches.
    QTest::keyClicks(field, "needle");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(shownPage(*controller), 1);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    // Shift with Return steps back from the first hit, which wraps to the last one on page 7.
    EXPECT_EQ(shownPage(*controller), 7);

    // Without the toolbar on screen the sheet opens; OK searches and ends the sheet.
    window.toolbar().toolbar()->hide();
    controller->menus().action(A::showSearchDialog)->trigger();
    qm::SearchSheet* const sheet = controller->searchCommands()->searchDialog();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->textField()->setText("crate");
    sheet->okButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(shownPage(*controller), 4);
    // Cancel only ends it.
    controller->menus().action(A::showSearchDialog)->trigger();
    // The pointer from the first opening is used again, so the sheet has to survive being
    // dismissed.
    sheet->textField()->setText("rotor");
    sheet->cancelButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    // "rotor" is on page 3, so staying on page 4 shows that Cancel did not search.
    EXPECT_EQ(shownPage(*controller), 4);
    window.close();
}

}  // namespace
