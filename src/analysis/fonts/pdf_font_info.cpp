/*
 * Takes character codes off the front of a shown string and gives each its length, its text and
 * the code word by which the metrics find its width. The decoding is held through a pointer to
 * const and can be shared between fonts, while each font makes its own glyph metrics, which carry
 * the current size. Most queries simply forward to the decoding; decodeCode is where its tables,
 * the predefined encodings and the CMaps come together. A caller walks a string by calling
 * decodeCode, advancing by the returned length and passing the same shift mode along.
 */
#include "analysis/fonts/pdf_font_info.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/fonts/pdf_font_decoding.h"
#include "analysis/fonts/pdf_glyph_info_factory.h"

namespace qm {

PDFFontInfo::PDFFontInfo(const Shared& shared)
    : _fontResource(shared.resource_), _decoding(shared.decoding_) {
    makeGlyphInfo();
}

PDFFontInfo::Shared PDFFontInfo::shared() const {
    Shared shared;
    shared.resource_ = _fontResource;
    shared.decoding_ = _decoding;
    return shared;
}

// Needs _decoding to be set, since isVertical and isCIDMapping read it; the constructors therefore
// call this last. The factory may return null, which is why the other users of _glyphInfo test it.
void PDFFontInfo::makeGlyphInfo() {
    _glyphInfo = PDFGlyphInfoFactory::createGlyphInfoWithFontResource(_fontResource);
    if (_glyphInfo) {
        _glyphInfo->setIsVertical(isVertical());
        // Widths of an embedded CMap's codes are looked up by CID.
        _glyphInfo->setIsCIDFont(isCIDMapping() || _decoding->codeCMap || _decoding->widthCMap);
        // The lambda holds its own reference to the decoding rather than to this object, so the
        // mapping stays valid for as long as the metrics keep it.
        _glyphInfo->setCharacterMapping(
            [decodingRef = _decoding](std::uint16_t codeWord) -> char32_t {
                return decodingRef->unicodeOf(codeWord);
            });
    }
}

PDFFontInfo::~PDFFontInfo() = default;

std::int32_t PDFFontInfo::encodingFromEncodingName(const PDFValue* name) {
    if (name == nullptr || name->string() == nullptr) {
        return PDFFontEncodingUnknown;
    }
    return pdfFontEncodingFromName(*name->string());
}

std::int32_t PDFFontInfo::encoding() const {
    return _decoding->encoding;
}

PDFCharacterSet PDFFontInfo::nsEncoding() const {
    return _decoding->characterSet;
}

bool PDFFontInfo::isVertical() const {
    return pdfIsVerticalEncoding(_decoding->encoding) ||
           (_decoding->codeCMap && _decoding->codeCMap->isVertical());
}

bool PDFFontInfo::isCIDMapping() const {
    return pdfIsCIDMappingEncoding(_decoding->encoding);
}

bool PDFFontInfo::needsEscapeSequenceAnalyze() const {
    return pdfIsEscapeSequenceEncoding(_decoding->encoding);
}

double PDFFontInfo::spaceWidthEm() const {
    if (_spaceWidthEm) {
        return *_spaceWidthEm;
    }
    double em = 0;
    const double size = _glyphInfo ? _glyphInfo->fontSize() : 0;
    // Returns without filling the cache, so that a call after setFontSize can still measure.
    if (size == 0 || !std::isfinite(size)) {
        // Nothing to measure by yet.
        return em;
    }
    constexpr std::array<std::uint8_t, 1> kSpace = {0x20};
    // A code 32 that only the embedded program's own encoding decides is not worth opening the
    // program.
    const bool ownEncoding = !isCIDMapping() && !_decoding->codeCMap &&
                             _decoding->needsOwnEncoding[kSpace[0]] &&
                             Decoding::hasProgramEntry(*_fontResource);
    // An empty DecodedCode has length 0 and fails the test below, so the skipped case is cached as
    // 0. The length test also rejects a space that is not a one-byte code.
    if (const DecodedCode code = ownEncoding ? DecodedCode{} : decodeCode(kSpace);
        code.length == 1 && code.character == u' ') {
        // A width the font does not give its space (its missing width, a default, another
        // face's) says nothing of its word gaps.
        const double width = _glyphInfo->ownWidth(code.codeWord).value_or(0) / size;
        em = std::isfinite(width) && width > 0 ? width : 0;
    }
    _spaceWidthEm = em;
    return em;
}

// The cached space width is kept, because it is a ratio to the font size.
void PDFFontInfo::setFontSize(double size) {
    if (_glyphInfo) {
        _glyphInfo->setFontSize(size);
    }
}

char16_t PDFFontInfo::differencesChar(std::uint16_t code) const {
    return _decoding->differencesChar(code);
}

char16_t PDFFontInfo::convertCIDCharacter(std::uint16_t codeWord) const {
    return _decoding->convertCIDCharacter(codeWord);
}

char16_t PDFFontInfo::convertEncodingCharacter(const std::uint8_t* bytes,
                                               std::int32_t length) const {
    return _decoding->convertEncodingCharacter(bytes, length);
}

// Consults the predefined encoding alone and ignores an embedded CMap, so decodeCode is the one to
// use for splitting a string.
std::int32_t PDFFontInfo::byteCountForByteString(const std::uint8_t* bytes,
                                                 std::int64_t length) const {
    return pdfByteCount(_decoding->encoding, bytes, length);
}

// Starts from the initial shift mode on each call and drops the mode afterwards. A string in the H
// or V encoding needs the overload below, or an escape sequence would have no effect on the codes
// after it.
PDFFontInfo::DecodedCode PDFFontInfo::decodeCode(std::span<const std::uint8_t> bytes) const {
    ShiftMode mode = initialShiftMode();
    return decodeCode(bytes, mode);
}

PDFFontInfo::DecodedCode PDFFontInfo::decodeCode(std::span<const std::uint8_t> bytes,
                                                 ShiftMode& mode) const {
    DecodedCode code;
    if (bytes.empty()) {
        return code;
    }
    const Decoding& d = *_decoding;
    char16_t character = 0;
    // The order of the branches matters: a code CMap overrides the predefined encoding, and the
    // escape and surrogate cases must be taken before the plain byte count.
    if (d.codeCMap) {
        const PDFCodeCMap::Code split = d.codeCMap->nextCode(bytes);
        code.length = split.length;
        const std::uint32_t cid = d.codeCMap->cid(split).value_or(0);
        // A CID beyond 0xFFFF does not fit the 16-bit code word and becomes 0, as an unmapped code
        // does.
        code.codeWord = Decoding::swapBytes(static_cast<std::uint16_t>(cid <= 0xFFFF ? cid : 0));
        std::u16string_view text;
        if (d.toUnicode && split.valid) {
            if (const auto it = d.toUnicode->find(split.value); it != d.toUnicode->end()) {
                text = it->second;
            }
        }
        // Declared outside the block below because `text` may point at it until its first unit is
        // read. Being a single unit, it is never stored in code.text, which would outlive it.
        char16_t identity = 0;
        if (text.empty() && split.valid && split.length == 2) {
            identity = d.identityUnit(split.value);
            if (identity != 0) {
                text = std::u16string_view(&identity, 1);
            }
        }
        // Each source is asked only when the earlier ones gave nothing: ToUnicode, the identity
        // mapping, the CMap's own text, and last the table keyed by CID.
        if (text.empty()) {
            text = d.codeCMap->text(split);
        }
        if (text.empty() && cid != 0 && cid <= 0xFFFF && d.cidTexts) {
            text = d.cidTexts->text(static_cast<std::uint16_t>(cid));
        }
        if (!text.empty()) {
            character = text[0];
            if (text.size() > 1) {
                code.text = text;
            }
        }
    } else if (isCIDMapping()) {
        code.length = bytes.size() >= 2 ? 2 : 1;
        // Bytes 12 34 give 0x3412; a lone last byte 12 gives 0x0012.
        code.codeWord =
            static_cast<std::uint16_t>(bytes[0] | (code.length == 2 ? bytes[1] << 8 : 0));
        character = d.convertCIDCharacter(code.codeWord);
        code.text = d.cidText(code.codeWord);
    } else if (needsEscapeSequenceAnalyze()) {
        DecodedCode shifted = decodeShifted(bytes, mode);
        if (d.widthCMap && shifted.isCharacter) {
            shifted.codeWord = d.cidCodeWord(bytes.first(shifted.length));
        }
        // Returns past the shared ending below, so an escape sequence is not given a CID as if it
        // were a character.
        return shifted;
    } else if (const PDFCodeCMap::Code pair = d.surrogatePair(bytes); pair.valid) {
        // A UTF-16 encoding's surrogate pair, one code of its CMap's codespace.
        code.length = pair.length;
        // Relies on a valid pair being reported only when widthCMap is set. The code word is
        // filled in by the widthCMap step at the end.
        const std::uint32_t cid = d.widthCMap->cid(pair).value_or(0);
        code.text = cid != 0 && cid <= 0xFFFF && d.cidTexts
                        ? d.cidTexts->text(static_cast<std::uint16_t>(cid))
                        : std::u16string_view();
        if (!code.text.empty()) {
            character = code.text[0];
            if (code.text.size() == 1) {
                code.text = {};
            }
        }
    } else {
        const std::int32_t n =
            pdfByteCount(d.encoding, bytes.data(), static_cast<std::int64_t>(bytes.size()));
        if (n == 0) {
            code.length = 1;
            code.codeWord = bytes[0];
            character = d.singleByte(bytes[0]);
            code.text = d.singleText(bytes[0]);
        } else if (n == 1) {
            code.length = 2;
            code.codeWord = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
            character = d.convertEncodingCharacter(bytes.data(), 2);
        } else if (n == 2) {
            // The byte count promises two bytes, not three, so a code cut off at the string's end
            // takes what is left.
            code.length = std::min<std::size_t>(3, bytes.size());
            code.codeWord = bytes[0];
            character =
                d.convertEncodingCharacter(bytes.data(), static_cast<std::int32_t>(code.length));
        } else {
            // Escape kinds, 3 and up, belong to encodings handled above. A length of 1 would still
            // let the caller advance.
            code.length = 1;
        }
    }
    // Must follow the branches, since it looks up the CID by exactly the bytes the code took,
    // replacing the raw code word.
    if (d.widthCMap) {
        code.codeWord = d.cidCodeWord(bytes.first(code.length));
    }
    code.character = character != 0 ? character : u'.';
    return code;
}

}  // namespace qm
