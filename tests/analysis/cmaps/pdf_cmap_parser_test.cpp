/*
 * Feeds CMap text to the parser and compares the resulting table, which maps character codes to
 * UTF-16 units, with tables written out by hand or read by separate code. Text goes in through the
 * static parseText or through a PDFCmapParser, whose parse() has to run before parseResult() is
 * taken and which shares finished tables through PDFCmapCache. That cache outlives a single
 * parser, so the tests of caching and stopping rely on texts whose bytes differ from one another.
 * The bundled files are covered too: which names open one, and what sort of file is accepted.
 */
#include "analysis/cmaps/pdf_cmap_parser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/cmaps/pdf_bundled_cmap.h"
#include "analysis/cmaps/pdf_cmap_cache.h"
#include "platform/resource_locator.h"

namespace qm {
namespace {

using Expected = std::map<std::uint32_t, std::u16string>;

PDFCmapTable parse(const std::string& text, std::int32_t kind = PDFCmapKindUnicode) {
    return PDFCmapParser::parseText(text, kind);
}

// Reads four digits per unit and drops a shorter remainder, so "00660066" gives two units but
// "12345" only 0x1234. The parser differs here: it keeps the last digit as a unit of its own.
std::u16string hexUnits(const std::string& hex) {
    std::u16string units;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
        units.push_back(static_cast<char16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
    }
    return units;
}

// Above the BMP the offset from 0x10000 is split into two halves of ten bits. U+1F110 leaves
// 0xF110, whose upper bits 0x3C give D83C and whose lower bits 0x110 give DD10.
std::u16string utf16(char32_t cp) {
    if (cp < 0x10000) {
        return std::u16string(1, static_cast<char16_t>(cp));
    }
    cp -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (cp >> 10)),
            static_cast<char16_t>(0xDC00 + (cp & 0x3FF))};
}

// Copies the table into an ordered map, so that it can be compared with a literal whatever order
// the table itself keeps.
Expected asMap(const PDFCmapTable& table) {
    return Expected(table.begin(), table.end());
}

// The count stays 1 even when the body holds several entries. The cases expect all of them to be
// read, so the count must not act as a limit.
std::string bfchar(const std::string& body) {
    return "1 beginbfchar\n" + body + "\nendbfchar\n";
}

std::string bfrange(const std::string& body) {
    return "1 beginbfrange\n" + body + "\nendbfrange\n";
}

// The expected map is the whole table, so a surplus entry fails a case just as a missing one does.
// Its keys have 32 bits because a source code may be four bytes long.
struct TableCase {
    const char* label;
    std::string text;
    std::int32_t kind;
    Expected expected;
};

