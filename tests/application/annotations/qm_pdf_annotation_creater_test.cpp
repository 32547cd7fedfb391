/*
 * Builds small PDFs in memory and checks the link annotations made from them: which pages get an
 * entry, which page a named destination leads to, and what rectangle a page has. Raw object tables
 * are written out as bytes, opened as a document and handed to the creater, which returns links
 * grouped by one-based page number. The creater also keeps the destinations of the last document
 * built, shared by all callers, and two tests watch that state: one by building in turn, one from
 * two threads.
 */
#include "application/annotations/qm_pdf_annotation_creater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/pdf_document.h"
#include "raw_document.h"
#include "support/pdf_builder.h"

namespace {

using annotations_test::Objects;

// A gtest ASSERT cannot be used in a function that returns a value, so a failed open yields null
// here and the caller has to check it. The move is needed because a member of a local is not moved
// out by itself.
std::unique_ptr<qm::PdfDocument> open(const Objects& objects) {
    qm::PdfDocument::OpenResult result = qm::PdfDocument::open(
        qm::test::memoryProvider(qm::test::writeRawPdf(objects, "/Root 1 0 R")));
    EXPECT_NE(result.document, nullptr);
    return std::move(result.document);
}

std::string page(const std::string& extra) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] " + extra + " >>";
}

// Pages 3-7; the name "chap" leads to page 5 (the third page).
Objects linkedDocument() {
    Objects o;
    o[1] =
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [(chap) [5 0 R /Fit]] >> >> >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>";
    // Of these six entries four become links: 11 has another subtype and 14 leads nowhere.
    o[3] = page("/Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R]");
    o[4] = page("/Annots [11 0 R]");  // no links: an empty list, still stored
    o[5] = page("");                  // no "Annots": absent
    o[6] = page("/Annots []");        // empty "Annots": absent
    // One entry is no dictionary and the other a link without an action, so the page gets a list
    // with nothing in it.
    o[7] = page("/Annots [5 16 0 R]");
    o[10] = "<< /Subtype /Link /Rect [10 20 110 70] /A << /S /GoTo /D (chap) >> >>";
    o[11] = "<< /Subtype /Text /Rect [0 0 5 5] /A << /S /URI /URI (https://t.example/) >> >>";
    o[12] = "<< /Subtype /Link /A << /S /GoTo /D /chap >> >>";
    o[13] = "<< /Subtype /Link /A << /S /URI /URI (https://example.com/) >> >>";
    // A name the tree does not hold, and no "PA" address: no link.
    o[14] = "<< /Subtype /Link /A << /S /GoTo /D (missing) >> >>";
    // The doubled backslash leaves \000 for the PDF parser, which turns it into a zero byte inside
    // the string.
    o[15] = "<< /Subtype /Link /A << /S /GoTo /D (chap\\000more) >> >>";
    o[16] = "<< /Subtype /Link /Rect [0 0 1 1] >>";
    return o;
}

TEST(AnnotationCreaterTest, LinksOfEveryPageWithAnnots) {
    const auto document = open(linkedDocument());
    ASSERT_TRUE(document);
    const auto annotations = QMPDFAnnotationCreater::createAnnotationsAtPDFDocument(*document, {});

    std::vector<std::int64_t> pages;
    for (const auto& [number, links] : annotations) {
        pages.push_back(number);
    }
    // Pages 3 and 4 have no key at all. The comparison also holds the keys to ascending order.
    EXPECT_EQ(pages, (std::vector<std::int64_t>{1, 2, 5}));
    EXPECT_TRUE(annotations.at(2).empty());
    EXPECT_TRUE(annotations.at(5).empty());

    const auto& links = annotations.at(1);
    ASSERT_EQ(links.size(), 4U);
    EXPECT_EQ(links[0]->destStr(), "chap");
    EXPECT_EQ(links[0]->pageNum(), 3);
    // The corners 10 20 110 70 become an origin and a size: 110 - 10 = 100 and 70 - 20 = 50.
    EXPECT_EQ(links[0]->rect(), (qm::RectD{10, 20, 100, 50}));
    EXPECT_EQ(links[1]->destStr(), "chap");
    EXPECT_EQ(links[1]->pageNum(), 3);
    EXPECT_EQ(links[2]->url(), "https://example.com/");
    // A link to an address has no target page, which is reported as 0.
    EXPECT_EQ(links[2]->pageNum(), 0);
    // A string name ends at its first zero byte.
    EXPECT_EQ(links[3]->destStr(), "chap");
    EXPECT_EQ(links[3]->pageNum(), 3);
}

