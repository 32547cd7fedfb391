/*
 * Checks the builder that gathers a page's characters one by one, with text, rectangle and flags,
 * and then hands them over as a PDFPageTexts. Flags are set by index after the append, removal
 * picks characters by their rectangles, and release leaves the collection empty and ready for the
 * next page.
 */
#include "analysis/text/pdf_text_collection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/text/pdf_text.h"

namespace {

TEST(PDFTextCollectionTest, KeepsOrderTextsAndFlagsAcrossManyCharacters) {
    const auto info = std::make_shared<const PDFPageInfo>(2);
    // Texts of one to three units, one of them beyond the basic plane.
    const std::vector<std::u16string> kinds = {u"a", u"ffi", u"\U0001D400", u"\u3042"};
    // The periods 4, 7, 5 and 3 share no factor, so each mix of text kind and flags turns up
    // within 420 characters.
    const std::size_t count = 5000;
    PDFTextCollection collection;
    EXPECT_TRUE(collection.empty());
    for (std::size_t i = 0; i < count; ++i) {
        // The index i used below is right only if the append succeeded. 0.1 and 1/3 have no exact
        // binary form, so storing coordinates with less precision would change them.
        ASSERT_TRUE(collection.append(kinds[i % kinds.size()],
                                      qm::RectD(static_cast<double>(i) + 0.1, 1.0 / 3, 1, 2),
                                      i % 7 == 0));
        collection.setIsAfterNewLine(i, i % 5 == 0);
        collection.setHasSpaceBefore(i, i % 3 == 0);
        // What was set is read back at once, before the next character.
        EXPECT_EQ(collection.string(i), kinds[i % kinds.size()]);
    }
    EXPECT_EQ(collection.size(), count);

    const PDFPageTexts texts = collection.release(info);
    EXPECT_TRUE(collection.empty());
    ASSERT_EQ(texts.size(), count);
    EXPECT_EQ(texts.pageInfo(), info);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts.string(i), kinds[i % kinds.size()]);
        EXPECT_EQ(texts.rect(i), qm::RectD(static_cast<double>(i) + 0.1, 1.0 / 3, 1, 2));
        EXPECT_EQ(texts.isVertical(i), i % 7 == 0);
        EXPECT_EQ(texts.isAfterNewLine(i), i % 5 == 0);
        EXPECT_EQ(texts.hasSpaceBefore(i), i % 3 == 0);
    }
    // Elements made from the texts hold the same character, with the page's info.
    const PDFTextRef element = texts[4];
    EXPECT_EQ(element->string(), u"a");
    EXPECT_EQ(element->rect(), qm::RectD(4.1, 1.0 / 3, 1, 2));
    EXPECT_FALSE(element->isVertical());
    EXPECT_FALSE(element->isAfterNewLine());
    EXPECT_FALSE(element->hasSpaceBefore());
    EXPECT_EQ(element->pageInfo(), info);
}

TEST(PDFTextCollectionTest, IsReusableAfterRelease) {
    const auto info = std::make_shared<const PDFPageInfo>(1);
    PDFTextCollection collection;
    EXPECT_TRUE(collection.release(info).empty());
    collection.append(u"x", qm::RectD(), false);
    // This result is checked only after the collection has been filled and released again, so its
    // characters must not depend on what the collection holds later.
    const PDFPageTexts first = collection.release(info);
    collection.append(u"y", qm::RectD(), false);
    collection.append(u"z", qm::RectD(), false);
    const PDFPageTexts second = collection.release(info);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first.string(0), u"x");
    EXPECT_EQ(second.string(0), u"y");
    EXPECT_EQ(second.string(1), u"z");
    EXPECT_EQ(second.pageText(), u"yz");
}

TEST(PDFTextCollectionTest, RemovingCharactersKeepsTheRestWithTheirFlags) {
    PDFTextCollection collection;
    const std::u16string letters = u"abcdef";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        collection.append(letters.substr(i, 1), qm::RectD(static_cast<double>(i) * 10, 0, 5, 5),
                          false);
        collection.setHasSpaceBefore(i, i == 3);
        collection.setIsAfterNewLine(i, i == 5);
    }
    // b and e lie outside.
    collection.removeIf([](const qm::RectD& r) { return r.origin.x == 10 || r.origin.x == 40; });
    const PDFPageTexts texts = collection.release(nullptr);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts.pageText(), u"ac d f");
    EXPECT_EQ(texts.rect(3), qm::RectD(50, 0, 5, 5));
    EXPECT_TRUE(texts.hasSpaceBefore(2));
    EXPECT_TRUE(texts.isAfterNewLine(3));
}

TEST(PDFTextCollectionTest, LongTextsAreCut) {
    PDFTextCollection collection;
    const std::u16string longText(PDFText::kMaxUnits + 10, u'w');
    // Only the first kMaxUnits units are kept. The empty text and the z behind it show that the
    // ten units cut off neither spill into the next characters nor shift them, and that an empty
    // text still takes an index.
    collection.append(longText, qm::RectD(), false);
    collection.append(u"", qm::RectD(), false);
    collection.append(u"z", qm::RectD(), false);
    const PDFPageTexts texts = collection.release(nullptr);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.string(0), std::u16string(PDFText::kMaxUnits, u'w'));
    EXPECT_EQ(texts.string(1), u"");
    EXPECT_EQ(texts.string(2), u"z");
}

}  // namespace
