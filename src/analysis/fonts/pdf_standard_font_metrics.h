// The AFM metrics of the 14 standard fonts, read from the bundled AFM files through the
// process-wide metric cache.
#pragma once

#include <memory>
#include <string_view>

#include "analysis/fonts/pdf_afm_font_metric.h"

namespace qm {

bool isStandardFontName(std::string_view fontName);

// The metrics of a standard font; null for any other name or when its file does not parse.
std::shared_ptr<const PDFAFMFontMetric> standardFontMetric(std::string_view fontName);

}  // namespace qm
