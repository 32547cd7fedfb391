// The view's side of rendering: page-image requests, their completion on the main thread, the
// visible range, cancellation and invalidation, and the announcement of the current page.
#include <QImage>

#include <utility>

#include "display/image_field_view.h"
#include "display/page_space.h"
#include "display/qm_pdf_document_wrapper.h"

// Sends one page to the wrapper and records the handle in m_rendering, which is what later
// entitles the image to be shown. A null layer still sends a request, but pageImageDidArrive then
// finds no layer and discards the result.
void ImageFieldView::requestPage(const pdf::pdf_page_info& page,
                                 const std::shared_ptr<PageLayer>& layer) {
    const auto wrapper = pdfWrapper();
    if (!wrapper) {
        return;
    }
    const auto index = static_cast<long long>(page.index);
    const qm::SizeD bounds = layer ? layer->bounds.standardized().size : qm::SizeD{};
    const qm::SizeD size =
        qm::layerPixelSize(bounds, layer ? layer->contentsScale : 0.0, magnification());

    std::shared_ptr<const std::vector<LinkAnnotation>> annotations;
    if (const auto delegate = _delegate.lock()) {
        // The index counts from 0 and pageAt from 1, so index 0 asks for page 1. Without a
        // delegate the annotations stay null.
        annotations = delegate->anntationsForPage(wrapper->pageAt(index + 1));
    }

    // The completion learns its own handle after the request returns.
    auto handleSlot = std::make_shared<std::weak_ptr<ActivePageHandler>>();
    // The completion holds the view weakly, so a pending request neither keeps the view alive nor
    // calls into one that is gone.
    const std::weak_ptr<ImageFieldView*> view = self_;
    // Copied into the completion so that it can post its task without touching the view, which may
    // no longer exist by then.
    const std::shared_ptr<qm::MainThreadExecutor> executor = executor_;
    auto handle =
        wrapper->requestImageAtPage(index, page.box, size, {}, annotations, kPageImagePriority,
                                    [view, executor, handleSlot, index](const QImage& image) {
                                        // The weak pointers are locked inside the posted task, not
                                        // before it, so the view is checked on the thread that
                                        // then uses it.
                                        executor->post([view, handleSlot, index, image] {
                                            const auto alive = view.lock();
                                            const auto handle = handleSlot->lock();
                                            if (alive && handle) {
                                                (*alive)->pageImageDidArrive(index, handle, image);
                                            }
                                        });
                                    });
    *handleSlot = handle;
    // The layer is stored weakly through the handle, so layers can be rebuilt while a request is
    // running; its image is then dropped on arrival.
    handle->layer = layer;

    // A request still pending for the page is superseded: its image could only land late.
    const auto previous = m_rendering.find(index);
    // Should the wrapper return the handle already stored, cancelling it would also cancel the
    // request just made.
    if (previous != m_rendering.end() && previous->second != handle) {
        previous->second->cancel();
    }
    m_rendering[index] = std::move(handle);
}

void ImageFieldView::requestLayerUpdateAction(bool first) {
    const std::shared_ptr<PageLayer> layer = first ? m_first_layer : m_second_layer;
    m_layout->apply_to_slot(first,
                            [&](const pdf::pdf_page_info& page) { requestPage(page, layer); });
}

// Needs a layout, as does requestLayerUpdateAction; updateLayer checks this before the refresh
// gets here.
void ImageFieldView::requestCurrentPageImage() {
    requestLayerUpdateAction(true);
    if (m_layout->has_second) {
        requestLayerUpdateAction(false);
    }
}

// Out-of-range pages are ignored. The sign is tested before the cast, since -1 would turn into a
// huge unsigned index.
void ImageFieldView::requestImageAt(long long page) {
    if (!m_layout || page < 0 || static_cast<std::size_t>(page) >= m_layout->pages.size()) {
        return;
    }
    const auto i = static_cast<std::size_t>(page);
    requestPage(m_layout->pages[i],
                i < m_continous_layers.size() ? m_continous_layers[i] : nullptr);
}

