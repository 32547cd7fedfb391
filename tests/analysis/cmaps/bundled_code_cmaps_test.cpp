#include "analysis/cmaps/bundled_code_cmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "analysis/cmaps/pdf_bundled_cmap.h"
#include "platform/resource_locator.h"

namespace qm {
namespace {

// The code → CID CMap files shipped: every file of resources/cmap but the UCS-2 ones and the
// licence.
std::set<std::string> codeCMapFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(resourcesDirectory() / "cmap")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "LICENSE" && !name.ends_with("-UCS2")) {
            names.insert(name);
        }
    }
    return names;
}

std::string describe(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        constexpr char kDigits[] = "0123456789ABCDEF";
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// Whether `actual` splits `bytes` and maps the code as `expected` does; a failure names them.
::testing::AssertionResult sameCode(const PDFCodeCMap& expected, const PDFCodeCMap& actual,
                                    std::span<const std::uint8_t> bytes) {
    const PDFCodeCMap::Code e = expected.nextCode(bytes);
    const PDFCodeCMap::Code a = actual.nextCode(bytes);
    if (e.length != a.length || e.value != a.value || e.valid != a.valid) {
        return ::testing::AssertionFailure()
               << "bytes " << describe(bytes) << " split as " << a.length << " bytes"
               << (a.valid ? "" : " outside the codespace") << ", not " << e.length
               << (e.valid ? "" : " outside the codespace");
    }
    if (expected.cid(e) != actual.cid(a)) {
        return ::testing::AssertionFailure()
               << "bytes " << describe(bytes) << " give CID " << actual.cid(a).value_or(~0u)
               << ", not " << expected.cid(e).value_or(~0u);
    }
    return ::testing::AssertionSuccess();
}

// Every one- and two-byte string, and four-byte strings of every two-byte start, split and
// map alike; so does every one- and two-byte code looked up directly.
::testing::AssertionResult sameCMap(const PDFCodeCMap& expected, const PDFCodeCMap& actual) {
    if (expected.isVertical() != actual.isVertical()) {
        return ::testing::AssertionFailure() << "writing mode differs";
    }
    constexpr std::array<std::uint8_t, 4> kTails = {0x00, 0x40, 0xA1, 0xFF};
    for (std::uint32_t first = 0; first <= 0xFF; ++first) {
        const auto b0 = static_cast<std::uint8_t>(first);
        if (auto r = sameCode(expected, actual, std::array{b0}); !r) {
            return r;
        }
        for (std::uint32_t second = 0; second <= 0xFF; ++second) {
            const auto b1 = static_cast<std::uint8_t>(second);
            if (auto r = sameCode(expected, actual, std::array{b0, b1}); !r) {
                return r;
            }
            for (const std::uint8_t tail : kTails) {
                if (auto r = sameCode(expected, actual, std::array{b0, b1, tail, tail}); !r) {
                    return r;
                }
            }
        }
    }
    for (std::size_t length = 1; length <= 2; ++length) {
        for (std::uint32_t value = 0; value < (length == 1 ? 0x100u : 0x10000u); ++value) {
            const PDFCodeCMap::Code code{length, value, true};
            if (expected.cid(code) != actual.cid(code)) {
                return ::testing::AssertionFailure()
                       << "code " << std::hex << value << " of " << length << " bytes gives CID "
                       << std::dec << actual.cid(code).value_or(~0u) << ", not "
                       << expected.cid(code).value_or(~0u);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(BundledCodeCMapsTest, CompiledCMapsMatchTheirFiles) {
    const std::set<std::string> files = codeCMapFiles();
    ASSERT_GE(files.size(), 14u);
    std::set<std::string> compiled;
    for (const BundledCodeCMapData& data : bundledCodeCMapData()) {
        compiled.emplace(data.name);
    }
    EXPECT_EQ(compiled, files);

    const auto load = [](std::string_view name) { return readBundledCodeCmap(name); };
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const auto text = readBundledCodeCmap(name);
        ASSERT_TRUE(text.has_value());
        const auto parsed = PDFCodeCMap::parse(*text, load);
        const auto made = bundledCodeCMap(name);
        ASSERT_NE(made, nullptr);
        ASSERT_FALSE(parsed->empty());
        EXPECT_TRUE(sameCMap(*parsed, *made));
        EXPECT_EQ(bundledCodeCMap(name), made) << "made once";
    }
}

// The bf entries of `count` three-byte codes, which fill a CMap up to its limit of entries.
std::string filler(std::size_t count) {
    std::string text = "16 beginbfrange\n";
    char line[64];
    for (std::uint32_t lead = 0; count > 0; ++lead) {
        const std::size_t codes = std::min<std::size_t>(count, 0x10000);
        std::snprintf(line, sizeof line, "<%02X0000> <%06X> <0041>\n", lead,
                      static_cast<unsigned>((lead << 16) + codes - 1));
        text += line;
        count -= codes;
    }
    return text + "endbfrange\n";
}

// A document's CMap that names a bundled one by usecmap takes the compiled CMap's entries as
// reading the bundled file in its place gives them.
TEST(BundledCodeCMapsTest, EmbeddedCMapsTakeABundledBaseAsItsFileGivesIt) {
    // Entries before the base are overridden by it, later ones override it.
    const std::string around =
        "1 begincidrange <8140> <8150> 5 endcidrange\n1 begincidchar <8145> 6 endcidchar\n"
        "/90ms-RKSJ-H usecmap\n"
        "1 begincidrange <8148> <8149> 9 endcidrange\n1 begincidchar <82A0> 1 endcidchar\n"
        "1 begincodespacerange <A0000000> <A0FFFFFF> endcodespacerange";
    const std::string cases[] = {
        "/90ms-RKSJ-H usecmap",
        "/WMode 1 def\n/EUC-H usecmap",
        // The base's writing mode is not the document's.
        "/90ms-RKSJ-V usecmap",
        around,
        "/EUC-H usecmap\n/90ms-RKSJ-V usecmap\n/Identity-H usecmap",
        // Names of no code CMap add nothing.
        "1 begincodespacerange <00> <FF> endcodespacerange\n/NoSuch-H usecmap\n/.. usecmap\n",
        "/LICENSE usecmap\n/H- usecmap\n/Identity-V usecmap",
        // Room for the base's codespace and three of its cid ranges only.
        filler(PDFCodeCMap::kMaxEntries - 8) + "/90ms-RKSJ-H usecmap",
    };
    const auto load = [](std::string_view name) { return readBundledCodeCmap(name); };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        const auto expected = PDFCodeCMap::parse(text, load);
        const auto actual = PDFCodeCMap::parseWithBases(text, &bundledCodeCMap);
        EXPECT_TRUE(sameCMap(*expected, *actual));
        EXPECT_FALSE(actual->empty());
    }
}

TEST(BundledCodeCMapsTest, OtherNamesGiveNone) {
    const std::string names[] = {"", "90ms-RKSJ-h", "90ms-RKSJ-H ", " H", std::string("H\0", 2),
                                 "../cmap/H", "cmap/H", "/H", "-H", "Identity-H",
                                 // Another character collection's, and no code CMap.
                                 "UniHojo-UCS2-H", "Adobe-Japan1-PS-H", "Adobe-Japan1-UCS2",
                                 "LICENSE"};
    for (const std::string& name : names) {
        EXPECT_EQ(bundledCodeCMap(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace qm
