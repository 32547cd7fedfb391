// libFuzzer target: decoding and measuring arbitrary byte strings with fonts of every encoding
// class. The first byte picks the encoding, the second the font's options, the next eight form
// its width array; the rest is the shown string.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "analysis/fonts/pdf_font_encoding.h"
#include "analysis/fonts/pdf_font_info.h"

namespace {

// One-byte and two-byte codes are mixed on purpose. The second bfchar maps to a surrogate pair,
// U+1F600, so one code yields two UTF-16 units; the range sends 0x0041 to U+3041.
const char* const kToUnicode =
    "1 beginbfchar\n<41> <00DF>\n<0102> <D83DDE00>\nendbfchar\n"
    "1 beginbfrange\n<0000> <00FF> <3000>\nendbfrange\n";

// Builds the font dictionary from which (0 to 29), the option bits and w, which must hold at least
// eight bytes because indexes up to 7 are read. Bit 1 adds ToUnicode, 2 a Differences encoding, 4
// an embedded file, 8 a descendant font, 16 thousandfold widths, 32 the Helvetica name, and 64
// leaves out the top-level descriptor.
qm::PDFValue makeFont(std::uint8_t which, std::uint8_t options, std::span<const std::uint8_t> w) {
    std::string encoding;
    if (which < qm::kPDFFontEncodingCount) {
        encoding = std::string(qm::pdfFontEncodingName(which));
    } else if (which % 2 == 0) {
        encoding = "StandardEncoding";
    }
    const bool embedded = (options & 4) != 0;
    qm::PDFDictionary descriptor{{"Ascent", static_cast<int>(w[0]) * 10},
                                 {"MissingWidth", static_cast<int>(w[1])}};
    if (embedded) {
        // A single byte is no usable font program; the key only makes the font count as embedded.
        descriptor.emplace("FontFile2", qm::PDFStreamBytes{"x"});
    }
    // The same eight numbers serve as Widths of a simple font and as W of a descendant. Read as W
    // they form two first-last-width triples and an incomplete third.
    qm::PDFArray widths;
    for (const auto b : w) {
        widths.emplace_back(static_cast<int>(b) * ((options & 16) != 0 ? 1000 : 1));
    }
    qm::PDFDictionary font{{"BaseFont", (options & 32) != 0 ? "Helvetica" : "Fuzz"}};
    if ((options & 64) == 0) {
        font.emplace("FontDescriptor", descriptor);
    }
    if ((options & 1) != 0) {
        font.emplace("ToUnicode", qm::PDFStreamBytes{kToUnicode});
    }
    if ((options & 2) != 0) {
        // Names take consecutive codes from w[2], so a start of 255 runs past one byte at the
        // second name. The entries 1e12 and -5 put the following names at codes outside any valid
        // range. This branch wins over the embedded CMap when both apply.
        font.emplace(
            "Encoding",
            qm::PDFDictionary{{"BaseEncoding", encoding},
                              {"Differences", qm::PDFArray{static_cast<int>(w[2]), "A", "uni3042",
                                                           "zz", 1e12, "eacute", -5, "B"}}});
    } else if (which == 29) {
        // An embedded CMap of mixed code lengths, bounds taken from the input.
        const auto hex = [](std::uint8_t b) {
            constexpr char digits[] = "0123456789ABCDEF";
            // The high half of the byte comes first: 0xAF gives "AF".
            return std::string{digits[b >> 4], digits[b & 15]};
        };
        // Code lengths of one, two and four bytes share one CMap, and their ranges can overlap or
        // be reversed: w[1] = 0x90 with w[5] = 0x20 gives the CID range <9000> to <20FF>.
        const std::string cmap = "/WMode " + std::to_string(w[6] & 1) +
                                 " def\n3 begincodespacerange <00> <" + hex(w[0]) + "> <" +
                                 hex(w[1]) + "00> <FF" + hex(w[2]) + "> <" + hex(w[3]) +
                                 "000000> <FFFFFFFF> endcodespacerange\n2 begincidrange <00> <" +
                                 hex(w[4]) + "> 1 <" + hex(w[1]) + "00> <" + hex(w[5]) +
                                 "FF> 600 endcidrange\n"
                                 "1 beginbfchar <" +
                                 hex(w[7]) + "> <0041> endbfchar\n/90ms-RKSJ-H usecmap\n";
        font.emplace("Encoding", qm::PDFStreamBytes{cmap});
    } else if (!encoding.empty()) {
        font.emplace("Encoding", encoding);
    }
    if ((options & 8) != 0) {
        // The first W2 entry has four numbers where vertical metrics come in threes, and the range
        // after it is reversed when w[5] exceeds three times w[6]. The CIDToGIDMap's eight bytes
        // cover only CIDs 0 to 3, at two bytes each.
        qm::PDFDictionary descendant{
            {"FontDescriptor", descriptor},
            {"W", widths},
            {"DW2", qm::PDFArray{880, -static_cast<int>(w[3]) * 4}},
            {"W2",
             qm::PDFArray{static_cast<int>(w[4]), qm::PDFArray{-500, 500, 880, -600},
                          static_cast<int>(w[5]), static_cast<int>(w[6]) * 3, -1000, 500, 880}},
            {"CIDToGIDMap", qm::PDFStreamBytes{std::string(w.begin(), w.end())}},
            {"CIDSystemInfo", qm::PDFDictionary{{"Registry", "Adobe"}, {"Ordering", "Japan1"}}}};
        font.emplace("DescendantFonts", qm::PDFArray{descendant});
    } else {
        // LastChar can reach 510 and can also lie below FirstChar, and neither has to agree with
        // the eight widths.
        font.emplace("FirstChar", static_cast<int>(w[4]));
        font.emplace("LastChar", static_cast<int>(w[5]) * 2);
        font.emplace("Widths", widths);
    }
    return font;
}

// Traps instead of using assert, so that the check also holds in builds with NDEBUG and the fuzzer
// sees a crash.
void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data, size);
    const qm::PDFFontInfo font(makeFont(input[0] % 30, input[1], input.subspan(2, 8)));
    const auto text = input.subspan(10);
    if (auto* glyph = font.glyphInfo()) {
        // The size runs from 0 to about 36.4, so a zero font size is covered too.
        glyph->setFontSize(input[1] / 7.0);
        check(std::isfinite(glyph->ascent()) && std::isfinite(glyph->descent()));
    }
    qm::PDFFontInfo::ShiftMode mode = font.initialShiftMode();
    std::size_t p = 0;
    while (p < text.size()) {
        const auto rest = text.subspan(p);
        const auto code = font.decodeCode(rest, mode);
        // At least one byte must be consumed or the loop would never end, and no more than remain
        // or the next subspan would start past the end.
        check(code.length >= 1 && code.length <= rest.size());
        check(code.character != 0);
        (void)font.byteCountForByteString(rest.data(), static_cast<std::int64_t>(rest.size()));
        (void)font.convertEncodingCharacter(rest.data(), static_cast<std::int32_t>(code.length));
        (void)font.convertCIDCharacter(code.codeWord);
        (void)font.differencesChar(code.codeWord);
        if (auto* glyph = font.glyphInfo()) {
            check(std::isfinite(glyph->width(code.codeWord)));
            (void)glyph->glyph(code.codeWord);
        }
        p += code.length;
    }
    return 0;
}
