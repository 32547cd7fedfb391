// What following a link does: open its address through the system (web and mail addresses
// only), show its target page, or nothing.
#pragma once

#include <string>
#include <string_view>

#include "display/link_annotation.h"

namespace qm {

// http and https with a host, and mailto with an address; the scheme in any case. Everything
// else (file:, javascript:, custom handlers, addresses with control characters) is refused.
bool isOpenableLinkAddress(std::string_view address);

struct LinkTarget {
    enum class Kind { None, OpenAddress, ShowPage };
    Kind kind = Kind::None;
    std::string address;
    // 0-based page index.
    long long page = 0;
    friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

// A link's address wins over its page; a refused address does nothing (it does not fall back to
// the page); a link with neither does nothing.
LinkTarget linkTarget(const LinkAnnotation& link);

}  // namespace qm
