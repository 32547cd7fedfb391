/*
 * Checks, by two plain tables, which link addresses may be opened and whether a link annotation
 * leads to an address, a page or nowhere.
 */
#include "display/link_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qm::LinkTarget;

TEST(LinkPolicyTest, OnlyWebAndMailAddressesOpen) {
    // The scheme is compared without regard to case, and something must follow it: http and https
    // need // and a host, mailto needs text after the colon. A leading space or a line break
    // inside is enough to refuse an address.
    const struct {
        std::string address;
        bool opens;
    } cases[] = {
        {"http://example.com/a?b#c", true},
        {"HTTPS://example.com", true},
        {"https://user@example.com:8443/", true},
        {"mailto:someone@example.com", true},
        {"MailTo:someone@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"smb://host/share", false},
        {"custom-handler:run", false},
        {"http:example.com", false},
        {"http://", false},
        {"https:///path", false},
        {"mailto:", false},
        {"example.com", false},
        {":http://example.com", false},
        {" http://example.com", false},
        {"http://exa\nmple.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::isOpenableLinkAddress(c.address), c.opens) << c.address;
    }
}

TEST(LinkPolicyTest, LinkTargets) {
    // Link pages count from 1 and target pages from 0, so 3 becomes 2, while 0 and below yield the
    // default target. An address settles the matter even when refused: the page 4 beside it is not
    // used.
    const struct {
        const char* name;
        LinkAnnotation link;
        LinkTarget target;
    } cases[] = {
        {"address",
         {{}, "https://example.com", 0},
         {LinkTarget::Kind::OpenAddress, "https://example.com", 0}},
        {"address wins over page",
         {{}, "mailto:a@b.c", 4},
         {LinkTarget::Kind::OpenAddress, "mailto:a@b.c", 0}},
        {"refused address does not fall back", {{}, "file:///tmp/x", 4}, {}},
        {"page 3 is index 2", {{}, std::nullopt, 3}, {LinkTarget::Kind::ShowPage, "", 2}},
        {"page 1 is index 0", {{}, std::nullopt, 1}, {LinkTarget::Kind::ShowPage, "", 0}},
        {"neither", {{}, std::nullopt, 0}, {}},
        {"negative page", {{}, std::nullopt, -2}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::linkTarget(c.link), c.target) << c.name;
    }
}

}  // namespace
