/*
 * Reads the width tables of a font dictionary once, in the constructor, and turns character codes
 * into advances scaled by the font size. The loaders collect widths by code in hash maps, and
 * denseWidths() flattens these into vectors where NaN means unlisted. width() then tries the
 * listed width, for a simple font the system font, and last the default. The setters for size,
 * direction, CID use and character mapping affect later calls, so they should be called before
 * measuring. System-font advances are cached per code until the mapping or the font is replaced.
 */
#include "analysis/fonts/pdf_glyph_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/fonts/pdf_system_font.h"

namespace qm {

namespace {

// Signed 64-bit, so that sums of a first code and an index can be compared with it without
// overflow.
constexpr std::int64_t kMaxCode = 0xFFFF;
// CIDToGIDMap bytes read at most: one entry for every 16-bit CID.
constexpr std::size_t kMaxGlyphMapBytes = std::size_t{2} * 65536;

// Turns 0x4100 into 0x0041 and back.
std::uint16_t swapBytes(std::uint16_t code) {
    return static_cast<std::uint16_t>((code << 8) | (code >> 8));
}

// Returns the value that holds the dictionary, and null when the key is absent or has another
// type. A null `dict` is accepted, so lookups can be chained.
const PDFValue* dictionaryAt(const PDFValue* dict, std::string_view key) {
    if (dict == nullptr) {
        return nullptr;
    }
    const PDFValue* value = dict->find(key);
    return value != nullptr && value->dictionary() != nullptr ? value : nullptr;
}

std::optional<double> realAt(const PDFValue* dict, std::string_view key) {
    if (dict == nullptr) {
        return std::nullopt;
    }
    const PDFValue* value = dict->find(key);
    return value != nullptr ? value->real() : std::nullopt;
}

std::optional<std::int32_t> intAt(const PDFValue* dict, std::string_view key) {
    const auto value = realAt(dict, key);
    if (!value) {
        return std::nullopt;
    }
    return pdfSaturatedInt(*value);
}

}  // namespace

PDFGlyphInfo::PDFGlyphInfo(std::shared_ptr<const PDFValue> fontResource)
    : _fontResource(fontResource ? std::move(fontResource) : std::make_shared<const PDFValue>()) {
    _descendantFonts = firstDescendantFont(*_fontResource);
    _fontDescriptor = dictionaryAt(
        _descendantFonts != nullptr ? _descendantFonts : _fontResource.get(), "FontDescriptor");
    // Without a descriptor no widths are read and the shared system font stays off. The default of
    // 1000 remains, so a horizontal code then advances by one full font size unless
    // setSystemFont() supplies a face.
    if (_fontDescriptor == nullptr) {
        return;
    }
    _ascent = intAt(_fontDescriptor, "Ascent").value_or(0);
    _descent = intAt(_fontDescriptor, "Descent").value_or(0);
    if (_descendantFonts != nullptr) {
        _defaultWidth = intAt(_descendantFonts, "DW").value_or(1000);
        _widths = denseWidths(loadW(*_descendantFonts, "W"));
        _verticalWidths = denseWidths(loadW2(*_descendantFonts));
        const PDFValue* dw2 = _descendantFonts->find("DW2");
        if (dw2 != nullptr && dw2->array() != nullptr && dw2->array()->size() >= 2) {
            // The second number of DW2 is the vertical advance; the first, a position, is not
            // used. Without DW2 the value stays 0, which defaultAdvance() takes as unset.
            _defaultWidth2 = pdfSaturatedInt((*dw2->array())[1].real().value_or(0));
        }
        const PDFValue* gidMap = _descendantFonts->find("CIDToGIDMap");
        // Only a map with stream data turns the mapping on. With a name such as Identity, glyph()
        // returns the CID itself.
        if (gidMap != nullptr && gidMap->data() != nullptr) {
            _isNeedGlyphMapping = true;
            _glyphMapping = readCIDToGIDMap(gidMap->data()->bytes);
        }
    } else {
        _defaultWidth = 1.0;
        // Left empty when absent, not 0: a value here counts as listed and would keep width() from
        // reaching the system font.
        _missingWidth = realAt(_fontDescriptor, "MissingWidth");
        _widths = denseWidths(loadWidth(*_fontResource));
    }
    _usesSharedSystemFont = true;
}

PDFGlyphInfo::~PDFGlyphInfo() = default;

void PDFGlyphInfo::setFontSize(double size) {
    _fontSize = std::isfinite(size) ? size : 0.0;
}

std::string PDFGlyphInfo::fontName() const {
    const PDFValue* owner = _descendantFonts != nullptr ? _descendantFonts : _fontResource.get();
    const PDFValue* name = owner->find("BaseFont");
    return name != nullptr && name->string() != nullptr ? *name->string() : std::string();
}

std::optional<double> PDFGlyphInfo::listedWidth(std::uint16_t code) const {
    // A CID font's code word carries its two bytes swapped, while the tables are indexed by plain
    // CID: word 0x4100 reads entry 0x41.
    const std::uint32_t key = _isCIDFont ? swapBytes(code) : code;
    if (_isVertical && _descendantFonts != nullptr) {
        if (key < _verticalWidths.size() && !std::isnan(_verticalWidths[key])) {
            return _verticalWidths[key];
        }
        return std::nullopt;
    }
    if (key < _widths.size() && !std::isnan(_widths[key])) {
        return _widths[key];
    }
    return _missingWidth;
}

double PDFGlyphInfo::defaultAdvance() const {
    if (_isVertical) {
        // Vertical advances are negative. A DW2 advance of -1000 at size 12 gives -12, the same as
        // the fallback when none was set.
        return _defaultWidth2 != 0 ? _defaultWidth2 / 1000.0 * _fontSize : -_fontSize;
    }
    return _defaultWidth / 1000.0 * _fontSize;
}

const PDFSystemFont* PDFGlyphInfo::systemFont() const {
    if (!_usesSharedSystemFont) {
        return _alternativeFont.get();
    }
    // The process-wide face lives as long as the process.
    static const std::shared_ptr<const PDFSystemFont> shared = PDFSystemFont::shared();
    return shared.get();
}

std::optional<double> PDFGlyphInfo::systemAdvanceUncached(std::uint16_t code) const {
    // Calling an empty mapping would throw, so callers must check that one is set, as width()
    // does.
    const char32_t character = _characterMapping(code);
    const PDFSystemFont* alternative = character != 0 ? systemFont() : nullptr;
    if (alternative == nullptr) {
        return std::nullopt;
    }
    const auto advance = alternative->advance(character);
    if (advance && *advance > 0) {
        return advance;
    }
    return std::nullopt;
}

std::optional<float> PDFGlyphInfo::systemAdvance(std::uint16_t code) const {
    constexpr std::size_t kPages = 256;
    if (_systemAdvances.empty()) {
        // The pages start as null pointers, and both setters that clear this vector bring the code
        // back here.
        _systemAdvances.resize(kPages);
    }
    // Code 0x0141 uses page 1, slot 0x41.
    std::unique_ptr<AdvancePage>& page = _systemAdvances[code >> 8];
    if (!page) {
        page = std::make_unique<AdvancePage>();
        page->fill(std::numeric_limits<float>::quiet_NaN());
    }
    float& slot = (*page)[code & 0xFF];
    // A failed lookup is stored as 0, so it is not repeated. Real advances are positive, so 0
    // cannot be mistaken for one.
    if (std::isnan(slot)) {
        // Widths are used in single precision, so the narrowed advance loses nothing.
        slot = static_cast<float>(systemAdvanceUncached(code).value_or(0.0));
    }
    return slot != 0 ? std::optional<float>(slot) : std::nullopt;
}

double PDFGlyphInfo::width(std::uint16_t code) const {
    const std::optional<double> listed = listedWidth(code);
    if (listed) {
        return static_cast<float>(*listed) / 1000.0 * _fontSize;
    }
    // A composite font's DW stands for every CID its W leaves out, and the renderer advances
    // them by it: another face's advance would misplace their rectangles.
    if (_descendantFonts == nullptr && (_usesSharedSystemFont || _alternativeFont) &&
        _characterMapping) {
        if (const auto advance = systemAdvance(code)) {
            // The system font gives horizontal advances only, so vertical writing takes the same
            // length downward: 500 at size 10 becomes -5.
            return (_isVertical ? -*advance : *advance) / 1000.0 * _fontSize;
        }
    }
    return defaultAdvance();
}

// Searches the same tables as listedWidth() but leaves out MissingWidth, so a caller can tell a
// width listed for this very code from a substitute.
std::optional<double> PDFGlyphInfo::ownWidth(std::uint16_t code) const {
    const std::uint32_t key = _isCIDFont ? swapBytes(code) : code;
    const std::vector<double>& widths =
        _isVertical && _descendantFonts != nullptr ? _verticalWidths : _widths;
    if (key < widths.size() && !std::isnan(widths[key])) {
        return static_cast<float>(widths[key]) / 1000.0 * _fontSize;
    }
    return std::nullopt;
}

double PDFGlyphInfo::baseAscent() const {
    if (_isVertical) {
        return 0.5 * _fontSize;
    }
    // An Ascent of 0 counts as not given. The fallbacks here and in baseDescent() together span
    // exactly one font size.
    return _ascent != 0 ? _ascent / 1000.0 * _fontSize : 0.75 * _fontSize;
}

double PDFGlyphInfo::baseDescent() const {
    if (_isVertical) {
        return -0.5 * _fontSize;
    }
    return _descent != 0 ? _descent / 1000.0 * _fontSize : -0.25 * _fontSize;
}

double PDFGlyphInfo::ascent() const {
    return baseAscent();
}

double PDFGlyphInfo::descent() const {
    return baseDescent();
}

std::uint16_t PDFGlyphInfo::glyph(std::uint16_t code) const {
    // The bytes are swapped here whether or not _isCIDFont is set, unlike in the width lookups.
    const std::uint16_t cid = swapBytes(code);
    if (!_isNeedGlyphMapping) {
        return cid;
    }
    // A CID past the end of the map gives glyph 0.
    return cid < _glyphMapping.size() ? _glyphMapping[cid] : 0;
}

std::vector<double> PDFGlyphInfo::denseWidths(
    const std::unordered_map<std::uint32_t, double>& map) {
    // Widths are finite, so NaN marks the codes without one; codes above 16 bits are never
    // looked up.
    std::uint32_t size = 0;
    for (const auto& [code, width] : map) {
        if (code <= kMaxCode) {
            // The highest usable code sets the length: codes 32 and 65 give 66 entries, with NaN
            // in the gaps. The length never exceeds 65536.
            size = std::max(size, code + 1);
        }
    }
    std::vector<double> widths(size, std::numeric_limits<double>::quiet_NaN());
    for (const auto& [code, width] : map) {
        // Also drops the codes above 16 bits, which did not count towards the size.
        if (code < size) {
            widths[code] = width;
        }
    }
    return widths;
}

std::unordered_map<std::uint32_t, double> PDFGlyphInfo::loadWidth(const PDFValue& font) {
    std::unordered_map<std::uint32_t, double> map;
    const PDFValue* widths = font.find("Widths");
    if (widths == nullptr || widths->array() == nullptr) {
        return map;
    }
    const std::int64_t first = intAt(&font, "FirstChar").value_or(0);
    // An absent LastChar counts as 0, so no code above 0 is then taken from the array.
    const std::int64_t last =
        std::min<std::int64_t>(intAt(&font, "LastChar").value_or(0), kMaxCode);
    const PDFArray& array = *widths->array();
    for (std::size_t j = 0; j < array.size() && j < kMaxWidthEntries; ++j) {
        // With FirstChar 32 and LastChar 34, the first three entries go to codes 32 to 34 and a
        // fourth is ignored. A FirstChar of -2 skips two entries, and the third lands on code 0.
        const std::int64_t code = first + static_cast<std::int64_t>(j);
        if (code > last) {
            break;
        }
        const auto w = array[j].real();
        // An entry that is not a number leaves its code unlisted, so the fallbacks apply to it.
        if (code >= 0 && w) {
            map[static_cast<std::uint32_t>(code)] = *w;
        }
    }
    return map;
}

namespace {

// The first value of each entry of a composite font's width array, by CID. An entry is either
// "c_first c_last v..." or "c [v... v...]", with `stride` numbers to each value ("W" has one:
// the width; "W2" three: w1y v1x v1y).
std::unordered_map<std::uint32_t, double> loadWidthArray(const PDFValue& descendant,
                                                         std::string_view key, std::size_t stride) {
    std::unordered_map<std::uint32_t, double> map;
    const PDFValue* w = descendant.find(key);
    if (w == nullptr || w->array() == nullptr) {
        return map;
    }
    const PDFArray& array = *w->array();
    // One budget covers the whole array, so many wide or overlapping ranges cannot multiply the
    // work. Where entries overlap, the later one overwrites the earlier.
    std::size_t budget = PDFGlyphInfo::kMaxWidthEntries;
    std::size_t i = 0;
    while (i + 1 < array.size() && budget > 0) {
        const std::int64_t first = array[i].integer().value_or(0);
        const PDFValue& second = array[i + 1];
        if (second.number() != nullptr) {
            // The range form needs 2 + stride elements, so an entry cut short at the end of the
            // array stops the reading.
            if (i + 1 + stride >= array.size()) {
                break;
            }
            const auto value = array[i + 2].real();
            // Clamping both ends bounds the loop and keeps the keys valid. A range whose last CID
            // lies below its first adds nothing.
            const std::int64_t lo = std::max<std::int64_t>(first, 0);
            const std::int64_t hi = std::min<std::int64_t>(*second.integer(), kMaxCode);
            // A value that is not a number maps no CID, but the entry is still stepped over below,
            // which keeps the next one aligned.
            for (std::int64_t c = lo; value && c <= hi && budget > 0; ++c, --budget) {
                map[static_cast<std::uint32_t>(c)] = *value;
            }
            i += 2 + stride;
        } else if (const PDFArray* values = second.array()) {
            // In a W2 list the values for j = 0, 1, 2 sit at indexes 0, 3, 6. An incomplete last
            // triple still counts if its first number is there.
            for (std::size_t j = 0; stride * j < values->size() && budget > 0; ++j, --budget) {
                const std::int64_t c = first + static_cast<std::int64_t>(j);
                if (c > kMaxCode) {
                    break;
                }
                const auto value = (*values)[stride * j].real();
                if (c >= 0 && value) {
                    map[static_cast<std::uint32_t>(c)] = *value;
                }
            }
            i += 2;
        } else {
            // Neither form fits, so the pair is skipped and reading goes on with the next one.
            i += 2;
        }
    }
    return map;
}

}  // namespace

std::unordered_map<std::uint32_t, double> PDFGlyphInfo::loadW(const PDFValue& descendant,
                                                              std::string_view key) {
    return loadWidthArray(descendant, key, 1);
}

std::unordered_map<std::uint32_t, double> PDFGlyphInfo::loadW2(const PDFValue& descendant) {
    return loadWidthArray(descendant, "W2", 3);
}

std::vector<std::uint16_t> PDFGlyphInfo::readCIDToGIDMap(std::string_view bytes) {
    // An odd last byte is dropped: 5 bytes give 2 entries.
    const std::size_t size = std::min(bytes.size(), kMaxGlyphMapBytes) / 2;
    std::vector<std::uint16_t> map(size);
    for (std::size_t i = 0; i < size; ++i) {
        // char may be signed, so each byte is made unsigned before it is combined; otherwise a low
        // byte of 0x80 or more would spoil the high one. Bytes 0x01 0x80 give glyph 384.
        map[i] = static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[2 * i]) << 8) |
                                            static_cast<std::uint8_t>(bytes[2 * i + 1]));
    }
    return map;
}

}  // namespace qm
