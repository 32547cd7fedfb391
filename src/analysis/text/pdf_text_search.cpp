/*
 * Folds the page text once, then finds each folded needle in it. Text that folds one unit to one
 * unit is kept as a plain string, where an index in the folded form is also an index in the
 * original. Other text becomes a list of units that carry their source range, and a match is
 * accepted only if its ends fall on character boundaries, then mapped back through those ranges.
 * The needle goes through the same folding, so both sides compare code point by code point.
 */
#include "analysis/text/pdf_text_search.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// Looked up once and kept. Null if ICU can't supply it, in which case `appendDecomposed` passes
// code points through undecomposed.
const icu::Normalizer2* nfd() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

void appendDecomposed(char32_t cp, std::vector<char32_t>& out) {
    icu::UnicodeString decomposition;
    const icu::Normalizer2* n = nfd();
    if (n != nullptr && n->getDecomposition(static_cast<UChar32>(cp), decomposition)) {
        for (int32_t i = 0; i < decomposition.length();) {
            const UChar32 c = decomposition.char32At(i);
            out.push_back(static_cast<char32_t>(c));
            // ICU strings are indexed by UTF-16 unit, so a code point beyond the BMP advances by
            // 2.
            i += U16_LENGTH(c);
        }
    } else {
        out.push_back(cp);
    }
}

// NFD, full case folding, NFD again, for one code point.
void foldCodePoint(char32_t cp, std::vector<char32_t>& out) {
    if (cp < 0x80) {
        out.push_back(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp);
        return;
    }
    // An unpaired surrogate is no character to decompose or fold; it stands for itself.
    if (U_IS_SURROGATE(cp)) {
        out.push_back(cp);
        return;
    }
    // U+00C9 becomes E, U+0301, then e, U+0301. The last pass decomposes whatever folding
    // produced, so equal characters end as equal sequences.
    std::vector<char32_t> decomposed;
    appendDecomposed(cp, decomposed);
    icu::UnicodeString folded;
    for (char32_t c : decomposed) {
        folded.append(static_cast<UChar32>(c));
    }
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    for (int32_t i = 0; i < folded.length();) {
        const UChar32 c = folded.char32At(i);
        appendDecomposed(static_cast<char32_t>(c), out);
        i += U16_LENGTH(c);
    }
}

std::uint8_t combiningClassOf(char32_t cp) {
    if (cp < 0x300 || U_IS_SURROGATE(cp)) {
        return 0;
    }
    return u_getCombiningClass(static_cast<UChar32>(cp));
}

// The text folded unit for unit, when every code unit folds to exactly one BMP code unit of
// combining class 0; false otherwise.
bool foldSimply(std::u16string_view text, std::u16string& out) {
    out.clear();
    out.reserve(text.size());
    // Folded unit of each non-ASCII unit met so far; 0 when it does not fold simply.
    std::unordered_map<char16_t, char16_t> memo;
    std::vector<char32_t> folded;
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            out.push_back(unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit);
            continue;
        }
        // A new entry starts at 0, meaning "does not fold simply", and surrogates keep it. The
        // mark is unambiguous: U+0000 takes the ASCII branch and a fold to 0 is refused below.
        auto [entry, isNew] = memo.try_emplace(unit, char16_t{0});
        if (isNew && !U16_IS_SURROGATE(unit)) {
            folded.clear();
            foldCodePoint(unit, folded);
            // U+00E9 fails as it folds to two code points, and U+00DF as it folds to "ss". A lone
            // combining mark fails by its class.
            if (folded.size() == 1 && folded[0] < 0x10000 && !U_IS_SURROGATE(folded[0]) &&
                folded[0] != 0 && combiningClassOf(folded[0]) == 0) {
                entry->second = static_cast<char16_t>(folded[0]);
            }
        }
        if (entry->second == 0) {
            return false;
        }
        out.push_back(entry->second);
    }
    return true;
}

}  // namespace

