/*
 * Turns short CMap texts into token lists and compares each with a list written out by hand.
 * tokensOf drains one tokenizer into Seen values, which pair a token's kind with its text, and the
 * table-driven test compares the two vectors whole, so a missing, extra or reordered token fails
 * as surely as a wrong one.
 */
#include "analysis/cmaps/pdf_cmap_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using Kind = PDFCMapTokenizer::Kind;

struct Seen {
    Kind kind;
    std::string text;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> tokensOf(std::string_view text) {
    std::vector<Seen> seen;
    PDFCMapTokenizer tokens(text);
    PDFCMapTokenizer::Token token;
    while (tokens.next(token)) {
        // The text is copied into a string of its own because the same token object is filled
        // again by the next call.
        seen.push_back({token.kind, std::string(token.text)});
    }
    return seen;
}

// GoogleTest finds this by argument-dependent lookup, so a mismatch prints as kind number and
// text.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << static_cast<int>(seen.kind) << ":" << seen.text;
}

TEST(PDFCMapTokenizerTest, ReadsEveryKindAndPassesOverWhatHoldsNoEntry) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Seen> tokens;
    };
    // In the case with comments and strings, the comment runs to the newline and the escaped
    // parenthesis does not close the string, so neither <0041> nor <0042> gives a token. The
    // dictionary brackets give none either, yet the name between them does.
    const std::vector<Case> cases = {
        {"one of each",
         "<0041> 12 /Name word [ ]",
         {{Kind::Hex, "0041"},
          {Kind::Number, "12"},
          {Kind::Name, "Name"},
          {Kind::Word, "word"},
          {Kind::ArrayOpen, ""},
          {Kind::ArrayClose, ""}}},
        {"entries without spaces",
         "1 begincodespacerange<00><FF>endcodespacerange",
         {{Kind::Number, "1"},
          {Kind::Word, "begincodespacerange"},
          {Kind::Hex, "00"},
          {Kind::Hex, "FF"},
          {Kind::Word, "endcodespacerange"}}},
        {"comments, strings and dictionaries",
         "% <0041> 1\n(a (nested \\) <0042>) string) << /Registry (Adobe) >> def",
         {{Kind::Name, "Registry"}, {Kind::Word, "def"}}},
        {"stray delimiters",
         "{ } ) >",
         {{Kind::Other, ""}, {Kind::Other, ""}, {Kind::Other, ""}, {Kind::Other, ""}}},
        {"digits then letters make a word",
         "12a 0x10",
         {{Kind::Word, "12a"}, {Kind::Word, "0x10"}}},
        {"spaces inside a hexadecimal string", "<00 41>", {{Kind::Hex, "00 41"}}},
        {"a hexadecimal string left open", "<0041", {{Kind::Hex, "0041"}}},
        {"a string left open", "1 (never closed <0041>", {{Kind::Number, "1"}}},
        {"a bare slash", "/ /usecmap", {{Kind::Name, ""}, {Kind::Name, "usecmap"}}},
        {"nothing", " \r\n\t\f", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokensOf(c.text), c.tokens);
    }
}

}  // namespace
}  // namespace qm
