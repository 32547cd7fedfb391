/*
 * Checks that a page prepared by PDFPagePreparer can be scanned without its document and gives
 * what a direct scan gives. A preparer reads an open document into PDFPreparedPage values, and a
 * PDFParser later scans these, on other threads too. The tests compare text, rectangles and image
 * counts with a direct parse, check that a stopped or missing page yields nothing, and let several
 * threads scan one page at once. Fonts are made per PDFFontInstances, so each thread brings its
 * own.
 */
#include "analysis/content/pdf_page_preparer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "analysis/content/pdf_parser.h"
#include "analysis/page_fixture.h"
#include "platform/pdf_document.h"
#include "support/pdf_builder.h"

namespace {

using qm::test::PageFixture;

// What one scan found, held as plain values that outlive the parser; the strings of all texts are
// joined, with one rectangle per text in the same order.
struct Seen {
    bool ok = false;
    std::u16string text;
    std::vector<qm::RectD> rects;
    std::size_t images = 0;
};

Seen seen(PDFParser& parser, bool ok) {
    Seen result;
    result.ok = ok;
    const auto page = parser.parseResult();
    // Either list can be null, as after a scan that failed, and then counts as empty here.
    if (page && page->texts()) {
        for (const PDFTextRef& text : *page->texts()) {
            result.text += text->string();
            result.rects.push_back(text->rect());
        }
    }
    if (page && page->images()) {
        result.images = page->images()->size();
    }
    return result;
}

void expectSame(const Seen& got, const Seen& want) {
    EXPECT_EQ(got.ok, want.ok);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.rects, want.rects);
    EXPECT_EQ(got.images, want.images);
}

// Pages read out of their document, which then closes, scan on another thread as they scan
// straight from the document: fonts of every kind, forms through forms, a form naming itself,
// inherited resources and an image.
TEST(PDFPagePreparerTest, APreparedPageScansOnAnotherThreadAfterItsDocumentHasGone) {
    const std::vector<PageFixture> fixtures = {
        {"BT /F1 10 Tf 72 720 Td (AB) Tj ET BT /F2 10 Tf 5 20 Td <00410042> Tj ET "
         "BT /F3 10 Tf 0 40 Td <82A041> Tj ET BT /F4 10 Tf 100 700 Td <0041> Tj ET /Im1 Do"},
        {"1 0 0 1 10 0 cm /Fm1 Do /Fm2 Do BT /F1 10 Tf 0 0 Td (B) Tj ET"},
        {"/Fm1 Do", "BT /F1 10 Tf 0 0 Td (A) Tj ET /Fm1 Do /Fm2 Do /Im1 Do"},
        {"BT /F2 10 Tf ET /Fm1 Do BT 0 0 Td <0041> Tj ET /Fm2 Do", PageFixture::kDefaultFormContent,
         true},
    };
    const PDFParseTarget targets = PDFParseTargetText | PDFParseTargetImage;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        SCOPED_TRACE(i);
        PageFixture fixture = fixtures[i];
        // The later pages take their forms from what the preparer kept.
        fixture.pageCount = 3;
        const std::string bytes = buildPageFixture(fixture);
        std::vector<Seen> direct;
        // Declared outside the block below so that the prepared pages live on after the document
        // and the preparer are destroyed at its end.
        std::vector<PDFPreparedPage> prepared;
        {
            auto opened = qm::PdfDocument::open(qm::test::memoryProvider(bytes));
            ASSERT_TRUE(opened.document);
            // One preparer serves all three pages, so what it kept from the first is used for the
            // later ones, whereas each direct scan starts with a new parser.
            PDFPagePreparer preparer(std::make_shared<PDFResourceConverter>(), nullptr);
            for (std::uint64_t n = 1; n <= 3; ++n) {
                PDFParser parser;
                const bool ok = parser.parsePageForPageRef(
                    opened.document->page(static_cast<long long>(n)), n, targets);
                direct.push_back(seen(parser, ok));
                prepared.push_back(
                    preparer.prepare(opened.document->page(static_cast<long long>(n)), n, targets));
            }
        }
        std::vector<Seen> scanned;
        // The thread is joined in the same statement, so the vectors it captures by reference are
        // never touched by two threads at once.
        std::thread([&] {
            // One set of font instances serves every page scanned on this thread, though each page
            // has its own parser.
            const auto fonts = std::make_shared<PDFFontInstances>();
            for (const PDFPreparedPage& page : prepared) {
                PDFParser parser(nullptr, fonts);
                scanned.push_back(seen(parser, parser.parsePreparedPage(page)));
            }
        }).join();
        // The sizes must agree before the loop below indexes both vectors.
        ASSERT_EQ(scanned.size(), direct.size());
        // Without this check, two scans that both found nothing would compare as equal.
        EXPECT_FALSE(direct[0].text.empty());
        for (std::size_t n = 0; n < direct.size(); ++n) {
            SCOPED_TRACE(n + 1);
            expectSame(scanned[n], direct[n]);
        }
    }
}

