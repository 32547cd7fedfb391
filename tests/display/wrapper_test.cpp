/*
 * Exercises the document wrapper from two sides: which document it opens or takes over, and how
 * its queue of drawing operations behaves. Requests return a handle and queue an operation that
 * later calls a completion on another thread, so the tests count completions in atomics and wait
 * on latches. Several tests suspend the queue, or block it with an operation that runs until
 * cancelled, so that waiting operations can be inspected, reprioritised or stopped before they
 * draw.
 */
#include "display/qm_pdf_document_wrapper.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "support/pdf_builder.h"

namespace {

using qm::RectD;
using qm::SizeD;
using qm::test::TestPage;

// Null if the queued operation is of another type; at() throws if there is no operation i.
std::shared_ptr<PDFDrawingOperation> drawingAt(const QMPDFDocumentWrapper& wrapper, std::size_t i) {
    return std::dynamic_pointer_cast<PDFDrawingOperation>(wrapper.operations().at(i));
}

TEST(WrapperTest, PagesByNumberAndNoPdf) {
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildBlankPdf(3)));
    EXPECT_EQ(wrapper.pages(), 3);
    // pageAt counts from 1, so 0 and count + 1 are both null objects, while the image and
    // thumbnail requests below take indices from 0.
    EXPECT_TRUE(wrapper.pageAt(0).isNull());
    EXPECT_TRUE(wrapper.pageAt(3).isDictionary());
    EXPECT_TRUE(wrapper.pageAt(4).isNull());
    wrapper.reloadDocument();
    EXPECT_EQ(wrapper.pages(), 3);

    QMPDFDocumentWrapper text(qm::test::memoryProvider("plain text, not a PDF"));
    EXPECT_EQ(text.document(), nullptr);
    EXPECT_EQ(text.pages(), 0);
    EXPECT_TRUE(text.pageAt(1).isNull());
    EXPECT_FALSE(text.needsFitToWindow());
    // Without a document the caller still gets a handle, but it holds no operations and the
    // completion must not be called.
    const auto handle = text.requestImageAtPage(0, {0, 0, 10, 10}, {10, 10}, {}, nullptr, 8,
                                                [](const QImage&) { FAIL(); });
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->renderingOperations.empty());
}

// A document already read from the same bytes is taken as it is; one read from other bytes, or
// without its page geometry, is not.
TEST(WrapperTest, TakesADocumentAlreadyReadFromItsProvider) {
    enum class Given { Same, OtherProvider, WithoutGeometry };
    for (const Given given : {Given::Same, Given::OtherProvider, Given::WithoutGeometry}) {
        SCOPED_TRACE(static_cast<int>(given));
        const auto provider = qm::test::memoryProvider(qm::test::buildBlankPdf(3));
        std::unique_ptr<qm::PdfDocument> opened;
        switch (given) {
            case Given::Same:
                opened = qm::PdfDocument::open(provider).document;
                break;
            case Given::OtherProvider:
                // Five pages instead of three, so the page counts below would show it if the
                // wrapper kept this document.
                opened = qm::PdfDocument::open(qm::test::memoryProvider(qm::test::buildBlankPdf(5)))
                             .document;
                break;
            case Given::WithoutGeometry: {
                const auto full = qm::PdfDocument::open(provider).document;
                ASSERT_NE(full, nullptr);
                // Opened from the right provider, but given only the page object ids, which carry
                // no page geometry.
                opened = qm::PdfDocument::openWithPages(
                             provider, std::make_shared<const std::vector<qm::PageObjectId>>(
                                           full->pageObjectIds()))
                             .document;
                break;
            }
        }
        ASSERT_NE(opened, nullptr);
        // Taken before the move, and only compared, never dereferenced, because a document the
        // wrapper turns down need not live on.
        const qm::PdfDocument* const raw = opened.get();
        QMPDFDocumentWrapper wrapper(provider, std::move(opened));
        ASSERT_NE(wrapper.document(), nullptr);
        EXPECT_EQ(wrapper.document() == raw, given == Given::Same);
        EXPECT_EQ(wrapper.document()->provider(), provider);
        EXPECT_EQ(wrapper.pages(), 3);
        ASSERT_NE(wrapper.pageTable(), nullptr);
        EXPECT_EQ(wrapper.pageTable()->count(), 3u);
        EXPECT_TRUE(wrapper.pageAt(3).isDictionary());
    }
}