TEST(PDFCmapParserTest, ReadsMappingSections) {
    // Two rules are easy to break here. A range counts up its destination as a code point, not as
    // a bare last unit: after D83D DFFF comes D83E DC00, where adding one to the low surrogate
    // would give the invalid E000. Sections are found by their tokens and not by lines, so entries
    // may share a line, span several, or stand beside the begin and end words.
    const TableCase cases[] = {
        {"bfchar",
         bfchar("<03> <0041>\n<0004> <0042>"),
         PDFCmapKindUnicode,
         {{3, u"A"}, {4, u"B"}}},
        {"bfchar without a space", bfchar("<05><0043>"), PDFCmapKindUnicode, {{5, u"C"}}},
        {"bfchar keeps a multi-unit destination",
         bfchar("<0010> <00660066>"),
         PDFCmapKindUnicode,
         {{0x10, u"ff"}}},
        {"bfchar surrogate pair",
         bfchar("<0011> <D83DDE00>"),
         PDFCmapKindUnicode,
         {{0x11, u"\U0001F600"}}},
        {"sources of three and four bytes keep their whole code",
         bfchar("<E4B8AD> <4E2D>\n<F09F9880> <D83DDE00>\n<00410099> <0041>"),
         PDFCmapKindUnicode,
         {{0xE4B8AD, u"\u4E2D"}, {0xF09F9880, u"\U0001F600"}, {0x00410099, u"A"}}},
        {"a source of an odd number of digits keys by its first four",
         bfchar("<00410> <0041>"),
         PDFCmapKindUnicode,
         {{0x41, u"A"}}},
        {"bfrange over three-byte codes",
         bfrange("<E38181> <E38183> <3041>"),
         PDFCmapKindUnicode,
         {{0xE38181, u"\u3041"}, {0xE38182, u"\u3042"}, {0xE38183, u"\u3043"}}},
        {"odd hex digits make a short last group",
         bfchar("<05> <12345>"),
         PDFCmapKindUnicode,
         {{5, std::u16string{0x1234, 0x0005}}}},
        {"bfrange with a string destination",
         bfrange("<0000> <0002> <0041>"),
         PDFCmapKindUnicode,
         {{0, u"A"}, {1, u"B"}, {2, u"C"}}},
        {"bfrange with an array",
         bfrange("<10> <12> [<0061> <0062> <0063>]"),
         PDFCmapKindUnicode,
         {{0x10, u"a"}, {0x11, u"b"}, {0x12, u"c"}}},
        {"bfrange with a short array",
         bfrange("<10> <12> [<0061> <0062>]"),
         PDFCmapKindUnicode,
         {{0x10, u"a"}, {0x11, u"b"}}},
        {"bfrange of one code with an array",
         bfrange("<10> <10> [<0061>]"),
         PDFCmapKindUnicode,
         {{0x10, u"a"}}},
        {"white space inside an array",
         bfrange("<10> <13> [ <0061>  <0062>\t<0063><00660069> ]"),
         PDFCmapKindUnicode,
         {{0x10, u"a"}, {0x11, u"b"}, {0x12, u"c"}, {0x13, u"fi"}}},
        {"multi-unit range destination advances its last unit",
         bfrange("<20> <22> <00660066>"),
         PDFCmapKindUnicode,
         {{0x20, u"ff"}, {0x21, u"fg"}, {0x22, u"fh"}}},
        {"surrogate destination range stays valid",
         bfrange("<01> <03> <D83DDFFE>"),
         PDFCmapKindUnicode,
         {{1, u"\U0001F7FE"}, {2, u"\U0001F7FF"}, {3, u"\U0001F800"}}},
        {"range reaching the top of the code space",
         bfrange("<FFFE> <FFFF> <0041>"),
         PDFCmapKindUnicode,
         {{0xFFFE, u"A"}, {0xFFFF, u"B"}}},
        {"high below low", bfrange("<0005> <0002> <0041>"), PDFCmapKindUnicode, {}},
        {"cidrange",
         "1 begincidrange\n<0020> <0022> 1\nendcidrange\n",
         PDFCmapKindCID,
         {{0x20, u"\x01"}, {0x21, u"\x02"}, {0x22, u"\x03"}}},
        {"cidchar", "1 begincidchar\n<0001> 34\nendcidchar\n", PDFCmapKindCID, {{1, u"\x22"}}},
        {"the other kind's sections are not read", bfchar("<03> <0041>"), PDFCmapKindCID, {}},
        {"entries on the begin and end lines are read",
         "1 beginbfchar <03> <0041> endbfchar\n<04> <0042>\n",
         PDFCmapKindUnicode,
         {{3, u"A"}}},
        {"a later entry replaces an earlier one",
         bfchar("<03> <0041>\n<03> <0042>"),
         PDFCmapKindUnicode,
         {{3, u"B"}}},
        {"CR and CR LF line ends",
         "1 beginbfchar\r<03> <0041>\r\n<04> <0042>\rendbfchar\r",
         PDFCmapKindUnicode,
         {{3, u"A"}, {4, u"B"}}},
        {"bytes above ASCII elsewhere do not spoil the map",
         "%\xA9 2023\n" + bfchar("<03> <0041>"),
         PDFCmapKindUnicode,
         {{3, u"A"}}},
        {"unknown kind", bfchar("<03> <0041>"), 7, {}},
        {"bfrange array over three lines",
         bfrange("<10> <12> [<0061>\n<0062>\n<0063>]\n<20> <21> [\n<0078>\n<0079> ]"),
         PDFCmapKindUnicode,
         {{0x10, u"a"}, {0x11, u"b"}, {0x12, u"c"}, {0x20, u"x"}, {0x21, u"y"}}},
        {"two bfchar entries per line",
         bfchar("<01> <0041> <02> <0042>\n<03> <0043> <04> <0044>"),
         PDFCmapKindUnicode,
         {{1, u"A"}, {2, u"B"}, {3, u"C"}, {4, u"D"}}},
        {"entries split over lines, with comments between their tokens",
         bfchar("<01>\n<0041> <02> % the next line holds its destination\n<0042>") +
             bfrange("<10>\n<11>\n<0061> <20> <20> %\n[<0078>]"),
         PDFCmapKindUnicode,
         {{1, u"A"}, {2, u"B"}, {0x10, u"a"}, {0x11, u"b"}, {0x20, u"x"}}},
        {"an array left open ends at the section's end",
         bfrange("<10> <12> [<0061> <0062>") + bfchar("<01> <0041>"),
         PDFCmapKindUnicode,
         {{0x10, u"a"}, {0x11, u"b"}, {1, u"A"}}},
        {"cidrange and cidchar entries on shared and split lines",
         "2 begincidrange <0020> <0021> 1 <0030>\n<0030>\n7 endcidrange\n"
         "1 begincidchar\n<0001>\n34 endcidchar\n",
         PDFCmapKindCID,
         {{0x20, u"\x01"}, {0x21, u"\x02"}, {0x30, u"\x07"}, {1, u"\x22"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(asMap(parse(c.text, c.kind)), c.expected);
    }
    // Decimal CIDs across the whole cidrange of the example.
    const auto cid = parse("1 begincidrange\n<0020> <007E> 1\nendcidrange\n", PDFCmapKindCID);
    // Both ends of the range belong to it: 0x7E - 0x20 + 1 is 95.
    ASSERT_EQ(cid.size(), 95u);
    for (std::uint16_t c = 0x20; c <= 0x7E; ++c) {
        // Code 0x20 has CID 1, so the CID is the code less 0x1F, up to 0x5F for code 0x7E.
        EXPECT_EQ(cid.at(c), std::u16string(1, static_cast<char16_t>(c - 0x1F)));
    }
}

TEST(PDFCmapParserTest, ReadsTokens) {
    // Hex digits are taken in groups of four, and a short group still makes a unit, as <41> does.
    // A bare number is decimal and makes one unit of its low 16 bits, so 70000 becomes 4464.
    // Anything else gives no units instead of an error.
    const std::map<std::string, std::u16string> cases = {
        {"<0041>", u"A"},
        {"<41>", u"A"},
        {"<00660066>", u"ff"},
        {"<12345>", std::u16string{0x1234, 0x0005}},
        {"1234", std::u16string{1234}},
        {"70000", std::u16string{static_cast<char16_t>(70000 & 0xFFFF)}},
        {"<>", u""},
        {"xyz", u""},
        {"]\n", u""},
    };
    for (const auto& [token, values] : cases) {
        EXPECT_EQ(PDFCmapParser::readCMapData(token), values) << token;
    }
    // A destination is capped at 256 values however long its token.
    const std::string huge = "<" + std::string(4 * 10000, 'A') + ">";
    // The 40000 digits would make 10000 units without the cap.
    EXPECT_EQ(PDFCmapParser::readCMapData(huge).size(), PDFCmapParser::kMaxDestinationUnits);
}

TEST(PDFCmapParserTest, MalformedInputGivesFewerEntriesAndNoCrash) {
    const char raw[] = "1 beginbfchar\n<01> <00\0 41>\nendbfchar\n";
    // The length is passed because the text holds a NUL, at which a string made from the bare
    // pointer would end. Subtracting one drops only the terminator of the literal.
    const std::string withNul(raw, sizeof(raw) - 1);
    const std::string cases[] = {
        "",
        "beginbfrange",
        "beginbfrange\n",
        "1 beginbfrange\n<0000>\n<0001> <0002>\n<> <> <>\n[\n<00> <01> [\nendbfrange\n",
        "1 beginbfchar\n<00>\n\n \n<zz> <0041>\nendbfchar",
        "1 beginbfchar\n<0041> <0041",  // no end, no terminator
        withNul,
        "1 beginbfrange\n<0000> <FFFF> [" + std::string(100000, ' ') + "]\nendbfrange\n",
    };
    for (const auto& text : cases) {
        const auto table = parse(text);
        // Which entries survive is left open for these texts; only the bound on a destination's
        // length is checked, besides the parse coming to an end.
        for (const auto& [code, value] : table) {
            EXPECT_LE(value.size(), PDFCmapParser::kMaxDestinationUnits);
        }
    }
    // A section that is never closed keeps its entries.
    EXPECT_EQ(asMap(parse("1 beginbfchar\n<01> <0041>\n<02> <0042>\n")),
              (Expected{{1, u"A"}, {2, u"B"}}));
}

TEST(PDFCmapParserTest, RangeWorkIsCapped) {
    // Every line asks for the whole code space; work stops at the cap instead of running on.
    std::string text = "1 beginbfrange\n";
    // Each line costs 0x10000 codes, so this is eight lines more than the budget can pay for.
    const std::size_t lines = PDFCmapParser::kMaxRangeCodes / 0x10000 + 8;
    for (std::size_t i = 0; i < lines; ++i) {
        // Every line has its own destination, which lets the value at code 0 tell which line was
        // applied last.
        text += "<0000> <FFFF> <" + std::to_string(1000 + i) + ">\n";
    }
    text += "endbfrange\n";
    const auto table = parse(text);
    ASSERT_EQ(table.size(), 0x10000u);
    // The first line that fits the budget ran; the last lines did not.
    const std::size_t lastApplied = PDFCmapParser::kMaxRangeCodes / 0x10000 - 1;
    const std::u16string start =
        PDFCmapParser::readCMapData("<" + std::to_string(1000 + lastApplied) + ">");
    EXPECT_EQ(table.at(0), start);
}

TEST(PDFCmapParserTest, StopFlagEndsTheParseAndCachesNothing) {
    // The whole code space many times over: a full parse writes sixteen times 65536 codes.
    std::string body;
    for (int i = 0; i < 16; ++i) {
        body += "<0000> <FFFF> <" + std::to_string(1000 + i) + ">\n";
    }
    // The cache goes by the bytes, so the closing comment gives this text a key of its own.
    const std::string text = bfrange(body) + "% stop\n";
    const std::atomic<bool> stop{true};
    // The flag already set: the parse gives up at its first look, before any entry.
    EXPECT_FALSE(PDFCmapParser::parseText(text, PDFCmapKindUnicode, &stop).has_value());
    // The stopped parse has to come before the full one. Once the text is in the cache, even a
    // parser whose flag is set succeeds, as the last part of this test shows, and nothing would be
    // stopped.
    PDFCmapParser stopped(text, PDFCmapKindUnicode, &stop);
    EXPECT_FALSE(stopped.parse());
    EXPECT_EQ(stopped.parseResult(), nullptr);
    EXPECT_EQ(PDFCmapCache::find(PDFCmapKindUnicode, text), nullptr);

    // A flag that is not set changes nothing, and the bytes parse in full afterwards.
    const std::atomic<bool> go{false};
    PDFCmapParser full(text, PDFCmapKindUnicode, &go);
    ASSERT_TRUE(full.parse());
    ASSERT_NE(full.parseResult(), nullptr);
    // The sixteen ranges cover the same codes, each replacing the one before, so the table has
    // 65536 entries and not sixteen times as many.
    EXPECT_EQ(full.parseResult()->size(), 0x10000u);
    EXPECT_EQ(PDFCmapCache::find(PDFCmapKindUnicode, text), full.parseResult());
    // A cached table is complete: taking it is no parse to stop.
    PDFCmapParser cached(text, PDFCmapKindUnicode, &stop);
    EXPECT_TRUE(cached.parse());
    EXPECT_EQ(cached.parseResult(), full.parseResult());
}

TEST(PDFCmapParserTest, StopFlagSetWhileParsingEndsIt) {
    // A flag raised by another thread part-way: the parse ends either complete or given up,
    // and a given-up parse leaves nothing in the cache.
    std::string body;
    for (int i = 0; i < 16; ++i) {
        body += "<0000> <FFFF> <" + std::to_string(2000 + i) + ">\n";
    }
    const std::string text = bfrange(body) + "% stop while parsing\n";
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    // The thread writes these two without a lock. They are read only after the block below has
    // ended, where the destructor of the std::jthread joins it.
    bool parsed = true;
    std::shared_ptr<const PDFCmapTable> result;
    {
        std::jthread parse([&] {
            PDFCmapParser p(text, PDFCmapKindUnicode, &stop);
            // Raised just before parse(), so that the flag is not set until the parser exists. The
            // stop may still arrive before the first entry or after the last one.
            started = true;
            parsed = p.parse();
            result = p.parseResult();
        });
        while (!started) {
            std::this_thread::yield();
        }
        // This has to stay inside the block: after the closing brace the thread has been joined,
        // and the flag would come too late to stop anything.
        stop = true;
    }
    // Timing decides which branch runs, so both outcomes are accepted. What must not happen is a
    // mixture: a partial table handed out, or a given-up parse found in the cache.
    if (parsed) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->size(), 0x10000u);
    } else {
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(PDFCmapCache::find(PDFCmapKindUnicode, text), nullptr);
    }
}

TEST(PDFCmapParserTest, ParsesTheBundledJapaneseCmapToItsFullTable) {
    const auto bytes = readBundledUcs2Cmap("Adobe", "Japan1");
    ASSERT_TRUE(bytes.has_value());
    const auto table = parse(*bytes);

    // An independent reading of the file's entry lines.
    Expected expected;
    std::istringstream in(*bytes);
    std::string line;
    // The section that the current line belongs to; lines outside a section are skipped. This
    // reader works line by line and so needs one entry per line, which the parser itself does not.
    enum { None, Char, Range } section = None;
    while (std::getline(in, line)) {
        if (line.find("beginbfchar") != std::string::npos) {
            section = Char;
        } else if (line.find("beginbfrange") != std::string::npos) {
            section = Range;
        } else if (line.find("endbf") != std::string::npos) {
            section = None;
        } else if (section != None) {
            unsigned lo = 0, hi = 0;
            // The scan width of 599 leaves one byte for the terminating NUL. If the width grows,
            // the buffer has to grow with it.
            char dest[600] = {};
            if (section == Char &&
                std::sscanf(line.c_str(), "<%x> <%599[0-9a-fA-F]>", &lo, dest) == 2) {
                expected[static_cast<std::uint16_t>(lo)] = hexUnits(dest);
            } else if (section == Range && std::sscanf(line.c_str(), "<%x> <%x> <%599[0-9a-fA-F]>",
                                                       &lo, &hi, dest) == 3) {
                // One character, BMP or a surrogate pair, counted up through the range.
                const std::u16string start = hexUnits(dest);
                // A longer destination has no single code point to count up from, so the sum below
                // would be wrong for it. The test stops there and shows the line.
                ASSERT_TRUE(start.size() == 1 || start.size() == 2) << line;
                char32_t cp = start[0];
                if (start.size() == 2) {
                    // Undoes the split in utf16: D83C DD10 gives 0x10000 + 0xF000 + 0x110, which
                    // is U+1F110.
                    cp = 0x10000 + ((start[0] - 0xD800u) << 10) + (start[1] - 0xDC00u);
                }
                for (unsigned c = lo; c <= hi; ++c) {
                    // The offset is added to the code point before it is encoded, so the range
                    // crosses from one high surrogate to the next correctly.
                    expected[static_cast<std::uint16_t>(c)] = utf16(cp + (c - lo));
                }
            }
        }
    }
    // Guards the independent reader itself: if it recognised no lines, the loop below would have
    // nothing to compare.
    ASSERT_GT(expected.size(), 20000u);
    EXPECT_EQ(table.size(), expected.size());
    // Looking up the expected codes is enough in one direction, because the sizes were compared
    // above: with equal sizes and every expected code present, the table can hold no others.
    for (const auto& [code, value] : expected) {
        const auto it = table.find(code);
        ASSERT_NE(it, table.end()) << code;
        ASSERT_EQ(it->second, value) << code;
    }
    EXPECT_EQ(table.at(1), u" ");                      // CID 1 is the space
    EXPECT_EQ(table.at(0x046D), u"\u9022\U000E0100");  // ideographic variation sequence
    // A range of supplementary-plane destinations stays on valid surrogate pairs.
    EXPECT_EQ(table.at(0x2714), u"\U0001F110");
    EXPECT_EQ(table.at(0x2715), u"\U0001F111");
}

TEST(PDFCmapParserTest, EveryBundledUcs2CmapOpensAndParses) {
    const std::pair<const char*, const char*> names[] = {{"Adobe", "Japan1"},
                                                         {"Adobe", "CNS1"},
                                                         {"Adobe", "GB1"},
                                                         {"Adobe", "Korea1"},
                                                         {"Adobe", "KR"}};
    for (const auto& [registry, ordering] : names) {
        SCOPED_TRACE(ordering);
        const auto bytes = readBundledUcs2Cmap(registry, ordering);
        ASSERT_TRUE(bytes.has_value());
        // This is only a floor, enough to notice a file that opens but yields few entries. The
        // test above compares the content of the Japanese one entry by entry.
        EXPECT_GT(parse(*bytes).size(), 10000u);
    }
}

TEST(PDFCmapParserTest, BundledNamesFromTheDocumentCannotLeaveTheCmapFolder) {
    // Registry and ordering come from the document, so each must be refused if it could change the
    // path: by separators, parent folders, an embedded NUL or trailing characters. "Adobe-Japan1"
    // with "UCS2" looks like a bundled file's name once joined, but it is not a registry and an
    // ordering.
    const std::pair<std::string, std::string> names[] = {
        {"..", "Japan1"},
        {"Adobe", "../cmap/Adobe-Japan1"},
        {"Adobe/../Adobe", "Japan1"},
        {"/etc/passwd", "x"},
        {"Adobe", std::string("Japan1\0x", 8)},
        {"", "Japan1"},
        {"Adobe", ""},
        {"Adobe-Japan1", "UCS2"},
        {"Adobe", "Japan1 "},
        {"Adobe", "Japan1\n"},
        {"Adobe", "Japan1%00"},
        {"Adobe", "NoSuchOrdering"},
        {std::string(65, 'A'), "Japan1"},
    };
    for (const auto& [registry, ordering] : names) {
        EXPECT_FALSE(readBundledUcs2Cmap(registry, ordering).has_value())
            << registry << " / " << ordering;
    }
}

// A new folder that lives as long as the object. A copy would remove the same folder a second
// time, and too early for the one still using it, so keep it to one owner.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp overwrites the six X in place with a unique ending, which is why the pattern is
        // a writable string and has to end in them.
        std::string pattern = (std::filesystem::temp_directory_path() / "qmcmapXXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        // With an error_code, remove_all reports a failure instead of throwing, which a destructor
        // must not do. It deletes symbolic links themselves and does not follow them, so a link
        // out of the folder leaves its target alone.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

TEST(PDFCmapParserTest, BundledFilesMustBeSmallRegularFilesInsideTheFolder) {
    // Two separate folders, so that a link in one can lead truly outside the other.
    const TempFolder outside;
    const TempFolder resources;
    const auto cmap = resources.path() / "cmap";
    std::filesystem::create_directory(cmap);
    std::ofstream(outside.path() / "secret") << "secret";
    std::ofstream(cmap / "Ok-Small-UCS2") << "1 beginbfchar\n<01> <0041>\nendbfchar\n";
    // The two links differ only in where they lead. The one that stays inside the folder is
    // accepted and the one that leaves it is refused, so the check has to look at the resolved
    // target and not at whether the entry is a link.
    std::filesystem::create_symlink(outside.path() / "secret", cmap / "Link-Out-UCS2");
    std::filesystem::create_symlink(cmap / "Ok-Small-UCS2", cmap / "Link-In-UCS2");
    std::filesystem::create_directory(cmap / "Dir-Ectory-UCS2");
    // A plain open of a FIFO for reading waits until a writer appears, and none does here. A
    // reader that opened it that way would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((cmap / "Fifo-Pipe-UCS2").c_str(), 0600), 0);
    std::ofstream(cmap / "Too-Big-UCS2") << "x";
    // Extends the file to one byte more than the limit, the smallest size that has to be refused.
    std::filesystem::resize_file(cmap / "Too-Big-UCS2", kMaxBundledCmapBytes + 1);

    EXPECT_EQ(readBundledUcs2Cmap(resources.path(), "Ok", "Small"),
              std::optional<std::string>("1 beginbfchar\n<01> <0041>\nendbfchar\n"));
    EXPECT_TRUE(readBundledUcs2Cmap(resources.path(), "Link", "In").has_value());
    EXPECT_FALSE(readBundledUcs2Cmap(resources.path(), "Link", "Out").has_value());
    EXPECT_FALSE(readBundledUcs2Cmap(resources.path(), "Dir", "Ectory").has_value());
    EXPECT_FALSE(readBundledUcs2Cmap(resources.path(), "Fifo", "Pipe").has_value());
    EXPECT_FALSE(readBundledUcs2Cmap(resources.path(), "Too", "Big").has_value());
}

TEST(PDFCmapCacheTest, SameBytesAndKindShareOneResult) {
    const std::string text = bfchar("<03> <0041>") + "% cache identity\n";
    PDFCmapParser first(text, PDFCmapKindUnicode);
    ASSERT_TRUE(first.parse());
    PDFCmapParser second(text, PDFCmapKindUnicode);
    ASSERT_TRUE(second.parse());
    // Compares the pointers, not the contents: the second parser has to receive the very table of
    // the first.
    EXPECT_EQ(first.parseResult(), second.parseResult());
    EXPECT_EQ(asMap(*first.parseResult()), (Expected{{3, u"A"}}));

    // One byte different: parsed again.
    std::string changed = text;
    // Replaces the first digit of the destination, so <0041> becomes <1041>. The length stays the
    // same, and only the content can tell the two texts apart.
    changed[changed.find("0041")] = '1';
    PDFCmapParser third(changed, PDFCmapKindUnicode);
    third.parse();
    EXPECT_NE(third.parseResult(), first.parseResult());
    EXPECT_EQ(asMap(*third.parseResult()), (Expected{{3, std::u16string(1, char16_t{0x1041})}}));

    // Same bytes, other kind: its own table, not the Unicode one.
    PDFCmapParser cid(text, PDFCmapKindCID);
    cid.parse();
    EXPECT_NE(cid.parseResult(), first.parseResult());
    EXPECT_TRUE(cid.parseResult()->empty());
}

TEST(PDFCmapCacheTest, CacheIsBoundedAndDropsTheOldestFirst) {
    // A different destination for each number makes each text a cache entry of its own.
    const auto textFor = [](std::size_t i) {
        return bfchar("<01> <" + std::to_string(1000 + i) + ">") + "% bound\n";
    };
    PDFCmapParser oldest(textFor(0), PDFCmapKindUnicode);
    oldest.parse();
    // Holding the old table keeps its memory in use, so the table parsed anew cannot land at the
    // same address. The pointer comparison at the end depends on that.
    const auto oldestResult = oldest.parseResult();
    for (std::size_t i = 1; i < 3 * PDFCmapCache::kMaxEntries; ++i) {
        PDFCmapParser p(textFor(i), PDFCmapKindUnicode);
        p.parse();
        // Checked after every insertion, since the bound has to hold all the time and not only at
        // the end.
        ASSERT_LE(PDFCmapCache::entryCount(), PDFCmapCache::kMaxEntries);
    }
    // The newest is still cached; the oldest was dropped and is parsed anew.
    const std::string newestText = textFor(3 * PDFCmapCache::kMaxEntries - 1);
    EXPECT_NE(PDFCmapCache::find(PDFCmapKindUnicode, newestText), nullptr);
    // Has to be asked before the text is parsed again below, which puts it back into the cache.
    EXPECT_EQ(PDFCmapCache::find(PDFCmapKindUnicode, textFor(0)), nullptr);
    PDFCmapParser again(textFor(0), PDFCmapKindUnicode);
    again.parse();
    EXPECT_NE(again.parseResult(), oldestResult);
    EXPECT_EQ(*again.parseResult(), *oldestResult);
}

TEST(PDFCmapCacheTest, CacheIsBoundedInMemory) {
    // Each of these tables covers the whole code space: far fewer than the entry bound fit.
    for (int i = 0; i < 24; ++i) {
        const std::string text = bfrange("<0000> <FFFF> <" + std::to_string(1000 + i) + ">");
        PDFCmapParser p(text, PDFCmapKindUnicode);
        p.parse();
        ASSERT_EQ(p.parseResult()->size(), 0x10000u);
    }
    // The 24 texts all differ, so a count below 24 means that at least one of their tables was
    // dropped.
    EXPECT_LT(PDFCmapCache::entryCount(), 24u);
}

TEST(PDFCmapCacheTest, ConcurrentFirstUseGivesOneEqualTable) {
    const auto bytes = readBundledUcs2Cmap("Adobe", "GB1");
    ASSERT_TRUE(bytes.has_value());
    constexpr int kThreads = 6;
    std::vector<std::shared_ptr<const PDFCmapTable>> results(kThreads);
    // A starting gate: each thread counts itself in and waits for the others, so that all six
    // reach the parser at about the same time.
    std::atomic<int> ready{0};
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < kThreads) {
                    std::this_thread::yield();
                }
                PDFCmapParser p(*bytes, PDFCmapKindUnicode);
                p.parse();
                // Each thread writes only its own element, and the vector got its full size
                // beforehand, so no lock is needed. The threads are joined at the end of the
                // block, before the results are read.
                results[i] = p.parseResult();
            });
        }
    }
    for (const auto& r : results) {
        ASSERT_NE(r, nullptr);
        // Equal contents are asked for here, not the same pointer: threads that start together may
        // each parse the text before one of them has cached it.
        EXPECT_EQ(*r, *results[0]);
        EXPECT_GT(r->size(), 10000u);
    }
    // Afterwards every parser takes the one cached table.
    PDFCmapParser later(*bytes, PDFCmapKindUnicode);
    later.parse();
    EXPECT_EQ(later.parseResult(), PDFCmapCache::find(PDFCmapKindUnicode, *bytes));
}

}  // namespace
}  // namespace qm
