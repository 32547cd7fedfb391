/*
 * Checks that glyph edges come back from their packed form with exactly the bits that went in. An
 * edge equal to the edge before it plus the width before it can be computed again, so `follows`
 * tells such edges apart and `at` takes the packed widths, built here from the same vector as the
 * edges. Both results are compared as 64-bit patterns, since == would accept 0.0 for -0.0 and
 * refuse a NaN.
 */
#include "analysis/text/pdf_glyph_edges.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

struct Line {
    std::vector<double> edges;
    std::vector<double> widths;
};

// `count` glyphs set one after the other from `start`, a new line every `perLine` glyphs.
Line setLines(std::size_t count, std::size_t perLine, double start, double width) {
    Line line;
    double x = start;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % perLine == 0) {
            x = start;
        }
        // Adding sevenths makes the sums round, so an edge rebuilt in another order of additions
        // could differ in its last bits.
        const double w = width + static_cast<double>(i % 5) / 7;
        line.edges.push_back(x);
        line.widths.push_back(w);
        x = x + w;
    }
    return line;
}

TEST(PDFGlyphEdgesTest, EdgesReadBackBitForBit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Line line;
        // Edges computed from the one before; not checked where NaNs decide it.
        std::optional<std::size_t> following;
    };
    Line kerned = setLines(20, 20, 72.1, 5.3);
    kerned.edges[7] += 0.01;  // kerned: it and the glyphs after it start elsewhere
    for (std::size_t i = 8; i < 20; ++i) {
        kerned.edges[i] = kerned.edges[i - 1] + kerned.widths[i - 1];
    }
    // A line's first glyph follows nothing: 1000 glyphs at 300 a line start lines at 0, 300, 600
    // and 900, which leaves 996. Moving edge 7 breaks one of 19 links, which leaves 18. 0.0 + 0.0
    // is not -0.0 bit for bit, but -0.0 + 0.0 is 0.0, so one zero of the two follows.
    const std::vector<Case> cases = {
        {"no glyphs", {}, 0},
        {"one glyph", {{3.5}, {2}}, 0},
        {"one line", setLines(50, 50, 72.1, 5.3), 49},
        {"lines longer than a word of bits", setLines(1000, 300, 56.7, 4.9), 996},
        {"a kerned glyph", kerned, 18},
        {"vertical text repeats its edge", {{10, 10, 10, 10}, {0, 1, 1, 1}}, 1},
        {"signed zero does not follow", {{0.0, -0.0, 0.0}, {0.0, 0.0, 0.0}}, 1},
        {"NaN and infinite widths", {{1, nan, nan, inf, inf}, {nan, 2, 3, 0, 1}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PDFGlyphEdges edges(c.line.edges, c.line.widths);
        const PDFPackedDoubles widths(c.line.widths);
        ASSERT_EQ(edges.size(), c.line.edges.size());
        std::size_t following = 0;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            following += edges.follows(i) ? 1 : 0;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(edges.at(i, widths)),
                      std::bit_cast<std::uint64_t>(c.line.edges[i]))
                << i;
        }
        if (c.following) {
            EXPECT_EQ(following, *c.following);
        }
    }
}

}  // namespace
