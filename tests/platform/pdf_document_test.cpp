/*
 * Opens small PDFs held in memory and checks the pages, geometry, file facts and catalog facts
 * that come out, for sound files and for broken ones. Pages reach a document in two ways: open()
 * walks the tree at once, while openWithoutPages() leaves the document empty until adoptPages()
 * hands it pages that readPages() found, often on another thread. Catalog facts travel with those
 * pages. Regular files come from the page builder, and trees it would not produce are written as
 * raw objects.
 */
#include "platform/pdf_document.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <thread>

#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace qm {
namespace {

using test::TestPage;

TEST(PdfDocumentTest, OpensPagesByNumberWithTheirGeometry) {
    std::vector<TestPage> pages(3);
    pages[1].mediaBox = {0, 0, 600, 800};
    pages[1].cropBox = RectD{50, 60, 100, 200};
    pages[2].rotate = -90;
    auto result = PdfDocument::open(test::memoryProvider(test::buildPdf(pages)));
    ASSERT_EQ(result.error, PdfDocument::OpenError::None);
    const PdfDocument& doc = *result.document;
    EXPECT_EQ(doc.pageCount(), 3u);
    // Page numbers start at 1, and a number outside the document gives a null object. The page
    // table below counts from 0 and answers an index past the end with nullptr.
    EXPECT_TRUE(doc.page(0).isNull());
    EXPECT_TRUE(doc.page(1).isDictionary());
    EXPECT_TRUE(doc.page(3).isDictionary());
    EXPECT_TRUE(doc.page(4).isNull());
    EXPECT_TRUE(doc.catalog().isDictionary());

    const PageTable& table = *doc.pageTable();
    ASSERT_EQ(table.count(), 3u);
    // This page was left at the builder's defaults and has no crop box of its own, so the media
    // box stands in.
    EXPECT_EQ(table.at(0)->cropBox, (RectD{0, 0, 200, 100}));
    EXPECT_EQ(table.at(1)->cropBox, (RectD{50, 60, 100, 200}));
    // A negative turn is brought into the range from 0 to 359: -90 becomes 270.
    EXPECT_EQ(table.at(2)->rotation, 270);
    EXPECT_EQ(table.at(3), nullptr);
}

TEST(PdfDocumentTest, OnlyWholeQuarterTurnsRotateAPage) {
    // Whole quarter turns are reduced to one circle, so 450 gives 90 and -450 gives 270. Other
    // angles count as no turn and are not rounded, so 89.5 gives 0. A real such as 270.0 is
    // accepted, while a name or a string is not a number and gives 0.
    struct Case {
        const char* rotate;
        int degrees;
    };
    const Case cases[] = {
        {"90", 90},  {"-90", 270},   {"180", 180},  {"-270", 90}, {"450", 90},
        {"720", 0},  {"270.0", 270}, {"-45", 0},    {"135", 0},   {"45", 0},
        {"89.5", 0}, {"-315", 0},    {"-450", 270}, {"/R90", 0},  {"(90)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        // Geometry is read from the page dictionary alone, so no document has to be built around
        // it.
        const QPDFObjectHandle page = QPDFObjectHandle::parse(
            std::string("<< /Type /Page /MediaBox [0 0 100 200] /Rotate ") + c.rotate + " >>");
        EXPECT_EQ(readPageGeometry(page).rotation, c.degrees);
    }
}

TEST(PdfDocumentTest, InheritedAttributesAndBrokenValues) {
    auto result = PdfDocument::open(
        test::memoryProvider(test::buildPdf(std::vector<TestPage>(1), [](QPDF& pdf) {
            QPDFObjectHandle page = pdf.getAllPages().at(0);
            // With its own box gone, the page has to take the one set on the tree node below.
            page.removeKey("/MediaBox");
            pdf.getRoot().getKey("/Pages").replaceKey("/MediaBox",
                                                      QPDFObjectHandle::parse("[0 0 300 400]"));
            pdf.getRoot().getKey("/Pages").replaceKey("/Rotate", QPDFObjectHandle::newInteger(450));
            // A crop box outside the media box falls back to the media box.
            page.replaceKey("/CropBox", QPDFObjectHandle::parse("[500 500 600 600]"));
        })));
    ASSERT_TRUE(result.document);
    const PageGeometry& g = *result.document->pageTable()->at(0);
    EXPECT_EQ(g.mediaBox, (RectD{0, 0, 300, 400}));
    EXPECT_EQ(g.cropBox, g.mediaBox);
    EXPECT_EQ(g.rotation, 90);

    // A rectangle needs four numbers; a short array or one entry of another type gives none.
    EXPECT_FALSE(rectFromArray(QPDFObjectHandle::parse("[0 0 1]")).has_value());
    EXPECT_FALSE(rectFromArray(QPDFObjectHandle::parse("[0 0 1 /x]")).has_value());
    // Each corner is finite but the width overflows.
    const std::string huge = "17" + std::string(307, '0') + ".0";
    // The number is 1.7e308, just under the largest double. From minus that to plus that the width
    // would be 3.4e308, which is infinite.
    EXPECT_FALSE(rectFromArray(QPDFObjectHandle::parse("[-" + huge + " 0 " + huge + " 1]")));
    // The corners may come in either order: from (10, 20) to (0, 0) becomes origin (0, 0) with
    // size 10 by 20.
    EXPECT_EQ(rectFromArray(QPDFObjectHandle::parse("[10 20 0 0]")), (RectD{0, 0, 10, 20}));
}

TEST(PdfDocumentTest, TrimBoxFallsBackToTheCropBox) {
    // PDF arrays hold two corners, while RectD holds an origin and a size, so [20 30 220 330] is
    // expected as 200 by 300. The clipped case starts at x 0 although the crop box starts at 10,
    // which shows that the media box does the clipping.
    struct Case {
        const char* what;
        const char* trim;        // nullptr: none on the page
        bool inheritedFromTree;  // given on the page tree node instead of the page
        RectD expected;
    };
    // Media box 0 0 300 400, crop box 10 10 290 390.
    const Case cases[] = {
        {"own trim box", "[20 30 220 330]", false, {20, 30, 200, 300}},
        {"none: the crop box", nullptr, false, {10, 10, 280, 380}},
        {"not inherited", "[20 30 220 330]", true, {10, 10, 280, 380}},
        {"clipped to the media box", "[-50 100 100 500]", false, {0, 100, 100, 300}},
        {"outside the media box", "[400 400 500 500]", false, {10, 10, 280, 380}},
        {"without area", "[20 30 20 330]", false, {10, 10, 280, 380}},
        {"not a rectangle", "[20 30 /x 330]", false, {10, 10, 280, 380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TestPage> pages(1);
        pages[0].mediaBox = {0, 0, 300, 400};
        pages[0].cropBox = RectD{10, 10, 280, 380};
        auto result = PdfDocument::open(test::memoryProvider(test::buildPdf(pages, [&](QPDF& pdf) {
            if (c.trim == nullptr) {
                return;
            }
            // The trim box goes on the page itself or on the root of the page tree. PDF does not
            // pass this key down from the tree, so in the second place it must have no effect.
            QPDFObjectHandle holder = pdf.getAllPages().at(0);
            if (c.inheritedFromTree) {
                holder = pdf.getRoot().getKey("/Pages");
            }
            holder.replaceKey("/TrimBox", QPDFObjectHandle::parse(c.trim));
        })));
        ASSERT_TRUE(result.document);
        EXPECT_EQ(result.document->pageTable()->at(0)->trimBox, c.expected);
    }
}

TEST(PdfDocumentTest, ParentCycleEndsTheInheritedLookup) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle a = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    QPDFObjectHandle b = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    // Each is the other's parent and neither has the key, so a lookup that only stopped at a
    // missing parent would go round for ever.
    a.replaceKey("/Parent", b);
    b.replaceKey("/Parent", a);
    EXPECT_TRUE(inheritedPageAttribute(a, "/Rotate").isNull());
}

// Page trees qpdf refuses: the pages that can be reached still open, in tree order, each once.
TEST(PdfDocumentTest, PageTreeWithACycleGivesTheReachablePages) {
    // The width identifies the page, so the order and any repeat can be read from the page table.
    const auto page = [](int width) {
        return "<< /Type /Page /MediaBox [0 0 " + std::to_string(width) + " 100] >>";
    };
    struct Case {
        const char* name;
        std::map<int, std::string> tree;
        std::vector<double> widths;
    };
    // Kids are followed depth first, and a node that has been met is not entered again. In the
    // last case the way is 2, 4, 5, where 4 is skipped and page 304 is taken, and then back in 4
    // to page 305.
    const std::vector<Case> cases = {
        {"kid leads back to the root",
         {{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
          {3, page(301)},
          {4, "<< /Type /Pages /Kids [5 0 R 2 0 R] /Count 2 >>"},
          {5, page(302)}},
         {301, 302}},
        {"node is its own kid",
         {{2, "<< /Type /Pages /Kids [2 0 R 3 0 R 2 0 R] /Count 1 >>"}, {3, page(303)}},
         {303}},
        {"two nodes hold each other",
         {{2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
          {4, "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 1 >>"},
          {5, "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 1 >>"},
          {3, page(304)},
          {6, page(305)}},
         {304, 305}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::string> objects = c.tree;
        // The catalog is the same in each case, so the cases give only the tree below it.
        objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
        auto result =
            PdfDocument::open(test::memoryProvider(test::writeRawPdf(objects, "/Root 1 0 R")));
        ASSERT_TRUE(result.document);
        const PdfDocument& doc = *result.document;
        // A repeated page would make the count too large, and the loop below compares page by
        // page.
        ASSERT_EQ(doc.pageCount(), c.widths.size());
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_TRUE(doc.page(static_cast<long long>(i + 1)).isDictionary());
            EXPECT_EQ(doc.pageTable()->at(i)->mediaBox.width(), c.widths[i]);
        }
    }
}

TEST(PdfDocumentTest, ReportsWhatTheFileSaysOfItselfBeforeWalkingThePages) {
    const std::string classic = test::buildBlankPdf(3);
    // A cross-reference offset pointing nowhere: qpdf rebuilds the table by scanning the file.
    std::string damaged = classic;
    // Searches from the end, because the last startxref is the one a reader uses.
    const std::size_t startxref = damaged.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    // The marker and its line break are 10 characters, so the offset starts there and runs to the
    // next line break. Only the number is replaced.
    damaged.replace(startxref + 10, damaged.find('\n', startxref + 10) - startxref - 10, "17");
    // A root that claims more pages than the file has objects.
    const std::string boastful =
        test::writeRawPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R] /Count 1000000 >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"}},
                          "/Root 1 0 R");
    // The page count is what the root claims, held down to the number of objects. The boastful
    // file has objects 1 to 3, and with entry 0 its table has 4 entries, so a claim of 1000000 is
    // reported as 4.
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t pages;
        bool crossReferenceStream;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"classic table", classic, 3, false, false},
        {"object streams", test::withObjectStreams(classic), 3, true, false},
        {"rebuilt table", damaged, 3, false, true},
        {"count beyond the objects", boastful, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted so that a second report, for instance after a table has been rebuilt, would fail
        // the test.
        int calls = 0;
        PdfFileFacts seen;
        auto result =
            PdfDocument::open(test::memoryProvider(c.bytes), {}, [&](const PdfFileFacts& facts) {
                ++calls;
                seen = facts;
            });
        ASSERT_TRUE(result.document);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.declaredPageCount, c.pages);
        // The callback's number has to agree with the one the finished document gives.
        EXPECT_EQ(seen.declaredObjectCount, result.document->declaredObjectCount());
        EXPECT_GE(seen.declaredObjectCount, c.pages);
        EXPECT_EQ(seen.crossReferenceStream, c.crossReferenceStream);
        EXPECT_EQ(seen.damaged, c.damaged);
    }
    // Not called for bytes that are no PDF.
    int calls = 0;
    // Without a document there is nothing to report, so the callback must stay silent.
    EXPECT_FALSE(PdfDocument::open(test::memoryProvider("hello"), {}, [&](const PdfFileFacts&) {
                     ++calls;
                 }).document);
    EXPECT_EQ(calls, 0);
}

TEST(PdfDocumentTest, ADocumentOpenedWithoutPagesTakesThePagesReadElsewhere) {
    std::vector<TestPage> sized(3);
    sized[1].mediaBox = {0, 0, 600, 800};
    sized[2].rotate = 90;
    const std::string plain = test::buildPdf(sized);
    // The same page object twice in the tree: qpdf gives the second a copy of its own, which
    // has no object in the file.
    const std::string twice =
        test::writeRawPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count 3 >>"},
                           {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] >>"},
                           {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 100] >>"}},
                          "/Root 1 0 R");
    // When nothing is read elsewhere, adoptPages() is given empty pages and the document has to
    // find them itself, with the same result.
    struct Case {
        const char* name;
        std::string bytes;
        bool readElsewhere;
        std::vector<double> widths;
        std::vector<int> rotations;
    };
    const std::vector<Case> cases = {
        {"pages read on another thread", plain, true, {200, 600, 200}, {0, 0, 90}},
        {"nothing read elsewhere", plain, false, {200, 600, 200}, {0, 0, 90}},
        {"a page listed twice", twice, true, {300, 400, 300}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto provider = test::memoryProvider(c.bytes);
        PdfDocument::Pages pages;
        if (c.readElsewhere) {
            // join() comes before the first use of `pages`, so the other thread's write is
            // complete and no lock is needed.
            std::thread([&] { pages = PdfDocument::readPages(provider); }).join();
            ASSERT_TRUE(pages.ids && pages.table);
            // A page listed twice counts twice, though it is one object in the file.
            EXPECT_EQ(pages.ids->size(), c.widths.size());
        }
        auto result = PdfDocument::openWithoutPages(provider);
        ASSERT_TRUE(result.document);
        PdfDocument& doc = *result.document;
        // Shows that opening really left the pages unread, so those found below came with
        // adoptPages().
        EXPECT_EQ(doc.pageCount(), 0u);
        doc.adoptPages(pages);
        ASSERT_EQ(doc.pageCount(), c.widths.size());
        ASSERT_TRUE(doc.pageTable());
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            QPDFObjectHandle page = doc.page(static_cast<long long>(i + 1));
            ASSERT_TRUE(page.isDictionary());
            // The third number of the box is its right edge, which equals the width because these
            // boxes start at 0. Reading it from the page object as well as from the table shows
            // that both belong to the same page.
            EXPECT_EQ(page.getKey("/MediaBox").getArrayItem(2).getNumericValue(), c.widths[i]);
            EXPECT_EQ(doc.pageTable()->at(i)->mediaBox.width(), c.widths[i]);
            EXPECT_EQ(doc.pageTable()->at(i)->rotation, c.rotations[i]);
        }
    }
    // Bytes that are no PDF give no pages, and no document to give them to.
    const PdfDocument::Pages none = PdfDocument::readPages(test::memoryProvider("hello"));
    // Both parts are missing together, so a caller that checks them can tell that nothing was
    // read.
    EXPECT_FALSE(none.ids || none.table);
    EXPECT_FALSE(PdfDocument::openWithoutPages(test::memoryProvider("hello")).document);
}

