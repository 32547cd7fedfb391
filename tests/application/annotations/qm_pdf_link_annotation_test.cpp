/*
 * Checks how a link annotation is read from a PDF dictionary and what happens when its action
 * runs. Most tests make a link from a dictionary and compare its fields with a table. A link is
 * made only when the dictionary yields a target page or an address, so tests of other fields add
 * an address to get one. Destinations refer to page objects and therefore need a whole document.
 * Other tests set the fields by hand and call action(), which reports to a weakly held delegate or
 * passes an address to an opener.
 */
#include "application/annotations/qm_pdf_link_annotation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raw_document.h"

namespace {

using annotations_test::Objects;
using annotations_test::RawDocument;
using Point = QMPDFLinkAnnotation::PointNumber;

// Parses a loose dictionary that belongs to no document, so it suits only entries without
// references to other objects. The result may be null.
std::unique_ptr<QMPDFLinkAnnotation> linkFrom(const std::string& dictionary) {
    return QMPDFLinkAnnotation::createAnnotation(QPDFObjectHandle::parse(dictionary),
                                                 qm::RectD{0, 0, 600, 800}, {});
}

// A link that always exists (it has an address), with the given entries added.
std::unique_ptr<QMPDFLinkAnnotation> uriLinkWith(const std::string& entries) {
    return linkFrom("<< /Subtype /Link /A << /S /URI /URI (https://example.com/) >> " + entries +
                    " >>");
}

TEST(LinkAnnotationTest, NewLinkHasTheLinkTypeAndNothingSet) {
    const QMPDFLinkAnnotation link{std::weak_ptr<QMPDFAnnotationDelegate>{}};
    EXPECT_EQ(link.type(), QMPDFAnnotation::kLinkType);
    EXPECT_EQ(link.annotFlag(), 0);
    EXPECT_EQ(link.rect(), qm::RectD{});
    EXPECT_TRUE(link.pointArray().empty());
    EXPECT_EQ(link.pageNum(), 0);
    // A link built by hand has no colour, whereas one read from a dictionary without "C" is black.
    EXPECT_FALSE(link.actionType() || link.pointStr() || link.destStr() || link.url() || link.s() ||
                 link.h() || link.color());

    const QMPDFAnnotation plain{std::weak_ptr<QMPDFAnnotationDelegate>{}};
    EXPECT_EQ(plain.type(), QMPDFAnnotation::kPlainType);
    // The base class makes nothing from a dictionary, even one that describes a link with an
    // address.
    EXPECT_EQ(
        QMPDFAnnotation::createAnnotation(
            QPDFObjectHandle::parse("<< /Subtype /Link /A << /S /URI /URI (https://a.b/) >> >>"),
            {}, {}),
        nullptr);
}

TEST(LinkAnnotationTest, ColourFollowsTheNumberOfComponents) {
    using Space = AnnotationColor::Space;
    struct Case {
        std::string c;
        std::optional<AnnotationColor> expected;
    };
    // The length of the array alone picks the colour space: 1 is grey, 3 RGB, 4 CMYK, and the
    // other lengths tried give no colour. Elements count towards the length even when they are not
    // numbers, so [(a) null true 1] is CMYK with only the last component set. Unused slots stay 0.
    const std::vector<Case> cases = {
        {"", AnnotationColor::black()},
        {"/C [0.5]", AnnotationColor{Space::Gray, {0.5, 0, 0, 0}, 1.0}},
        {"/C [1 0 0.25]", AnnotationColor{Space::RGB, {1, 0, 0.25, 0}, 1.0}},
        {"/C [0.1 0.2 0.3 0.4]", AnnotationColor{Space::CMYK, {0.1, 0.2, 0.3, 0.4}, 1.0}},
        // A missing or non-numeric component counts 0.
        {"/C [1 /x 0.5]", AnnotationColor{Space::RGB, {1, 0, 0.5, 0}, 1.0}},
        {"/C [(a) null true 1]", AnnotationColor{Space::CMYK, {0, 0, 0, 1}, 1.0}},
        {"/C []", std::nullopt},
        {"/C [0.5 0.5]", std::nullopt},
        {"/C [0 0 0 0 1]", std::nullopt},
        // "C" that is not an array is as if absent.
        {"/C 5", AnnotationColor::black()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        const auto link = uriLinkWith(c.c);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->color(), c.expected);
    }
}

TEST(LinkAnnotationTest, BorderHighlightFlagsAndLineSize) {
    struct Case {
        std::string entries;
        std::int64_t w;
        // Not the same as the width: 2 gives 3 and 3 gives 5, while 1 and 4 stay as they are.
        float lineSize;
        std::optional<std::string> s;
        std::optional<std::string> h;
        int flags;
    };
    // Entries of the wrong kind count as absent: a "BS" that is no dictionary, an "H" given as a
    // string and an "F" given as the real 2.0 leave the defaults. The flags 99999999999 do not fit
    // an int and end at 2147483647 instead of wrapping.
    const std::vector<Case> cases = {
        {"", 0, 0.0F, std::nullopt, std::nullopt, 0},
        {"/BS << /W 1 /S /S >> /H /I /F 4", 1, 1.0F, "S", "I", 4},
        {"/BS << /W 2 /S /D >> /H /O", 2, 3.0F, "D", "O", 0},
        {"/BS << /W 3 >>", 3, 5.0F, std::nullopt, std::nullopt, 0},
        {"/BS << /W 4 /S /U >> /H /P", 4, 4.0F, "U", "P", 0},
        // A real width is not an integer: it stays 0.
        {"/BS << /W 1.5 >>", 0, 0.0F, std::nullopt, std::nullopt, 0},
        // A name outside US-ASCII does not decode; flags saturate to the int range.
        {"/H /#C3#A9 /F 99999999999", 0, 0.0F, std::nullopt, std::nullopt, 2147483647},
        {"/F -99999999999", 0, 0.0F, std::nullopt, std::nullopt, -2147483647 - 1},
        {"/BS 7 /H (I) /F 2.0", 0, 0.0F, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const auto link = uriLinkWith(c.entries);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->w(), c.w);
        EXPECT_EQ(link->lineSize(), c.lineSize);
        EXPECT_EQ(link->s(), c.s);
        EXPECT_EQ(link->h(), c.h);
        EXPECT_EQ(link->annotFlag(), c.flags);
    }
}

TEST(LinkAnnotationTest, RectangleArrays) {
    struct Case {
        std::string array;
        // The four numbers as they stand, so the last two fields hold the second corner and not a
        // size.
        qm::RectD raw;   // getRect
        qm::RectD rect;  // the link's rect: origin and the corners' difference
    };
    // Corners are not sorted, so reversed ones give a negative size: 10 - 110 = -100 and 20 - 70 =
    // -50. A missing or non-numeric element counts 0, which gives [1 2 3] the height 0 - 2 = -2,
    // and a fifth element is ignored.
    const std::vector<Case> cases = {
        {"[10 20 110 70]", {10, 20, 110, 70}, {10, 20, 100, 50}},
        {"[110 70 10 20]", {110, 70, 10, 20}, {110, 70, -100, -50}},
        {"[1.5 2.5 3 4.5]", {1.5, 2.5, 3, 4.5}, {1.5, 2.5, 1.5, 2}},
        {"[1 2 3]", {1, 2, 3, 0}, {1, 2, 2, -2}},
        {"[1 /x 3 4 99]", {1, 0, 3, 4}, {1, 0, 2, 4}},
        {"[]", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array);
        EXPECT_EQ(QMPDFLinkAnnotation::getRect(QPDFObjectHandle::parse(c.array)), c.raw);
        const auto link = uriLinkWith("/Rect " + c.array);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->rect(), c.rect);
        EXPECT_EQ(link->getNSRect(), c.rect);
    }
    EXPECT_EQ(QMPDFLinkAnnotation::getRect(QPDFObjectHandle::parse("5")), qm::RectD{});
    EXPECT_EQ(uriLinkWith("")->rect(), qm::RectD{});
}

