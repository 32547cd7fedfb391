/*
 * Checks the text-state arithmetic on its own, without a PDF: where a glyph's rectangle lies and
 * how the line and text matrices move. Each test sets the parameters, starts a text object with
 * setInitialTransParamsM11, applies one or more steps and compares the matrix origins. The line
 * matrix remembers where the line began and the text matrix where the next glyph goes. Both are
 * absent until a text object is started and after resetTransform, and in that state the moving
 * calls do nothing.
 */
#include "analysis/content/pdf_text_transform.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

void expectRect(const RectD& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.origin.x, x);
    EXPECT_DOUBLE_EQ(r.origin.y, y);
    EXPECT_DOUBLE_EQ(r.size.width, w);
    EXPECT_DOUBLE_EQ(r.size.height, h);
}

void expectOrigin(const std::optional<AffineTransform>& m, double tx, double ty) {
    // Fatal, so that the helper returns before an empty optional is read.
    ASSERT_TRUE(m.has_value());
    EXPECT_DOUBLE_EQ(m->tx, tx);
    EXPECT_DOUBLE_EQ(m->ty, ty);
}

TEST(PDFTextTransformTest, NewTransformHasInitialParametersAndNoMatrices) {
    const PDFTextTransform t;
    EXPECT_EQ(t.leading(), -1.0);
    EXPECT_EQ(t.charSpace(), 0);
    EXPECT_EQ(t.wordSpace(), 0);
    // A percentage: 100 leaves widths as they are.
    EXPECT_EQ(t.horizontalScale(), 100);
    EXPECT_EQ(t.textRize(), 0);
    EXPECT_FALSE(t.isVertical());
    EXPECT_TRUE(t.isReset());
    EXPECT_FALSE(t.lineMatrix().has_value());
    EXPECT_FALSE(t.textMatrix().has_value());
}

// One row of the glyph table. For vertical text, ascent and descent extend along x and the advance
// runs along y, downwards when negative.
struct GlyphCase {
    const char* label;
    bool vertical;
    double originX, originY;
    double scale, charSpace, wordSpace, rise;
    std::u16string text;
    double ascent, descent, advance;
    double rx, ry, rw, rh;  // expected rectangle
    double nextX, nextY;    // expected text-matrix origin after the advance
};

TEST(PDFTextTransformTest, GlyphRectanglesAndAdvances) {
    // Spacing on a space, at 50 percent: the step is (6 + 1 + 2) * 0.5 = 4.5, from 72 to 76.5,
    // while the rectangle is 6 * 0.5 = 3 wide because spacing is not part of it. Vertical: x
    // starts at 100 - 6 = 94 and y at 700 - 12 = 688. Horizontal scaling there halves the width
    // but not the advance.
    const GlyphCase cases[] = {
        {"plain", false, 72, 720, 100, 0, 0, 0, u"A", 9, -3, 6, 72, 717, 6, 12, 78, 720},
        {"half scale", false, 72, 720, 50, 0, 0, 0, u"A", 9, -3, 6, 72, 717, 3, 12, 75, 720},
        {"spacing on a space", false, 72, 720, 50, 1, 2, 0, u" ", 9, -3, 6, 72, 717, 3, 12, 76.5,
         720},
        {"word spacing only on a space", false, 72, 720, 100, 1, 2, 0, u"a", 9, -3, 6, 72, 717, 6,
         12, 79, 720},
        {"rise", false, 72, 720, 100, 0, 0, 2, u"A", 9, -3, 6, 72, 719, 6, 12, 78, 720},
        {"vertical", true, 100, 700, 100, 0, 0, 0, u"A", 6, -6, -12, 94, 688, 12, 12, 100, 688},
        {"vertical advance not scaled", true, 100, 700, 50, 0, 0, 0, u"A", 6, -6, -12, 94, 688, 6,
         12, 100, 688},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PDFTextTransform t;
        t.setIsVertical(c.vertical);
        t.setHorizontalScale(c.scale);
        t.setCharSpace(c.charSpace);
        t.setWordSpace(c.wordSpace);
        t.setTextRize(c.rise);
        // Starts the text object after the parameters are set; before this call there is no matrix
        // to place a glyph with.
        t.setInitialTransParamsM11(1, 0, 0, 1, c.originX, c.originY);
        EXPECT_FALSE(t.isReset());
        expectRect(t.glyphRectWithAscent(c.ascent, c.descent, c.advance), c.rx, c.ry, c.rw, c.rh);
        // The flag says whether the glyph is a space, and word spacing is added only then.
        t.nextGlyphTransformWithAdvance(c.advance, c.text == u" ");
        expectOrigin(t.textMatrix(), c.nextX, c.nextY);
        // The line matrix stays where the line started.
        expectOrigin(t.lineMatrix(), c.originX, c.originY);
    }
}

