#include "analysis/pipeline/pdf_parse_document_generator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "analysis/page_fixture.h"
#include "platform/operation_queue.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace {

// A provider that calls a hook before every read.
class HookedProvider final : public qm::DataProvider {
  public:
    HookedProvider(std::string bytes, std::function<void(std::uint64_t)> hook)
        : bytes_(std::move(bytes)), hook_(std::move(hook)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override {
        hook_(offset);
        return inner_.readAt(offset, buffer, length);
    }

  private:
    std::string bytes_;
    std::function<void(std::uint64_t)> hook_;
    qm::MemoryDataProvider inner_{bytes_};
};

// `count` pages; page n shows "Pn". Each content stream is padded so that reading it takes
// reads of its own.
std::string pagesPdf(int count, std::size_t padding = 0) {
    std::map<int, std::string> objects;
    std::string kids;
    for (int n = 1; n <= count; ++n) {
        const int page = 2 * n + 1;
        kids += std::to_string(page) + " 0 R ";
        objects[page] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " +
                        std::to_string(page + 1) + " 0 R >>";
        objects[page + 1] =
            qm::test::pdfStream("", "%" + std::string(padding, 'x') + "\nBT 10 10 Td (P" +
                                        std::to_string(n) + ") Tj ET");
    }
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
    return qm::test::writeRawPdf(objects, "/Root 1 0 R");
}

std::vector<std::uint64_t> keys(const PDFParseDocument& document) {
    std::vector<std::uint64_t> out;
    if (const auto table = document.pageDic()) {
        for (const auto& [number, page] : *table) {
            out.push_back(number);
        }
    }
    return out;
}

std::u16string pageText(const PDFParseDocument& document, long long number) {
    const auto page = document.page(number);
    return page ? page->pageText() : u"<none>";
}

TEST(PDFParseDocumentGeneratorTest, ParsesEveryPageInOrder) {
    PDFParseDocumentGenerator generator;
    EXPECT_EQ(generator.pdfParseDocument(), nullptr);
    EXPECT_EQ(generator.pdfParsePage(1), nullptr);
    generator.parseDocument(qm::test::memoryProvider(pagesPdf(3)),
                            PDFParseTargetText | PDFParseTargetImage);
    const auto document = generator.pdfParseDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(keys(*document), (std::vector<std::uint64_t>{1, 2, 3}));
    for (long long n = 1; n <= 3; ++n) {
        EXPECT_EQ(document->page(n)->number(), static_cast<std::uint64_t>(n));
        // No fonts in these pages: one dot per byte.
        EXPECT_EQ(pageText(*document, n), u"..");
    }
    // A stored page is the stored object; another page is made anew and not stored.
    EXPECT_EQ(generator.pdfParsePage(2), document->page(2));
    EXPECT_EQ(generator.pdfParsePage(7)->number(), 7u);
    EXPECT_EQ(document->pageDic()->size(), 3u);
}

// A held run reads nothing until it is released, its result is asked for, or it is stopped,
// which ends it without reading.
TEST(PDFParseDocumentGeneratorTest, AHeldRunWaitsForItsRelease) {
    enum class Then { Release, AskResult, WaitForIt, Stop };
    for (const Then then : {Then::Release, Then::AskResult, Then::WaitForIt, Then::Stop}) {
        SCOPED_TRACE(static_cast<int>(then));
        std::atomic<int> reads{0};
        PDFParseDocumentGenerator generator;
        generator.setHeld(true);
        EXPECT_TRUE(generator.isHeld());
        generator.parseDocument(
            std::make_shared<HookedProvider>(pagesPdf(3), [&](std::uint64_t) { ++reads; }),
            PDFParseTargetText);
        const auto operation = generator.pdfParseDocumentOperation();
        ASSERT_NE(operation, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(reads.load(), 0);
        EXPECT_FALSE(operation->isExecuting());
        EXPECT_FALSE(operation->isFinished());
        switch (then) {
            case Then::Release:
                generator.setHeld(false);
                operation->waitUntilFinished();
                break;
            case Then::AskResult:
                break;
            case Then::WaitForIt: {
                std::promise<void> parsed;
                generator.notifyWhenParsed([&] { parsed.set_value(); });
                EXPECT_FALSE(generator.isHeld());
                EXPECT_EQ(parsed.get_future().wait_for(std::chrono::seconds(20)),
                          std::future_status::ready);
                EXPECT_TRUE(operation->isFinished());
                break;
            }
            case Then::Stop:
                generator.stopParse();
                EXPECT_TRUE(operation->isFinished());
                EXPECT_EQ(reads.load(), 0);
                EXPECT_FALSE(generator.isHeld());
                continue;
        }
        const auto document = generator.pdfParseDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(keys(*document), (std::vector<std::uint64_t>{1, 2, 3}));
        EXPECT_GT(reads.load(), 0);
        EXPECT_FALSE(generator.isHeld());
    }
}

TEST(PDFParseDocumentGeneratorTest, EmptyOrBrokenDocumentsFinishWithAnEmptyTable) {
    const std::vector<std::string> inputs = {qm::test::buildBlankPdf(0), "not a pdf at all", ""};
    for (const std::string& input : inputs) {
        PDFParseDocumentGenerator generator;
        generator.parseDocument(qm::test::memoryProvider(input), PDFParseTargetText);
        const auto document = generator.pdfParseDocument();
        ASSERT_TRUE(document);
        ASSERT_TRUE(document->pageDic());
        EXPECT_TRUE(document->pageDic()->empty());
    }
}

TEST(PDFParseDocumentGeneratorTest, StopBeforeStartKeepsPageOne) {
    const auto operation = std::make_shared<PDFParseDocumentOperation>(
        qm::test::memoryProvider(pagesPdf(4)), PDFParseTargetText);
    qm::OperationQueue queue;
    queue.setSuspended(true);
    queue.addOperation(operation);
    operation->requestStop();
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(keys(*operation->pdfParseDocument()), (std::vector<std::uint64_t>{1}));
}

// One thread: helpers reading ahead would read page 3 before page 2 is stored.
TEST(PDFParseDocumentGeneratorTest, StopWhileAPageIsHeldKeepsPagesUpToIt) {
    const std::size_t padding = 200 * 1024;
    const std::string bytes = pagesPdf(6, padding);
    // Where page 3's content lies: its text follows its padding.
    const std::uint64_t page3 = bytes.find("(P3)");
    ASSERT_NE(page3, std::string::npos);
    std::shared_ptr<PDFParseDocumentOperation> operation;
    std::atomic<bool> fired{false};
    auto provider = std::make_shared<HookedProvider>(bytes, [&](std::uint64_t offset) {
        if (offset + padding > page3 && offset <= page3 && !fired.exchange(true)) {
            operation->requestStop();
        }
    });
    operation = std::make_shared<PDFParseDocumentOperation>(provider, PDFParseTargetText, 1);
    qm::OperationQueue queue;
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_TRUE(fired);
    EXPECT_EQ(keys(*operation->pdfParseDocument()), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(pageText(*operation->pdfParseDocument(), 2), u"..");
}

TEST(PDFParseDocumentGeneratorTest, SeveralThreadsStoreWhatOneThreadStores) {
    // Pages with fonts of every kind, so that each thread converts its own.
    std::string content;
    for (int i = 0; i < 3; ++i) {
        content +=
            "BT /F1 10 Tf 0 0 Td (AB) Tj ET BT /F2 10 Tf 5 20 Td <00410042> Tj ET "
            "q 2 0 0 2 30 40 cm BT /F3 10 Tf 0 40 Td <82A041> Tj ET Q /Fm2 Do /Im1 Do ";
    }
    qm::test::PageFixture fixture(content);
    // Enough pages for helpers to start.
    fixture.pageCount = 3 * static_cast<int>(PDFParseDocumentOperation::kMinPagesPerThread);
    const std::string classic = qm::test::buildPageFixture(fixture);
    // With object streams, some helpers walk the page tree themselves.
    for (const std::string& bytes : {classic, qm::test::withObjectStreams(classic)}) {
        SCOPED_TRACE(bytes == classic ? "classic" : "object streams");
        const auto provider = qm::test::memoryProvider(bytes);
        const auto run = [&](unsigned threads) {
            const auto operation = std::make_shared<PDFParseDocumentOperation>(
                provider, PDFParseTargetText | PDFParseTargetImage, threads);
            qm::OperationQueue queue;
            queue.addOperation(operation);
            queue.waitUntilAllOperationsAreFinished();
            return operation->pdfParseDocument();
        };
        const auto alone = run(1);
        const auto count = static_cast<long long>(fixture.pageCount);
        ASSERT_EQ(keys(*alone).size(), static_cast<std::size_t>(count));
        for (const unsigned threads : {2u, 4u, 9u, 16u}) {
            SCOPED_TRACE(threads);
            const auto together = run(threads);
            ASSERT_EQ(keys(*together), keys(*alone));
            for (long long n = 1; n <= count; ++n) {
                const auto a = alone->page(n);
                const auto b = together->page(n);
                ASSERT_TRUE(a && b);
                EXPECT_EQ(b->number(), static_cast<std::uint64_t>(n));
                EXPECT_EQ(b->pageText(), a->pageText());
                ASSERT_TRUE(a->texts() && b->texts());
                ASSERT_EQ(b->texts()->size(), a->texts()->size());
                for (std::size_t i = 0; i < a->texts()->size(); ++i) {
                    EXPECT_EQ((*b->texts())[i]->rect(), (*a->texts())[i]->rect());
                }
                ASSERT_TRUE(a->images() && b->images());
                EXPECT_EQ(b->images()->size(), a->images()->size());
            }
        }
    }
}

TEST(PDFParseDocumentGeneratorTest, AStopWithSeveralThreadsKeepsPagesFromOneOn) {
    const std::size_t padding = 64 * 1024;
    const int count = 3 * static_cast<int>(PDFParseDocumentOperation::kMinPagesPerThread);
    const std::string bytes = pagesPdf(count, padding);
    const std::uint64_t page5 = bytes.find("(P5)");
    ASSERT_NE(page5, std::string::npos);
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::shared_ptr<PDFParseDocumentOperation> operation;
        auto provider = std::make_shared<HookedProvider>(bytes, [&](std::uint64_t offset) {
            if (offset + padding > page5 && offset <= page5) {
                operation->requestStop();
            }
        });
        operation = std::make_shared<PDFParseDocumentOperation>(provider, PDFParseTargetText, 4);
        qm::OperationQueue queue;
        queue.addOperation(operation);
        queue.waitUntilAllOperationsAreFinished();
        ASSERT_TRUE(operation->isStopRequested());
        const std::vector<std::uint64_t> stored = keys(*operation->pdfParseDocument());
        // Pages 1 to k in order, k short of the end.
        ASSERT_FALSE(stored.empty());
        EXPECT_LT(stored.size(), static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i], i + 1);
        }
    }
}

