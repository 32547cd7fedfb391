// The page layers of the view: made per layout mode, placed from the layout model, and the
// refresh that decides which page images to request.
#include <algorithm>
#include <cmath>

#include "display/image_field_view.h"
#include "display/layer_band.h"
#include "display/qm_pdf_document_wrapper.h"
#include "platform/screen_info.h"

namespace {

// Bounds stay at their default here, and layoutPageLayers fills them in later. The contents scale
// matters beyond drawing: requestPage multiplies it into the request by passing it to
// layerPixelSize with the bounds and the magnification.
std::shared_ptr<PageLayer> makePageLayer(double contentsScale) {
    auto layer = std::make_shared<PageLayer>();
    layer->backgroundColor = Qt::white;
    layer->contentsScale = contentsScale;
    return layer;
}

}  // namespace

// Null and repeated layers are ignored, so layoutPageLayers may call this on every pass without
// listing a layer twice.
void ImageFieldView::addSublayer(const std::shared_ptr<PageLayer>& layer) {
    if (layer && !hasSuperlayer(layer)) {
        m_sublayers.push_back(layer);
    }
}

// Matches by pointer and does nothing for a layer that is not listed. The layer itself lives on as
// long as a member such as m_second_layer holds it, so it can be added again later.
void ImageFieldView::removeFromSuperlayer(const std::shared_ptr<PageLayer>& layer) {
    std::erase(m_sublayers, layer);
}

bool ImageFieldView::hasSuperlayer(const std::shared_ptr<PageLayer>& layer) const {
    return std::find(m_sublayers.begin(), m_sublayers.end(), layer) != m_sublayers.end();
}

void ImageFieldView::adjustFrameSizeToFieldSize() {
    frameSize_ = m_layout ? m_layout->field_size : qm::SizeD{};
    if (host_) {
        host_->setDocumentSize(frameSize_);
    }
}

// Both slot layers are made even if the spread has one page, because layoutPageLayers returns
// early when either is null. Layers from an earlier setup are not taken out of m_sublayers here;
// invalidateAllLayers does that.
void ImageFieldView::setupPageLayers() {
    const double scale = qm::mainScreenBackingScaleFactor();
    m_first_layer = makePageLayer(scale);
    m_second_layer = makePageLayer(scale);
    m_first_layer->opaque = true;
    m_second_layer->opaque = true;
    // The second joins when a spread has a second page.
    addSublayer(m_first_layer);
}

// Needs a layout: m_layout is dereferenced without a check. The result has one layer per page in
// page order, which the index lookups in shownPagesInBand and requestImageAt rely on.
void ImageFieldView::setupContinousLayers() {
    const double scale = qm::mainScreenBackingScaleFactor();
    const std::size_t count = m_layout->pages.size();
    // One block holds every page's layer; each layer's pointer shares the block's lifetime.
    const auto block = std::make_shared<std::vector<PageLayer>>(count);
    m_continous_layers.clear();
    m_continous_layers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        PageLayer& layer = (*block)[i];
        layer.backgroundColor = Qt::white;
        layer.contentsScale = scale;
        // Bounds are set only here; layoutContinousLayers refreshes position and transform alone.
        // A layout with other page sizes therefore needs the layers to be set up again.
        layer.bounds = pdf::bounds_at_scale(m_layout->pages[i], 1.0);
        // The pointer addresses one element but counts references on the whole block, so the
        // vector must not be resized once these pointers exist.
        m_continous_layers.emplace_back(block, &layer);
    }
}

void ImageFieldView::layoutPageLayers() {
    if (!m_layout || !m_first_layer || !m_second_layer) {
        return;
    }
    m_layout->apply_to_slot(true, [&](const pdf::pdf_page_info& page) {
        m_first_layer->bounds = pdf::bounds_at_scale(page, 1.0);
        m_first_layer->position = page.center;
        m_first_layer->transform = pdf::rotation_transform(page);
    });
    // When a two-page spread gives way to a single page, the second layer would otherwise stay in
    // m_sublayers and pageLayersInBand would still return it.
    if (!m_layout->has_second) {
        removeFromSuperlayer(m_second_layer);
        return;
    }
    m_layout->apply_to_slot(false, [&](const pdf::pdf_page_info& page) {
        m_second_layer->bounds = pdf::bounds_at_scale(page, 1.0);
        m_second_layer->position = page.center;
        m_second_layer->transform = pdf::rotation_transform(page);
    });
    addSublayer(m_second_layer);
}

