// The viewer's preferences in the user's settings, with their defaults and limits.
#pragma once

class Preferences {
  public:
    static constexpr int kDefaultInitialZoomKind = 1;  // 0: at the ratio; any other value: fit
    static constexpr int kDefaultInitialZoomRatio = 100;
    static constexpr int kMinInitialZoomRatio = 5;
    static constexpr int kMaxInitialZoomRatio = 600;
    static constexpr int kDefaultGapBetweenPage = 5;
    static constexpr int kMinGapBetweenPage = 0;
    static constexpr int kMaxGapBetweenPage = 100;

    static int initialZoomKind();
    static void setInitialZoomKind(int kind);
    // Within 5..600 percent.
    static int initialZoomRatio();
    static void setInitialZoomRatio(int ratio);
    // Within 0..100 points, however it was stored.
    static int gapBetweenPage();
    static void setGapBetweenPage(int gap);
};
