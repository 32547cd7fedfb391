// A link on a page: its area in the page's PDF default user space and where it leads.
#pragma once

#include <optional>
#include <string>

#include "platform/geometry.h"

struct LinkAnnotation {
    qm::RectD rect;
    // The address of a URI link; none for a page link, and none when the URI's text was not a
    // valid address.
    std::optional<std::string> URI;
    // 1-based target page of a page link; 0 when none.
    long long page = 0;
};