// Besides placing the layers, this derives m_layer_reach, half the height of the tallest displayed
// page. Displayed heights of 600 and 800 give a reach of 400, so layersNearBand can search by
// centre and still find a page whose edge alone enters the band. Run it after each layout change,
// or the reach goes stale.
void ImageFieldView::layoutContinousLayers() {
    if (!m_layout) {
        return;
    }
    const std::size_t count = std::min(m_layout->pages.size(), m_continous_layers.size());
    double reach = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const pdf::pdf_page_info& page = m_layout->pages[i];
        m_continous_layers[i]->position = page.center;
        m_continous_layers[i]->transform = pdf::rotation_transform(page);
        // A layer shows its page's displayed size about its position.
        const double half = pdf::displayed_size(page).height / 2;
        // An infinite height would make the reach infinite, and each band would then match the
        // whole document.
        if (std::isfinite(half)) {
            reach = std::max(reach, half);
        }
    }
    m_layer_reach = reach;
}

std::vector<std::shared_ptr<PageLayer>> ImageFieldView::pageLayersInBand(double top,
                                                                         double bottom) const {
    // An empty list of continuous layers stands for page-by-page mode, where the band is ignored.
    if (m_continous_layers.empty()) {
        // Page by page: at most the two layers of the spread.
        return m_sublayers;
    }
    const PageRange near = qm::layersNearBand(m_continous_layers, m_layer_reach, top, bottom);
    const auto first = m_continous_layers.begin() + static_cast<std::ptrdiff_t>(near.location);
    return {first, first + static_cast<std::ptrdiff_t>(near.length)};
}

std::vector<ImageFieldView::ShownPage> ImageFieldView::shownPagesInBand(double top,
                                                                        double bottom) const {
    std::vector<ShownPage> shown;
    if (m_continous_layers.empty()) {
        for (const auto& layer : m_sublayers) {
            for (const auto& [page, handle] : m_showing) {
                // Slot layers are reused from page to page, so a layer does not tell its page. The
                // page is found through the handle that last drew on the layer.
                if (handle->layer.lock() == layer) {
                    shown.push_back({page, layer, handle});
                }
            }
        }
        return shown;
    }
    // The layer of page i is at position i.
    const PageRange near = qm::layersNearBand(m_continous_layers, m_layer_reach, top, bottom);
    for (std::size_t i = near.location; i < near.location + near.length; ++i) {
        const auto page = static_cast<long long>(i);
        const auto entry = m_showing.find(page);
        // The pointer comparison leaves out entries whose image went to a layer since replaced.
        if (entry != m_showing.end() && entry->second->layer.lock() == m_continous_layers[i]) {
            shown.push_back({page, m_continous_layers[i], entry->second});
        }
    }
    return shown;
}

// Returning early leaves _needsForceUpdate set, so a forced refresh asked for before the document
// or layout exists is carried out by a later call.
void ImageFieldView::updateLayer() {
    if (!pdfWrapper() || !m_layout) {
        return;
    }
    if (_layoutMode != ImageFieldLayoutModePaged) {
        updateContiousLayer();
    } else {
        updatePageLayer();
    }
}

// A pending request counts as covered just like a shown image, which keeps repeated refreshes from
// asking for the same page again.
bool ImageFieldView::isCoveredOn(long long page, const PageLayer* layer) const {
    for (const auto* book : {&m_rendering, &m_showing}) {
        const auto entry = book->find(page);
        if (entry != book->end() && entry->second->layer.lock().get() == layer) {
            return true;
        }
    }
    return false;
}

void ImageFieldView::updatePageLayer() {
    // A current page outside the document (set through the plain setter) shows nothing.
    if (!m_first_layer || _currentPage < 0 ||
        static_cast<std::size_t>(_currentPage) >= m_layout->pages.size()) {
        return;
    }
    if (!_needsForceUpdate) {
        // A page counts only on the layer of its slot: after a change of spread a page may
        // have moved from one slot to the other.
        if (isCoveredOn(_currentPage, m_first_layer.get())) {
            return;
        }
        if (m_layout->has_second && isCoveredOn(_currentPage + 1, m_second_layer.get())) {
            return;
        }
    }
    // Layout must come before the request: requestPage computes the pixel size from the layer's
    // bounds, which would otherwise still be those of the previous spread.
    layoutPageLayers();
    requestCurrentPageImage();
    _needsForceUpdate = false;
}

void ImageFieldView::updateContiousLayer() {
    const bool force = _needsForceUpdate;
    // This drops only the requests outside the visible range. Those inside it are replaced one by
    // one when requestPage stores the new handle.
    if (force) {
        cancelAllPendingRequest();
    }
    // The range may reach past the layers, so its end is clamped: location 3 and length 4 with 5
    // layers gives pages 3 and 4.
    const std::size_t end =
        std::min(m_visible_range.location + m_visible_range.length, m_continous_layers.size());
    for (std::size_t i = m_visible_range.location; i < end; ++i) {
        const auto page = static_cast<long long>(i);
        // Without force, a page is requested only if it is neither pending nor shown, so scrolling
        // asks just for pages that newly came into view.
        if (force || (!m_rendering.contains(page) && !m_showing.contains(page))) {
            requestImageAt(page);
        }
    }
    _needsForceUpdate = false;
}
