/*
 * Reads the style of a CJK font out of its name by searching for known words, without a table of
 * fonts. cjkFontStyleOf combines two kinds of search: containsAny ignores case and matches
 * anywhere, while hasShortWord keeps to case and checks the next letter, since words as short as
 * "Min" and "Go" turn up inside others. The other functions map collection names and tags and trim
 * a base name; they work on views of the caller's characters.
 */
#include "platform/cjk_font_style.h"

#include <initializer_list>

namespace qm {

namespace {

// Compares ASCII ranges directly, so the locale plays no part and bytes outside ASCII count as no
// letter.
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

bool isLetter(char c) {
    return isLower(c) || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive search for a lower-case word; allocates nothing.
bool containsWord(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) {
        return false;
    }
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && lower(text[at + i]) == word[i]) {
            ++i;
        }
        if (i == word.size()) {
            return true;
        }
    }
    return false;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words) {
        if (containsWord(text, word)) {
            return true;
        }
    }
    return false;
}

// A capitalised short word that ends where no lower-case letter follows: "Min" in
// "HeiseiMin-W3" and "KozMinPro", "Go" in "MidashiGo-MB31" and "KozGoPro".
bool hasShortWord(std::string_view name, std::string_view word) {
    for (std::size_t at = name.find(word); at != std::string_view::npos;
         at = name.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        // "Go" in "Gothic" is refused because "t" follows; the search then goes on one character
        // later.
        if (end == name.size() || !isLower(name[end])) {
            return true;
        }
    }
    return false;
}

// "W6" to "W99" standing apart from other letters, as in "HiraKakuPro-W6".
bool hasHeavyWeightNumber(std::string_view name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] != 'W' || (i > 0 && isLetter(name[i - 1]))) {
            continue;
        }
        int value = 0;
        std::size_t j = i + 1;
        while (j < name.size() && j < i + 3 && name[j] >= '0' && name[j] <= '9') {
            value = value * 10 + (name[j] - '0');
            ++j;
        }
        // At most two digits were read, so a third one here refuses the number: "W600" is no
        // weight, "W6" is heavy and "W3" too light.
        if (j > i + 1 && (j == name.size() || !(name[j] >= '0' && name[j] <= '9')) && value >= 6) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The match is exact, case included: "japan1" gives none.
std::optional<CjkCollection> cjkCollectionOf(std::string_view ordering) noexcept {
    if (ordering == "Japan1") {
        return CjkCollection::Japan1;
    }
    if (ordering == "GB1") {
        return CjkCollection::GB1;
    }
    if (ordering == "CNS1") {
        return CjkCollection::CNS1;
    }
    if (ordering == "Korea1") {
        return CjkCollection::Korea1;
    }
    return std::nullopt;
}

CjkFontStyle cjkFontStyleOf(std::string_view name, bool serifWhenUnknown) noexcept {
    // "Sans" wins over the "serif" in "sans-serif"; a serif design word over the "Hei" in
    // "HeiseiMin".
    const bool sansWord = containsWord(name, "sans");
    const bool serifDesign =
        containsAny(name, {"serif", "mincho", "ryumin", "ming", "song", "sung", "simsun", "kai",
                           "batang", "myeongjo", "myungjo", "gungsuh"}) ||
        hasShortWord(name, "Min");
    const bool sansDesign = containsAny(name, {"gothic", "goth", "kaku", "maru", "hei", "gulim",
                                               "dotum", "malgun", "meiryo"}) ||
                            hasShortWord(name, "Go");
    CjkFontStyle style;
    style.bold = containsAny(name, {"bold", "heavy", "black"}) || hasHeavyWeightNumber(name);
    // "HeiseiMin-W3" matches both lists, through "Min" and "hei", and comes out serif. The
    // caller's default counts only when neither list matches and "sans" is absent.
    style.serif = !sansWord && (serifDesign || (!sansDesign && serifWhenUnknown));
    return style;
}

std::string_view cjkBaseFontName(std::string_view name, std::string_view cmapName) noexcept {
    // Only the place of the first "+" is tested, not the six characters before it.
    if (const std::size_t plus = name.find('+'); plus == 6) {
        name.remove_prefix(plus + 1);
    }
    // The size test leaves at least one character of the name and keeps the index below from
    // wrapping: "-H" with the cmap name "H" stays whole.
    if (!cmapName.empty() && name.size() > cmapName.size() + 1 && name.ends_with(cmapName) &&
        name[name.size() - cmapName.size() - 1] == '-') {
        name.remove_suffix(cmapName.size() + 1);
    }
    return name;
}

const char* fontconfigLanguageOf(CjkCollection collection) noexcept {
    switch (collection) {
        case CjkCollection::Japan1:
            return "ja";
        case CjkCollection::GB1:
            return "zh-cn";
        case CjkCollection::CNS1:
            return "zh-tw";
        case CjkCollection::Korea1:
            return "ko";
    }
    // Reached only by a value outside the four enumerators.
    return "ja";
}

}  // namespace qm
