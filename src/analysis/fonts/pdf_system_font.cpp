/*
 * Finds a Japanese bold face once per process and answers advance queries from it. A face is
 * backed either by font tables read directly or, when those cannot be used, by a FreeType face,
 * and measuring follows whichever was set up on opening. Advances are cached in font units in a
 * lock-free table for the Basic Multilingual Plane, and in thousandths in a locked map for the
 * rest. Measuring happens only under the lock, because a FreeType face must not be used by two
 * threads at once.
 */
#include "analysis/fonts/pdf_system_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <limits>

#include "analysis/fonts/sfnt_advances.h"
#include "analysis/fonts/system_font_location_cache.h"

namespace qm {

namespace {

// Characters a Japanese face must have.
constexpr char32_t kHiraganaA = 0x3042;
constexpr char32_t kKanjiOne = 0x4E00;
// The advances remembered per face; beyond this they are measured each time.
constexpr std::size_t kMaxCachedAdvances = 1u << 16;
constexpr std::size_t kBasicPlaneSize = 0x10000;
constexpr FT_Int32 kUnscaled = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING;

struct ConfigDestroyer {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDestroyer {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};

// The file and face index of a bold Japanese Gothic face; none when fontconfig knows none.
std::optional<std::pair<std::string, int>> findJapaneseGothicBold() {
    const std::unique_ptr<FcConfig, ConfigDestroyer> config(FcInitLoadConfigAndFonts());
    if (!config) {
        return std::nullopt;
    }
    const std::unique_ptr<FcPattern, PatternDestroyer> pattern(FcPatternCreate());
    if (!pattern) {
        return std::nullopt;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before the match: fontconfig expects a pattern with its
    // configured rules and defaults already filled in.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcPattern, PatternDestroyer> match(
        FcFontMatch(config.get(), pattern.get(), &result));
    if (!match || result != FcResultMatch) {
        return std::nullopt;
    }
    // The character set belongs to the matched pattern and is not freed here. Fontconfig returns
    // its nearest font even when that one lacks Japanese, hence the test for a kana and a kanji.
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &charset) != FcResultMatch ||
        !FcCharSetHasChar(charset, kHiraganaA) || !FcCharSetHasChar(charset, kKanjiOne)) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    // Stays 0, the first face, when the pattern carries no index.
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // The file name points into the matched pattern, which is destroyed on return, so it is copied
    // into a string.
    return std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
}

}  // namespace

struct PDFSystemFont::Face {
    // The face's tables read directly where they allow it; else FreeType's face.
    std::optional<SfntAdvances> tables;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::uint16_t unitsPerEm = 0;

    // The face has to go before the library that created it. Null members are skipped, so a
    // half-opened face can be dropped at any point of opening.
    ~Face() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

// The atomic array starts out zeroed, which is the mark for an advance not measured yet.
PDFSystemFont::PDFSystemFont(std::unique_ptr<Face> face, std::string path, int index)
    : _face(std::move(face)),
      _path(std::move(path)),
      _index(index),
      _basicAdvances(std::make_unique<std::atomic<std::int32_t>[]>(kBasicPlaneSize)) {}

PDFSystemFont::~PDFSystemFont() = default;

std::unique_ptr<PDFSystemFont> PDFSystemFont::open(const std::string& path, int index) {
    auto face = std::make_unique<Face>();
    // Opening the whole face with FreeType costs far more than reading the two tables needed.
    face->tables = SfntAdvances::open(path, index);
    if (face->tables) {
        face->unitsPerEm = face->tables->unitsPerEm();
        return std::unique_ptr<PDFSystemFont>(new PDFSystemFont(std::move(face), path, index));
    }
    if (FT_Init_FreeType(&face->library) != 0) {
        face->library = nullptr;
        return nullptr;
    }
    if (FT_New_Face(face->library, path.c_str(), index, &face->face) != 0) {
        face->face = nullptr;
        return nullptr;
    }
    // FreeType reports no em size for faces that are not scalable, and the conversion to
    // thousandths divides by it.
    if (face->face->units_per_EM == 0) {
        return nullptr;
    }
    face->unitsPerEm = face->face->units_per_EM;
    return std::unique_ptr<PDFSystemFont>(new PDFSystemFont(std::move(face), path, index));
}

// The static initializer runs once even when threads race for it, and a null result is kept too: a
// font installed later is not noticed until the process restarts.
std::shared_ptr<const PDFSystemFont> PDFSystemFont::shared() {
    static const std::shared_ptr<const PDFSystemFont> font = []() {
        // Where fontconfig found the font last time, while nothing that decides its match has
        // changed; else fontconfig is asked, and its answer remembered.
        const SystemFontLocationCache cache(SystemFontLocationCache::defaultFile());
        // A remembered location that no longer opens is not fatal; the search goes on with
        // fontconfig and the new answer replaces it.
        if (const auto remembered = cache.load()) {
            if (auto font = open(remembered->path, remembered->index)) {
                return std::shared_ptr<const PDFSystemFont>(std::move(font));
            }
        }
        std::shared_ptr<const PDFSystemFont> found;
        if (const auto location = findJapaneseGothicBold()) {
            found = open(location->first, location->second);
            if (found) {
                cache.store({location->first, location->second});
            }
        }
        return found;
    }();
    return font;
}

// With 2048 units per em, an advance of 512 units becomes 250. Missing units stay missing and do
// not turn into a zero width.
std::optional<double> PDFSystemFont::thousandths(std::optional<std::int64_t> units) const {
    if (!units) {
        return std::nullopt;
    }
    return static_cast<double>(*units) * 1000.0 / _face->unitsPerEm;
}

std::optional<std::int64_t> PDFSystemFont::measure(char32_t character) const {
    if (_face->tables) {
        const std::uint32_t glyph = _face->tables->glyph(character);
        return glyph == 0 ? std::nullopt : _face->tables->advance(glyph);
    }
    FT_Face face = _face->face;
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    FT_Fixed units = 0;
    // Unscaled, FreeType reads the advance from the metrics tables without loading the glyph.
    if (glyph == 0 || FT_Get_Advance(face, glyph, kUnscaled, &units) != 0) {
        return std::nullopt;
    }
    return units;
}

// Characters of the basic plane are first looked up without the lock. Two threads may both miss
// the same one; the second then measures it again under the lock and stores the same value.
std::optional<double> PDFSystemFont::advance(char32_t character) const {
    const bool basic = character < kBasicPlaneSize;
    if (basic) {
        const std::int32_t known = _basicAdvances[character].load(std::memory_order_acquire);
        if (known != 0) {
            // Takes off the one added on storing: 1001 means 1000 units, and 1 means a real
            // advance of zero.
            return thousandths(known == kNoGlyph ? std::nullopt
                                                 : std::optional<std::int64_t>(known - 1));
        }
    }
    const std::lock_guard lock(_mutex);
    if (const auto it = _advances.find(character); it != _advances.end()) {
        return it->second;
    }
    const std::optional<std::int64_t> units = measure(character);
    const std::optional<double> value = thousandths(units);
    // Only values that survive the shift by one go into the table. An advance of -1 would be
    // stored as 0 and look unmeasured, -2 would look like a missing glyph, and the largest 32-bit
    // value would overflow. Such advances go to the map.
    if (basic && (!units || (*units >= 0 && *units < std::numeric_limits<std::int32_t>::max()))) {
        _basicAdvances[character].store(units ? static_cast<std::int32_t>(*units + 1) : kNoGlyph,
                                        std::memory_order_release);
    } else if (_advances.size() < kMaxCachedAdvances) {
        _advances.emplace(character, value);
    }
    return value;
}

}  // namespace qm
