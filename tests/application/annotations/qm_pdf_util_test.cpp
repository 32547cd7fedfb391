#include "application/annotations/qm_pdf_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "raw_document.h"

namespace {

using annotations_test::Objects;
using annotations_test::RawDocument;
using annotations_test::ref;

std::string leaf(int parent) {
    return "<< /Type /Page /Parent " + ref(parent) + " >>";
}

std::string node(const std::string& kids, int parent = 0, const std::string& count = {}) {
    std::string text = "<< /Type /Pages /Kids [" + kids + "]";
    if (parent != 0) {
        text += " /Parent " + ref(parent);
    }
    if (!count.empty()) {
        text += " /Count " + count;
    }
    return text + " >>";
}

// Runs `work` and fails when it takes longer than a hostile structure may make it.
template <typename Work>
void finishesFast(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Root 2: [subtree 3 (pages 10-14, Count given), leaf 4, leaf 5, subtree 6 (7: [8, 9])].
Objects pageTree(const std::string& subtreeCount) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = node("3 0 R 4 0 R 5 0 R 6 0 R", 0, "9");
    o[3] = node("10 0 R 11 0 R 12 0 R 13 0 R 14 0 R", 2, subtreeCount);
    o[4] = leaf(2);
    o[5] = leaf(2);
    o[6] = node("7 0 R", 2, "2");
    o[7] = node("8 0 R 9 0 R", 6, "2");
    o[8] = leaf(7);
    o[9] = leaf(7);
    for (int page = 10; page <= 14; ++page) {
        o[page] = leaf(3);
    }
    return o;
}

TEST(PageNumberTest, NumbersThroughTheCountsOfEarlierKids) {
    RawDocument doc(pageTree("5"));
    struct Case {
        int object;
        std::int64_t page;
    };
    const std::vector<Case> cases = {
        {10, 1},
        {12, 3},
        {14, 5},
        {4, 6},
        {5, 7},
        {8, 8},
        {9, 9},
        // Not a leaf, but numbered all the same: the first page it holds.
        {3, 1},
        {7, 8},
        // The root has no "Parent".
        {2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(c.object)), c.page);
    }
    // A direct page without "Parent" is page 1.
    EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(QPDFObjectHandle::parse("<< >>")), 1);
}

TEST(PageNumberTest, UntrustedCountsAreCountedFromTheKids) {
    struct Case {
        std::string count;
        std::int64_t fifth;  // page number of leaf 5, after the subtree's five pages and leaf 4
    };
    const std::vector<Case> cases = {
        {"5", 7},
        // A Count the Part's rule would trust gives what the file says.
        {"3", 5},
        {"0", 2},
        {"-5", 7},
        {"-9223372036854775808", 7},
        {"9223372036854775807", 7},
        // An integer beyond 64 bits makes its whole object unreadable: the node and its pages
        // are lost, which is still a defined result.
        {"99999999999999999999999", 2},
        // More pages than the file has objects.
        {"40", 7},
        {"5.0", 7},
        {"(5)", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        RawDocument doc(pageTree(c.count));
        finishesFast([&] {
            EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(5)), c.fifth);
        });
    }
}

TEST(PageNumberTest, KidsWithoutCountAndNodesTheirParentDoesNotList) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    // Kid 3 is a node without "Count": it counts one page; 9 is no dictionary and adds nothing.
    o[2] = node("3 0 R 9 0 R 4 0 R", 0, "4");
    o[3] = node("5 0 R 6 0 R", 2);
    o[4] = leaf(2);
    o[5] = leaf(3);
    o[6] = leaf(3);
    o[7] = leaf(2);  // names 2 as parent, but 2 does not list it
    o[9] = "42";
    RawDocument doc(o);
    EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(4)), 2);
    EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(6)), 2);
    // After all of its parent's kids.
    EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(7)), 3);
}

TEST(PageNumberTest, ParentCycleEndsWithThePagesCountedBeforeIt) {
    Objects o;
    // 10 → 3 → 4 → 3 …; each level has one leaf before the node.
    o[1] = "<< /Type /Catalog /Pages 3 0 R >>";
    o[3] = node("5 0 R 10 0 R", 4);
    o[4] = node("6 0 R 3 0 R", 3);
    o[5] = leaf(3);
    o[6] = leaf(4);
    o[10] = leaf(3);
    // A page that is its own parent.
    o[11] = "<< /Type /Page /Parent 11 0 R /Kids [6 0 R 11 0 R] >>";
    RawDocument doc(o);
    finishesFast([&] {
        EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(10)), 3);
        EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(11)), 1);
    });
}