// Closing a document of many objects takes a while: the pages are handed over while the document
// read for them still holds the bytes (it and its input: two holders more than the caller's),
// and are those readPages() returns. Bytes that are no PDF are answered too.
TEST(PdfDocumentTest, PagesAreHandedOverBeforeTheDocumentReadForThemCloses) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t pages;
    };
    const Case cases[] = {
        {"three pages", test::buildBlankPdf(3), 3},
        // Enough pages to be walked on several threads.
        {"a long page list", test::buildBlankPdf(600), 600},
        {"no PDF", "hello", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holders of this pointer are counted below. The lambdas capture it by reference and
        // add none.
        const auto provider = test::memoryProvider(c.bytes);
        int deliveries = 0;
        long holdersAtDelivery = 0;
        PdfDocument::Pages delivered;
        std::thread([&] {
            // This form hands the pages to a callback instead of returning them, so the receiver
            // can go on while the document is still being closed.
            PdfDocument::readPages(provider, [&](PdfDocument::Pages pages) {
                ++deliveries;
                // Taken inside the callback, the one moment at which the reading document should
                // still be alive. The caller's pointer and the two others make at least 3.
                holdersAtDelivery = provider.use_count();
                delivered = std::move(pages);
            });
        }).join();
        // The callback runs exactly once, also for bytes that gave no pages; a receiver waiting
        // for an answer would otherwise wait for ever.
        EXPECT_EQ(deliveries, 1);
        // When the thread has ended, the document and its input have let go and only the caller's
        // pointer is left.
        EXPECT_EQ(provider.use_count(), 1);
        if (c.pages == 0) {
            EXPECT_FALSE(delivered.ids || delivered.table);
            continue;
        }
        EXPECT_GE(holdersAtDelivery, 3);
        ASSERT_TRUE(delivered.ids && delivered.table && delivered.catalog);
        // Reads the same bytes again through the returning form, as the list to compare with.
        const PdfDocument::Pages returned = PdfDocument::readPages(provider);
        ASSERT_TRUE(returned.ids);
        EXPECT_EQ(delivered.ids->size(), c.pages);
        EXPECT_EQ(delivered.table->count(), c.pages);
        for (std::size_t i = 0; i < c.pages; ++i) {
            EXPECT_EQ((*delivered.ids)[i].object, (*returned.ids)[i].object) << i;
        }
    }
}

