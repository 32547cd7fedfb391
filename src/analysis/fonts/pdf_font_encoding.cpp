/*
 * Translates between encoding names and the enumeration's numbers, and derives from a number what
 * a decoder needs to know before it reads a string. The predicates in the unnamed namespace sort
 * the numbers into families; the character set and the byte count are both chosen through them, so
 * the two agree on which family an encoding belongs to. Nothing here keeps state between calls.
 * Encodings arrive as plain integers, and a value outside the enumeration gets the same default
 * answers as an unknown encoding.
 */
#include "analysis/fonts/pdf_font_encoding.h"

#include <array>

namespace qm {

namespace {

// Indexed by the PDFFontEncoding value, so the order must follow the enumeration: entry 5 is
// Identity-H because PDFFontEncodingIdentityH is 5. A new encoding needs its name at the matching
// position.
constexpr std::array<std::string_view, kPDFFontEncodingCount> kNames = {
    "",
    "WinAnsiEncoding",
    "MacRomanEncoding",
    "MacExpertEncoding",
    "PDFDocEncoding",
    "Identity-H",
    "Identity-V",
    "83pv-RKSJ-H",
    "90ms-RKSJ-H",
    "90ms-RKSJ-V",
    "90msp-RKSJ-H",
    "90msp-RKSJ-V",
    "90pv-RKSJ-H",
    "Add-RKSJ-H",
    "Add-RKSJ-V",
    "EUC-H",
    "EUC-V",
    "Ext-RKSJ-H",
    "Ext-RKSJ-V",
    "H",
    "V",
    "UniJIS-UCS2-H",
    "UniJIS-UCS2-V",
    "UniJIS-UCS2-HW-H",
    "UniJIS-UCS2-HW-V",
    "UniJIS-UTF16-H",
    "UniJIS-UTF16-V",
};

bool inEnumeration(std::int32_t encoding) {
    return encoding >= 0 && encoding < kPDFFontEncodingCount;
}

bool isShiftJis(std::int32_t encoding) {
    // The range covers 7 to 14. The Ext pair, 17 and 18, is tested apart because the EUC pair, 15
    // and 16, lies between.
    return (encoding >= PDFFontEncoding83pvRKSJH && encoding <= PDFFontEncodingAddRKSJV) ||
           encoding == PDFFontEncodingExtRKSJH || encoding == PDFFontEncodingExtRKSJV;
}

bool isEuc(std::int32_t encoding) {
    return encoding == PDFFontEncodingEUCH || encoding == PDFFontEncodingEUCV;
}

bool isUniJis(std::int32_t encoding) {
    return encoding >= PDFFontEncodingUniJISUCS2H && encoding <= PDFFontEncodingUniJISUTF16V;
}

bool startsWith(const std::uint8_t* bytes, std::int64_t length, std::string_view prefix) {
    if (length < static_cast<std::int64_t>(prefix.size())) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(prefix[i])) {
            return false;
        }
    }
    return true;
}

// Reads bytes[0] unchecked, so at least one byte must exist; pdfByteCount passes two or more. The
// kinds start at 3 and so cannot be confused with the trailing-byte counts 0 to 2, but they are
// not lengths: 1B 24 42 takes three bytes and gives 6.
std::int32_t escapeKind(const std::uint8_t* bytes, std::int64_t length) {
    if (bytes[0] != 0x1B) {
        return 0;
    }
    if (startsWith(bytes, length, "\x1B(B")) {
        return PDFEscapeKindAscii;
    }
    if (startsWith(bytes, length, "\x1B(J")) {
        return PDFEscapeKindJisRoman;
    }
    if (startsWith(bytes, length, "\x1B$@")) {
        return PDFEscapeKindJis1978;
    }
    if (startsWith(bytes, length, "\x1B$B")) {
        return PDFEscapeKindJis1983;
    }
    if (startsWith(bytes, length, "\x1B$(D")) {
        return PDFEscapeKindJis1990;
    }
    // A known sequence cut short also ends here: 1B 28 alone is shorter than every prefix above.
    return PDFEscapeKindOther;
}

}  // namespace

