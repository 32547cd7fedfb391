// The encodings a font can have, and what each decides: the character set its bytes decode
// with, the writing direction, whether codes map through a CID CMap, and how many bytes a
// character code takes.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

enum PDFFontEncoding : std::int32_t {
    PDFFontEncodingUnknown = 0,
    PDFFontEncodingWinAnsi = 1,
    PDFFontEncodingMacRoman = 2,
    PDFFontEncodingMacExpert = 3,
    PDFFontEncodingPDFDoc = 4,
    PDFFontEncodingIdentityH = 5,
    PDFFontEncodingIdentityV = 6,
    PDFFontEncoding83pvRKSJH = 7,
    PDFFontEncoding90msRKSJH = 8,
    PDFFontEncoding90msRKSJV = 9,
    PDFFontEncoding90mspRKSJH = 10,
    PDFFontEncoding90mspRKSJV = 11,
    PDFFontEncoding90pvRKSJH = 12,
    PDFFontEncodingAddRKSJH = 13,
    PDFFontEncodingAddRKSJV = 14,
    PDFFontEncodingEUCH = 15,
    PDFFontEncodingEUCV = 16,
    PDFFontEncodingExtRKSJH = 17,
    PDFFontEncodingExtRKSJV = 18,
    PDFFontEncodingH = 19,
    PDFFontEncodingV = 20,
    PDFFontEncodingUniJISUCS2H = 21,
    PDFFontEncodingUniJISUCS2V = 22,
    PDFFontEncodingUniJISUCS2HWH = 23,
    PDFFontEncodingUniJISUCS2HWV = 24,
    PDFFontEncodingUniJISUTF16H = 25,
    PDFFontEncodingUniJISUTF16V = 26,
};

inline constexpr std::int32_t kPDFFontEncodingCount = 27;

// How the bytes of a font decode into characters.
enum class PDFCharacterSet {
    Ascii,
    Standard,  // the standard Latin encoding
    WinAnsi,   // code page 1252
    MacRoman,
    PDFDoc,
    ShiftJis,  // code page 932
    EucJp,
    Iso2022Jp,
    Utf16Be,
};

// The encoding whose name equals `name` exactly; PDFFontEncodingUnknown for any other name.
PDFFontEncoding pdfFontEncodingFromName(std::string_view name);
// The encoding's name; empty for PDFFontEncodingUnknown and values outside the enumeration.
std::string_view pdfFontEncodingName(std::int32_t encoding);

bool pdfIsVerticalEncoding(std::int32_t encoding);
bool pdfIsCIDMappingEncoding(std::int32_t encoding);
bool pdfIsEscapeSequenceEncoding(std::int32_t encoding);
PDFCharacterSet pdfCharacterSetOf(std::int32_t encoding);

// Escape kinds that the byte count answers for the ISO-2022-JP encodings.
enum PDFEscapeKind : std::int32_t {
    PDFEscapeKindAscii = 3,
    PDFEscapeKindJisRoman = 4,
    PDFEscapeKindJis1978 = 5,
    PDFEscapeKindJis1983 = 6,
    PDFEscapeKindJis1990 = 7,
    PDFEscapeKindOther = 8,
};

// For the multi-byte encodings, the number of bytes after the first that belong to the code
// starting at `bytes`; for the ISO-2022-JP encodings the escape kind the bytes begin with.
// 0 for a null pointer, fewer than two bytes and the single-byte encodings.
std::int32_t pdfByteCount(std::int32_t encoding, const std::uint8_t* bytes, std::int64_t length);

}  // namespace qm
