#include "application/document/link_reader.h"

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/data_provider.h"
#include "platform/main_thread.h"
#include "support/qt_application.h"
#include "support/raw_pdf_writer.h"

namespace {

// Bytes in memory that, once slowed, take a millisecond for each read, as a slow disk would.
class SlowingProvider final : public qm::DataProvider {
  public:
    explicit SlowingProvider(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return inner_.size(); }
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override {
        if (slow_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++slowReads_;
        }
        return inner_.readAt(offset, buffer, length);
    }
    void slowDown() { slow_ = true; }
    int slowReads() const { return slowReads_; }

  private:
    std::string bytes_;
    qm::MemoryDataProvider inner_{bytes_};
    std::atomic<bool> slow_{false};
    mutable std::atomic<int> slowReads_{0};
};

// One page (object 3) with `count` links. The page lists them alternately from the first and the
// second half of the file, which lie far apart, so that each one is read from the file anew.
std::string pageOfManyLinks(int count) {
    std::map<int, std::string> objects;
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    std::string annots;
    const int half = count / 2;
    for (int i = 0; i < half; ++i) {
        annots += std::to_string(10 + i) + " 0 R " + std::to_string(10 + half + i) + " 0 R ";
    }
    for (int i = 0; i < 2 * half; ++i) {
        objects[10 + i] =
            "<< /Type /Annot /Subtype /Link /Rect [10 10 50 30] /A << /S /URI /URI "
            "(https://example.com/" +
            std::to_string(i) + ") >> >>";
    }
    objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Annots [" + annots + "] >>";
    return qm::test::writeRawPdf(objects, "/Root 1 0 R");
}

// A reader abandoned while it reads a page of many links stops within the link it is on: it lets
// go of the document's bytes at once, not once the whole page is read (seconds on a slow disk).
TEST(LinkReaderTest, AReaderAbandonedInsideAPageOfManyLinksEndsPromptly) {
    qm::test::ensureApplication();
    constexpr int kLinks = 3000;
    const auto provider = std::make_shared<SlowingProvider>(pageOfManyLinks(kLinks));
    const auto executor = std::make_shared<qm::ManualExecutor>();
    auto reader = std::make_unique<LinkReader>(provider);
    bool destinationsRead = false;
    int linksRead = 0;
    reader->attach(executor, {[&](std::shared_ptr<const pdf::destination_builder>) {
                                  destinationsRead = true;
                              },
                              [&](QPDFObjGen, LinkReader::Links) { ++linksRead; }});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            executor->runPending();
            return destinationsRead;
        },
        10000));

    provider->slowDown();
    ASSERT_TRUE(reader->requestLinks(QPDFObjGen(3, 0)));
    // Well inside the page's links: each one takes a read of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->slowReads() >= 20; }, 10000));
    reader.reset();
    const auto abandoned = std::chrono::steady_clock::now();
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.use_count() == 1; }, 10000));
    const auto took = std::chrono::steady_clock::now() - abandoned;
    // 100 ms, and room for a loaded machine; reading the rest of the page takes seconds.
    EXPECT_LT(took, std::chrono::milliseconds(300));
    EXPECT_LT(provider->slowReads(), kLinks / 4);
    executor->runPending();
    EXPECT_EQ(linksRead, 0);
}

}  // namespace