std::vector<PDFTextSearch::Unit> PDFTextSearch::fold(std::u16string_view text) {
    std::vector<Unit> units;
    units.reserve(text.size());
    // The folded form of each non-ASCII code point met so far, as a range of `memoUnits`:
    // a page repeats few distinct characters, and ICU is slow per call.
    struct Range {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };
    std::unordered_map<char32_t, Range> memo;
    std::vector<std::pair<char32_t, std::uint8_t>> memoUnits;
    std::vector<char32_t> folded;
    const std::size_t length = text.size();
    for (std::size_t i = 0; i < length;) {
        char32_t cp = text[i];
        std::size_t next = i + 1;
        if (cp < 0x80) {
            const char32_t lower = cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp;
            units.push_back(
                {lower, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(next), 0});
            i = next;
            continue;
        }
        // A pair becomes one code point whose source range spans both units; an unpaired surrogate
        // goes on alone.
        if (U16_IS_LEAD(cp) && next < length && U16_IS_TRAIL(text[next])) {
            cp = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(cp, text[next]));
            ++next;
        }
        auto [entry, isNew] = memo.try_emplace(cp);
        if (isNew) {
            folded.clear();
            foldCodePoint(cp, folded);
            // Stored as an offset and size, since `memoUnits` may reallocate as later characters
            // are added.
            entry->second = {static_cast<std::uint32_t>(memoUnits.size()),
                             static_cast<std::uint32_t>(folded.size())};
            for (char32_t c : folded) {
                memoUnits.emplace_back(c, combiningClassOf(c));
            }
        }
        const Range range = entry->second;
        // Every unit of one character gets the same source range, which `find` relies on to detect
        // a split character.
        for (std::uint32_t k = range.begin; k < range.begin + range.size; ++k) {
            units.push_back({memoUnits[k].first, static_cast<std::uint32_t>(i),
                             static_cast<std::uint32_t>(next), memoUnits[k].second});
        }
        i = next;
    }
    // Canonical ordering: each run of combining marks sorted by combining class, stably.
    for (std::size_t i = 0; i < units.size();) {
        if (units[i].combiningClass == 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < units.size() && units[end].combiningClass != 0) {
            ++end;
        }
        // Units move with their source ranges, so sources may no longer ascend: a, U+0301 (class
        // 230), U+0323 (class 220) is reordered to sources 0, 2, 1. Stability keeps the order of
        // marks of equal class, which is significant.
        std::stable_sort(
            units.begin() + static_cast<std::ptrdiff_t>(i),
            units.begin() + static_cast<std::ptrdiff_t>(end),
            [](const Unit& a, const Unit& b) { return a.combiningClass < b.combiningClass; });
        i = end;
    }
    return units;
}

PDFTextSearch::PDFTextSearch(std::u16string_view text) {
    isSimple_ = foldSimply(text, simple_);
    if (!isSimple_) {
        // A failed attempt leaves the prefix folded so far; it is dropped as only `units_` is
        // searched from now on.
        simple_ = std::u16string();
        units_ = fold(text);
    }
}

std::vector<PDFTextSearch::Match> PDFTextSearch::find(std::u16string_view needle) const {
    std::vector<Match> matches;
    const std::vector<Unit> pattern = fold(needle);
    if (isSimple_) {
        // Each unit is a character of its own, so a match is any equal run of units.
        std::u16string folded;
        folded.reserve(pattern.size());
        for (const Unit& unit : pattern) {
            // Simple text holds neither combining marks nor code points beyond the BMP, so such a
            // needle can't occur in it.
            if (unit.codePoint >= 0x10000 || unit.combiningClass != 0) {
                return matches;
            }
            folded.push_back(static_cast<char16_t>(unit.codePoint));
        }
        if (folded.empty()) {
            return matches;
        }
        const std::u16string_view haystack(simple_);
        // Advancing by one unit keeps overlapping matches: "aa" in "aaa" is found at 0 and 1.
        for (std::size_t at = haystack.find(folded); at != std::u16string_view::npos;
             at = haystack.find(folded, at + 1)) {
            matches.push_back({at, folded.size()});
        }
        return matches;
    }
    const std::size_t m = pattern.size();
    const std::size_t count = units_.size();
    // An empty pattern would otherwise compare equal at every position.
    if (m == 0 || m > count) {
        return matches;
    }
    for (std::size_t s = 0; s + m <= count; ++s) {
        bool equal = true;
        for (std::size_t k = 0; k < m && equal; ++k) {
            equal = units_[s + k].codePoint == pattern[k].codePoint;
        }
        if (!equal) {
            continue;
        }
        const std::size_t e = s + m;
        // Not inside the folded form of one original character.
        if (s > 0 && units_[s - 1].sourceStart == units_[s].sourceStart) {
            continue;
        }
        if (e < count && units_[e].sourceStart == units_[e - 1].sourceStart) {
            continue;
        }
        // Not ending before a combining mark that belongs to the last matched character.
        if (e < count && units_[e].combiningClass != 0) {
            continue;
        }
        // The lowest start and highest end are searched for, because reordered marks can put them
        // anywhere in the run.
        std::uint32_t first = units_[s].sourceStart;
        std::uint32_t last = units_[s].sourceEnd;
        for (std::size_t k = s; k < e; ++k) {
            first = std::min(first, units_[k].sourceStart);
            last = std::max(last, units_[k].sourceEnd);
        }
        matches.push_back({first, static_cast<std::size_t>(last - first)});
    }
    // Reordered marks can also yield locations out of order or twice. `std::unique` only drops
    // neighbours, so sorting comes first; the match found first at a location stays.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.location < b.location; });
    matches.erase(
        std::unique(matches.begin(), matches.end(),
                    [](const Match& a, const Match& b) { return a.location == b.location; }),
        matches.end());
    return matches;
}