TEST(WrapperTest, NeedsFitToWindowTable) {
    struct Case {
        const char* preferences;  // null: no ViewerPreferences
        bool expected;
    };
    // Only a real boolean true inside a dictionary counts: the name /true and an array holding the
    // same entries both give false.
    const Case cases[] = {
        {"<< /FitWindow true >>", true},   {"<< /FitWindow false >>", false}, {"<< >>", false},
        {"<< /FitWindow /true >>", false}, {"[ /FitWindow true ]", false},    {nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string bytes = qm::test::buildPdf(std::vector<TestPage>(1), [&](QPDF& pdf) {
            if (c.preferences) {
                pdf.getRoot().replaceKey("/ViewerPreferences",
                                         QPDFObjectHandle::parse(c.preferences));
            }
        });
        QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(bytes));
        EXPECT_EQ(wrapper.needsFitToWindow(), c.expected)
            << (c.preferences ? c.preferences : "(none)");
    }
}

TEST(WrapperTest, ThumbnailSizesAtBackingScaleTwo) {
    struct Case {
        RectD crop;
        SizeD pixels;
    };
    // The longer side gets 100 points × scale 2 = 200 pixels and the other keeps the page's
    // proportion: 600 × 800 gives 200 · 600 / 800 = 150 by 200.
    const Case cases[] = {
        {{0, 0, 600, 600}, {200, 200}},
        {{0, 0, 600, 800}, {150, 200}},
        {{0, 0, 800, 600}, {200, 150}},
    };
    std::vector<TestPage> pages;
    for (const Case& c : cases) {
        pages.push_back(TestPage{c.crop, std::nullopt, 0, {}});
    }
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildPdf(pages)));
    wrapper.setBackingScaleFactor(2.0);
    // Suspended, so the operations stay in the list, in request order, until they have been looked
    // at.
    wrapper.setQueueSuspended(true);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        wrapper.requestThumbnailAtIndex(static_cast<long long>(i), 100.0, {}, 4,
                                        [](const QImage&) {});
    }
    // Out of range: nothing queued.
    wrapper.requestThumbnailAtIndex(3, 100.0, {}, 4, [](const QImage&) { FAIL(); });
    wrapper.requestThumbnailAtIndex(-1, 100.0, {}, 4, [](const QImage&) { FAIL(); });
    ASSERT_EQ(wrapper.operations().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto op = drawingAt(wrapper, i);
        EXPECT_EQ(op->imageSize(), cases[i].pixels) << i;
        EXPECT_EQ(op->box(), cases[i].crop);
        EXPECT_EQ(op->queuePriority(), 4);
    }
    wrapper.stopAllOperations();
}

TEST(WrapperTest, GainPriorityByOwner) {
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildBlankPdf(4)));
    wrapper.setQueueSuspended(true);
    auto inView = std::make_shared<int>(1);
    auto outOfView = std::make_shared<int>(2);
    auto gone = std::make_shared<int>(3);
    auto noop = [](const QImage&) {};
    // No owner is given here, so the priority stays 8 through all three calls below.
    wrapper.requestImageAtPage(0, {0, 0, 200, 100}, {20, 10}, {}, nullptr, 8, noop);
    wrapper.requestThumbnailAtIndex(1, 100, inView, 4, noop);
    wrapper.requestThumbnailAtIndex(2, 100, outOfView, 4, noop);
    wrapper.requestThumbnailAtIndex(3, 100, gone, 4, noop);
    // Drops the last reference to this owner. Its thumbnail is then neither raised nor lowered: it
    // stays at 4 even when the owners in view are listed without it.
    gone.reset();

    auto priorities = [&] {
        std::vector<int> p;
        for (const auto& op : wrapper.operations()) {
            p.push_back(op->queuePriority());
        }
        return p;
    };
    // A listed owner's thumbnails get 4 and those of a living owner left out get -4. Each call
    // judges afresh, so outOfView, lowered twice here, comes back to 4 once it is listed.
    wrapper.gainPriority({inView.get()});
    EXPECT_EQ(priorities(), (std::vector<int>{8, 4, -4, 4}));
    wrapper.gainPriority({});
    EXPECT_EQ(priorities(), (std::vector<int>{8, -4, -4, 4}));
    wrapper.gainPriority({outOfView.get()});
    EXPECT_EQ(priorities(), (std::vector<int>{8, -4, 4, 4}));
    wrapper.stopAllOperations();
}

