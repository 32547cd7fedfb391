// How one PDF page lands on the paper: its printed size, scale and the quarter turns it is drawn
// with. Pure functions of the page's box, its rotations, the paper and the chosen scale.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace qm {

enum class PaperOrientation { Portrait = 0, Landscape = 1 };

struct PrintPageInput {
    SizeD trimSize;             // the page's trim box, points
    int displayedRotation = 0;  // degrees clockwise, as the window shows the page
    bool autoRotate = false;
    PaperOrientation paperOrientation = PaperOrientation::Portrait;
    SizeD paperSize;                      // points, as oriented
    std::optional<double> scalingFactor;  // the print dialog's scale; 1 = 100 %
};

struct PrintPageLayout {
    // The page's size as printed before scaling: the trim box turned by the displayed rotation
    // and by auto-rotation.
    SizeD realPageSize;
    double scale = 1;
    // 0, or 90 when auto-rotation turns the page to the paper's orientation.
    int printPageRotate = 0;
    // Clockwise quarter turns the unturned page image is drawn with: 0, 90, 180 or 270.
    int drawRotation = 0;
    // (0, 0, scale × width, scale × height), points.
    RectD rect;
    // Nothing to draw (a trim box without area): the sheet stays white.
    bool blank = false;
};

// The scale that prints a page of `pageSize` whole on the paper: the smaller of the two ratios;
// 0 for a page without area.
double maxScaleWithPageSize(SizeD paperSize, SizeD pageSize);

// The dialog's scale, or 1 when it is missing, zero, negative or not finite.
double effectiveScalingFactor(std::optional<double> scalingFactor);

// Any angle brought to a quarter turn in 0 … 270: multiples of 90 modulo 360; any other angle
// is no turn, as the page view takes it.
int normalizedQuarterTurn(long long degrees);

// The rotation the window shows page `number` (1-based) with, from the window's rotations when
// it had any, else the page's own.
int displayedRotationOf(const std::optional<std::map<long long, int>>& rotations, long long number,
                        int ownRotation);

PrintPageLayout layoutPrintPage(const PrintPageInput& input);

// Where the printed page sits on the paper: centred, points from the paper's top-left corner.
RectD placeOnPaper(SizeD paperSize, SizeD printedSize);

// The pixel size of the unturned page image: the trim box at the printed scale and `dotsPerInch`.
SizeD printImagePixelSize(SizeD trimSize, double scale, double dotsPerInch);

// The pages of a job of `count` pages, 1-based, in printing order. `from`/`to` 0 mean from the
// first / to the last page; a range outside the document is clipped to it.
std::vector<long long> pagesToPrint(long long count, long long from, long long to,
                                    bool lastPageFirst);

}  // namespace qm
