// What a document window's commands are enabled and checked by: a snapshot of the window
// controller's and page view's state, and the predicates built from it.
#pragma once

#include <cstddef>

namespace qm {

struct WindowState {
    // The page scroll view's magnification and the magnification the window aims at.
    double magnification = 1.0;
    double targetMagnification = 1.0;
    std::size_t backHistoryCount = 0;
    std::size_t forwardHistoryCount = 0;
    bool isFirstPage = true;
    bool isLastPage = true;
    bool twoPage = false;
    // 0 page by page, 1 continuous.
    int layoutMode = 0;
    // 0 left to right, 1 right to left.
    int pageDirection = 0;
    bool hasCover = false;
    bool fitToWindow = false;
    bool dragMode = false;
    bool canDragMove = false;
    bool sideBarHidden = false;
    bool thumbnailMode = true;
    bool inspectorVisible = false;
    bool hasSearchHits = false;
    std::size_t selectedElementCount = 0;
};

inline constexpr double kLargestMagnification = 6.0;
inline constexpr double kSmallestMagnification = 0.05;

bool canEnlarge(const WindowState& state);
bool canShrink(const WindowState& state);
bool isActualScale(const WindowState& state);
bool canGoBack(const WindowState& state);
bool canGoForward(const WindowState& state);
// Also the previous/next toolbar segments' test.
bool canGoToNext(const WindowState& state);
bool canGoToPrevious(const WindowState& state);
bool canRotate(const WindowState& state);
bool isSinglePage(const WindowState& state);
bool isSingleContinous(const WindowState& state);
bool isDoublePage(const WindowState& state);
bool isDoubleContinous(const WindowState& state);
bool canGoSearchNext(const WindowState& state);
bool canGoSearchBack(const WindowState& state);

}  // namespace qm