// Every document opened over the bytes reads the file's first bytes: counting those reads counts
// the documents a run opens. Only the run's thread reads the document; its helpers scan what it
// reads, whatever the file.
TEST(PDFParseDocumentGeneratorTest, OnlyTheRunOpensTheDocumentHoweverManyThreadsScan) {
    const int many = 4 * static_cast<int>(PDFParseDocumentOperation::kMinPagesPerThread);
    const std::string healthy = pagesPdf(many);
    // A cross-reference offset pointing nowhere: qpdf rebuilds the table by scanning the file.
    std::string damaged = healthy;
    const std::size_t startxref = damaged.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    damaged.replace(startxref + 10, damaged.find('\n', startxref + 10) - startxref - 10, "17");
    // A page count that understates the pages.
    std::string understated = healthy;
    const std::string count = "/Count " + std::to_string(many);
    understated.replace(understated.find(count), count.size(), "/Count 1  ");
    struct Result {
        int opens = 0;
        std::vector<std::uint64_t> pages;
        std::vector<std::u16string> texts;
    };
    const auto run = [](const std::string& bytes, unsigned threads) {
        std::atomic<int> opens{0};
        auto provider = std::make_shared<HookedProvider>(bytes, [&](std::uint64_t offset) {
            if (offset == 0) {
                ++opens;
            }
        });
        const auto operation =
            std::make_shared<PDFParseDocumentOperation>(provider, PDFParseTargetText, threads);
        qm::OperationQueue queue;
        queue.addOperation(operation);
        queue.waitUntilAllOperationsAreFinished();
        Result result{opens.load(), keys(*operation->pdfParseDocument()), {}};
        for (const std::uint64_t n : result.pages) {
            result.texts.push_back(pageText(*operation->pdfParseDocument(), n));
        }
        return result;
    };
    std::vector<std::uint64_t> all(static_cast<std::size_t>(many));
    std::iota(all.begin(), all.end(), 1);
    for (const std::string& bytes :
         {healthy, damaged, understated, qm::test::withObjectStreams(healthy),
          qm::test::withObjectStreams(understated)}) {
        const Result alone = run(bytes, 1);
        const Result together = run(bytes, 4);
        EXPECT_EQ(alone.pages, all);
        EXPECT_EQ(together.pages, all);
        EXPECT_EQ(together.texts, alone.texts);
        EXPECT_EQ(together.opens, alone.opens);
        EXPECT_GE(alone.opens, 1);
    }
}

