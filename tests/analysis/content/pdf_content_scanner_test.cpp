/*
 * Feeds short content streams to PDFContentScanner and checks which operators call back, with
 * which operands, and how the scan ends. The operator table maps a name to a callback; the scanner
 * looks operators up there and hands the callback itself and the info pointer it was built with.
 * In most tests that callback is record, which empties the operand stack, turns each operand into
 * text with describe and appends one line to a Recorder. The expected results can therefore be
 * plain strings. Other tests cover table lookup, typed pops and cancelling.
 */
#include "analysis/content/pdf_content_scanner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Writes an operand back as text: numbers, /names, (bytes as hex), [arrays], <<dicts>>.
std::string describe(const PDFContentOperand& operand) {
    if (const double* number = operand.number()) {
        std::string text = std::to_string(*number);
        // std::to_string writes six decimals, so "-2.500000" is cut to "-2.5" and "3.000000" to
        // "3.", which then loses its point. The point stops the trimming, so 10 keeps its own
        // zero.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    }
    if (const std::string* name = operand.name()) {
        return "/" + *name;
    }
    if (const std::string* bytes = operand.string()) {
        std::string hex = "<";
        // Taking each byte as unsigned keeps the shifted value between 0 and 15; a negative char
        // would index outside the digits.
        for (const unsigned char c : *bytes) {
            static const char digits[] = "0123456789ABCDEF";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex + ">";
    }
    if (const PDFContentArray* array = operand.array()) {
        std::string text = "[";
        for (const PDFContentOperand& item : *array) {
            // A size above one means an item already follows the bracket, so the separator goes
            // between items and not before the first.
            text += (text.size() > 1 ? " " : "") + describe(item);
        }
        return text + "]";
    }
    if (const PDFContentDictionary* dictionary = operand.dictionary()) {
        std::string text = "<<";
        // Entries come in the dictionary's own order, not the content's: /MCID is written before
        // /Alt in the case below, but /Alt is expected first.
        for (const auto& [key, value] : *dictionary) {
            text += " /" + key + " " + describe(value);
        }
        return text + " >>";
    }
    if (const bool* value = std::get_if<bool>(&operand.storage())) {
        return *value ? "true" : "false";
    }
    // Whatever none of the tests above matched ends here, such as the value of /Off null.
    return "null";
}

// Each entry is one operator call, the name followed by its operands in written order, as in "Td 1
// -2.5".
struct Recorder {
    std::vector<std::string> calls;
};

// Records the operator with every operand on the stack, popped as objects, last first.
template <const char* Op>
void record(PDFContentScanner& scanner, void* info) {
    std::string call = Op;
    PDFContentOperand operand;
    std::vector<std::string> operands;
    while (scanner.popObject(operand)) {
        // Pops give the last operand first, so inserting at the front restores the written order:
        // for "1 -2.5 Td", -2.5 is popped first and 1 then goes before it.
        operands.insert(operands.begin(), describe(operand));
    }
    for (const std::string& text : operands) {
        call += " " + text;
    }
    // The cast holds only if the scanner was built with a Recorder as its info pointer, so a table
    // that uses this callback must be paired with one.
    static_cast<Recorder*>(info)->calls.push_back(call);
}

// These are named arrays because a string literal cannot be a template argument for a const char*
// parameter.
constexpr char kTj[] = "Tj";
constexpr char kTJ[] = "TJ";
constexpr char kTd[] = "Td";
constexpr char kBDC[] = "BDC";
constexpr char kQuote[] = "\"";

PDFOperatorTable recordingTable() {
    PDFOperatorTable table;
    table.setCallback("Tj", record<kTj>);
    table.setCallback("TJ", record<kTJ>);
    table.setCallback("Td", record<kTd>);
    table.setCallback("BDC", record<kBDC>);
    table.setCallback("\"", record<kQuote>);
    return table;
}

TEST(PDFContentScannerTest, ReadsOperandsOfEveryKind) {
    struct Case {
        const char* content;
        std::vector<std::string> calls;
    };
    // In the string cases, \101 is octal for 0x41 and \7 for 0x07, while the odd last digit of <41
    // 42 4> is completed with a zero to 0x40.
    const std::vector<Case> cases = {
        {"1 -2.5 Td .5 -.25 +3 5. Td", {"Td 1 -2.5", "Td 0.5 -0.25 3 5"}},
        {"(a\\(b\\)c\\\\) Tj (\\101\\7\\n) Tj <41 42 4> Tj",
         {"Tj <61286229635C>", "Tj <41070A>", "Tj <414240>"}},
        {"(nested (paren) ok) Tj", {"Tj <6E65737465642028706172656E29206F6B>"}},
        {"[(A) -250 (B) [1 2]] TJ", {"TJ [<41> -250 <42> [1 2]]"}},
        {"/Span <</MCID 3 /Alt (x) /On true /Off null>> BDC",
         {"BDC /Span << /Alt <78> /MCID 3 /Off null /On true >>"}},
        {"/A#20B Tj % comment Tj\n(x) Tj", {"Tj /A B", "Tj <78>"}},
        // Operators without a callback clear the stack too.
        {"1 2 3 re 4 5 Td q Q 6 Td", {"Td 4 5", "Td 6"}},
        {"1 2 \"", {"\" 1 2"}},
    };
    const PDFOperatorTable table = recordingTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Recorder recorder;
        PDFContentScanner scanner(table, &recorder);
        EXPECT_EQ(scanner.scan(c.content), PDFContentScanner::Result::Completed);
        EXPECT_EQ(recorder.calls, c.calls);
        // Nothing may stay on the stack after the last operator, or it would become an operand of
        // whatever followed.
        EXPECT_EQ(scanner.stackSize(), 0u);
    }
}

// Lookup must match the whole name, case included. The registered names run from one character to
// seventeen, with seven and eight among them, and the near misses are one character shorter or
// longer. Those with zero bytes give their length explicitly, since a string_view made from a
// plain literal would stop at the zero.
TEST(PDFOperatorTableTest, FindsOnlyTheOperatorRegisteredUnderThatName) {
    PDFOperatorTable table;
    table.setCallback("Tj", record<kTj>);
    table.setCallback("TJ", record<kTJ>);
    table.setCallback("BDC", record<kBDC>);
    table.setCallback("\"", record<kQuote>);
    table.setCallback("sevench", record<kTd>);
    table.setCallback("eightchr", record<kBDC>);
    table.setCallback("a longer operator", record<kTj>);
    struct Case {
        std::string_view op;
        PDFOperatorCallback callback;
    };
    const std::vector<Case> cases = {
        {"Tj", record<kTj>},
        {"TJ", record<kTJ>},
        {"BDC", record<kBDC>},
        {"\"", record<kQuote>},
        {"sevench", record<kTd>},
        {"eightchr", record<kBDC>},
        {"a longer operator", record<kTj>},
        // Prefixes, extensions and trailing zero bytes are other operators.
        {"T", nullptr},
        {"Tjj", nullptr},
        {"BD", nullptr},
        {std::string_view("Tj\0", 3), nullptr},
        {std::string_view("\0Tj", 3), nullptr},
        {"sevenc", nullptr},
        {"eightch", nullptr},
        {"eightchrs", nullptr},
        {"a longer operato", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op));
        // Each instantiation of record is a function of its own, so comparing pointers tells which
        // registration was found.
        EXPECT_EQ(table.callback(c.op), c.callback);
    }
    // Registering again replaces the callback.
    table.setCallback("Tj", record<kTd>);
    table.setCallback("a longer operator", record<kTd>);
    EXPECT_EQ(table.callback("Tj"), record<kTd>);
    EXPECT_EQ(table.callback("a longer operator"), record<kTd>);
    // Replacing the callback of "Tj" must leave "TJ" with the one it had.
    EXPECT_EQ(table.callback("TJ"), record<kTJ>);
}

