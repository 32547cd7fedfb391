/*
 * Following a link is decided by a short list of accepted schemes. linkTarget passes a link's
 * address through isOpenableLinkAddress and looks at the page number only when the link has no
 * address at all. Nothing is opened here; the caller gets a value to act on.
 */
#include "display/link_policy.h"

#include <algorithm>
#include <cctype>

namespace qm {

namespace {

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

}  // namespace

bool isOpenableLinkAddress(std::string_view address) {
    if (address.empty() || hasControlCharacter(address)) {
        return false;
    }
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    const std::string scheme = lowered(address.substr(0, colon));
    const std::string_view rest = address.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        // "//" and at least one character of host.
        return rest.size() > 2 && rest.substr(0, 2) == "//" && rest.find_first_of("/?#", 2) != 2;
    }
    if (scheme == "mailto") {
        return !rest.empty();
    }
    return false;
}

LinkTarget linkTarget(const LinkAnnotation& link) {
    if (link.URI) {
        if (!isOpenableLinkAddress(*link.URI)) {
            return {};
        }
        return {LinkTarget::Kind::OpenAddress, *link.URI, 0};
    }
    if (link.page >= 1) {
        // Page 0 means no target, so the 1-based page 1 becomes index 0.
        return {LinkTarget::Kind::ShowPage, {}, link.page - 1};
    }
    return {};
}

}  // namespace qm
