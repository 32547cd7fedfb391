// The requester's handle on one page-image request. Used on the main thread.
#pragma once

#include <memory>
#include <vector>

#include "display/link_annotation.h"

class PDFDrawingOperation;
class PageLayer;

struct ActivePageHandler {
    // The layer that is to show the image; the requester sets it after the request returns.
    std::weak_ptr<PageLayer> layer;
    // The request's drawing operation, held weakly: once it has finished and left the queue the
    // entry reads null, so cancelling through a finished handle does nothing.
    std::vector<std::weak_ptr<PDFDrawingOperation>> renderingOperations;
    // The page's links from the request; null when the requester had none.
    std::shared_ptr<const std::vector<LinkAnnotation>> annots;

    // Cancels every operation still alive.
    void cancel() const;
};
