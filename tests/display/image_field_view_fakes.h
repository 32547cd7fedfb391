// Fakes around the page view: a wrapper that records image requests instead of drawing, and a
// host whose visible area and magnification the test sets.
#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "display/image_field_view.h"
#include "display/image_field_view_host.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"
#include "support/pdf_builder.h"

namespace qm::test {

// Overrides only the image request, so page lookups still run on the real PDF handed to the
// constructor. A recorded request stays open until a test calls finish with its index, which lets
// tests answer late, out of order or not at all.
class FakeWrapper final : public QMPDFDocumentWrapper {
  public:
    // The operation is held strongly, so a test can still ask whether it was cancelled after the
    // view has let go of it. The handle is weak, so this record does not keep alive a handle the
    // view has dropped.
    struct Request {
        long long index;
        RectD box;
        SizeD size;
        int priority;
        std::shared_ptr<const std::vector<LinkAnnotation>> annotations;
        PDFDrawingCompletionHandler complete;
        std::shared_ptr<PDFDrawingOperation> operation;
        std::weak_ptr<ActivePageHandler> handle;
    };

    explicit FakeWrapper(const std::string& pdf) : QMPDFDocumentWrapper(memoryProvider(pdf)) {}

    // The caller gets the only strong reference that outlives this call; once the view drops the
    // handle, Request::handle expires.
    std::shared_ptr<ActivePageHandler> requestImageAtPage(
        long long index, RectD box, SizeD size, std::weak_ptr<const void> /*owner*/,
        std::shared_ptr<const std::vector<LinkAnnotation>> annotations, int priority,
        PDFDrawingCompletionHandler complete) override {
        auto handle = std::make_shared<ActivePageHandler>();
        handle->annots = annotations;
        // The operation is built but never queued. It exists so that its priority and its
        // cancelled state can be read back.
        auto operation = std::make_shared<PDFDrawingOperation>(nullptr, index, box, size, complete);
        operation->setQueuePriority(priority);
        handle->renderingOperations.push_back(operation);
        // The moves come last because the handle and the operation above still need these values.
        // The initialisers must follow the field order of Request.
        requests.push_back({index, box, size, priority, std::move(annotations), std::move(complete),
                            std::move(operation), handle});
        return handle;
    }

    // Indices into `requests` of the requests for `page`, oldest first.
    std::vector<std::size_t> requestsFor(long long page) const {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (requests[i].index == page) {
                found.push_back(i);
            }
        }
        return found;
    }

    // Hands request i its image, as the drawing queue's thread would.
    void finish(std::size_t i, const QImage& image) { requests.at(i).complete(image); }

    // Grows with each request, so an index stays good while a reference into the vector may dangle
    // after the next updateLayer.
    std::vector<Request> requests;
};

class FakeHost final : public ImageFieldViewHost {
  public:
    double magnification() const override { return zoom; }
    RectD visibleRect() const override { return visible; }
    // Tests read layoutPasses before and after a change to count how often the view laid itself
    // out.
    void setDocumentSize(SizeD size) override {
        documentSize = size;
        ++layoutPasses;
    }
    // Moves the visible area without telling the view; a test that scrolls calls
    // visibleRectDidChange itself.
    void scrollToPoint(PointD origin) override { visible.origin = origin; }
    void magnifyToFitRect(const RectD& rect) override { fitRects.push_back(rect); }
    QTransform viewToWidget() const override { return {}; }

    double zoom = 1;
    RectD visible{0, 0, 600, 1000};
    SizeD documentSize;
    int layoutPasses = 0;
    std::vector<RectD> fitRects;
};

// The 4 by 4 size has nothing to do with the size requested, so tests check the requested size on
// the Request.
inline QImage solidImage(QColor colour) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline std::vector<TestPage> pagesOf(int count, RectD box = {0, 0, 600, 800}) {
    std::vector<TestPage> pages(static_cast<std::size_t>(count));
    for (TestPage& page : pages) {
        page.mediaBox = box;
    }
    return pages;
}

// A page view over a fake wrapper, a manual executor, its own notification centre and a fake
// host; records the current-page notifications.
struct ViewFixture {
    explicit ViewFixture(const std::vector<TestPage>& pages,
                         const std::function<void(QPDF&)>& edit = {})
        : wrapper(std::make_shared<FakeWrapper>(buildPdf(pages, edit))),
          executor(std::make_shared<ManualExecutor>()),
          view(std::make_unique<ImageFieldView>(nullptr, executor, &center)) {
        view->setHost(&host);
        token = center.addObserver(
            kImageFieldViewCurrentPageDidChange, view.get(), [this](const Notification& n) {
                posted.push_back(std::any_cast<long long>(n.userInfo.at("page")));
            });
    }

    void load() { view->loadDocument(wrapper); }

    // Finishes request i with `image` and runs the main-thread step.
    void deliver(std::size_t i, const QImage& image) {
        wrapper->finish(i, image);
        executor->runPending();
    }

    std::shared_ptr<FakeWrapper> wrapper;
    std::shared_ptr<ManualExecutor> executor;
    // Declared before the view, which keeps the addresses of center and host. Members are
    // destroyed in reverse order, so both outlive it.
    NotificationCenter center;
    FakeHost host;
    std::unique_ptr<ImageFieldView> view;
    ObserverToken token;
    std::vector<long long> posted;
};

}  // namespace qm::test
