/*
 * Runs one detached worker that parses its own QPDF over the shared provider, first delivering the
 * destinations, then answering page requests in the order they were queued. The main-thread object
 * and the worker share a State held by shared_ptr, so the worker can outlive the reader; its mutex
 * guards the queue and the executor. Results found before attach() wait in a list and are posted
 * in order once an executor arrives. Destruction sets the abandoned flag, which the worker checks
 * between steps.
 */
#include "application/document/link_reader.h"

#include <qpdf/QPDF.hh>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <utility>

#include "platform/detached_threads.h"
#include "platform/provider_input_source.h"

struct LinkReader::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QPDFObjGen> requests;
    bool abandoned = false;
    // Requested with `abandoned`: ends a page's links part-way.
    std::stop_source stop;
    bool threaded = false;
    // The thread waits before it opens its document while this holds.
    bool held = false;
    std::shared_ptr<qm::MainThreadExecutor> executor;
    // Weak, so that the reader alone keeps the receiver alive: work already posted when the reader
    // goes finds it expired and does nothing.
    std::weak_ptr<Receiver> receiver;
    // Read before attach().
    std::vector<std::function<void(Receiver&)>> waiting;

    void deliver(std::function<void(Receiver&)> work) {
        const std::lock_guard lock(mutex);
        if (abandoned) {
            return;
        }
        if (!executor) {
            waiting.push_back(std::move(work));
            return;
        }
        post(std::move(work));
    }

    // With the mutex held, so that nothing is posted once the reader has gone.
    void post(std::function<void(Receiver&)> work) {
        executor->post([target = receiver, work = std::move(work)] {
            if (const auto alive = target.lock()) {
                work(*alive);
            }
        });
    }
};

namespace {

void readLinks(const std::shared_ptr<LinkReader::State>& state,
               const std::shared_ptr<const qm::DataProvider>& provider) {
    {
        std::unique_lock lock(state->mutex);
        // Abandoning also ends this wait, so a held reader destroyed before release() lets its
        // thread finish without opening the document.
        state->wake.wait(lock, [&] { return state->abandoned || !state->held; });
        if (state->abandoned) {
            return;
        }
    }
    QPDF pdf;
    bool opened = false;
    try {
        pdf.setSuppressWarnings(true);
        pdf.processInputSource(std::make_shared<qm::ProviderInputSource>(provider, "links"));
        opened = true;
    } catch (const std::exception&) {
        // No destinations and no links.
    }
    {
        const std::lock_guard lock(state->mutex);
        if (state->abandoned) {
            return;
        }
    }
    // A file that failed to open still yields a default-constructed builder, so the receiver is
    // told and later page requests are still answered, with null links.
    std::shared_ptr<const pdf::destination_builder> builder =
        opened ? std::make_shared<const pdf::destination_builder>(pdf)
               : std::make_shared<const pdf::destination_builder>();
    state->deliver([builder](LinkReader::Receiver& receiver) {
        if (receiver.destinationsRead) {
            receiver.destinationsRead(builder);
        }
    });
    // The annotation objects read so far, let go of by the document.
    pdf::destination_builder::released_annotations released;
    for (;;) {
        QPDFObjGen page;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->abandoned || !state->requests.empty(); });
            if (state->abandoned) {
                return;
            }
            // The page is taken under the lock but read outside it, so requestLinks() does not
            // block the main thread while a page is read.
            page = state->requests.front();
            state->requests.pop_front();
        }
        LinkReader::Links links;
        if (opened) {
            try {
                // A page object belongs to one QPDF, so only its object number and generation
                // cross threads and it is looked up again in this thread's document.
                if (auto read = builder->annotations_for_page(pdf.getObject(page), released,
                                                              state->stop.get_token())) {
                    links = std::make_shared<const std::vector<LinkAnnotation>>(std::move(*read));
                }
            } catch (const std::exception&) {
                // No links.
            }
        }
        state->deliver([page, links](LinkReader::Receiver& receiver) {
            if (receiver.linksRead) {
                receiver.linksRead(page, links);
            }
        });
    }
}

}  // namespace

LinkReader::LinkReader(std::shared_ptr<const qm::DataProvider> provider, Start start)
    : state_(std::make_shared<State>()), receiver_(std::make_shared<Receiver>()) {
    state_->receiver = receiver_;
    state_->held = start == Start::held;
    if (qm::startDetachedThread([state = state_, provider] { readLinks(state, provider); })) {
        state_->threaded = true;
    } else {
        // No thread to spare: the destinations are read here, the links by the caller.
        auto builder = std::make_shared<const pdf::destination_builder>(std::move(provider));
        // No lock is needed as no thread runs; this waits for attach() like the worker's results.
        // Start::held does not delay this path.
        state_->waiting.emplace_back([builder](Receiver& receiver) {
            if (receiver.destinationsRead) {
                receiver.destinationsRead(builder);
            }
        });
    }
}

LinkReader::~LinkReader() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->abandoned = true;
        // Ends a page's annotations part-way, which the abandoned flag alone would not do before
        // the worker's next check.
        state_->stop.request_stop();
        state_->requests.clear();
        state_->waiting.clear();
        // The thread may hold State for a while yet; it must not keep the executor alive with it.
        state_->executor.reset();
    }
    state_->wake.notify_all();
}

void LinkReader::attach(std::shared_ptr<qm::MainThreadExecutor> executor, Receiver receiver) {
    *receiver_ = std::move(receiver);
    const std::lock_guard lock(state_->mutex);
    state_->executor = std::move(executor);
    if (!state_->executor) {
        return;
    }
    // Posted under the lock, so a result the worker has just read cannot overtake the earlier
    // ones: destinations still come before links.
    for (auto& work : state_->waiting) {
        state_->post(std::move(work));
    }
    state_->waiting.clear();
}

void LinkReader::release() {
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->held) {
            return;
        }
        state_->held = false;
    }
    state_->wake.notify_all();
}

bool LinkReader::requestLinks(QPDFObjGen page) {
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->threaded || state_->abandoned) {
            return false;
        }
        state_->requests.push_back(page);
    }
    state_->wake.notify_one();
    return true;
}
