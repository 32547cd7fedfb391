#include "platform/mupdf/page_bitmaps.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstddef>
#include <optional>
#include <vector>

namespace {

using qm::mupdf::PageBitmaps;

// A bitmap of this many rows at `width` pixels: large enough to be mapped.
constexpr int kRows = 300;

// A bitmap given back is handed to the next request it fits, with little waste; a small one is
// never pooled.
TEST(PageBitmapsTest, ABitmapGivenBackServesTheNextThatFits) {
    struct Case {
        int first, second;  // widths
        bool reused;
    };
    const Case cases[] = {
        {1000, 1000, true},   // the same size
        {1000, 900, true},    // a tenth smaller
        {1000, 700, false},   // too small for it: a third would go unused
        {1000, 1001, false},  // larger
        {100, 100, false},    // under the mapped size: from the heap, never pooled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 100 + c.second);
        ASSERT_EQ(c.first * kRows * 4 >= static_cast<int>(PageBitmaps::kMappedBytes),
                  c.first != 100);
        PageBitmaps bitmaps;
        QImage first = bitmaps.take(c.first, kRows);
        ASSERT_EQ(first.size(), QSize(c.first, kRows));
        ASSERT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
        const uchar* const memory = first.constBits();
        first = QImage();
        const bool mapped = c.first != 100;
        EXPECT_EQ(bitmaps.pooled(), mapped ? 1U : 0U);
        const QImage second = bitmaps.take(c.second, kRows);
        ASSERT_EQ(second.size(), QSize(c.second, kRows));
        EXPECT_EQ(second.bytesPerLine(), c.second * 4);
        if (mapped) {
            EXPECT_EQ(second.constBits() == memory, c.reused);
            EXPECT_EQ(bitmaps.pooled(), c.reused ? 0U : 1U);
        }
    }
}

TEST(PageBitmapsTest, ThePoolKeepsAFewAndImagesOutliveIt) {
    const int width = 1000;
    {
        PageBitmaps bitmaps;
        std::vector<QImage> images = {bitmaps.take(width, kRows), bitmaps.take(width, kRows)};
        // A copy shares the pixels: they go back once both are gone.
        QImage copy = images.front();
        images.clear();
        EXPECT_EQ(bitmaps.pooled(), 1U);
        copy = QImage();
        EXPECT_EQ(bitmaps.pooled(), 2U);
        for (std::size_t i = 0; i < PageBitmaps::kKeptMappings + 2; ++i) {
            images.push_back(bitmaps.take(width, kRows));
        }
        EXPECT_EQ(bitmaps.pooled(), 0U);
        images.clear();
        EXPECT_EQ(bitmaps.pooled(), PageBitmaps::kKeptMappings);
    }
    {
        // Two bitmaps over the byte limit together: one is kept.
        const int rows = static_cast<int>(PageBitmaps::kKeptBytes / 4 / width) * 2 / 3;
        PageBitmaps bitmaps;
        QImage a = bitmaps.take(width, rows);
        QImage b = bitmaps.take(width, rows);
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        a = QImage();
        b = QImage();
        EXPECT_EQ(bitmaps.pooled(), 1U);
    }
    std::optional<PageBitmaps> bitmaps(std::in_place);
    QImage kept = bitmaps->take(width, kRows);
    kept.fill(Qt::red);
    bitmaps.reset();
    // Still the image's own, and written through once more before it goes.
    EXPECT_EQ(kept.pixel(width - 1, kRows - 1), qRgb(255, 0, 0));
    kept.fill(Qt::blue);
    EXPECT_EQ(kept.pixel(0, 0), qRgb(0, 0, 255));
}

}  // namespace
