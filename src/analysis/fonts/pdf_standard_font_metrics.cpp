/*
 * Serves metrics by exact, case-sensitive font name. The position of a name in the table of
 * standard fonts is also its slot in the cache, so Symbol, the thirteenth name, uses slot 12. A
 * lookup reads and parses the AFM file on first use and hands out the same shared object
 * afterwards.
 */
#include "analysis/fonts/pdf_standard_font_metrics.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "analysis/cmaps/bundled_resource_file.h"
#include "analysis/fonts/pdf_afm_parser.h"
#include "platform/resource_locator.h"

namespace qm {

namespace {

constexpr std::array<std::string_view, 14> kStandardFonts = {
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

constexpr std::size_t kMaxAfmBytes = 1u << 20;

}  // namespace

bool isStandardFontName(std::string_view fontName) {
    return std::find(kStandardFonts.begin(), kStandardFonts.end(), fontName) !=
           kStandardFonts.end();
}

std::shared_ptr<const PDFAFMFontMetric> standardFontMetric(std::string_view fontName) {
    const auto found = std::find(kStandardFonts.begin(), kStandardFonts.end(), fontName);
    if (found == kStandardFonts.end()) {
        return nullptr;
    }
    // Each file is read once per process, whatever its result.
    static std::mutex mutex;
    // An empty optional means the file has not been tried yet, while an optional holding null
    // records a failed attempt that must not be repeated.
    static std::array<std::optional<std::shared_ptr<const PDFAFMFontMetric>>, kStandardFonts.size()>
        loaded;
    // The lock is held through reading and parsing, so two threads cannot load the same font
    // twice; lookups of other fonts wait meanwhile.
    const std::lock_guard lock(mutex);
    auto& slot = loaded[static_cast<std::size_t>(found - kStandardFonts.begin())];
    if (!slot) {
        const auto bytes = readBundledFile(resourcesDirectory() / "afm",
                                           std::string(fontName) + ".afm", kMaxAfmBytes);
        std::shared_ptr<const PDFAFMFontMetric> metric;
        if (bytes) {
            PDFAFMParser parser(*bytes, fontName);
            parser.parse();
            metric = parser.parseResult();
        }
        slot = std::move(metric);
    }
    return *slot;
}

}  // namespace qm