TEST(PDFContentScannerTest, PopsTakeOnlyTheKindAskedFor) {
    PDFOperatorTable table;
    struct Seen {
        // Both flags start as true, the opposite of what is expected, so a callback that never ran
        // would fail the test.
        bool numberFromName = true;
        std::string name;
        double number = 0;
        std::string bytes;
        std::size_t arrayCount = 0;
        bool emptyPop = true;
    };
    table.setCallback("op", [](PDFContentScanner& scanner, void* info) {
        Seen& seen = *static_cast<Seen*>(info);
        double number = 0;
        // The name is on top here, so asking for a number must fail and also leave it in place:
        // popName takes it next. The pops after that run backwards through the content: 7, (s),
        // then the array.
        seen.numberFromName = scanner.popNumber(number);
        scanner.popName(seen.name);
        scanner.popNumber(seen.number);
        scanner.popString(seen.bytes);
        PDFContentArray array;
        scanner.popArray(array);
        seen.arrayCount = array.size();
        // All four operands are gone by now, so this pop meets an empty stack and must report
        // false.
        seen.emptyPop = scanner.popNumber(number);
    });
    Seen seen;
    PDFContentScanner scanner(table, &seen);
    ASSERT_EQ(scanner.scan("[1 2 3] (s) 7 /N op"), PDFContentScanner::Result::Completed);
    EXPECT_FALSE(seen.numberFromName);
    EXPECT_EQ(seen.name, "N");
    EXPECT_EQ(seen.number, 7);
    EXPECT_EQ(seen.bytes, "s");
    EXPECT_EQ(seen.arrayCount, 3u);
    EXPECT_FALSE(seen.emptyPop);
}