TEST(WrapperTest, SuspendedRequestsRunAfterResumeAndCancelledOnesNever) {
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildBlankPdf(2)));
    wrapper.setQueueSuspended(true);
    // The cancelled request would add 100 and the kept one adds 1, so a final count of 1 proves
    // both that the first never ran and that the second ran once.
    std::atomic<int> calls{0};
    std::latch done(1);
    const auto cancelled = wrapper.requestImageAtPage(0, {0, 0, 200, 100}, {20, 10}, {}, nullptr, 8,
                                                      [&](const QImage&) { calls += 100; });
    const auto kept = wrapper.requestImageAtPage(1, {0, 0, 200, 100}, {20, 10}, {}, nullptr, 4,
                                                 [&](const QImage& image) {
                                                     EXPECT_FALSE(image.isNull());
                                                     ++calls;
                                                     done.count_down();
                                                 });
    EXPECT_EQ(calls, 0);
    cancelled->cancel();
    wrapper.setQueueSuspended(false);
    done.wait();
    // The latch is released inside the completion, when the operation may not have finished yet.
    // Stopping waits for it to end, so the count and the expired link below can be checked without
    // a race.
    wrapper.stopAllOperations();
    EXPECT_EQ(calls, 1);
    // A finished request's handle no longer holds its operation; its links stay.
    ASSERT_EQ(kept->renderingOperations.size(), 1u);
    EXPECT_TRUE(kept->renderingOperations[0].expired());
}

TEST(WrapperTest, TheTiledRequestQueuesAndDrawsNothing) {
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildBlankPdf(2)));
    wrapper.setQueueSuspended(true);
    QImage context(16, 8, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so an opaque page drawn over the middle would show up as a
    // non-zero alpha at (8, 4).
    context.fill(Qt::transparent);
    std::atomic<int> calls{0};
    const auto handle =
        wrapper.requestImageAtPage(1, {0, 0, 200, 100}, {16, 8}, 4, 4, &context, {0, 0, 100, 100},
                                   nullptr, [&](const QImage&) { ++calls; });
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(wrapper.operations().empty());
    // Resuming gives anything queued by mistake the chance to run before the count is checked.
    wrapper.setQueueSuspended(false);
    wrapper.stopAllOperations();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(context.pixelColor(8, 4).alpha(), 0);
}

// Holds the queue until it is cancelled, so that requests queued behind it are still waiting.
class HoldUntilCancelled final : public qm::Operation {
  public:
    // Released from main(), so waiting on it ensures the operation is already running, not just
    // queued, before requests are added behind it.
    std::latch started{1};

  protected:
    void main() override {
        started.count_down();
        // Ends only through cancellation: a stop that waited for running operations without
        // cancelling them first would hang here.
        while (!isCancelled()) {
            std::this_thread::yield();
        }
    }
};

TEST(WrapperTest, StopAllOperationsMeansNoLaterCompletion) {
    QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildBlankPdf(20)));
    wrapper.stopAllOperations();  // idle: returns at once
    auto hold = std::make_shared<HoldUntilCancelled>();
    wrapper.addOperation(hold);
    hold->started.wait();
    std::atomic<int> calls{0};
    for (int i = 0; i < 20; ++i) {
        wrapper.requestImageAtPage(i, {0, 0, 200, 100}, {400, 200}, {}, nullptr, 8,
                                   [&](const QImage&) { ++calls; });
    }
    // Has to cancel the running hold as well as the 20 waiting requests, and returns only once the
    // hold has finished.
    wrapper.stopAllOperations();
    EXPECT_TRUE(hold->isFinished());
    EXPECT_TRUE(wrapper.operations().empty());
    // The queue still works afterwards, and nothing of the stopped requests arrives.
    std::latch done(1);
    // Uses its own completion, so calls still counts only the stopped requests; by the time this
    // one arrives, a late completion from them would have shown.
    wrapper.requestImageAtPage(0, {0, 0, 200, 100}, {4, 2}, {}, nullptr, 8,
                               [&](const QImage&) { done.count_down(); });
    done.wait();
    EXPECT_EQ(calls, 0);
}

TEST(WrapperTest, DestroyingTheWrapperCancelsAndWaits) {
    std::atomic<int> calls{0};
    std::shared_ptr<ActivePageHandler> handle;
    // Shared with the test, so that it can still be asked whether it finished after the wrapper is
    // gone.
    auto hold = std::make_shared<HoldUntilCancelled>();
    {
        QMPDFDocumentWrapper wrapper(qm::test::memoryProvider(qm::test::buildBlankPdf(5)));
        wrapper.addOperation(hold);
        hold->started.wait();
        for (int i = 0; i < 5; ++i) {
            // Each pass replaces the handle, leaving the one for the last page. Dropping the
            // earlier handles does not matter to the check, as none of the five may complete.
            handle = wrapper.requestImageAtPage(i, {0, 0, 200, 100}, {800, 400}, {}, nullptr, 8,
                                                [&](const QImage&) { ++calls; });
        }
    }
    EXPECT_TRUE(hold->isFinished());
    EXPECT_EQ(calls, 0);
    // The handle outlives the wrapper safely; its operation is gone.
    EXPECT_TRUE(handle->renderingOperations.at(0).expired());
    // Cancelling through an expired link must do no harm.
    handle->cancel();
}

}  // namespace
