// The system faces that draw Chinese, Japanese and Korean fonts a PDF does not embed, found
// through fontconfig. Lookups are remembered for the life of the process, and fontconfig's
// configuration is read once, by the first lookup; every thread may ask.
#pragma once

#include <cstddef>
#include <string>

#include "platform/cjk_font_style.h"

namespace qm {

// A font file mapped into memory for the life of the process: the bytes never move and are
// never freed, so any number of rasterisers may draw from them at once.
struct SystemFace {
    std::string path;
    int index = 0;  // the face's index in a collection file
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The face for a collection in a style: fontconfig's serif or sans-serif face for the
// collection's language, bold when asked. Null when fontconfig has no face that covers the
// script, or its file cannot be read.
const SystemFace* systemCjkFace(CjkCollection collection, CjkFontStyle style) noexcept;

}  // namespace qm
