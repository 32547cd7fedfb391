/*
 * Checks that a post reaches just the observers whose name and sender match, and that an observer
 * lasts only as long as its token.
 */
#include "platform/notification_center.h"

#include <gtest/gtest.h>

#include <optional>

namespace qm {
namespace {

TEST(NotificationCenterTest, DeliversByNameAndSender) {
    NotificationCenter center;
    int sender = 0;
    int other = 0;
    std::vector<long long> pages;
    int anySender = 0;
    auto token = center.addObserver("PageDidChange", &sender, [&](const Notification& n) {
        pages.push_back(std::any_cast<long long>(n.userInfo.at("page")));
    });
    // A null sender matches posts from any sender, so this counts pages 3 and 4 but not the post
    // named Other.
    auto all =
        center.addObserver("PageDidChange", nullptr, [&](const Notification&) { ++anySender; });

    // The LL suffix matters: any_cast needs the exact type, and a plain int would make the
    // callback throw.
    center.post("PageDidChange", &sender, {{"page", 3LL}});
    center.post("PageDidChange", &other, {{"page", 4LL}});
    center.post("Other", &sender, {{"page", 5LL}});
    EXPECT_EQ(pages, std::vector<long long>{3});
    EXPECT_EQ(anySender, 2);
}

TEST(NotificationCenterTest, TokenRemovesObserverEvenDuringPost) {
    NotificationCenter center;
    int calls = 0;
    std::optional<ObserverToken> second;
    auto first = center.addObserver("N", nullptr, [&](const Notification&) {
        ++calls;
        second.reset();  // removed before its turn
    });
    // Adding 100 makes a stray call show up as 101.
    second = center.addObserver("N", nullptr, [&](const Notification&) { calls += 100; });
    center.post("N", nullptr);
    EXPECT_EQ(calls, 1);
    {
        auto scoped = center.addObserver("N", nullptr, [&](const Notification&) { calls += 10; });
    }
    // Only the first observer is left, giving 1 + 1; resetting the empty optional again does
    // nothing.
    center.post("N", nullptr);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace qm
