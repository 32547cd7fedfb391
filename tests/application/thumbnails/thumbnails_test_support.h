// Shared pieces of the thumbnail-strip tests: an operation that holds the rendering queue's
// thread until the test opens it, and a wrapper that records the thumbnail requests it queues.
#pragma once

#include <QImage>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/qm_pdf_document_wrapper.h"
#include "platform/operation.h"
#include "support/pdf_builder.h"

namespace qm::test {

class GateOperation final : public Operation {
  public:
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

  protected:
    void main() override {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Keeps the queue's thread busy until `open`, so that queued operations stay waiting.
inline std::shared_ptr<GateOperation> closeQueue(QMPDFDocumentWrapper& wrapper) {
    auto gate = std::make_shared<GateOperation>();
    gate->setQueuePriority(100);
    wrapper.addOperation(gate);
    while (!gate->isExecuting()) {
        std::this_thread::yield();
    }
    return gate;
}

// Queues every request for real, with a completion that does nothing, and keeps the requester's
// completion for the test to call. The queue stays closed while the wrapper lives.
class RecordingWrapper final : public QMPDFDocumentWrapper {
  public:
    struct Request {
        long long index;
        SizeD size;
        int priority;
        bool queueSuspended;
        std::weak_ptr<const void> owner;
        std::weak_ptr<PDFDrawingOperation> operation;
        PDFDrawingCompletionHandler complete;
    };

    explicit RecordingWrapper(const std::string& pdf)
        : QMPDFDocumentWrapper(memoryProvider(pdf)), gate_(closeQueue(*this)) {}

    ~RecordingWrapper() override {
        for (const auto& operation : operations()) {
            operation->cancel();
        }
        gate_->open();
    }
    RecordingWrapper(const RecordingWrapper&) = delete;
    RecordingWrapper& operator=(const RecordingWrapper&) = delete;

    std::shared_ptr<ActivePageHandler> requestImageAtPage(
        long long index, RectD box, SizeD size, std::weak_ptr<const void> owner,
        std::shared_ptr<const std::vector<LinkAnnotation>> annotations, int priority,
        PDFDrawingCompletionHandler complete) override {
        auto handle = QMPDFDocumentWrapper::requestImageAtPage(
            index, box, size, owner, std::move(annotations), priority, [](const QImage&) {});
        requests.push_back({index, size, priority, isQueueSuspended(), std::move(owner),
                            handle->renderingOperations.empty()
                                ? std::weak_ptr<PDFDrawingOperation>()
                                : handle->renderingOperations.front(),
                            std::move(complete)});
        return handle;
    }

    std::vector<long long> requestedIndices(std::size_t from = 0) const {
        std::vector<long long> indices;
        for (std::size_t i = from; i < requests.size(); ++i) {
            indices.push_back(requests[i].index);
        }
        return indices;
    }

    // The queue priority of the operation of request i; -1000 once it has gone.
    int priorityOf(std::size_t i) const {
        const auto operation = requests.at(i).operation.lock();
        return operation ? operation->queuePriority() : -1000;
    }

    std::vector<Request> requests;

  private:
    std::shared_ptr<GateOperation> gate_;
};

}  // namespace qm::test