PDFFontEncoding pdfFontEncodingFromName(std::string_view name) {
    if (name.empty()) {
        return PDFFontEncodingUnknown;
    }
    for (std::int32_t i = 1; i < kPDFFontEncodingCount; ++i) {
        if (kNames[static_cast<std::size_t>(i)] == name) {
            return static_cast<PDFFontEncoding>(i);
        }
    }
    return PDFFontEncodingUnknown;
}

std::string_view pdfFontEncodingName(std::int32_t encoding) {
    return inEnumeration(encoding) ? kNames[static_cast<std::size_t>(encoding)]
                                   : std::string_view();
}

bool pdfIsVerticalEncoding(std::int32_t encoding) {
    // Vertical values follow no numeric pattern (6, 9, 11, 14 and so on), so a new one has to be
    // listed here.
    switch (encoding) {
        case PDFFontEncodingIdentityV:
        case PDFFontEncoding90msRKSJV:
        case PDFFontEncoding90mspRKSJV:
        case PDFFontEncodingAddRKSJV:
        case PDFFontEncodingEUCV:
        case PDFFontEncodingExtRKSJV:
        case PDFFontEncodingV:
        case PDFFontEncodingUniJISUCS2V:
        case PDFFontEncodingUniJISUCS2HWV:
        case PDFFontEncodingUniJISUTF16V:
            return true;
        default:
            return false;
    }
}

bool pdfIsCIDMappingEncoding(std::int32_t encoding) {
    return encoding == PDFFontEncodingIdentityH || encoding == PDFFontEncodingIdentityV;
}

bool pdfIsEscapeSequenceEncoding(std::int32_t encoding) {
    return encoding == PDFFontEncodingH || encoding == PDFFontEncodingV;
}

PDFCharacterSet pdfCharacterSetOf(std::int32_t encoding) {
    switch (encoding) {
        case PDFFontEncodingWinAnsi:
            return PDFCharacterSet::WinAnsi;
        case PDFFontEncodingMacRoman:
        case PDFFontEncodingMacExpert:
            return PDFCharacterSet::MacRoman;
        case PDFFontEncodingPDFDoc:
            return PDFCharacterSet::PDFDoc;
        default:
            break;
    }
    if (isShiftJis(encoding)) {
        return PDFCharacterSet::ShiftJis;
    }
    if (isEuc(encoding)) {
        return PDFCharacterSet::EucJp;
    }
    if (pdfIsEscapeSequenceEncoding(encoding)) {
        return PDFCharacterSet::Iso2022Jp;
    }
    if (isUniJis(encoding)) {
        return PDFCharacterSet::Utf16Be;
    }
    return PDFCharacterSet::Ascii;
}

std::int32_t pdfByteCount(std::int32_t encoding, const std::uint8_t* bytes, std::int64_t length) {
    // A lone lead byte at the end of a string therefore counts as a complete one-byte code.
    if (bytes == nullptr || length < 2) {
        return 0;
    }
    const std::uint8_t first = bytes[0];
    if (isShiftJis(encoding)) {
        // Lead bytes 0xF0 to 0xFC start the user-defined and extension rows of code page 932.
        return (first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC) ? 1 : 0;
    }
    if (isEuc(encoding)) {
        if (first == 0x8F) {
            // Only two bytes are known to exist here, so the caller has to limit the code to the
            // string's end, as decodeCode does.
            return 2;
        }
        return (first >= 0xA1 && first <= 0xFE) || first == 0x8E ? 1 : 0;
    }
    if (pdfIsEscapeSequenceEncoding(encoding)) {
        return escapeKind(bytes, length);
    }
    if (isUniJis(encoding)) {
        // One 16-bit unit. Each half of a surrogate pair would count as a code of its own, so
        // decodeCode looks for pairs before it asks.
        return 1;
    }
    return 0;
}

}  // namespace qm