TEST(PDFContentScannerTest, MalformedTokensArePassedOver) {
    struct Case {
        const char* content;
        std::vector<std::string> calls;
    };
    // Arrays nested beyond the cap are passed over with what they hold.
    const std::string deep =
        "(a) Tj " + std::string(70, '[') + "(lost) Tj" + std::string(70, ']') + " (b) Tj";
    // The expected text keeps as many nested arrays as the cap allows, the innermost empty, so the
    // 70 brackets above must outnumber the cap. The array stays on the stack and becomes an
    // operand of the last Tj, before (b).
    const std::size_t cap = PDFContentScanner::kMaxNesting;
    const std::string deepCall = "Tj " + std::string(cap, '[') + std::string(cap, ']') + " <62>";
    // Bad input costs as little as possible: <4G1> drops the G and reads as 41, a lone sign counts
    // as 0, and an operator inside an array vanishes while its neighbours stay. An array, string
    // or dictionary left open swallows the rest, yet the scan still completes.
    const std::vector<Case> cases = {
        {"(a) Tj [(A) TJ", {"Tj <61>"}},
        {"(A) ] Tj", {"Tj <41>"}},
        {"(A) >> Tj", {"Tj <41>"}},
        {"(A) > Tj", {"Tj <41>"}},
        {"(A) ) Tj", {"Tj <41>"}},
        {"<< /A 1 ] Tj >> (b) Tj", {"Tj << /A 1 >> <62>"}},
        {"(a) Tj (unterminated Tj", {"Tj <61>"}},
        {"<4G1> Tj", {"Tj <41>"}},
        {"<zz> Tj", {"Tj <>"}},
        {"(a) Tj << /A 1 Tj", {"Tj <61>"}},
        {"[(A) 1 Tw (B)] TJ", {"TJ [<41> 1 <42>]"}},
        {"- 5 Td", {"Td 0 5"}},
        {"1 -. Td", {"Td 1 0"}},
        {"(a) Tj BI /W 1 ID xyz", {"Tj <61>"}},
        {deep.c_str(), {"Tj <61>", deepCall}},
    };
    const PDFOperatorTable table = recordingTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Recorder recorder;
        PDFContentScanner scanner(table, &recorder);
        EXPECT_EQ(scanner.scan(c.content), PDFContentScanner::Result::Completed);
        EXPECT_EQ(recorder.calls, c.calls);
    }
}

TEST(PDFContentScannerTest, SkipsInlineImageData) {
    const PDFOperatorTable table = recordingTable();
    Recorder recorder;
    PDFContentScanner scanner(table, &recorder);
    // The image data holds the letters EI with other characters directly around them, which must
    // not end the image. Only the later EI, set off by spaces, does, and the string after it is
    // read as usual.
    EXPECT_EQ(scanner.scan("BI /W 4 /H 1 /BPC 8 /CS /G ID (]EIx>) EI (after) Tj"),
              PDFContentScanner::Result::Completed);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Tj <6166746572>"}));
}

TEST(PDFContentScannerTest, StopsWhenCancelled) {
    const PDFOperatorTable table = recordingTable();
    std::string content;
    for (int i = 0; i < 2000; ++i) {
        content += "(x) Tj ";
    }
    std::atomic<bool> cancel{false};
    Recorder running;
    // With the flag present but false the scan must run to its end, which shows that the later
    // stop comes from the flag's value.
    EXPECT_EQ(PDFContentScanner(table, &running, &cancel).scan(content),
              PDFContentScanner::Result::Completed);
    EXPECT_EQ(running.calls.size(), 2000u);

    cancel = true;
    Recorder cancelled;
    EXPECT_EQ(PDFContentScanner(table, &cancelled, &cancel).scan(content),
              PDFContentScanner::Result::Cancelled);
    // The flag is set before the scan starts, but some calls are allowed, so the scanner may look
    // at it at intervals; 256 is far below the 2000 operators in the content.
    EXPECT_LT(cancelled.calls.size(), 256u);
}

}  // namespace