TEST(PDFTextTransformTest, ScaledAndFlippedMatricesGiveNormalisedRectangles) {
    PDFTextTransform t;
    // 12-point text with y flipped: the size vector points down and is normalised.
    t.setInitialTransParamsM11(12, 0, 0, -12, 100, 500);
    // With y flipped, the descent lies at 500 + 3 = 503 and the ascent at 500 - 9 = 491, so the
    // rectangle starts at 491 with a positive height of 12.
    expectRect(t.glyphRectWithAscent(0.75, -0.25, 0.5), 100, 491, 6, 12);
    t.nextGlyphTransformWithAdvance(0.5, false);
    expectOrigin(t.textMatrix(), 106, 500);
}

TEST(PDFTextTransformTest, KerningIsNeitherScaledNorSpaced) {
    PDFTextTransform t;
    t.setHorizontalScale(50);
    t.setCharSpace(4);
    t.setInitialTransParamsM11(1, 0, 0, 1, 10, 20);
    t.nextGlyphTransformWithKerning(3);
    // Scaled and spaced, the step would not be 3; the full 3 units are added to 10.
    expectOrigin(t.textMatrix(), 13, 20);
    t.setIsVertical(true);
    t.nextGlyphTransformWithKerning(-5);
    // In vertical mode the same call moves y instead: 20 - 5 = 15.
    expectOrigin(t.textMatrix(), 13, 15);
}

struct LineCase {
    const char* label;
    bool vertical;
    double leading;
    double advanceBefore;
    double lineX, lineY;  // line and text matrix after nextLine
    double textX, textY;
};

// The leading is added to the coordinate, so a line further down needs a negative value. Any
// leading but zero restarts from the line matrix, which is why an advance of 30 leaves x at 72;
// zero carries on from the text matrix, at 72 + 78 = 150.
TEST(PDFTextTransformTest, NextLineFollowsTheLeadingRules) {
    const LineCase cases[] = {
        {"initial leading moves one unit down", false, -1.0, 0, 72, 719, 72, 719},
        {"leading zero continues where the text ended", false, 0, 78, 150, 720, 150, 720},
        {"negative leading after glyphs restarts at the line", false, -14, 30, 72, 706, 72, 706},
        {"vertical leading moves along x", true, -20, 40, 52, 720, 52, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PDFTextTransform t;
        t.setIsVertical(c.vertical);
        t.setLeading(c.leading);
        t.setInitialTransParamsM11(1, 0, 0, 1, 72, 720);
        t.transformNext(c.advanceBefore);
        t.nextLine();
        expectOrigin(t.lineMatrix(), c.lineX, c.lineY);
        expectOrigin(t.textMatrix(), c.textX, c.textY);
    }
}

TEST(PDFTextTransformTest, LineMatrixAndTextMatrixAreIndependent) {
    PDFTextTransform t;
    t.setInitialTransParamsM11(1, 0, 0, 1, 0, 0);
    t.transformNext(10);
    expectOrigin(t.lineMatrix(), 0, 0);

    // Measured from the start of the line, not from the end of the text: the advance of 10 is not
    // contained in x = 5.
    t.nextLineWithTranslateOrigin({5, -12});
    expectOrigin(t.lineMatrix(), 5, -12);
    expectOrigin(t.textMatrix(), 5, -12);
    t.transformNext(7);
    expectOrigin(t.lineMatrix(), 5, -12);
    expectOrigin(t.textMatrix(), 12, -12);

    // A translation is applied in text space: under a scaled matrix it moves scaled.
    t.replaceLineOriginWithM11(2, 0, 0, 2, 100, 100);
    // Scaled by 2, the step (1, 1) becomes (2, 2) and is added to (100, 100).
    t.nextLineWithTranslateOrigin({1, 1});
    expectOrigin(t.lineMatrix(), 102, 102);
    expectOrigin(t.textMatrix(), 102, 102);
}

TEST(PDFTextTransformTest, ResetStateIgnoresEverythingButTheSetters) {
    PDFTextTransform t;
    t.setInitialTransParamsM11(1, 0, 0, 1, 72, 720);
    t.setLeading(-12);
    t.resetTransform();
    EXPECT_TRUE(t.isReset());
    EXPECT_EQ(t.leading(), -12);  // parameters outlive the text object

    // None of these calls may bring the matrices back, not even the one that replaces the line
    // origin; only setInitialTransParamsM11 further down does.
    t.nextLine();
    t.nextLineWithTranslateOrigin({3, 4});
    t.replaceLineOriginWithM11(1, 0, 0, 1, 9, 9);
    t.nextGlyphTransformWithAdvance(5, false);
    t.nextGlyphTransformWithKerning(5);
    t.transformNext(5);
    EXPECT_TRUE(t.isReset());
    EXPECT_FALSE(t.lineMatrix().has_value());
    EXPECT_FALSE(t.textMatrix().has_value());
    expectRect(t.glyphRectWithAscent(9, -3, 6), 0, 0, 0, 0);

    t.setCharSpace(2);
    EXPECT_EQ(t.charSpace(), 2);
    t.setInitialTransParamsM11(1, 0, 0, 1, 1, 2);
    expectOrigin(t.textMatrix(), 1, 2);
}

}  // namespace
}  // namespace qm