TEST(PDFPagePreparerTest, AStopOrAMissingPageGivesNothingToScan) {
    const std::string bytes = buildPageFixture(PageFixture("BT /F1 10 Tf 72 720 Td (AB) Tj ET"));
    auto opened = qm::PdfDocument::open(qm::test::memoryProvider(bytes));
    ASSERT_TRUE(opened.document);
    PDFPagePreparer preparer(nullptr, nullptr);
    // Set before prepare is called, so the preparation is stopped from the outset.
    const std::atomic<bool> stop{true};
    struct Case {
        const char* name;
        PDFPreparedPage page;
    };
    const Case cases[] = {
        {"stopped", preparer.prepare(opened.document->page(1), 1, PDFParseTargetText, &stop)},
        {"no page", preparer.prepare(QPDFObjectHandle::newNull(), 1, PDFParseTargetText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFParser parser;
        // The scan fails but still leaves a result that carries the page number, with no text list
        // at all rather than an empty one.
        EXPECT_FALSE(parser.parsePreparedPage(c.page));
        ASSERT_TRUE(parser.parseResult());
        EXPECT_EQ(parser.parseResult()->number(), 1u);
        EXPECT_FALSE(parser.parseResult()->texts());
    }
    // The same page unstopped has its text.
    PDFParser parser;
    // The preparer that was stopped earlier is used again, so a stop must not leave anything
    // behind that spoils the next call.
    EXPECT_TRUE(parser.parsePreparedPage(
        preparer.prepare(opened.document->page(1), 1, PDFParseTargetText)));
    ASSERT_TRUE(parser.parseResult()->texts());
    // One Tj showing "AB" gives two texts, one for each character.
    EXPECT_EQ(parser.parseResult()->texts()->size(), 2u);
}

// One prepared page scanned by several threads at once (for ThreadSanitizer): each makes fonts of
// its own from the page's font shares, with the same value and metrics of their own.
TEST(PDFPagePreparerTest, ThreadsScanOnePreparedPageAtOnceWithFontsOfTheirOwn) {
    const std::string bytes =
        buildPageFixture(PageFixture("BT /F1 10 Tf 0 0 Td (A) Tj /F2 10 Tf <0041> Tj ET /Fm1 Do"));
    // Filled inside the block and read after it, when the document is closed; the threads below
    // share this one object.
    PDFPreparedPage page;
    {
        auto opened = qm::PdfDocument::open(qm::test::memoryProvider(bytes));
        ASSERT_TRUE(opened.document);
        PDFPagePreparer preparer(nullptr, nullptr);
        page = preparer.prepare(opened.document->page(1), 1, PDFParseTargetText);
    }
    // State owned by a single thread: its font instances, and the text and fonts of its latest
    // round. Nothing here needs a lock, as the main thread reads it only after the threads have
    // ended.
    struct Thread {
        std::shared_ptr<PDFFontInstances> fonts = std::make_shared<PDFFontInstances>();
        std::u16string text;
        std::vector<std::shared_ptr<qm::PDFFontInfo>> used;
    };
    std::vector<Thread> threads(3);
    {
        // The jthreads join when this vector is destroyed at the end of the block, so the checks
        // after it see finished results.
        std::vector<std::jthread> running;
        for (Thread& t : threads) {
            running.emplace_back([&page, &t] {
                // Later rounds scan with the font instances the first one filled; text and fonts
                // are cleared each time, so only the last round is kept.
                for (int i = 0; i < 3; ++i) {
                    PDFParser parser(nullptr, t.fonts);
                    if (!parser.parsePreparedPage(page)) {
                        return;
                    }
                    t.text.clear();
                    for (const PDFTextRef& text : *parser.parseResult()->texts()) {
                        t.text += text->string();
                    }
                    t.used.clear();
                    for (const auto& [name, font] : parser.fontDic()) {
                        t.used.push_back(font);
                    }
                }
            });
        }
    }
    // Stopping here on a wrong count keeps the indexing from 0 to 3 below within range.
    ASSERT_EQ(page.scope->fonts.size(), 4u);
    for (const Thread& t : threads) {
        EXPECT_EQ(t.text, u"A\u3042A");
        ASSERT_EQ(t.used.size(), 4u);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& mine = threads[0].used[i];
        const auto& theirs = threads[1].used[i];
        ASSERT_TRUE(mine && theirs);
        // The font objects must differ between threads, while the next check compares addresses to
        // show that both refer to the very same font resource.
        EXPECT_NE(mine, theirs);
        EXPECT_EQ(&mine->fontResource(), &theirs->fontResource());
        // Not every font has glyph information, and two null pointers would wrongly count as
        // shared.
        if (mine->glyphInfo() != nullptr) {
            EXPECT_NE(mine->glyphInfo(), theirs->glyphInfo());
        }
    }
}

}  // namespace
