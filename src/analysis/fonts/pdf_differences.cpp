/*
 * Walks the array once, holding the last number as a base code and counting the elements since it,
 * so that a name lands on base plus count.
 */
#include "analysis/fonts/pdf_differences.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

std::map<std::uint32_t, std::string> pdfDifferencesNames(const PDFValue& differences) {
    std::map<std::uint32_t, std::string> names;
    const PDFArray* array = differences.array();
    if (array == nullptr) {
        return names;
    }
    constexpr double kMaxUnsigned = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t code = 0;
    std::uint64_t offset = 0;
    const std::size_t count = std::min(array->size(), kMaxDifferencesElements);
    for (std::size_t i = 0; i < count; ++i) {
        const PDFValue& element = (*array)[i];
        if (const double* number = element.number()) {
            // The clamp comes before the cast because converting an out-of-range double is
            // undefined; the fraction is cut, so 65.9 gives 65.
            const double v = std::isnan(*number) ? 0.0 : std::clamp(*number, 0.0, kMaxUnsigned);
            code = static_cast<std::uint64_t>(v);
            offset = 0;
            continue;
        }
        if (const std::string* name = element.string()) {
            // In [65 /A /B 97 /a], B gets 65 + 1 = 66 and a gets 97.
            const std::uint64_t target = (code + offset) & 0xFFFFFFFFu;
            if (target <= 0xFFFF) {
                names[static_cast<std::uint32_t>(target)] = *name;
            }
        }
        ++offset;
    }
    return names;
}

}  // namespace qm
