#include "analysis/pdf_code_cmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/pdf_bundled_cmap.h"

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