TEST(PDFParseDocumentGeneratorTest, StopParseWhileTheRunIsHeldReturnsAfterPageOne) {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    auto provider = std::make_shared<HookedProvider>(pagesPdf(5), [&](std::uint64_t) {
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    PDFParseDocumentGenerator generator;
    generator.parseDocument(provider, PDFParseTargetText);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    std::thread stopper([&] { generator.stopParse(); });
    const auto operation = generator.pdfParseDocumentOperation();
    while (!operation->isStopRequested()) {
        std::this_thread::yield();
    }
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    stopper.join();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(keys(*operation->pdfParseDocument()), (std::vector<std::uint64_t>{1}));
}

// Objects 1 to 4 of a one-page document: its page draws `content` with the fonts `fonts`.
void addPageShowingFonts(std::map<int, std::string>& objects, const std::string& fonts,
                         const std::string& content) {
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[3] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
        "/Resources << /Font << " +
        fonts + ">> >> >>";
    objects[4] = qm::test::pdfStream("", content + "ET");
}

// One page using `count` fonts, each with a ToUnicode map of its own, padded so that reading it
// takes a read of its own, after the offset answered in `mapsStart`. The font dictionaries are
// direct, so that only converting a font reads its map.
std::string manyFontsPdf(int count, std::uint64_t& mapsStart) {
    std::map<int, std::string> objects;
    std::string fonts;
    std::string content = "BT 10 TL 10 90 Td ";
    for (int i = 0; i < count; ++i) {
        const int map = 10 + i;
        fonts += "/F" + std::to_string(i) +
                 " << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " +
                 std::to_string(map) + " 0 R >> ";
        content += "/F" + std::to_string(i) + " 8 Tf (A) Tj T* ";
        objects[map] =
            qm::test::pdfStream("", "%" + std::string(std::size_t{70} * 1024, 'x') +
                                        "\n1 begincodespacerange <00> <FF> endcodespacerange\n"
                                        "1 beginbfchar <41> <0042> endbfchar\n");
    }
    addPageShowingFonts(objects, fonts, content);
    const std::string bytes = qm::test::writeRawPdf(objects, "/Root 1 0 R");
    mapsStart = bytes.find("\n10 0 obj");
    return bytes;
}

// A page whose fonts take long to read stops between two fonts, not after all of them.
TEST(PDFParseDocumentGeneratorTest, StopParseWhileAPageReadsItsFontsReturnsPromptly) {
    constexpr int kFonts = 150;
    constexpr auto kPerFont = std::chrono::milliseconds(20);
    std::uint64_t mapsStart = 0;
    std::string bytes = manyFontsPdf(kFonts, mapsStart);
    const std::uint64_t xref = bytes.rfind("xref");
    std::atomic<int> slowReads{0};
    auto provider = std::make_shared<HookedProvider>(std::move(bytes), [&](std::uint64_t offset) {
        if (offset >= mapsStart && offset < xref) {
            ++slowReads;
            std::this_thread::sleep_for(kPerFont);
        }
    });
    PDFParseDocumentGenerator generator;
    generator.parseDocument(provider, PDFParseTargetText);
    const auto operation = generator.pdfParseDocumentOperation();
    // Well into the fonts, far from their end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (slowReads.load() < 10 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(slowReads.load(), 10);
    ASSERT_FALSE(operation->isFinished());
    const auto stop = std::chrono::steady_clock::now();
    generator.stopParse();
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(1));
    EXPECT_TRUE(operation->isFinished());
    EXPECT_LT(slowReads.load(), kFonts / 2);
    // The page in hand is stored, without what the stop cut short.
    EXPECT_EQ(keys(*operation->pdfParseDocument()), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(pageText(*operation->pdfParseDocument(), 1), u"");
}

// One page using `count` composite fonts that share one ToUnicode map over the whole two-byte
// code space, which lies after the offset answered in `mapAt`. The font dictionaries are direct,
// so that each font is made on its own from the one map.
std::string wholeRangeFontsPdf(int count, std::uint64_t& mapAt) {
    std::map<int, std::string> objects;
    std::string fonts;
    std::string content = "BT 10 TL 10 90 Td ";
    for (int i = 0; i < count; ++i) {
        fonts += "/F" + std::to_string(i) +
                 " << /Type /Font /Subtype /Type0 /BaseFont /Sans /Encoding /Identity-H "
                 "/ToUnicode 5 0 R /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 "
                 "/BaseFont /Sans /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                 "/Supplement 0 >> >>] >> ";
        content += "/F" + std::to_string(i) + " 8 Tf <0041> Tj T* ";
    }
    addPageShowingFonts(objects, fonts, content);
    // Each code's text is long, as some producers make them; the padding makes each reading of
    // the map a read of its own.
    std::string target;
    for (int k = 0; k < 256; ++k) {
        target += std::to_string(4000 + k);
    }
    objects[5] =
        qm::test::pdfStream("", "%" + std::string(std::size_t{70} * 1024, 'x') +
                                    "\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                    "1 beginbfrange <0000> <FFFF> <" +
                                    target + "> endbfrange\n");
    const std::string bytes = qm::test::writeRawPdf(objects, "/Root 1 0 R");
    mapAt = bytes.find("\n5 0 obj");
    return bytes;
}

// A stop that comes while a font's tables are made from a map over the whole code space ends
// that making, not only the fonts after it.
TEST(PDFParseDocumentGeneratorTest, StopParseWhileAFontMakesAWholeRangeTableReturnsPromptly) {
    constexpr int kFonts = 40;
    std::uint64_t mapAt = 0;
    std::string bytes = wholeRangeFontsPdf(kFonts, mapAt);
    const std::uint64_t mapEnd = bytes.find("endobj", mapAt);
    std::atomic<int> mapReads{0};
    auto provider = std::make_shared<HookedProvider>(std::move(bytes), [&](std::uint64_t offset) {
        if (offset > mapAt && offset < mapEnd) {
            ++mapReads;
        }
    });
    PDFParseDocumentGenerator generator;
    generator.parseDocument(provider, PDFParseTargetText);
    const auto operation = generator.pdfParseDocumentOperation();
    // The first font reads the map three times, every font after it twice: from the fifth read
    // on, the map is parsed and the second font makes its tables from it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (mapReads.load() < 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(mapReads.load(), 5);
    ASSERT_FALSE(operation->isFinished());
    const auto stop = std::chrono::steady_clock::now();
    generator.stopParse();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - stop);
    // Well under the time one such table takes to make in a checked build.
    EXPECT_LT(took, std::chrono::milliseconds(200));
    EXPECT_TRUE(operation->isFinished());
    EXPECT_LT(mapReads.load(), kFonts / 2);
}