TEST(PageNumberTest, KidsCycleBehindAnUntrustedCountIsCountedOnce) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    // Node 3's Count is not trusted; counting its kids meets 3 again through 4.
    o[2] = node("3 0 R 8 0 R", 0, "3");
    o[3] = node("4 0 R 5 0 R", 2, "-1");
    o[4] = node("3 0 R 6 0 R 4 0 R", 3, "-1");
    o[5] = leaf(3);
    o[6] = leaf(4);
    o[8] = leaf(2);
    RawDocument doc(o);
    finishesFast([&] { EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(8)), 3); });
}

// A chain of `depth` nodes below the root; node k holds one leaf, then node k + 1.
Objects deepPageChain(int depth) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    const int leafBase = 20000;
    o[2] = node("3 0 R", 0, "1");
    for (int k = 3; k < 3 + depth; ++k) {
        const std::string next = k + 1 < 3 + depth ? " " + ref(k + 1) : "";
        o[k] = node(ref(leafBase + k) + next, k - 1);
        o[leafBase + k] = leaf(k);
    }
    return o;
}

TEST(PageNumberTest, VeryDeepParentChainStopsAtTheDepthCap) {
    RawDocument doc(deepPageChain(10000));
    finishesFast([&] {
        // The leaf at the bottom: each level up adds the one leaf before it, up to the cap.
        EXPECT_EQ(QMPDFUtil::getPageNumberFromCGPDFDictionary(doc.object(20000 + 10002)),
                  QMPDFUtil::kMaxDepth);
        QMPDFUtil::PageKeyNumbers numbers;
        EXPECT_EQ(QMPDFUtil::listPages(0, numbers, doc.object(2).getKey("/Kids")),
                  QMPDFUtil::kMaxDepth - 1);
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(QMPDFUtil::kMaxDepth - 1));
    });
}

TEST(ListPagesTest, NumbersLeavesInOrderAndSkipsOtherTypes) {
    Objects o = pageTree("5");
    o[4] = "<< /Type /PageX /Parent 2 0 R >>";  // begins with "Page": a page
    o[5] = "<< /Type /Template /Parent 2 0 R >>";
    o[6] = "<< /Type /Pages /Parent 2 0 R >>";  // no Kids: adds nothing
    RawDocument doc(o);
    QMPDFUtil::PageKeyNumbers numbers;
    EXPECT_EQ(QMPDFUtil::listPages(10, numbers, doc.object(2).getKey("/Kids")), 16);
    const QMPDFUtil::PageKeyNumbers expected = {{"10 0 R", 11}, {"11 0 R", 12}, {"12 0 R", 13},
                                                {"13 0 R", 14}, {"14 0 R", 15}, {"4 0 R", 16}};
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(QMPDFUtil::listPages(3, numbers, QPDFObjectHandle::newNull()), 3);
}

TEST(ListPagesTest, KidsCycleIsWalkedOnce) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = node("3 0 R", 0, "2");
    o[3] = node("4 0 R 3 0 R 5 0 R 2 0 R", 2, "2");
    o[4] = leaf(3);
    o[5] = leaf(3);
    RawDocument doc(o);
    QMPDFUtil::PageKeyNumbers numbers;
    finishesFast(
        [&] { EXPECT_EQ(QMPDFUtil::listPages(0, numbers, doc.object(2).getKey("/Kids")), 2); });
    const QMPDFUtil::PageKeyNumbers expected = {{"4 0 R", 1}, {"5 0 R", 2}};
    EXPECT_EQ(numbers, expected);
}

// Catalog 1 → Names → Dests 20. Pages 3, 4, 5 are pages 1, 2, 3.
Objects namedDocument(const std::string& dests) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 20 0 R >> >>";
    o[2] = node("3 0 R 4 0 R 5 0 R", 0, "3");
    o[3] = leaf(2);
    o[4] = leaf(2);
    o[5] = leaf(2);
    o[20] = dests;
    return o;
}

TEST(DestinationDictionaryTest, NamesArrayPairs) {
    RawDocument doc(namedDocument(
        "<< /Names [(one) [3 0 R /Fit] (two) << /D [4 0 R /XYZ 0 0 0] >> (zero\\000cut) [5 0 R] "
        "/name [3 0 R] (num) [3 /Fit] (nodict) << /D 5 >> (bad) <FF> (odd) [4 0 R] (one) [5 0 R] "
        "(<FF>) [4 0 R] <FF> [4 0 R] (last)] >>"));
    const auto dictionary = QMPDFUtil::createDestinationDictionary(doc.object(1));
    ASSERT_TRUE(dictionary);
    // Later pairs replace earlier ones; non-string keys, invalid UTF-8 keys and values without a
    // page dictionary are skipped.
    const QMPDFUtil::DestinationDictionary expected = {
        {"one", 3}, {"two", 2}, {"zero", 3}, {"odd", 2}, {"<FF>", 2}};
    EXPECT_EQ(*dictionary, expected);
}