// Moves a page from pending to shown. A stale completion returns before anything changes, so the
// arrival callbacks stay registered for the next valid one. A null image or a vanished layer also
// ends the wait and runs the callbacks.
void ImageFieldView::pageImageDidArrive(long long page,
                                        const std::shared_ptr<ActivePageHandler>& handle,
                                        const QImage& image) {
    // Only the request still pending for the page may change anything: a cancelled,
    // superseded or invalidated request's image would land on a layer that now shows
    // something else.
    const auto pending = m_rendering.find(page);
    if (pending == m_rendering.end() || pending->second != handle) {
        return;
    }
    // Taken first: a callback may close the window and destroy the view.
    const std::vector<std::function<void()>> arrivalCallbacks =
        std::exchange(pageImageArrivalCallbacks_, {});
    const auto runArrivalCallbacks = [&arrivalCallbacks] {
        for (const auto& callback : arrivalCallbacks) {
            callback();
        }
    };
    const auto layer = handle->layer.lock();
    if (image.isNull() || !layer) {
        // Nothing to show: forget the request so that the next refresh asks again.
        m_rendering.erase(pending);
        runArrivalCallbacks();
        return;
    }
    layer->contents = image;
    attachSelection(page, layer);
    // Replaces the handle of an earlier image of the same page. Once recorded here, the page
    // counts as covered and ordinary refreshes skip it.
    m_showing[page] = handle;
    m_rendering.erase(pending);
    update();
    shownPagesDidChange();
    // Must stay last: a callback may destroy the view, so no member may be used afterwards. The
    // loop itself reads only the local list.
    runArrivalCallbacks();
}

void ImageFieldView::shownPagesDidChange() {
    if (shownPagesHandler_) {
        shownPagesHandler_();
    }
}

// Pages in the visible range keep their requests, so the result depends on m_visible_range being
// up to date. With pages 2 to 4 visible and requests for 1, 3 and 6, those for 1 and 6 are
// cancelled.
void ImageFieldView::cancelAllPendingRequest() {
    for (auto it = m_rendering.begin(); it != m_rendering.end();) {
        const auto page = static_cast<std::size_t>(it->first);
        if (it->first >= 0 && m_visible_range.contains(page)) {
            ++it;
            continue;
        }
        it->second->cancel();
        it = m_rendering.erase(it);
    }
}

// Blanks the slot layers but leaves m_showing alone, so isCoveredOn still reports those pages as
// covered. A caller that wants them drawn again must also drop the entries or force the update.
void ImageFieldView::clearPageLayer() {
    if (m_first_layer) {
        m_first_layer->contents = QImage();
    }
    if (m_second_layer) {
        m_second_layer->contents = QImage();
    }
    removeAllSelectionLayers();
}

// Call updateVisibleRange first, since the range decides what is kept. Pages that scrolled out
// lose their image, selection layer and entry, and updateContiousLayer requests them again when
// they return.
void ImageFieldView::invalidateInvisiblePageIfNeed() {
    cancelAllPendingRequest();
    for (auto it = m_showing.begin(); it != m_showing.end();) {
        if (it->first >= 0 && m_visible_range.contains(static_cast<std::size_t>(it->first))) {
            ++it;
            continue;
        }
        if (const auto layer = it->second->layer.lock()) {
            layer->contents = QImage();
        }
        removeSelectionLayer(it->first);
        it = m_showing.erase(it);
    }
}

// Shown images go regardless of the range, but pending requests for visible pages go on and their
// images are still accepted.
void ImageFieldView::invalidateCurrentContent() {
    cancelAllPendingRequest();
    for (const auto& [page, handle] : m_showing) {
        if (const auto layer = handle->layer.lock()) {
            layer->contents = QImage();
        }
    }
    m_showing.clear();
    removeAllSelectionLayers();
}

// Unlike cancelAllPendingRequest, this cancels visible pages too, since their layers are going
// away. Completions already posted find no entry in m_rendering and are ignored. A setup method
// must run before anything can be shown again.
void ImageFieldView::invalidateAllLayers() {
    for (const auto& [page, handle] : m_rendering) {
        handle->cancel();
    }
    m_rendering.clear();
    m_showing.clear();
    removeAllSelectionLayers();
    m_sublayers.clear();
    m_first_layer.reset();
    m_second_layer.reset();
    m_continous_layers.clear();
    m_layer_reach = 0;
}

// Without a layout or host the range is reset, so a stale one cannot keep old pages' requests and
// images alive.
void ImageFieldView::updateVisibleRange() {
    if (!m_layout || !host_) {
        m_visible_range = {};
        return;
    }
    m_visible_range = visiblePageRange(*m_layout, host_->visibleRect());
}

void ImageFieldView::updateCurrentPage(long long page) {
    if (page == _currentPage) {
        return;
    }
    // Stored before the post, so an observer that asks the view for its current page gets the new
    // one.
    _currentPage = page;
    center_->post(kImageFieldViewCurrentPageDidChange, this, {{"page", page}});
}
