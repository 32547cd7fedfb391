/*
 * Checks the CID text tables against the plain map that a CMap parse gives, first for hand-picked
 * keys at the edges, then for all 65536 keys of five Adobe collections. In the second test the
 * same CMap reaches a key by two paths, once as a table compiled into the program and once by
 * parsing the bundled text at run time. A mismatch therefore means that one of the two paths has
 * changed without the other.
 */
#include "analysis/cmaps/pdf_cid_text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "analysis/cmaps/bundled_text_tables.h"
#include "analysis/cmaps/pdf_bundled_cmap.h"

namespace qm {
namespace {

TEST(PDFCidTextTableTest, GivesEveryKeyTheTextOfTheParsedTable) {
    const PDFCmapTable parsed = {
        {0x0000, u"A"},
        {0x0001, u"fi"},
        {0x0002, std::u16string(1, u'\xFFFF')},  // the marker value itself
        {0x0003, u""},
        {0x0004, std::u16string(1, u'\0')},
        {0x0010, u"\xD83D\xDE00"},  // a surrogate pair
        {0x0011, std::u16string(u"\0B", 2)},
        {0x00FF, u"\x3042"},
        {0xFFFF, u"Z"},
    };
    const PDFCidTextTable table(parsed);
    // All nine entries count, also the empty text and the lone unit 0, although both of these read
    // back as no text.
    EXPECT_EQ(table.size(), parsed.size());
    // The flag several is not simply a length above one: U+FFFF is a single unit but is flagged,
    // because its value is the marker. Key 0x0011 shows that a first unit of 0 does not prove the
    // text empty, so isSeveral has to be looked at as well.
    const struct {
        std::uint16_t key;
        std::u16string_view text;
        char16_t first;
        bool several;
    } cases[] = {
        {0x0000, u"A", u'A', false},
        {0x0001, u"fi", u'f', true},
        {0x0002, u"\xFFFF", u'\xFFFF', true},
        {0x0003, u"", 0, false},
        {0x0004, u"", 0, false},  // the one unit 0 is no text
        {0x0005, u"", 0, false},
        {0x0010, u"\xD83D\xDE00", u'\xD83D', true},
        {0x0011, std::u16string_view(u"\0B", 2), 0, true},
        {0x00FF, u"\x3042", u'\x3042', false},
        {0x0100, u"", 0, false},
        {0xFFFE, u"", 0, false},
        {0xFFFF, u"Z", u'Z', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(table.text(c.key), c.text);
        EXPECT_EQ(table.firstUnit(c.key), c.first);
        EXPECT_EQ(table.isSeveral(c.key), c.several);
    }

    const PDFCidTextTable none{PDFCmapTable{}};
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.text(0), u"");
    EXPECT_EQ(none.firstUnit(0xFFFF), 0);
}

// The tables compiled at build time give every key, range edges and all, the text that
// reading the bundled CMap text gives.
TEST(PDFCidTextTableTest, CompiledBundledTablesMatchTheirCMapText) {
    const std::pair<const char*, const char*> names[] = {{"Adobe", "Japan1"},
                                                         {"Adobe", "CNS1"},
                                                         {"Adobe", "GB1"},
                                                         {"Adobe", "Korea1"},
                                                         {"Adobe", "KR"}};
    for (const auto& [registry, ordering] : names) {
        SCOPED_TRACE(ordering);
        const auto compiled = bundledTextTable(registry, ordering);
        ASSERT_NE(compiled, nullptr);
        const auto bytes = readBundledUcs2Cmap(registry, ordering);
        ASSERT_TRUE(bytes.has_value());
        const PDFCmapTable parsed = PDFCmapParser::parseText(*bytes, PDFCmapKindUnicode);
        // Without this floor, two empty tables would agree on every key and the comparison below
        // would prove nothing.
        ASSERT_GT(parsed.size(), 10000u);
        EXPECT_EQ(compiled->size(), parsed.size());
        std::size_t several = 0;
        // The key is wider than 16 bits because a std::uint16_t would wrap from 0xFFFF to 0 and
        // the loop would never end.
        for (std::uint32_t key = 0; key <= 0xFFFF; ++key) {
            const auto it = parsed.find(static_cast<std::uint16_t>(key));
            std::u16string_view expected =
                it != parsed.end() ? std::u16string_view(it->second) : std::u16string_view();
            // A text of the one unit 0 (Adobe-KR lists such CIDs) decodes to nothing.
            if (expected == std::u16string_view(u"\0", 1)) {
                expected = {};
            }
            const std::u16string_view actual = compiled->text(static_cast<std::uint16_t>(key));
            if (actual != expected) {
                // One failure per collection is enough; a shifted table would otherwise report
                // tens of thousands of keys.
                ADD_FAILURE() << "key " << key;
                break;
            }
            several += compiled->isSeveral(static_cast<std::uint16_t>(key)) ? 1 : 0;
        }
        // Every collection's CMap maps some CIDs to several units.
        EXPECT_GT(several, 0u);
        EXPECT_EQ(bundledTextTable(registry, ordering), compiled) << "made once";
    }
    // Some of these pairs spell a real collection once their parts are run together, as "Adobe-"
    // and "GB1" do, so the two parts have to match separately.
    const std::pair<const char*, const char*> unknown[] = {
        {"Adobe", "Japan1 "}, {"Adobe-", "GB1"}, {"Adobe-GB1", ""},
        {"", "Adobe-GB1"},    {"Adobe", "UCS2"}, {"Adobe", "Identity"}};
    for (const auto& [registry, ordering] : unknown) {
        EXPECT_EQ(bundledTextTable(registry, ordering), nullptr) << registry << "|" << ordering;
    }
}

}  // namespace
}  // namespace qm
