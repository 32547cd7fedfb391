// The page view of a document window: shows the pages of one document, page by page or
// continuously, as page layers whose contents are images from the document's rendering queue.
// Settings only mark pending changes; one reflect() applies them.
#pragma once

#include <QPainterPath>
#include <QWidget>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "display/active_page_handler.h"
#include "display/image_field_view_delegate.h"
#include "display/image_field_view_host.h"
#include "display/page_layer.h"
#include "display/pdf_field_layout.h"
#include "display/visible_page_range.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"

class QMPDFDocumentWrapper;
namespace qm {
struct CatalogFacts;
}  // namespace qm

enum ImageFieldLayoutMode : int {
    ImageFieldLayoutModePaged = 0,
    ImageFieldLayoutModeContinuous = 1,
};

enum ImageFieldPageDirection : int {
    ImageFieldPageDirectionLeftToRight = 0,
    ImageFieldPageDirectionRightToLeft = 1,
};

inline constexpr const char* kImageFieldViewCurrentPageDidChange =
    "ImageFieldViewCurrentPageDidChange";

class ImageFieldView : public QWidget {
  public:
    // Pending-change bits of reflect().
    enum Reflection : unsigned {
        kReflectLayoutMode = 1,
        kReflectGeometry = 2,
        kReflectContent = 4,
        kReflectSelection = 8,
    };
    static constexpr int kPageImagePriority = 8;

    // Without an executor, completions reach the main thread through the Qt event loop;
    // without a centre, notifications go to the default one.
    explicit ImageFieldView(QWidget* parent = nullptr,
                            std::shared_ptr<qm::MainThreadExecutor> executor = nullptr,
                            qm::NotificationCenter* center = nullptr);
    ~ImageFieldView() override;

    // The scroll view around the view; none means magnification 0 and an empty visible area.
    void setHost(ImageFieldViewHost* host) { host_ = host; }
    ImageFieldViewHost* host() const { return host_; }

