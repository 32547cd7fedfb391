/*
 * Works out, in points, how large a page prints, at what scale and turned by how much.
 * layoutPrintPage applies its steps in a fixed order: the box is turned as displayed, turned again
 * to suit the paper, then scaled down if it would not fit. The other functions normalise its
 * inputs, place a printed page, size its image and list a job's pages. None of them keeps state.
 */
#include "application/printing/print_page_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "display/pdf_page_info.h"

namespace qm {

namespace {

bool hasArea(SizeD size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 &&
           size.height > 0;
}

}  // namespace

// Paper without area gives 0 as well. A 1190 × 842 page on 595 × 842 paper gives min(0.5, 1) =
// 0.5; a page smaller than the paper gives more than 1.
double maxScaleWithPageSize(SizeD paperSize, SizeD pageSize) {
    if (!hasArea(pageSize) || !hasArea(paperSize)) {
        return 0;
    }
    return std::min(paperSize.width / pageSize.width, paperSize.height / pageSize.height);
}

double effectiveScalingFactor(std::optional<double> scalingFactor) {
    if (!scalingFactor || !std::isfinite(*scalingFactor) || *scalingFactor <= 0) {
        return 1;
    }
    return *scalingFactor;
}

// The remainder is taken before narrowing to int, so a huge angle cannot overflow the cast.
int normalizedQuarterTurn(long long degrees) {
    return pdf::quarter_turns_from_degrees(static_cast<int>(degrees % 360)) * 90;
}

int displayedRotationOf(const std::optional<std::map<long long, int>>& rotations, long long number,
                        int ownRotation) {
    // A page missing from the map falls through to its own rotation.
    if (rotations) {
        const auto found = rotations->find(number);
        if (found != rotations->end()) {
            return normalizedQuarterTurn(found->second);
        }
    }
    return normalizedQuarterTurn(ownRotation);
}

PrintPageLayout layoutPrintPage(const PrintPageInput& input) {
    PrintPageLayout layout;
    double w = input.trimSize.width;
    double h = input.trimSize.height;
    const int displayed = normalizedQuarterTurn(input.displayedRotation);
    if (displayed % 180 != 0) {
        std::swap(w, h);
    }
    // w and h are already as displayed here. A square page counts as portrait, so landscape paper
    // still turns it.
    if (input.autoRotate) {
        const PaperOrientation pageShape =
            w > h ? PaperOrientation::Landscape : PaperOrientation::Portrait;
        if (pageShape != input.paperOrientation) {
            layout.printPageRotate = 90;
            std::swap(w, h);
        }
    }
    layout.realPageSize = {w, h};
    // The two turns add up and wrap: 270 + 90 gives 0.
    layout.drawRotation = normalizedQuarterTurn(displayed + layout.printPageRotate);

    double scale = effectiveScalingFactor(input.scalingFactor);
    const double fit = maxScaleWithPageSize(input.paperSize, layout.realPageSize);
    // The fit only ever reduces the scale: with a fit of 2 and a requested 1, the page stays at 1.
    if (fit < scale) {
        scale = fit;
    }
    layout.scale = scale;
    // Paper without area ends here too, through a fit of 0.
    layout.blank = !hasArea(layout.realPageSize) || !(scale > 0);
    if (layout.blank) {
        layout.scale = 0;
        layout.rect = {};
        return layout;
    }
    layout.rect = {0, 0, scale * w, scale * h};
    return layout;
}

RectD placeOnPaper(SizeD paperSize, SizeD printedSize) {
    return {(paperSize.width - printedSize.width) / 2, (paperSize.height - printedSize.height) / 2,
            printedSize.width, printedSize.height};
}

SizeD printImagePixelSize(SizeD trimSize, double scale, double dotsPerInch) {
    // At scale 0.5 and 300 dots per inch, a width of 612 points becomes 1275 pixels; fractions are
    // kept.
    const double pixelsPerPoint = scale * dotsPerInch / 72.0;
    return {trimSize.width * pixelsPerPoint, trimSize.height * pixelsPerPoint};
}

std::vector<long long> pagesToPrint(long long count, long long from, long long to,
                                    bool lastPageFirst) {
    std::vector<long long> pages;
    if (count <= 0) {
        return pages;
    }
    // Clamping to count + 1 leaves a start past the end with no pages: count 5 and from 9 give 6
    // to 5, an empty loop.
    const long long first = from <= 0 ? 1 : std::min(from, count + 1);
    const long long last = to <= 0 ? count : std::min(to, count);
    for (long long page = first; page <= last; ++page) {
        pages.push_back(page);
    }
    if (lastPageFirst) {
        std::reverse(pages.begin(), pages.end());
    }
    return pages;
}

}  // namespace qm