TEST(AnnotationCreaterTest, TheLastDocumentsDestinationsAnswerNames) {
    const auto named = open(linkedDocument());
    Objects plain = linkedDocument();
    plain[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    const auto unnamed = open(plain);
    ASSERT_TRUE(named && unnamed);

    QMPDFAnnotationCreater::createAnnotationsAtPDFDocument(*named, {});
    EXPECT_EQ(QMPDFAnnotationCreater::getDestinationsPageNum("chap"), 3);
    EXPECT_EQ(QMPDFAnnotationCreater::getDestinationsPageNum("missing"), 0);

    const auto links = QMPDFAnnotationCreater::createAnnotationsAtPDFDocument(*unnamed, {});
    // Building the second document replaced the stored destinations, so nothing of the first is
    // left to answer.
    EXPECT_EQ(QMPDFAnnotationCreater::getDestinationsPageNum("chap"), 0);
    // Without named destinations, the links by name are dropped.
    EXPECT_EQ(links.at(1).size(), 1U);
}

TEST(AnnotationCreaterTest, ConcurrentBuildsResolveNamesInTheirOwnDocument) {
    // The same name leads to page 2 in one document and page 4 in the other.
    Objects first = linkedDocument();
    first[1] =
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [(chap) [4 0 R]] >> >> >>";
    Objects second = linkedDocument();
    second[1] =
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests << /Names [(chap) [6 0 R]] >> >> >>";
    const std::string firstBytes = qm::test::writeRawPdf(first, "/Root 1 0 R");
    const std::string secondBytes = qm::test::writeRawPdf(second, "/Root 1 0 R");

    // Both threads add to this count, so it is atomic; the main thread checks it after the joins.
    std::atomic<int> wrong{0};
    auto build = [&wrong](const std::string& bytes, std::int64_t expected) {
        // Each thread opens its own document: no qpdf object crosses threads.
        auto result = qm::PdfDocument::open(qm::test::memoryProvider(bytes));
        if (!result.document) {
            ++wrong;
            return;
        }
        for (int round = 0; round < 30; ++round) {
            const auto annotations =
                QMPDFAnnotationCreater::createAnnotationsAtPDFDocument(*result.document, {});
            const auto& links = annotations.at(1);
            // Links 0 and 3 both go by the name "chap", so they must follow this thread's own
            // document even while the other thread replaces the shared destinations.
            if (links.size() != 4 || links[0]->pageNum() != expected ||
                links[3]->pageNum() != expected) {
                ++wrong;
            }
            // Lookups from other threads meanwhile see one document's destinations or the
            // other's, never a torn dictionary.
            const std::int64_t seen = QMPDFAnnotationCreater::getDestinationsPageNum("chap");
            // This thread has finished a build before it asks, so 0 would be wrong too.
            if (seen != 2 && seen != 4) {
                ++wrong;
            }
        }
    };
    std::thread a(build, firstBytes, 2);
    std::thread b(build, secondBytes, 4);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(AnnotationCreaterTest, PageRectangleIsTheIntegralTrimBoxTurnedByOwnRotate) {
    struct Case {
        std::string page;
        qm::RectD expected;
    };
    const std::string media = "/MediaBox [0 0 200 100] ";
    // Corners are rounded outwards: 10.5 to 100.7 becomes 10 to 101, a width of 91, and 20.2 to
    // 90.1 becomes 20 to 91, a height of 71. Rotate 90 and 270 swap width and height; 180, -90 and
    // the real 90.0 do not, and the origin stays put.
    const std::vector<Case> cases = {
        {media, {0, 0, 200, 100}},
        {media + "/CropBox [0 0 50.5 60]", {0, 0, 51, 60}},
        {media + "/TrimBox [10.5 20.2 100.7 90.1]", {10, 20, 91, 71}},
        {media + "/TrimBox [10.5 20.2 100.7 90.1] /Rotate 90", {10, 20, 71, 91}},
        {media + "/TrimBox [10 20 100 90] /Rotate 270", {10, 20, 70, 90}},
        {media + "/TrimBox [10 20 100 90] /Rotate 180", {10, 20, 90, 70}},
        {media + "/TrimBox [10 20 100 90] /Rotate -90", {10, 20, 90, 70}},
        {media + "/TrimBox [10 20 100 90] /Rotate 90.0", {10, 20, 90, 70}},
        // Clipped to the media box; outside it, the crop box stands.
        {media + "/TrimBox [-10 -10 300 50]", {0, 0, 200, 50}},
        {media + "/TrimBox [500 500 600 600]", {0, 0, 200, 100}},
        // An inherited "Rotate" is not read.
        {media + "/Parent << /Rotate 90 >>", {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(QMPDFAnnotationCreater::pageRect(QPDFObjectHandle::parse("<< " + c.page + " >>")),
                  c.expected);
    }
}

TEST(AnnotationCreaterTest, ManyLinksIntoAWideTreeReadItsKidsOnce) {
    // 3,000 pages under the root; the first page links 3,000 times to the last.
    const int pages = 3000;
    Objects o;
    std::string kids;
    std::string annots;
    for (int i = 0; i < pages; ++i) {
        kids += std::to_string(10 + i) + " 0 R ";
        o[10 + i] = page(i == 0 ? "/Annots 4 0 R" : "");
        annots += "5 0 R ";
    }
    o[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    o[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    o[4] = "[" + annots + "]";
    // The last page is object 10 + 3000 - 1 = 3009.
    o[5] = "<< /Subtype /Link /A << /S /GoTo /D [" + std::to_string(10 + pages - 1) +
           " 0 R /Fit] >> >>";
    const auto document = open(o);
    ASSERT_TRUE(document);
    const auto start = std::chrono::steady_clock::now();
    const auto annotations = QMPDFAnnotationCreater::createAnnotationsAtPDFDocument(*document, {});
    // Going through the kids anew for each link would take about 3,000 times 3,000 = 9 million
    // steps; the time limit guards against that growth.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_EQ(annotations.size(), 1U);
    const auto& links = annotations.at(1);
    ASSERT_EQ(links.size(), static_cast<std::size_t>(pages));
    EXPECT_EQ(links.front()->pageNum(), pages);
    EXPECT_EQ(links.back()->pageNum(), pages);
}

}  // namespace
