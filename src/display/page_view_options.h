// The command line of the page view test window: a PDF file and how to show it.
#pragma once

#include <QStringList>

#include <optional>
#include <string>

struct PageViewOptions {
    std::string file;
    bool continuous = false;
    bool twoPage = false;
    bool cover = false;
    bool rightToLeft = false;
    bool fit = false;
    // The 0-based page to show.
    std::optional<long long> page;
    // The magnification; ignored with `fit`.
    std::optional<double> zoom;
    // The gap between the pages of a spread, in points.
    std::optional<double> gap;
};

inline constexpr const char* kPageViewUsage =
    "usage: page_view_window FILE [--continuous] [--two-page] [--cover] [--r2l] [--page INDEX]"
    " [--zoom FACTOR] [--gap POINTS] [--fit]";

// The options of `arguments` (the program's name first); none when there is no file or an
// option is unknown or lacks a usable value.
std::optional<PageViewOptions> parsePageViewOptions(const QStringList& arguments);
