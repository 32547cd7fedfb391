/*
 * Holds the settings, layout and highlights of a page view and turns them into placed, scrolled
 * and painted page layers. Setters change state and set bits in m_reflection; reflect() then
 * rebuilds or lays out the layers, updates the highlights and clears the bits. A layout pass sizes
 * the frame, places the layers, fits the zoom and scrolls through the host, which may be absent.
 * Painting first lets updateLayer() request missing images, then draws the layers that meet the
 * exposed area.
 */
#include "display/image_field_view.h"

#include "display/page_navigation.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include "display/qm_pdf_document_wrapper.h"

namespace {

std::shared_ptr<qm::MainThreadExecutor> defaultExecutor() {
    // The application object outlives every view, so work posted by a late completion always
    // has a context; the work itself checks that the view still exists.
    return std::make_shared<qm::QtMainThreadExecutor>(QCoreApplication::instance());
}

}  // namespace

ImageFieldView::ImageFieldView(QWidget* parent, std::shared_ptr<qm::MainThreadExecutor> executor,
                               qm::NotificationCenter* center)
    : QWidget(parent),
      executor_(executor ? std::move(executor) : defaultExecutor()),
      center_(center ? center : &qm::NotificationCenter::defaultCenter()),
      self_(std::make_shared<ImageFieldView*>(this)) {
    // The view's own layer is not opaque: only the pages paint.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

ImageFieldView::~ImageFieldView() {
    // Requests still under way are cancelled here, as their results have no view left to go to.
    for (const auto& [page, handle] : m_rendering) {
        handle->cancel();
    }
}

// Layout settings held in the layout model.

int ImageFieldView::pageDirection() const {
    // The document is held weakly and can go while the layout remains, so this and the next three
    // getters check both and otherwise give a neutral default.
    return pdfWrapper() && m_layout ? m_layout->direction : 0;
}

bool ImageFieldView::twoPage() const {
    return pdfWrapper() && m_layout ? m_layout->two_page : false;
}

bool ImageFieldView::hasCover() const {
    return pdfWrapper() && m_layout ? m_layout->has_cover : false;
}

double ImageFieldView::gap() const {
    return pdfWrapper() && m_layout ? m_layout->gap : 0.0;
}

void ImageFieldView::setFitToWindow(bool on) {
    if (_fitToWindow == on) {
        return;
    }
    _fitToWindow = on;
    // Geometry is enough here, since the layout pass is where fitting happens; the setting works
    // without a document, unlike those kept in the layout.
    m_reflection |= kReflectGeometry;
}

void ImageFieldView::setLayoutMode(int mode) {
    if (_layoutMode == mode) {
        return;
    }
    _layoutMode = mode;
    m_reflection |= kReflectLayoutMode;
}

void ImageFieldView::setPageDirection(int direction) {
    if (!pdfWrapper() || !m_layout || m_layout->direction == direction) {
        return;
    }
    m_layout->direction = direction;
    m_reflection |= kReflectGeometry | kReflectContent;
}

void ImageFieldView::setTwoPage(bool on) {
    if (!pdfWrapper() || !m_layout || m_layout->two_page == on) {
        return;
    }
    m_layout->two_page = on;
    m_reflection |= kReflectGeometry | kReflectContent;
    // Runs after two_page is stored, because spreadStart() reads it. Turning pairs on with page 3
    // current and no cover moves to page 2; turning them off keeps the page.
    updateCurrentPage(on ? spreadStart(_currentPage) : _currentPage);
}

void ImageFieldView::setHasCover(bool on) {
    if (!pdfWrapper() || !m_layout || m_layout->has_cover == on) {
        return;
    }
    m_layout->has_cover = on;
    // The current page is not realigned here; in page-by-page mode the next layout pass moves it
    // to the start of its new spread.
    m_reflection |= kReflectGeometry | kReflectContent;
}

void ImageFieldView::setGap(double gap) {
    if (!pdfWrapper() || !m_layout || m_layout->gap == gap) {
        return;
    }
    m_layout->gap = gap;
    m_reflection |= kReflectGeometry;
}

// Gives the 0-based page that opens the spread holding `page`. Without a cover the pairs are 0-1
// and 2-3, so 3 gives 2. With a cover page 0 stands alone and the pairs are 1-2 and 3-4, so 4
// gives 3. A page that already starts a spread is returned unchanged, so applying this twice is
// harmless.
long long ImageFieldView::spreadStart(long long page) const {
    if (!m_layout || !m_layout->two_page) {
        return page;
    }
    const bool even = page % 2 == 0;
    if ((m_layout->has_cover && even && page != 0) || (!m_layout->has_cover && !even)) {
        return page - 1;
    }
    return page;
}

bool ImageFieldView::isFirstPage() const {
    if (!pdfWrapper() || !m_layout) {
        return false;
    }
    // Compares the spread and not the page, so page 1 also counts as first when it is paired with
    // page 0.
    return spreadStart(_currentPage) == 0;
}

bool ImageFieldView::isLastPage() const {
    // A negative page must be turned away before the cast, which would make it a huge index.
    if (!pdfWrapper() || !m_layout || _currentPage < 0) {
        return false;
    }
    return m_layout->is_last_page(static_cast<std::size_t>(_currentPage));
}

unsigned long long ImageFieldView::secondPDFPage() const {
    if (!m_layout || !m_layout->has_second) {
        return 0;
    }
    // Takes _currentPage as the 0-based start of the spread: one step to the partner and one to
    // 1-based numbering, so a spread starting at 2 gives 4.
    return static_cast<unsigned long long>(_currentPage + 2);
}

std::map<long long, int> ImageFieldView::pageRotations() const {
    std::map<long long, int> rotations;
    if (!m_layout) {
        return rotations;
    }
    for (const pdf::pdf_page_info& page : m_layout->pages) {
        // Rotation counts quarter turns and is reduced to one full circle: 5 becomes 1, hence 90
        // degrees. The key is the 0-based index plus one.
        rotations[static_cast<long long>(page.index) + 1] = (page.rotation & 3) * 90;
    }
    return rotations;
}

// Loading.

void ImageFieldView::loadDocument(const std::shared_ptr<QMPDFDocumentWrapper>& wrapper) {
    // Must be stored before the setters below, since those kept in the layout do nothing unless
    // the document can be reached.
    _pdfWrapper = wrapper;
    if (!wrapper) {
        m_layout.reset();
        return;
    }
    m_layout = std::make_unique<pdf::pdf_field_layout>(*wrapper->pageTable(), pdf::page_box::crop);
    // Defaults come first and the document's own wishes after them, so nothing set for the
    // previous document, such as fit-to-window or the layout mode, carries over.
    setHasCover(false);
    setTwoPage(false);
    setFitToWindow(false);
    setPageDirection(ImageFieldPageDirectionLeftToRight);
    setLayoutMode(ImageFieldLayoutModePaged);
    if (const qm::PdfDocument* document = wrapper->document()) {
        loadCatalogFacts(document->catalogFacts());
    }
    // Marked by hand because setLayoutMode() marks nothing when the mode is unchanged, yet a new
    // document needs new layers in either case.
    m_reflection |= kReflectLayoutMode;
    reflect();
}

// Applies only what the catalog states: an absent fit flag or an unlisted layout name leaves the
// defaults from loadDocument() standing. The "Column" names select continuous mode and the "Right"
// names add a cover, so that odd-numbered pages fall on the right.
void ImageFieldView::loadCatalogFacts(const qm::CatalogFacts& facts) {
    if (facts.rightToLeft) {
        setPageDirection(ImageFieldPageDirectionRightToLeft);
    }
    if (facts.fitWindow) {
        setFitToWindow(*facts.fitWindow);
    }
    const std::string& name = facts.pageLayout;
    if (name == "/OneColumn") {
        setLayoutMode(ImageFieldLayoutModeContinuous);
    } else if (name == "/TwoColumnLeft") {
        setLayoutMode(ImageFieldLayoutModeContinuous);
        setTwoPage(true);
    } else if (name == "/TwoColumnRight") {
        setLayoutMode(ImageFieldLayoutModeContinuous);
        setTwoPage(true);
        setHasCover(true);
    } else if (name == "/TwoPageLeft") {
        setTwoPage(true);
    } else if (name == "/TwoPageRight") {
        setTwoPage(true);
        setHasCover(true);
    }
}

// Reflection.

void ImageFieldView::reflect() {
    // A reflect() can be entered again from within its own layout pass, for example through the
    // handler. Only the outermost call lowers the flag and reports the shown pages, so
    // isReflecting() stays true for the whole pass.
    const bool outer = !reflecting_;
    reflecting_ = true;
    // A change of layout mode includes the other layout work: it drops all layers, builds new ones
    // and lays them out. Otherwise the content bit counts only beside the geometry bit.
    if (m_reflection & kReflectLayoutMode) {
        reflectChangeLayer();
    } else if (m_reflection & kReflectGeometry) {
        reflectLayout();
        if (m_reflection & kReflectContent) {
            invalidateCurrentContent();
        }
    }
    if (m_reflection & kReflectSelection) {
        reflectSelection();
    }
    // Clears bits set during the pass too, so a setting changed from the layout pass handler is
    // not kept pending for later.
    m_reflection = 0;
    if (outer) {
        reflecting_ = false;
        shownPagesDidChange();
    }
    update();
}

void ImageFieldView::reflectChangeLayer() {
    invalidateAllLayers();
    if (!m_layout) {
        return;
    }
    if (_layoutMode != ImageFieldLayoutModePaged) {
        setupContinousLayers();
    } else {
        setupPageLayers();
    }
    reflectLayout();
}

void ImageFieldView::reflectLayout() {
    if (!m_layout) {
        return;
    }
    // The order matters: the frame takes its new size before fitting and scrolling, and the
    // visible range is worked out last, once both have moved the visible area.
    if (_layoutMode != ImageFieldLayoutModePaged) {
        m_layout->layout_continuous();
        adjustFrameSizeToFieldSize();
        layoutContinousLayers();
        syncScrollerAndFit();
        centeringToPage(_currentPage);
        updateVisibleRange();
        return;
    }
    // The page is snapped to its spread start before the layout receives it, so that the layout,
    // the visible range and secondPDFPage() agree on the same start.
    updateCurrentPage(spreadStart(_currentPage));
    m_layout->set_current_page(static_cast<std::size_t>(std::max(0LL, _currentPage)));
    m_layout->layout_spread();
    adjustFrameSizeToFieldSize();
    layoutPageLayers();
    // In page-by-page mode the shown spread is what counts as visible.
    m_visible_range = {static_cast<std::size_t>(std::max(0LL, _currentPage)),
                       m_layout->pages.empty() ? 0u : (m_layout->has_second ? 2u : 1u)};
    syncScrollerAndFit();
    if (host_) {
        host_->scrollToPoint({0, 0});
    }
}

void ImageFieldView::centeringToPage(long long page) {
    if (!host_ || !m_layout || page < 0 ||
        static_cast<std::size_t>(page) >= m_layout->pages.size()) {
        return;
    }
    const qm::RectD frame =
        pdf::frame_at_scale(m_layout->pages[static_cast<std::size_t>(page)], 1.0);
    // Covers the partner of the first page as well. With left edges at 320 and 20 and a margin of
    // 10, the scroll goes to x 10 and y 0; the smaller edge is needed because the partner may lie
    // further left.
    if (_layoutMode != ImageFieldLayoutModePaged &&
        m_layout->spread_start(static_cast<std::size_t>(page)) == 0) {
        // The first page or row is shown with the margin above it and beside it, as the
        // field starts.
        double left = pdf::frame_at_scale(m_layout->pages[0], 1.0).minX();
        if (m_layout->has_partner(0)) {
            left = std::min(left, pdf::frame_at_scale(m_layout->pages[1], 1.0).minX());
        }
        host_->scrollToPoint({std::max(0.0, left - m_layout->margin), 0});
        return;
    }
    host_->scrollToPoint({frame.minX(), frame.minY()});
}

void ImageFieldView::syncScrollerAndFit() {
    // An installed handler takes over both the scrollers and the fitting, so the view fits by
    // itself only when there is none.
    if (layoutPassHandler_) {
        layoutPassHandler_();
    } else if (_fitToWindow) {
        magnifyToFit();
    }
}

void ImageFieldView::turnPage(bool left) {
    if (!m_layout || !pdfWrapper()) {
        return;
    }
    // Returns false when nothing was turned, and then no layout pass is run.
    if (!qm::turnCurrentPage(*m_layout, _currentPage, left,
                             _layoutMode == ImageFieldLayoutModePaged)) {
        return;
    }
    m_reflection |= kReflectGeometry;
    reflect();
}

void ImageFieldView::magnifyToFit() {
    if (!host_ || !m_layout) {
        return;
    }
    const qm::SizeD field = m_layout->field_size;
    qm::RectD target{0, 0, field.width, field.height};
    if (_layoutMode != ImageFieldLayoutModePaged && !m_layout->pages.empty()) {
        // Continuous: the current page fits.
        const std::size_t page = static_cast<std::size_t>(std::clamp<long long>(
            _currentPage, 0, static_cast<long long>(m_layout->pages.size()) - 1));
        target = pdf::frame_at_scale(m_layout->pages[page], 1.0);
    }
    host_->magnifyToFitRect(target);
}

// Selection.

std::shared_ptr<SelectionLayer> ImageFieldView::makeSelectionLayerForLayer(
    const PageLayer* layer) const {
    auto selection = std::make_shared<SelectionLayer>();
    selection->frame = layer ? layer->bounds : qm::RectD{};
    selection->fillColor = SelectionLayer::defaultFillColor();
    // Highlight paths are in box space with y up, so the layer's geometry is flipped.
    selection->geometryFlipped = true;
    return selection;
}

void ImageFieldView::setSelectionPath(std::optional<QPainterPath> path, long long page) {
    if (path) {
        m_selection[page] = std::move(*path);
    } else {
        m_selection.erase(page);
    }
    // The path is kept by page whether or not the page is shown; its layer is created or removed
    // in reflectSelection().
    m_reflection |= kReflectSelection;
}

void ImageFieldView::clearAllSelection() {
    m_selection.clear();
    removeAllSelectionLayers();
    update();
}

void ImageFieldView::attachSelection(long long page, const std::shared_ptr<PageLayer>& layer) {
    const auto path = m_selection.find(page);
    if (path == m_selection.end() || !layer) {
        return;
    }
    auto entry = m_selection_layer.find(page);
    // An entry hanging on another layer, or on one already destroyed, is dropped and made anew,
    // since a page can be given a different layer after the layers are rebuilt.
    if (entry != m_selection_layer.end() && entry->second.superlayer.lock() != layer) {
        removeSelectionLayer(page);
        entry = m_selection_layer.end();
    }
    if (entry == m_selection_layer.end()) {
        auto selection = makeSelectionLayerForLayer(layer.get());
        layer->addSublayer(selection);
        entry = m_selection_layer.emplace(page, SelectionEntry{selection, layer}).first;
    }
    // Refreshed for an existing layer too, because the page's bounds or the path may have changed
    // since it was attached.
    entry->second.layer->frame = layer->bounds;
    entry->second.layer->path = path->second;
}

void ImageFieldView::removeSelectionLayer(long long page) {
    const auto entry = m_selection_layer.find(page);
    if (entry == m_selection_layer.end()) {
        return;
    }
    if (const auto superlayer = entry->second.superlayer.lock()) {
        superlayer->removeSublayer(entry->second.layer.get());
    }
    m_selection_layer.erase(entry);
}

void ImageFieldView::removeAllSelectionLayers() {
    // Each removal erases its map entry, so the loop takes the first one again instead of keeping
    // an iterator. The page number is passed by value and survives the erasure.
    while (!m_selection_layer.empty()) {
        removeSelectionLayer(m_selection_layer.begin()->first);
    }
}

void ImageFieldView::reflectSelection() {
    // Only shown pages are visited, and attachSelection() ignores one whose layer has gone.
    for (const auto& [page, handle] : m_showing) {
        if (m_selection.contains(page)) {
            attachSelection(page, handle->layer.lock());
        } else {
            removeSelectionLayer(page);
        }
    }
}

std::shared_ptr<SelectionLayer> ImageFieldView::selectionLayerAt(long long page) const {
    const auto entry = m_selection_layer.find(page);
    return entry == m_selection_layer.end() ? nullptr : entry->second.layer;
}

void ImageFieldView::moveToPage(long long page) {
    clearPageLayer();
    // The spread start at once, so a page change is announced once.
    updateCurrentPage(spreadStart(page));
    // Makes the next refresh ask for images anew after the old ones were cleared.
    _needsForceUpdate = true;
    m_reflection |= kReflectGeometry | kReflectContent;
    reflect();
}

// Painting.

void ImageFieldView::paintEvent(QPaintEvent* event) {
    // Runs before the transform is checked, so missing images are requested even when nothing can
    // be drawn.
    updateLayer();
    const QTransform toWidget = host_ ? host_->viewToWidget() : QTransform();
    bool invertible = false;
    const QTransform toView = toWidget.inverted(&invertible);
    // A transform that cannot be inverted, such as one with zero scale, gives no way to find the
    // exposed area in view space.
    if (!invertible) {
        return;
    }
    // Only the layers that meet the exposed part of the view.
    const QRectF exposed = toView.mapRect(QRectF(event->rect()));
    const qm::RectD area(exposed.x(), exposed.y(), exposed.width(), exposed.height());
    QPainter painter(this);
    // The band narrows the layers by height only; the intersection test then drops those beside
    // the exposed area, such as the other page of a pair.
    for (const auto& layer : pageLayersInBand(area.minY(), area.maxY())) {
        if (qm::layerFrameInView(layer->geometry()).intersects(area)) {
            layer->paint(painter, toWidget);
        }
    }
}

void ImageFieldView::visibleRectDidChange() {
    // An animated magnification refreshes once, at its end.
    if (_layoutMode != ImageFieldLayoutModePaged && m_layout && !_magnifing) {
        updateVisibleRange();
        invalidateInvisiblePageIfNeed();
    }
    update();
    // The pages under a pointer held still have moved.
    shownPagesDidChange();
}

void ImageFieldView::magnificationDidEnd() {
    // Set before the visible area is handled, so that the refresh it leads to replaces images
    // drawn for the old size.
    _needsForceUpdate = true;
    visibleRectDidChange();
}

double ImageFieldView::magnification() const {
    return host_ ? host_->magnification() : 0.0;
}