TEST(PDFParseDocumentGeneratorTest, TwoParsesOfOneProviderRunAtOnce) {
    // Simple, CID-keyed and Shift-JIS fonts, so that both runs use the shared font caches.
    const auto provider = qm::test::memoryProvider(qm::test::buildPageFixture(
        qm::test::PageFixture("BT /F1 10 Tf 0 0 Td (AB) Tj ET BT /F2 10 Tf 0 20 Td <00410042> Tj "
                              "ET BT /F3 10 Tf 0 40 Td <82A041> Tj ET /Fm2 Do /Im1 Do")));
    PDFParseDocumentGenerator first;
    PDFParseDocumentGenerator second;
    first.parseDocument(provider, PDFParseTargetText | PDFParseTargetImage);
    second.parseDocument(provider, PDFParseTargetText | PDFParseTargetImage);
    const auto a = first.pdfParseDocument();
    const auto b = second.pdfParseDocument();
    ASSERT_TRUE(a && b);
    // Lines read apart; the kana and the Latin letter that follows them on one line do not.
    EXPECT_EQ(pageText(*a, 1), u"AB \u3042\u3044\u3042A A");
    EXPECT_EQ(pageText(*b, 1), pageText(*a, 1));
    EXPECT_EQ(a->page(1)->images()->size(), 1u);
    EXPECT_EQ(b->page(1)->images()->size(), 1u);
}