    void loadDocument(const std::shared_ptr<QMPDFDocumentWrapper>& wrapper);
    std::shared_ptr<QMPDFDocumentWrapper> pdfWrapper() const { return _pdfWrapper.lock(); }
    void setPdfWrapper(std::weak_ptr<QMPDFDocumentWrapper> wrapper) {
        _pdfWrapper = std::move(wrapper);
    }
    std::shared_ptr<ImageFieldViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<ImageFieldViewDelegate> delegate) {
        _delegate = std::move(delegate);
    }

    // Settings: each marks what it changes; nothing happens before reflect().
    long long currentPage() const { return _currentPage; }
    // Plain setter; posts nothing.
    void setCurrentPage(long long page) { _currentPage = page; }
    bool magnifing() const { return _magnifing; }
    void setMagnifing(bool on) { _magnifing = on; }
    bool needsForceUpdate() const { return _needsForceUpdate; }
    void setNeedsForceUpdate(bool on) { _needsForceUpdate = on; }
    bool fitToWindow() const { return _fitToWindow; }
    void setFitToWindow(bool on);
    int layoutMode() const { return _layoutMode; }
    void setLayoutMode(int mode);
    int pageDirection() const;
    void setPageDirection(int direction);
    bool twoPage() const;
    void setTwoPage(bool on);
    bool hasCover() const;
    void setHasCover(bool on);
    double gap() const;
    void setGap(double gap);
    bool isFirstPage() const;
    bool isLastPage() const;
    // 1-based number of the shown spread's second page; 0 when none.
    unsigned long long secondPDFPage() const;
    // 1-based page number → degrees (0, 90, 180, 270) as displayed.
    std::map<long long, int> pageRotations() const;

    // Highlight of a page in box space (PDF points from the crop box's lower-left corner, y up);
    // none removes it.
    void setSelectionPath(std::optional<QPainterPath> path, long long page);
    // Immediate: every highlight goes, no reflect needed.
    void clearAllSelection();

    void reflect();
    unsigned pendingReflection() const { return m_reflection; }
    // A reflect() is under way: scrolls and resizes now come from the view's own layout, not
    // from the user.
    bool isReflecting() const { return reflecting_; }

    // Page-by-page mode: shows the spread holding `page`.
    void moveToPage(long long page);
    // Sets the current page and announces a real change.
    void updateCurrentPage(long long page);
    // A quarter turn of the current page (not in two-page layouts), applied at once.
    void turnPage(bool left);
    void turnLeft() { turnPage(true); }
    void turnRight() { turnPage(false); }

    // Called by every layout pass where the scrollers are synchronised and, in fit-to-window
    // mode, the view is zoomed to fit; without one the view fits by itself.
    void setLayoutPassHandler(std::function<void()> handler) {
        layoutPassHandler_ = std::move(handler);
    }

    // Called whenever the shown pages change (an image arrived, or shown images were dropped),
    // so that what depends on their links follows at once.
    void setShownPagesHandler(std::function<void()> handler) {
        shownPagesHandler_ = std::move(handler);
    }

    // Runs `callback` once, when the next page image reaches the view or its drawing ends
    // without one; a superseded or cancelled request does not count.
    void whenPageImageArrives(std::function<void()> callback) {
        pageImageArrivalCallbacks_.push_back(std::move(callback));
    }

    // The platform's refresh: requests the images that are missing. Runs before every paint.
    void updateLayer();
    // The host's visible rectangle moved or changed size.
    void visibleRectDidChange();
    // A change of magnification has ended: the shown pages are requested again at the new size.
    void magnificationDidEnd();

    // Read-only views of the state, for the window and for tests.
    PageRange visibleRange() const { return m_visible_range; }
    const pdf::pdf_field_layout* layout() const { return m_layout.get(); }
    const std::map<long long, std::shared_ptr<ActivePageHandler>>& renderingRequests() const {
        return m_rendering;
    }
    const std::map<long long, std::shared_ptr<ActivePageHandler>>& showingPages() const {
        return m_showing;
    }
    // The page layers under the view's own layer, in paint order: in continuous mode every
    // page's layer, in page order.
    const std::vector<std::shared_ptr<PageLayer>>& pageLayers() const {
        return m_continous_layers.empty() ? m_sublayers : m_continous_layers;
    }
    // The page layers, in paint order, that may meet the band of view space from `top` to
    // `bottom`: every layer that meets it is among them. In continuous mode only the layers
    // near the band are looked at.
    std::vector<std::shared_ptr<PageLayer>> pageLayersInBand(double top, double bottom) const;
    // The shown pages whose layers may meet the band, in paint order.
    struct ShownPage {
        long long page = 0;
        std::shared_ptr<PageLayer> layer;
        std::shared_ptr<ActivePageHandler> handle;
    };
    std::vector<ShownPage> shownPagesInBand(double top, double bottom) const;
    std::shared_ptr<PageLayer> firstLayer() const { return m_first_layer; }
    std::shared_ptr<PageLayer> secondLayer() const { return m_second_layer; }
    const std::vector<std::shared_ptr<PageLayer>>& continuousLayers() const {
        return m_continous_layers;
    }
    std::shared_ptr<SelectionLayer> selectionLayerAt(long long page) const;
    qm::SizeD frameSize() const { return frameSize_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct SelectionEntry {
        std::shared_ptr<SelectionLayer> layer;
        std::weak_ptr<PageLayer> superlayer;
    };

    // Reflection.
    void reflectChangeLayer();
    void reflectLayout();
    void reflectSelection();
    std::shared_ptr<SelectionLayer> makeSelectionLayerForLayer(const PageLayer* layer) const;
    void attachSelection(long long page, const std::shared_ptr<PageLayer>& layer);
    void removeSelectionLayer(long long page);
    void removeAllSelectionLayers();
    void loadCatalogFacts(const qm::CatalogFacts& facts);
    long long spreadStart(long long page) const;
    void centeringToPage(long long page);
    void magnifyToFit();
    void syncScrollerAndFit();

    // Layers.
    void adjustFrameSizeToFieldSize();
    void setupPageLayers();
    void setupContinousLayers();
    void layoutPageLayers();
    void layoutContinousLayers();
    void updatePageLayer();
    void updateContiousLayer();
    void addSublayer(const std::shared_ptr<PageLayer>& layer);
    void removeFromSuperlayer(const std::shared_ptr<PageLayer>& layer);
    bool hasSuperlayer(const std::shared_ptr<PageLayer>& layer) const;

    // Requests.
    void cancelAllPendingRequest();
    void clearPageLayer();
    void invalidateInvisiblePageIfNeed();
    void invalidateCurrentContent();
    void invalidateAllLayers();
    void updateVisibleRange();
    void requestLayerUpdateAction(bool first);
    void requestCurrentPageImage();
    void requestImageAt(long long page);
    void requestPage(const pdf::pdf_page_info& page, const std::shared_ptr<PageLayer>& layer);
    bool isCoveredOn(long long page, const PageLayer* layer) const;
    void pageImageDidArrive(long long page, const std::shared_ptr<ActivePageHandler>& handle,
                            const QImage& image);
    double magnification() const;
    void shownPagesDidChange();

    std::unique_ptr<pdf::pdf_field_layout> m_layout;
    unsigned m_reflection = 0;
    std::map<long long, std::shared_ptr<ActivePageHandler>> m_rendering;
    std::map<long long, std::shared_ptr<ActivePageHandler>> m_showing;
    PageRange m_visible_range;
    std::shared_ptr<PageLayer> m_first_layer;
    std::shared_ptr<PageLayer> m_second_layer;
    std::vector<std::shared_ptr<PageLayer>> m_continous_layers;
    std::map<long long, QPainterPath> m_selection;
    std::map<long long, SelectionEntry> m_selection_layer;
    // The sublayers of the view's own layer in page-by-page mode; in continuous mode they are
    // the continuous layers themselves.
    std::vector<std::shared_ptr<PageLayer>> m_sublayers;
    // Half the height of the tallest continuous layer in view space.
    double m_layer_reach = 0;

    bool _fitToWindow = false;
    bool _magnifing = false;
    bool _needsForceUpdate = false;
    int _layoutMode = ImageFieldLayoutModePaged;
    std::weak_ptr<ImageFieldViewDelegate> _delegate;
    std::weak_ptr<QMPDFDocumentWrapper> _pdfWrapper;
    long long _currentPage = 0;

    ImageFieldViewHost* host_ = nullptr;
    std::function<void()> layoutPassHandler_;
    std::function<void()> shownPagesHandler_;
    std::vector<std::function<void()>> pageImageArrivalCallbacks_;
    bool reflecting_ = false;
    qm::SizeD frameSize_;
    const std::shared_ptr<qm::MainThreadExecutor> executor_;
    qm::NotificationCenter* const center_;
    // Lets completions that outlive the view find that it has gone.
    const std::shared_ptr<ImageFieldView*> self_;
};
