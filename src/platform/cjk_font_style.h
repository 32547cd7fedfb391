// What a PDF font's name and character collection say about the system face that stands in for
// a Chinese, Japanese or Korean font that is not embedded: the script's collection, serif or
// sans, regular or bold. Nothing here allocates or throws, so the rasteriser may call it
// anywhere.
#pragma once

#include <optional>
#include <string_view>

namespace qm {

// The four CJK character collections (the Ordering of a CIDSystemInfo).
enum class CjkCollection { Japan1, GB1, CNS1, Korea1 };

struct CjkFontStyle {
    bool serif = true;
    bool bold = false;
    friend bool operator==(const CjkFontStyle&, const CjkFontStyle&) = default;
};

// The collection of an Ordering ("Japan1", "GB1", "CNS1", "Korea1"); none for any other.
std::optional<CjkCollection> cjkCollectionOf(std::string_view ordering) noexcept;

// The style a font name tells: Mincho, Ming, Song, Batang and other serif designs against
// Gothic, Hei, Gulim, Dotum and other sans designs, bold from weight words and heavy weight
// numbers ("W6" and above). `serifWhenUnknown` decides when the name names no design.
CjkFontStyle cjkFontStyleOf(std::string_view fontName, bool serifWhenUnknown) noexcept;

// The name without a subset tag ("ABCDEF+") and without the suffix "-" + `cmapName` that a
// Type0 font's base name carries ("HeiseiMin-W3-90ms-RKSJ-H" → "HeiseiMin-W3").
std::string_view cjkBaseFontName(std::string_view name, std::string_view cmapName) noexcept;

// fontconfig's language tag for the collection's script ("ja", "zh-cn", "zh-tw", "ko").
const char* fontconfigLanguageOf(CjkCollection collection) noexcept;

}  // namespace qm