TEST(PDFParseDocumentGeneratorTest, ASecondStartReplacesTheResult) {
    PDFParseDocumentGenerator generator;
    generator.parseDocument(qm::test::memoryProvider(pagesPdf(2)), PDFParseTargetText);
    generator.parseDocument(qm::test::memoryProvider(pagesPdf(5)), PDFParseTargetText);
    const auto document = generator.pdfParseDocument();
    EXPECT_EQ(keys(*document).size(), 5u);
}

}  // namespace

namespace {

TEST(PDFParseDocumentGeneratorTest, TheParsedNotificationComesAfterTheRunHasEnded) {
    // The run waits at its first read until the test lets it go.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    auto provider = std::make_shared<HookedProvider>(pagesPdf(3), [&](std::uint64_t /*offset*/) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
    });
    PDFParseDocumentGenerator generator;
    generator.parseDocument(provider, PDFParseTargetText);
    std::atomic<bool> notified{false};
    std::atomic<bool> runEndedFirst{false};
    const auto run = generator.pdfParseDocumentOperation();
    generator.notifyWhenParsed([&] {
        runEndedFirst = run->isFinished();
        notified = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(notified);
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_NE(generator.pdfParseDocument(), nullptr);
    EXPECT_TRUE(notified);
    EXPECT_TRUE(runEndedFirst);
    EXPECT_EQ(keys(*generator.pdfParseDocument()), (std::vector<std::uint64_t>{1, 2, 3}));

    // With nothing running the call comes at once; a generator that goes makes it first.
    std::atomic<int> calls{0};
    generator.notifyWhenParsed([&] { ++calls; });
    generator.pdfParseDocument();
    EXPECT_EQ(calls, 1);
    {
        PDFParseDocumentGenerator gone;
        gone.parseDocument(qm::test::memoryProvider(pagesPdf(40)), PDFParseTargetText);
        gone.notifyWhenParsed([&] { ++calls; });
    }
    EXPECT_EQ(calls, 2);
}

}  // namespace
