#include "analysis/cmaps/pdf_code_cmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/cmaps/pdf_bundled_cmap.h"

namespace qm {
namespace {

PDFCodeCMap::Code code(std::size_t length, std::uint32_t value) {
    return {length, value, true};
}

// Entries that overlap and override each other; `filler` pads the CMap with ranges of unused
// codes, so that a CMap with many entries is read as well as one with few.
std::string overridingCMap(int filler) {
    std::string text =
        "begincmap\n"
        "3 begincodespacerange <00> <7F> <8140> <9FFC> <A0000000> <A0FFFFFF> endcodespacerange\n"
        "5 begincidrange\n"
        "<20> <7E> 1\n"
        "<8140> <817E> 633\n"
        "<8150> <8155> 9000\n"
        "<9F40> <9F42> 70000\n"
        "<A0000001> <A0000003> 40\n"
        "endcidrange\n"
        "2 begincidchar <8152> 7 <21> 500 endcidchar\n";
    for (int i = 0; i < filler; ++i) {
        char entry[96];
        std::snprintf(entry, sizeof entry, "1 begincidrange <%X40> <%X41> %d endcidrange\n",
                      0x90 + i, 0x90 + i, 2000 + 2 * i);
        text += entry;
    }
    return text + "endcmap\n";
}

TEST(PDFCodeCMapTest, CidsFollowTheLastEntryForACodeWithFewOrManyEntries) {
    struct Case {
        PDFCodeCMap::Code code;
        std::optional<std::uint32_t> cid;
    };
    const std::vector<Case> cases = {
        {code(1, 0x20), 1},
        {code(1, 0x21), 500},  // one by one beats the range
        {code(1, 0x7E), 95},
        {code(1, 0x10), std::nullopt},
        {code(2, 0x8140), 633},
        {code(2, 0x814F), 648},
        {code(2, 0x8150), 9000},  // the later range wins
        {code(2, 0x8152), 7},
        {code(2, 0x8155), 9005},
        {code(2, 0x8156), 655},
        {code(2, 0x817F), std::nullopt},
        {code(2, 0x9F40), 70000},
        {code(2, 0x9F42), 70002},  // beyond two bytes of CID
        {code(2, 0x9E40), std::nullopt},
        {code(4, 0xA0000002), 41},
        {code(4, 0xA0000004), std::nullopt},
        {PDFCodeCMap::Code{2, 0x8140, false}, std::nullopt},
    };
    for (const int filler : {0, 12}) {
        const auto cmap = PDFCodeCMap::parse(overridingCMap(filler), {});
        for (const Case& c : cases) {
            EXPECT_EQ(cmap->cid(c.code), c.cid)
                << "filler " << filler << " code " << std::hex << c.code.value;
        }
        if (filler > 0) {
            EXPECT_EQ(cmap->cid(code(2, 0x9040)), 2000u);
            EXPECT_EQ(cmap->cid(code(2, 0x9141)), 2003u);
        }
    }
}

// The table of short codes gives what the entries give: the same entries, after many ranges
// that cover every two-byte code (too many cells to table) or after one (tabled).
TEST(PDFCodeCMapTest, TabledCodesMatchTheEntriesAcrossLeadBytes) {
    const std::string entries =
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
        "2 begincidrange <00> <FF> 10 <20> <7E> 300 endcidrange\n"
        "6 begincidrange\n"
        "<8140> <84BE> 1000\n"   // across lead bytes
        "<8300> <83FF> 5000\n"   // overrides part of the last
        "<9F00> <A0FF> 65400\n"  // CIDs past the table's cells
        "<00FE> <0101> 7\n"      // across lead byte 0
        "<FFFE> <FFFF> 8\n"
        "<7000> <70FF> 999999990\n"  // CIDs past two bytes
        "endcidrange\n"
        "3 begincidchar <8341> 1 <41> 2 <A000> 3 endcidchar\n";
    const std::string base = "1 begincidrange <0000> <FFFF> 20000 endcidrange\n";
    std::string searched;
    for (int i = 0; i < 16; ++i) {
        searched += "1 begincidrange <0000> <FFFF> " + std::to_string(i) + " endcidrange\n";
    }
    const auto tabled = PDFCodeCMap::parse(base + entries, {});
    const auto untabled = PDFCodeCMap::parse(searched + base + entries, {});
    std::size_t differing = 0;
    for (std::size_t length = 1; length <= 2; ++length) {
        for (std::uint32_t value = 0; value < (length == 1 ? 0x100u : 0x10000u); ++value) {
            if (tabled->cid(code(length, value)) != untabled->cid(code(length, value))) {
                ADD_FAILURE() << length << " bytes " << std::hex << value;
                if (++differing == 8) {
                    return;
                }
            }
        }
    }
    EXPECT_EQ(tabled->cid(code(2, 0x8240)), 1256u);
    EXPECT_EQ(tabled->cid(code(2, 0x8341)), 1u);
    EXPECT_EQ(tabled->cid(code(2, 0x83FF)), 5255u);
    EXPECT_EQ(tabled->cid(code(2, 0xA0FF)), 65400u + 0x1FF);
    EXPECT_EQ(tabled->cid(code(2, 0x0100)), 9u);
    EXPECT_EQ(tabled->cid(code(2, 0x7001)), 999999991u);
    EXPECT_EQ(tabled->cid(code(1, 0x41)), 2u);
    EXPECT_EQ(tabled->cid(code(1, 0x80)), 138u);
}

TEST(PDFCodeCMapTest, VerticalShiftJisOverridesItsHorizontalBase) {
    const auto load = [](std::string_view name) { return readBundledCodeCmap(name); };
    const auto horizontal = readBundledCodeCmap("90ms-RKSJ-H");
    const auto vertical = readBundledCodeCmap("90ms-RKSJ-V");
    ASSERT_TRUE(horizontal && vertical);
    const auto h = PDFCodeCMap::parse(*horizontal, load);
    const auto v = PDFCodeCMap::parse(*vertical, load);
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t horizontalCid;
        std::uint32_t verticalCid;
    };
    // The ideographic full stop and the small ぁ have vertical forms; あ and "A" do not.
    const std::vector<Case> cases = {
        {{0x81, 0x42}, 635, 7888},
        {{0x82, 0x9F}, 842, 7918},
        {{0x82, 0xA0}, 843, 843},
        {{0x41}, 264, 264},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h->cid(h->nextCode(c.bytes)), c.horizontalCid);
        EXPECT_EQ(v->cid(v->nextCode(c.bytes)), c.verticalCid);
    }
}

}  // namespace
}  // namespace qm
