/*
 * Checks how page elements report their geometry and how a selection changes as elements are
 * picked. Two table-driven tests build a fresh block or selection for each row, feed it the row's
 * input and compare the outcome, printing the row's name on failure. The other two assert directly
 * on a few objects, passing a null view where one is expected. Small helpers make the texts and
 * images, and no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/images/pdf_image.h"
#include "analysis/text/pdf_element_selection.h"
#include "analysis/text/pdf_text.h"
#include "analysis/text/pdf_text_block.h"

namespace {

using qm::RectD;

// Texts made here differ only in their rectangle: each has the character x and its own page info
// built from 1.
PDFTextRef textAt(const RectD& rect) {
    return std::make_shared<const PDFText>(std::make_shared<const PDFPageInfo>(1), u'x', rect);
}

TEST(PDFTextBlockTest, RectInPdfUnitesOnlyRectanglesWithArea) {
    struct Case {
        const char* name;
        std::vector<RectD> rects;
        RectD expected;
    };
    // In the "enclosed exactly" row the x ranges 20..24 and 10..12 join to 10..24, and the y
    // ranges 30..35 and 40..42 to 30..42, hence (10, 30, 14, 12). A union started from a zero
    // rectangle would wrongly pull in the origin.
    const std::vector<Case> cases = {
        {"empty block", {}, RectD(0, 0, 0, 0)},
        {"all without area",
         {RectD(5, 5, 0, 3), RectD(7, 7, 4, 0), RectD(1, 1, -2, 3)},
         RectD(0, 0, 0, 0)},
        {"one with area keeps its origin",
         {RectD(5, 6, 0, 3), RectD(20, 30, 4, 5)},
         RectD(20, 30, 4, 5)},
        {"enclosed exactly, without the origin",
         {RectD(20, 30, 4, 5), RectD(10, 40, 2, 2)},
         RectD(10, 30, 14, 12)},
        {"negative coordinates", {RectD(-10, -5, 2, 2), RectD(3, 4, 1, 1)}, RectD(-10, -5, 14, 10)},
    };
    for (const Case& c : cases) {
        PDFTextBlock block;
        for (const RectD& r : c.rects) {
            block.addPDFText(textAt(r));
        }
        // A null text is dropped, while texts without area still count in the array even though
        // they don't widen the rectangle.
        block.addPDFText(nullptr);
        EXPECT_EQ(block.textArray().size(), c.rects.size()) << c.name;
        EXPECT_EQ(block.rectInPDF(), c.expected) << c.name;
    }
}

TEST(PDFElementTest, ViewSpaceOperationsAnswerNothing) {
    PDFTextBlock block;
    block.addPDFText(textAt(RectD(0, 0, 10, 10)));
    block.addPDFText(textAt(RectD(10, 0, 10, 10)));
    PDFImage image(1);
    // These raw pointers borrow from block and image, which must outlive the loop.
    const std::vector<const PDFElement*> elements = {block.textArray()[0].get(), &block, &image};
    for (const PDFElement* element : elements) {
        EXPECT_EQ(element->boundsForView(nullptr), RectD(0, 0, 0, 0));
        // (5, 5) lies inside the first text's PDF rectangle, so falling back on that rectangle
        // when the view is null would fail here.
        for (const qm::PointD p : {qm::PointD{0, 0}, qm::PointD{5, 5}, qm::PointD{-1, 0}}) {
            EXPECT_FALSE(element->isPointInArea(p, nullptr));
        }
        const std::optional<qm::Path> path = element->selectAreaForView(nullptr);
        ASSERT_TRUE(path.has_value());
        // Zero bounds: nothing to select.
        EXPECT_TRUE(path->isEmpty());
        EXPECT_EQ(path->boundingRect(), RectD(0, 0, 0, 0));
    }
    // The text keeps its own rectangle; an image placement answers the zero rectangle.
    EXPECT_EQ(block.textArray()[1]->rectInPDF(), RectD(10, 0, 10, 10));
    EXPECT_EQ(image.rectInPDF(), RectD(0, 0, 0, 0));
    EXPECT_EQ(PDFImage::absoluteValue(-2.5), 2.5);
    EXPECT_EQ(PDFImage::absoluteValue(3), 3);
    // A default matrix is all zeros, not the identity.
    EXPECT_EQ(PDFCMOperatorInfo().matrix(), (qm::AffineTransform{0, 0, 0, 0, 0, 0}));
}

// The page is set while the image is still mutable; callers get it as const.
std::shared_ptr<const PDFImage> imageOn(std::uint64_t page, long long seq) {
    auto image = std::make_shared<PDFImage>(seq);
    image->setPageInfo(std::make_shared<const PDFPageInfo>(page));
    return image;
}

TEST(PDFElementSelectionTest, EachSelectionReplacesThePrevious) {
    const PDFTextRef a = textAt(RectD(0, 0, 1, 1));
    const PDFTextRef b = textAt(RectD(1, 0, 1, 1));
    auto block = std::make_shared<PDFTextBlock>();
    block->addPDFText(a);
    const auto i = imageOn(2, 1);
    // A separate object with the same page and number as i, so deselecting through it shows that
    // images aren't matched by pointer.
    const auto iAgain = imageOn(2, 1);
    const auto j = imageOn(2, 2);

    struct Step {
        PDFElementRef element;
        // Passed to select on its own: b is filed under 3 although its page info was built from 1.
        long long page;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<PDFElementRef> selected;
        bool text;
        bool image;
    };
    const std::vector<Case> cases = {
        {"text then text", {{a, 1}, {b, 3}}, {b}, true, false},
        {"block counts as text", {{block, 1}}, {block}, true, false},
        {"image twice deselects", {{i, 2}, {i, 2}}, {}, false, false},
        {"an equal image deselects too", {{i, 2}, {iAgain, 2}}, {}, false, false},
        {"another image of the page", {{i, 2}, {j, 2}}, {j}, false, true},
        {"text then image", {{a, 1}, {i, 2}}, {i}, false, true},
        {"null changes nothing", {{a, 1}, {nullptr, 1}}, {a}, true, false},
    };
    for (const Case& c : cases) {
        PDFElementSelection selection;
        for (const Step& s : c.steps) {
            selection.select(s.element, s.page);
        }
        EXPECT_EQ(selection.selectionElements(), c.selected) << c.name;
        EXPECT_EQ(selection.isSelectedText(), c.text) << c.name;
        EXPECT_EQ(selection.isSelectedImage(), c.image) << c.name;
    }
}

TEST(PDFElementSelectionTest, AskingForAPageAddsAnEmptyEntry) {
    PDFElementSelection selection;
    EXPECT_FALSE(selection.isSelected());
    // The lookup itself creates the entry for page 5, so isSelected turns true with no element
    // selected.
    EXPECT_TRUE(selection.selectionElementsWithPage(5).empty());
    EXPECT_TRUE(selection.isSelected());
    EXPECT_TRUE(selection.selectionElements().empty());
    EXPECT_FALSE(selection.isSelectedText());

    const PDFTextRef a = textAt(RectD(0, 0, 1, 1));
    selection.select(a, 7);
    EXPECT_EQ(selection.selectionElementsWithPage(7), std::vector<PDFElementRef>{a});
    EXPECT_TRUE(selection.selectionElementsWithPage(5).empty());
    // Clearing must drop the empty entry for page 5 too, or isSelected would stay true.
    selection.removeAllSelectionElements();
    EXPECT_FALSE(selection.isSelected());
}

}  // namespace
