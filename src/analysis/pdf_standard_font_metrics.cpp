/*
 * Supplies the metrics of the 14 standard PDF fonts from bundled AFM files. A name is first
 * checked against the fixed list, then its file is read and parsed anew on each call, as no result
 * is kept here.
 */
#include "analysis/pdf_standard_font_metrics.h"

#include <algorithm>
#include <array>
#include <string>

#include "analysis/bundled_resource_file.h"
#include "analysis/pdf_afm_parser.h"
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
    // The match is exact, including case: "Courier-bold" is not found.
    return std::find(kStandardFonts.begin(), kStandardFonts.end(), fontName) !=
           kStandardFonts.end();
}

std::shared_ptr<const PDFAFMFontMetric> standardFontMetric(std::string_view fontName) {
    // Only listed names go on to form a file name; others give null without a read.
    if (!isStandardFontName(fontName)) {
        return nullptr;
    }
    const auto bytes =
        readBundledFile(resourcesDirectory() / "afm", std::string(fontName) + ".afm", kMaxAfmBytes);
    if (!bytes) {
        return nullptr;
    }
    PDFAFMParser parser(*bytes, fontName);
    parser.parse();
    return parser.parseResult();
}

}  // namespace qm