TEST(PdfDocumentTest, CatalogFactsAreReadWithThePages) {
    // Empty braces in `expected` stand for facts that were not set, which is also the answer to
    // values of the wrong type.
    struct Case {
        const char* name;
        std::string catalogExtra;
        std::string info;  // empty: no Info
        CatalogFacts expected;
    };
    // The title keeps its outer spaces, and the UTF-16 one, FEFF00C9, arrives as the UTF-8 bytes
    // C3 89. In the wrong types, /true is a name and not a boolean, and (R2L) is a string and not
    // a name. Such a value is passed over without an error, and so is a whole preferences or Info
    // entry that is no dictionary.
    const Case cases[] = {
        {"nothing said", "", "", {}},
        {"fit, right to left, one column",
         "/ViewerPreferences << /FitWindow true /Direction /R2L >> /PageLayout /OneColumn",
         "<< /Title (  Report ) >>",
         {true, true, "/OneColumn", "  Report "}},
        {"fit false, the older direction key",
         "/ViewerPreferences << /FitWindow false "
         "/PageDirection /R2L >> /PageLayout /TwoPageRight",
         "<< /Title <FEFF00C9> >>",
         {false, true, "/TwoPageRight", "\xC3\x89"}},
        {"values of the wrong type",
         "/ViewerPreferences << /FitWindow /true /Direction (R2L) >> /PageLayout (OneColumn)",
         "<< /Title /Name >>",
         {}},
        {"preferences that are no dictionary",
         "/ViewerPreferences [/FitWindow true]",
         "[/Title (x)]",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::string> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R " + c.catalogExtra + " >>"},
            {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
            {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] >>"}};
        std::string trailer = "/Root 1 0 R";
        // The Info object and its entry in the trailer are added together, so a case without Info
        // has neither.
        if (!c.info.empty()) {
            objects[4] = c.info;
            trailer += " /Info 4 0 R";
        }
        const auto provider = test::memoryProvider(test::writeRawPdf(objects, trailer));
        PdfDocument::Pages pages;
        std::thread([&] { pages = PdfDocument::readPages(provider); }).join();
        ASSERT_TRUE(pages.catalog);
        auto opened = PdfDocument::open(provider);
        ASSERT_TRUE(opened.document);
        // The facts are checked on both ways they can take: with pages read on another thread, and
        // in a document that was opened whole.
        for (const CatalogFacts* facts : {pages.catalog.get(), &opened.document->catalogFacts()}) {
            EXPECT_EQ(facts->fitWindow, c.expected.fitWindow);
            EXPECT_EQ(facts->rightToLeft, c.expected.rightToLeft);
            EXPECT_EQ(facts->pageLayout, c.expected.pageLayout);
            EXPECT_EQ(facts->title, c.expected.title);
        }
    }
}

TEST(PdfDocumentTest, ADocumentGivenItsPagesTakesTheirCatalogFacts) {
    const auto provider = test::memoryProvider(test::buildPdf(std::vector<TestPage>(2)));
    PdfDocument::Pages pages = PdfDocument::readPages(provider);
    ASSERT_TRUE(pages.ids && pages.table && pages.catalog);
    // The file says nothing about fitting the window, so the value found after adoption can only
    // be the one set next.
    EXPECT_FALSE(pages.catalog->fitWindow);
    // Facts the file does not hold show that the document keeps those given, not its own.
    pages.catalog = std::make_shared<const CatalogFacts>(
        CatalogFacts{true, true, "/TwoColumnLeft", std::string("Given")});
    auto result = PdfDocument::openWithoutPages(provider);
    ASSERT_TRUE(result.document);
    // The ids and the table are still the real ones here, so this adoption has no reason to walk
    // the tree.
    result.document->adoptPages(pages);
    const CatalogFacts& facts = result.document->catalogFacts();
    EXPECT_EQ(facts.fitWindow, std::optional(true));
    EXPECT_EQ(facts.pageLayout, "/TwoColumnLeft");
    EXPECT_EQ(facts.title, std::optional<std::string>("Given"));
    // Unusable pages are walked again, the facts that came with them kept.
    pages.ids.reset();
    auto walked = PdfDocument::openWithoutPages(provider);
    ASSERT_TRUE(walked.document);
    // The table is still there, but without the ids it is of no use. The count of 2 below comes
    // from the document's own walk, while the title is still the given one.
    walked.document->adoptPages(pages);
    EXPECT_EQ(walked.document->pageCount(), 2u);
    EXPECT_EQ(walked.document->catalogFacts().title, std::optional<std::string>("Given"));
}

TEST(PdfDocumentTest, BytesThatAreNoPdf) {
    // An empty file, plain text, and a file with a PDF header and end marker but no objects
    // between them. The last shows that a header alone does not make a document.
    for (const std::string& bytes :
         {std::string(), std::string("hello, this is text\n"), std::string("%PDF-1.4\n%%EOF\n")}) {
        auto result = PdfDocument::open(test::memoryProvider(bytes));
        EXPECT_FALSE(result.document);
        // The reason is checked too, so that these bytes are not taken for a file that needs a
        // password.
        EXPECT_EQ(result.error, PdfDocument::OpenError::NotPdf);
    }
}

}  // namespace
}  // namespace qm