TEST(DestinationDictionaryTest, KidsOneLevelOnlyAndCycles) {
    Objects o = namedDocument("<< /Kids [21 0 R 22 0 R 23 0 R 21 0 R 7] >>");
    o[21] = "<< /Names [(a) [3 0 R] (b) [4 0 R]] >>";
    // A kid's own "Names" count; its kids are not walked.
    o[22] = "<< /Names [(b) [5 0 R]] /Kids [24 0 R] >>";
    // A kid with kids and no names adds nothing, even when its kids lead back up.
    o[23] = "<< /Kids [20 0 R 24 0 R] >>";
    o[24] = "<< /Names [(deep) [3 0 R]] >>";
    RawDocument doc(o);
    std::optional<QMPDFUtil::DestinationDictionary> dictionary;
    finishesFast([&] { dictionary = QMPDFUtil::createDestinationDictionary(doc.object(1)); });
    ASSERT_TRUE(dictionary);
    const QMPDFUtil::DestinationDictionary expected = {{"a", 1}, {"b", 3}};
    EXPECT_EQ(*dictionary, expected);
}

TEST(DestinationDictionaryTest, AbsentWithoutNamesDests) {
    const std::vector<std::string> catalogs = {
        "<< /Type /Catalog >>",
        "<< /Type /Catalog /Names 5 >>",
        "<< /Type /Catalog /Names << /Dests [1 2] >> >>",
        "<< /Type /Catalog /Dests << /a [3 /Fit] >> >>",
    };
    for (const std::string& catalog : catalogs) {
        EXPECT_FALSE(QMPDFUtil::createDestinationDictionary(QPDFObjectHandle::parse(catalog)))
            << catalog;
    }
    // "Dests" with neither "Names" nor "Kids": present and empty.
    const auto empty = QMPDFUtil::createDestinationDictionary(
        QPDFObjectHandle::parse("<< /Names << /Dests << >> >> >>"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(DestinationDictionaryTest, BoundedPerDocument) {
    const std::size_t extra = 5;
    std::string names;
    names.reserve((QMPDFUtil::kMaxDestinations + extra) * 20);
    for (std::size_t i = 0; i < QMPDFUtil::kMaxDestinations + extra; ++i) {
        names += "(n" + std::to_string(i) + ") [3 0 R] ";
    }
    // A name already present is still replaced after the bound is reached.
    names += "(n0) [5 0 R]";
    RawDocument doc(namedDocument("<< /Names [" + names + "] >>"));
    // Parsed before the clock starts: the time is the dictionary's, not the parser's.
    ASSERT_EQ(doc.object(20).getKey("/Names").getArrayNItems(),
              static_cast<int>(2 * (QMPDFUtil::kMaxDestinations + extra + 1)));
    std::optional<QMPDFUtil::DestinationDictionary> dictionary;
    finishesFast([&] { dictionary = QMPDFUtil::createDestinationDictionary(doc.object(1)); });
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->size(), QMPDFUtil::kMaxDestinations);
    EXPECT_EQ(dictionary->at("n0"), 3);
    EXPECT_EQ(dictionary->count("n" + std::to_string(QMPDFUtil::kMaxDestinations)), 0U);
}

TEST(NamePageKeysTest, PageKeysOfNamesArrays) {
    Objects o = namedDocument("<< >>");
    o[30] =
        "[(a) [3 0 R /Fit] (b) << /D [4 0 R] >> (c) [5] (d) << /D 4 0 R >> /e [3 0 R] "
        "(f\\351) [3 0 R] (g) 7 (h)]";
    RawDocument doc(o);
    QPDFObjectHandle array = doc.object(30);
    const QMPDFUtil::NamePageKeys expected = {{"a", "3 0 R"}, {"b", "4 0 R"}};
    EXPECT_EQ(QMPDFUtil::listUpPageObject(array), expected);
    EXPECT_EQ(QMPDFUtil::destinationKey(array, 0), "a");
    EXPECT_EQ(QMPDFUtil::destinationKey(array, 1), std::nullopt);
    EXPECT_EQ(QMPDFUtil::destinationKey(array, 10), std::nullopt) << "not US-ASCII";
    EXPECT_EQ(QMPDFUtil::destinationKey(array, 99), std::nullopt);
    EXPECT_EQ(QMPDFUtil::destinationKey(array, -1), std::nullopt);
    EXPECT_EQ(QMPDFUtil::destinationPageObject(array, 1), "3 0 R");
    EXPECT_EQ(QMPDFUtil::destinationPageObject(array, 3), "4 0 R");
    EXPECT_EQ(QMPDFUtil::destinationPageObject(array, 5), std::nullopt);
    EXPECT_EQ(QMPDFUtil::destinationPageObject(array, 7), std::nullopt);
    EXPECT_EQ(QMPDFUtil::destinationPageObject(array, 13), std::nullopt);
    EXPECT_EQ(QMPDFUtil::pageObjectWhenTypeIsArray(array.getArrayItem(1)), "3 0 R");
    EXPECT_EQ(QMPDFUtil::pageObjectWhenTypeIsArray(array.getArrayItem(3)), std::nullopt);
    EXPECT_EQ(QMPDFUtil::pageObjectWhenTypeIsDictionary(array.getArrayItem(3)), "4 0 R");
    EXPECT_EQ(QMPDFUtil::pageObjectWhenTypeIsDictionary(array.getArrayItem(1)), std::nullopt);
}

TEST(NamePageKeysTest, ListNamesWalksKidsWithCyclesAndDepthCap) {
    Objects o = namedDocument("<< >>");
    // 21 → [22, 23]; 23 → [21 (cycle), 24, 23 (itself)].
    o[21] = "<< /Kids [22 0 R 23 0 R] >>";
    o[22] = "<< /Names [(a) [3 0 R]] >>";
    o[23] = "<< /Kids [21 0 R 24 0 R 23 0 R 6] >>";
    o[24] = "<< /Names [(b) [4 0 R] (a) [5 0 R]] >>";
    o[25] = "[21 0 R 22 0 R]";
    RawDocument doc(o);
    QMPDFUtil::NamePageKeys keys;
    finishesFast([&] { QMPDFUtil::listNames(keys, doc.object(25)); });
    const QMPDFUtil::NamePageKeys expected = {{"a", "3 0 R"}, {"b", "4 0 R"}};
    EXPECT_EQ(keys, expected);
}

TEST(NamePageKeysTest, VeryDeepNameTreeStopsAtTheDepthCap) {
    Objects o = namedDocument("<< >>");
    const int depth = 10000;
    const int leafBase = 20000;
    for (int k = 1; k <= depth; ++k) {
        const std::string next = k < depth ? " " + ref(100 + k + 1) : "";
        o[100 + k] = "<< /Kids [" + ref(leafBase + k) + next + "] >>";
        o[leafBase + k] = "<< /Names [(n" + std::to_string(k) + ") [3 0 R]] >>";
    }
    o[30] = "[" + ref(101) + "]";
    RawDocument doc(o);
    QMPDFUtil::NamePageKeys keys;
    finishesFast([&] { QMPDFUtil::listNames(keys, doc.object(30)); });
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(QMPDFUtil::kMaxDepth - 1));
    EXPECT_EQ(keys.count("n1"), 1U);
    EXPECT_EQ(keys.count("n" + std::to_string(QMPDFUtil::kMaxDepth)), 0U);
}

TEST(DebugPrintOutTest, WalksCyclesOnceAndLeavesOutKids) {
    Objects o;
    o[1] = "<< /Type /Catalog /Pages 2 0 R /Self 1 0 R /Arr [1 0 R (text) 3.5 3 0 R] >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    o[3] = "<< /Length 1 >>\nstream\nx\nendstream";
    o[4] = "[4 0 R [1 2] << /Kids [1 0 R] /Parent 4 0 R >>]";
    RawDocument doc(o);
    std::ostringstream out;
    finishesFast([&] {
        QMPDFUtil::debugObjectTypePrintOut(doc.object(1), out);
        QMPDFUtil::debugArrayPrintOut(doc.object(4), out);
        QMPDFUtil::debugArrayPrintOut(doc.object(2), out);  // not an array: nothing
    });
    const std::string text = out.str();
    EXPECT_NE(text.find("1 0 R (again)"), std::string::npos) << text;
    EXPECT_NE(text.find("4 0 R (again)"), std::string::npos) << text;
    EXPECT_NE(text.find("/Count"), std::string::npos) << text;
    EXPECT_EQ(text.find("/Kids"), std::string::npos) << text;
    EXPECT_NE(text.find("string (text)"), std::string::npos) << text;
    EXPECT_NE(text.find("3 0 R stream"), std::string::npos) << text;
}

}  // namespace