TEST(LinkAnnotationTest, TransformRectFlipsIntoTheTopLeftOriginPage) {
    struct Case {
        qm::RectD corners;
        qm::RectD page;
        qm::RectD expected;
    };
    // PDF measures y upwards from the bottom, the result downwards from the top: the upper edge 70
    // on a page 800 high lands at 800 - 70 = 730. A page of height 0 gives 0 - 10 = -10, as
    // nothing is clamped.
    const std::vector<Case> cases = {
        {{10, 20, 110, 70}, {0, 0, 600, 800}, {10, 730, 100, 50}},
        // Corners in either order give the same rectangle.
        {{110, 70, 10, 20}, {0, 0, 600, 800}, {10, 730, 100, 50}},
        // Only the page's height counts.
        {{10, 20, 110, 70}, {300, 400, 1, 800}, {10, 730, 100, 50}},
        {{0, 0, 612, 792}, {0, 0, 612, 792}, {0, 0, 612, 792}},
        {{0, 0, 10, 10}, {0, 0, 600, 0}, {0, -10, 10, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QMPDFLinkAnnotation::transformRect(c.corners, c.page), c.expected);
    }
}

TEST(LinkAnnotationTest, DestinationArraysOfEveryKind) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>";
    for (int page = 3; page <= 5; ++page) {
        o[page] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>";
    }
    struct Case {
        std::string d;
        std::int64_t page;
        std::optional<std::string> pointStr;
        // An integer stays a 64-bit integer and a real becomes a float, so the kind is compared
        // along with the value.
        std::vector<Point> points;
    };
    // Elements are told apart by kind and not by position: a page reference sets the page, the
    // first name sets pointStr, and numbers are collected in order. In [2 /Fit (x) [1] true null 4
    // 0 R] the leading 2 is thus a point, and the page comes from the reference at the end.
    const std::vector<Case> cases = {
        {"[4 0 R /XYZ 10 20.5 null]", 2, "XYZ", {Point{std::int64_t{10}}, Point{20.5F}}},
        {"[3 0 R /Fit]", 1, "Fit", {}},
        {"[5 0 R /FitH 700]", 3, "FitH", {Point{std::int64_t{700}}}},
        {"[5 0 R /FitV -3.25]", 3, "FitV", {Point{-3.25F}}},
        {"[4 0 R /FitR 1 2 3.5 4]",
         2,
         "FitR",
         {Point{std::int64_t{1}}, Point{std::int64_t{2}}, Point{3.5F}, Point{std::int64_t{4}}}},
        {"[4 0 R /FitB]", 2, "FitB", {}},
        {"[3 0 R /FitBH 5]", 1, "FitBH", {Point{std::int64_t{5}}}},
        {"[5 0 R /FitBV 6]", 3, "FitBV", {Point{std::int64_t{6}}}},
        // Only the first name counts; a later page dictionary overrides an earlier one.
        {"[/Fit 3 0 R /XYZ 5 0 R]", 3, "Fit", {}},
        // Strings, arrays, booleans and nulls are skipped.
        {"[2 /Fit (x) [1] true null 4 0 R]", 2, "Fit", {Point{std::int64_t{2}}}},
        // A page given by number is no page: with no address either, there is no link.
        {"[2 /Fit]", 0, "Fit", {Point{std::int64_t{2}}}},
        // Reals beyond a float's range saturate.
        {"[3 0 R /XYZ 1000000000000000000000000000000000000000000.0]",
         1,
         "XYZ",
         {Point{std::numeric_limits<float>::infinity()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        // Parse the action inside the document so that "n 0 R" refers to its objects.
        o[9] = "<< /Subtype /Link /A << /S /GoTo /D " + c.d + " >> >>";
        // The document is rebuilt for each case because object 9 has changed.
        RawDocument withLink(o);
        const auto link = QMPDFLinkAnnotation::createAnnotation(withLink.object(9), {}, {});
        // 0 marks the cases that make no link; their other expected fields are not looked at.
        if (c.page == 0) {
            EXPECT_EQ(link, nullptr) << "no page and no address";
            continue;
        }
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->actionType(), "GoTo");
        EXPECT_EQ(link->pageNum(), c.page);
        EXPECT_EQ(link->pointStr(), c.pointStr);
        EXPECT_EQ(link->pointArray(), c.points);
        EXPECT_FALSE(link->destStr());
    }
}

TEST(LinkAnnotationTest, AddressesDecodeOrAreNone) {
    struct Case {
        std::string entries;
        bool made;
        std::optional<std::string> url;
    };
    // These links have no target page, so they depend on the address alone. "PA" wins only if its
    // "URI" is a string: <68E9> is one, so it takes away the good address of "A", whereas the
    // number 5 leaves that address in place.
    const std::vector<Case> cases = {
        {"/A << /S /URI /URI (https://example.com/a) >>", true, "https://example.com/a"},
        // The "A" address ends at a zero byte and is UTF-8.
        {"/A << /S /URI /URI (https://a.example/\\000tail) >>", true, "https://a.example/"},
        {"/A << /S /URI /URI <68747470733A2F2F782E6A702FE697A5> >>", true,
         "https://x.jp/\xE6\x97\xA5"},
        {"/A << /S /URI /URI <68FF> >>", false, std::nullopt},
        {"/A << /S /URI /URI <68C0AF> >>", false, std::nullopt},
        {"/A << /S /URI /URI /NotAString >>", false, std::nullopt},
        // "PA" replaces the address of "A", decoded as US-ASCII: a byte above 0x7F leaves none.
        {"/A << /S /URI /URI (https://a.example/) >> /PA << /URI (https://pa.example/) >>", true,
         "https://pa.example/"},
        {"/A << /S /URI /URI (https://a.example/) >> /PA << /URI <68E9> >>", false, std::nullopt},
        {"/A << /S /URI /URI (https://a.example/) >> /PA << /URI 5 >>", true, "https://a.example/"},
        {"/PA << /URI (mailto:x@example.com) >>", true, "mailto:x@example.com"},
        // The address is read whatever the action's type; a link is made, opening is decided
        // later.
        {"/A << /S /Launch /URI (javascript:alert(1)) >>", true, "javascript:alert(1)"},
        {"/A 5 /PA [1]", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        const auto link = linkFrom("<< /Subtype /Link " + c.entries + " >>");
        ASSERT_EQ(link != nullptr, c.made);
        if (link) {
            EXPECT_EQ(link->url(), c.url);
        }
    }
}

TEST(LinkAnnotationTest, AnnotationDestIsNotReadAndActionTypeIsKept) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>";
    o[3] = "<< /Type /Page /Parent 2 0 R >>";
    o[4] = "<< /Type /Page /Parent 2 0 R >>";
    o[5] = "<< /Subtype /Link /Dest [4 0 R /Fit] >>";
    // The address in "PA" does not decode, but the target page is enough for a link.
    o[6] = "<< /Subtype /Link /A << /S /GoTo /D [4 0 R /Fit] >> /PA << /URI <E9> >> >>";
    o[7] = "<< /Subtype /Link /A << /S /GoTo /D << /D [4 0 R /Fit] >> >> >>";
    RawDocument doc(o);
    EXPECT_EQ(QMPDFLinkAnnotation::createAnnotation(doc.object(5), {}, {}), nullptr);
    const auto link = QMPDFLinkAnnotation::createAnnotation(doc.object(6), {}, {});
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->pageNum(), 2);
    EXPECT_EQ(link->actionType(), "GoTo");
    EXPECT_FALSE(link->url());
    // A dictionary as "D" is ignored.
    EXPECT_EQ(QMPDFLinkAnnotation::createAnnotation(doc.object(7), {}, {}), nullptr);
}

// Records the annotations passed to it, in order. It keeps bare pointers, so an entry may be
// dereferenced only while its link lives; the tests just compare addresses.
class RecordingDelegate : public QMPDFAnnotationDelegate {
  public:
    void AnnotationAction(QMPDFAnnotation& annotation) override { received.push_back(&annotation); }
    std::vector<QMPDFAnnotation*> received;
};

TEST(LinkAnnotationTest, GoToReachesTheDelegateWhileItLives) {
    auto delegate = std::make_shared<RecordingDelegate>();
    QMPDFLinkAnnotation link{delegate};
    std::vector<QUrl> opened;
    link.setAddressOpener([&](const QUrl& url) { opened.push_back(url); });
    link.setActionType("GoTo");
    link.action();
    EXPECT_TRUE(delegate->received.empty()) << "no target page";
    link.setPageNum(3);
    link.setUrl("https://example.com/");
    link.action();
    ASSERT_EQ(delegate->received.size(), 1U);
    EXPECT_EQ(delegate->received[0], &link);
    // The address set above is ignored, since the action type decides which way is taken and not
    // which fields are filled.
    EXPECT_TRUE(opened.empty());

    // The link holds its delegate weakly, so dropping this one owner ends it.
    delegate.reset();
    EXPECT_EQ(link.delegate(), nullptr);
    link.action();  // reaches nobody, and does not crash
}

TEST(LinkAnnotationTest, OnlyWebAndMailAddressesOpen) {
    struct Case {
        std::optional<std::string> actionType;
        std::optional<std::string> url;
        std::optional<std::string> opened;
    };
    // Both the action type and the address have to fit: a good address under "Launch" or without a
    // type does not open. QUrl lower-cases the scheme, hence http for HTTP. A space in the host or
    // a trailing newline gets the address refused rather than trimmed.
    const std::vector<Case> cases = {
        {"URI", "https://example.com/a?b=c", "https://example.com/a?b=c"},
        {"URI", "HTTP://example.com/", "http://example.com/"},
        {"URI", "mailto:someone@example.com", "mailto:someone@example.com"},
        {"URI", "file:///etc/passwd", std::nullopt},
        {"URI", "javascript:alert(1)", std::nullopt},
        {"URI", "x-custom-handler://run", std::nullopt},
        {"URI", "https://exa mple.com/", std::nullopt},
        {"URI", "https://example.com/\n", std::nullopt},
        {"URI", std::nullopt, std::nullopt},
        {"Launch", "https://example.com/", std::nullopt},
        {std::nullopt, "https://example.com/", std::nullopt},
    };
    auto delegate = std::make_shared<RecordingDelegate>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.value_or("(none)"));
        QMPDFLinkAnnotation link{delegate};
        std::vector<QUrl> opened;
        link.setAddressOpener([&](const QUrl& url) { opened.push_back(url); });
        link.setActionType(c.actionType);
        link.setUrl(c.url);
        // With a page and a live delegate present, a case that wrongly took the "GoTo" way would
        // show up in the check after the loop.
        link.setPageNum(2);
        link.action();
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1U);
            EXPECT_EQ(opened[0].toString().toStdString(), *c.opened);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
    EXPECT_TRUE(delegate->received.empty());
}

