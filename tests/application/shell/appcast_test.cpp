/*
 * Follows the update check from feed to notice: version texts are parsed and compared, readAppcast
 * turns the feed's XML into items, and UpdateChecker::evaluate chooses the item to announce to the
 * running version. The feeds are texts in memory, two tests sharing kFeed, so nothing is fetched.
 * The last test covers the address of the feed, which is built from a host alone.
 */
#include "application/shell/appcast.h"

#include <gtest/gtest.h>

#include "application/shell/software_version.h"
#include "application/shell/update_checker.h"

namespace {

using qm::SoftwareVersion;

TEST(SoftwareVersionTest, ComparesPartByPartAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"1.7.0", "1.7.0", 0},
        {"1.7", "1.7.0", 0},
        {"1.7.1", "1.7.0", 1},
        {"1.10.0", "1.9.9", 1},
        {"1.6.9", "1.7", -1},
        {"2", "1.99.99", 1},
        {"1.7.0.1", "1.7.0", 1},
        {"1.8b2", "1.8", 0},
        {" 1.8 ", "1.7.9", 1},
        {"99999999999999999999999", "18446744073709551615", 0},
        {"99999999999999999999999", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const auto a = SoftwareVersion::parse(c.a);
        const auto b = SoftwareVersion::parse(c.b);
        ASSERT_TRUE(a && b);
        const int compared = a->compare(*b);
        // Reduced to -1, 0 or 1, so that the test relies on the sign of the result and not on its
        // size.
        EXPECT_EQ((compared > 0) - (compared < 0), c.sign);
        EXPECT_EQ(b->compare(*a) < 0, c.sign > 0);
    }
    // A part has to begin with an ASCII digit: empty parts, leading letters and the full-width
    // digits of the last entry all make the parse fail.
    for (const char* bad : {"", "abc", "v1.2", "1..2", "1.", ".1", "1.x", "１.２"}) {
        EXPECT_FALSE(SoftwareVersion::parse(bad)) << bad;
    }
}

// The items give their version in different forms: as enclosure attributes, as child elements, as
// a build number alone, or not at all. The newest, 1.10.0, is neither first nor last, and compared
// as text it would sort below 1.6.2, so position or string order would choose wrongly.
const char kFeed[] = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://example.org/xml-namespaces/updates">
  <channel>
    <title>Quillmark PDF</title>
    <item>
      <title>Version 1.6.2</title>
      <enclosure url="https://example.org/qm-1.6.2.zip" sparkle:version="162"
                 sparkle:shortVersionString="1.6.2" length="10" type="application/octet-stream"/>
    </item>
    <item>
      <title>Version 1.10.0</title>
      <sparkle:shortVersionString>1.10.0</sparkle:shortVersionString>
      <sparkle:version>1100</sparkle:version>
    </item>
    <item>
      <title>Version 1.8.0</title>
      <enclosure url="https://example.org/qm-1.8.0.zip" sparkle:shortVersionString="1.8.0"/>
    </item>
    <item>
      <title>No version at all</title>
      <enclosure url="https://example.org/qm.zip"/>
    </item>
    <item>
      <title>Build number only</title>
      <enclosure url="https://example.org/qm-1.7.5.zip" sparkle:version="1.7.5"/>
    </item>
  </channel>
</rss>)";

TEST(AppcastTest, ReadsEveryVersionedItem) {
    const std::vector<qm::AppcastItem> items = qm::readAppcast(kFeed);
    // Five items go in and four come out, in feed order, as the one without a version is skipped.
    // The short version wins over the build number (1.6.2, not 162), and sparkle:version is used
    // only where the short one is missing. The size has to match before the loop below indexes
    // expected.
    ASSERT_EQ(items.size(), 4u);
    const std::vector<std::pair<QString, QString>> expected = {
        {"Version 1.6.2", "1.6.2"},
        {"Version 1.10.0", "1.10.0"},
        {"Version 1.8.0", "1.8.0"},
        {"Build number only", "1.7.5"},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].title, expected[i].first);
        EXPECT_EQ(items[i].versionText, expected[i].second);
    }
}

TEST(AppcastTest, NoticeOnlyForANewerVersion) {
    struct Case {
        const char* current;
        std::optional<QString> newer;
    };
    // 1.10 gets no notice because it equals 1.10.0, and neither does a current version that cannot
    // be parsed, as there is nothing to compare with.
    const std::vector<Case> cases = {
        {"1.7.0", "1.10.0"},
        {"1.9.9", "1.10.0"},
        {"1.10", std::nullopt},
        {"2.0.0", std::nullopt},
        {"not a version", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        const qm::UpdateChecker checker({}, c.current, {});
        const std::optional<qm::AppcastItem> item = checker.evaluate(kFeed);
        EXPECT_EQ(item ? std::optional<QString>(item->versionText) : std::nullopt, c.newer);
    }
}

TEST(AppcastTest, BrokenFeedsKeepWhatWasReadBeforeTheFault) {
    // Item B is still open when the channel's end tag arrives, and that is the fault. B is dropped
    // although its 3.0 was already read, since an item counts only once it is complete. The
    // attribute is found here under another prefix and namespace than in kFeed.
    const QByteArray feed = R"(<rss xmlns:s="urn:x"><channel>
        <item><title>A</title><enclosure s:shortVersionString="1.9"/></item>
        <item><title>B</title><enclosure s:shortVersionString="3.0"/>
        </channel><<<)";
    const std::vector<qm::AppcastItem> items = qm::readAppcast(feed);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].versionText, QStringLiteral("1.9"));
    EXPECT_TRUE(qm::readAppcast("").empty());
    EXPECT_TRUE(qm::readAppcast("<html><body>not a feed</body></html>").empty());
    // Items outside a feed's own namespace-less <item> elements are ignored.
    EXPECT_TRUE(
        qm::readAppcast(R"(<rss xmlns:s="urn:x"><s:item><enclosure s:version="9"/></s:item></rss>)")
            .empty());
}

TEST(UpdateCheckerTest, FeedAddressNeedsAPlainHost) {
    struct Case {
        const char* host;
        std::optional<QString> url;
    };
    // The host is placed between the scheme and a fixed path. A slash, a question mark, an @ or a
    // scheme of its own would change which address results, so such a text gives no URL at all; a
    // port is accepted.
    const std::vector<Case> cases = {
        {"updates.example.org", "https://updates.example.org/dl/qm/mac/appcast_ed.xml"},
        {"updates.example.org:8443", "https://updates.example.org:8443/dl/qm/mac/appcast_ed.xml"},
        {"", std::nullopt},
        {"example.org/evil?x=", std::nullopt},
        {"user@example.org", std::nullopt},
        {"exa mple.org", std::nullopt},
        {"-example.org", std::nullopt},
        {"http://example.org", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const std::optional<QUrl> url = qm::UpdateChecker::feedUrl(c.host);
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, c.url);
    }
    // Without a feed host no request is made.
    qm::UpdateChecker withoutHost({}, "1.7.0", {});
    EXPECT_FALSE(withoutHost.checkForUpdatesInBackground());
}

}  // namespace
