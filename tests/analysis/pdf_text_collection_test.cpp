/*
 * Checks that characters added to a collection stay at their addresses while it grows, and that
 * release() hands them over as shared references. After a release the collection is empty and can
 * be filled again, without touching what it gave out before.
 */
#include "analysis/pdf_text_collection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(PDFTextCollectionTest, KeepsOrderAndAddressesAcrossChunks) {
    const auto info = std::make_shared<const PDFPageInfo>(2);
    // Enough characters to fill several chunks, the largest one included.
    const std::size_t count = 3 * PDFTextCollection::kMaxChunkSize + 7;
    std::vector<PDFTextRef> texts;
    {
        // This scope ends the collection's life before the final checks, which leaves the released
        // references as the sole owners.
        PDFTextCollection collection;
        EXPECT_TRUE(collection.empty());
        const PDFText* first = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            // The x position equals the index and the letters repeat every 26, so a misplaced
            // character shows up: index 27 is "b" at x = 27.
            PDFText& text = collection.emplace_back(info, static_cast<char16_t>(u'a' + i % 26),
                                                    qm::RectD(static_cast<double>(i), 0, 1, 1));
            EXPECT_EQ(&collection.back(), &text);
            if (i == 0) {
                first = &text;
            }
        }
        // The first character has not moved while the others were added.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->string(), u"a");
        EXPECT_EQ(first->rect().origin.x, 0.0);
        EXPECT_EQ(collection.size(), count);

        texts = collection.release();
        EXPECT_TRUE(collection.empty());
        EXPECT_EQ(collection.size(), 0u);
        // The reference leads to the very object that was built in place, not to a copy.
        EXPECT_EQ(texts.front().get(), first);
    }
    // The references keep the characters alive after the collection is gone.
    ASSERT_EQ(texts.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_TRUE(texts[i]);
        EXPECT_EQ(texts[i]->string(), std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
        EXPECT_EQ(texts[i]->rect().origin.x, static_cast<double>(i));
        EXPECT_EQ(texts[i]->pageInfo()->number(), 2u);
    }
}

TEST(PDFTextCollectionTest, IsReusableAfterRelease) {
    const auto info = std::make_shared<const PDFPageInfo>(1);
    PDFTextCollection collection;
    // Releasing before anything was added is allowed and gives an empty list.
    EXPECT_TRUE(collection.release().empty());
    collection.emplace_back(info, u'x', qm::RectD());
    const std::vector<PDFTextRef> first = collection.release();
    collection.emplace_back(info, u'y', qm::RectD());
    collection.emplace_back(info, u'z', qm::RectD());
    // Holds y and z but not x, which left with the first release.
    const std::vector<PDFTextRef> second = collection.release();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[0]->string(), u"x");
    EXPECT_EQ(second[0]->string(), u"y");
    EXPECT_EQ(second[1]->string(), u"z");
}

}  // namespace