TEST(LinkAnnotationTest, RepeatedPagesInAWideTreeAreNumberedOnce) {
    // The target is the last of 20,001 kids; the destination names it 20,000 times.
    const int repeats = 20000;
    std::string kids;
    std::string destination;
    // "Kids" names the same page object 20,000 times and each mention counts as a page, so object
    // 4 gets the number 20,001.
    for (int i = 0; i < repeats; ++i) {
        kids += "3 0 R ";
        destination += "4 0 R ";
    }
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = "<< /Type /Pages /Kids [" + kids + "4 0 R] >>";
    o[3] = "<< /Type /Page /Parent 2 0 R >>";
    o[4] = "<< /Type /Page /Parent 2 0 R >>";
    o[5] = "<< /Subtype /Link /A << /S /GoTo /D [" + destination + "/Fit] >> >>";
    RawDocument doc(o);
    // This also makes sure that object 5, with its long array, has been parsed before the clock
    // starts.
    ASSERT_TRUE(doc.object(5).getKey("/A").isDictionary());
    const auto start = std::chrono::steady_clock::now();
    const auto link = QMPDFLinkAnnotation::createAnnotation(doc.object(5), {}, {});
    // Walking the kids again for each mention would take about 20,000 times 20,001 = 400 million
    // steps, which the limit is there to catch.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->pageNum(), repeats + 1);
}

}  // namespace
