// Reads a document's destinations (page numbers, named destinations, outline) and, on request,
// the links of its pages on a thread of its own, in that thread's own document over the same
// bytes. What it reads reaches the main thread as plain data through an executor.
#pragma once

#include <qpdf/QPDFObjGen.hh>

#include <functional>
#include <memory>
#include <vector>

#include "application/outline/destination_builder.h"
#include "display/link_annotation.h"
#include "platform/data_provider.h"
#include "platform/main_thread.h"

class LinkReader {
  public:
    using Links = std::shared_ptr<const std::vector<LinkAnnotation>>;
    // Called on the main thread, through the executor given to attach().
    struct Receiver {
        std::function<void(std::shared_ptr<const pdf::destination_builder>)> destinationsRead;
        // Null links: the page has no "Annots" array, or it could not be read.
        std::function<void(QPDFObjGen page, Links links)> linksRead;
    };

    enum class Start {
        // The destinations are read at once.
        now,
        // Nothing is read before release(), so as not to slow what is shown first; requests
        // made meanwhile wait for it.
        held,
    };
    explicit LinkReader(std::shared_ptr<const qm::DataProvider> provider, Start start = Start::now);
    // Abandons the thread without waiting for it: it stops at its next step and nothing more
    // reaches the receiver.
    ~LinkReader();
    LinkReader(const LinkReader&) = delete;
    LinkReader& operator=(const LinkReader&) = delete;

    // Main thread. What was read before arrives now, the rest as it is read.
    void attach(std::shared_ptr<qm::MainThreadExecutor> executor, Receiver receiver);
    // Lets a reader made held start; nothing once it has. Main thread.
    void release();
    // Queues the reading of the links of the page whose object is `page`. False when there is
    // no thread to read them: the caller reads them itself.
    bool requestLinks(QPDFObjGen page);

    struct State;

  private:
    std::shared_ptr<State> state_;
    std::shared_ptr<Receiver> receiver_;
};
