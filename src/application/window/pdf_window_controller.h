// The controller of one document window: builds the window's per-document objects from the
// document's data provider (rendering front, page view content, destinations and outline root,
// initial zoom, background analysis), follows the page view's current page into the page
// history and the outline, answers the page view's requests for links, and on close stops the
// window's background work before the views go.
#pragma once

#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/pipeline/pdf_parse_document.h"
#include "analysis/pipeline/pdf_parse_document_generator.h"
#include "analysis/text/pdf_element_selection.h"
#include "application/document/link_reader.h"
#include "application/document/original_file.h"
#include "application/inspector/pdf_inspector_window_controller.h"
#include "application/outline/destination_builder.h"
#include "application/outline/table_of_contents_item.h"
#include "application/outline/table_of_contents_view_controller.h"
#include "application/search/search_commands.h"
#include "application/shell/alert.h"
#include "application/thumbnails/thumbnails_view_controller.h"
#include "application/toolbar/toolbar_item_validation.h"
#include "application/window/document_menus.h"
#include "application/window/menu_validation.h"
#include "application/window/page_jump_commands.h"
#include "application/window/pdf_window.h"
#include "application/window/side_bar_commands.h"
#include "application/window/view_commands.h"
#include "application/window/window_action.h"
#include "application/window/window_state.h"
#include "application/window/window_validation.h"
#include "display/image_field_view_delegate.h"
#include "platform/data_provider.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"

class QMPDFDocumentWrapper;
class RenderSource;

class PDFWindowController final : public ImageFieldViewDelegate,
                                  public qm::BackAndForwardToolbarItemValidation,
                                  public qm::ZoomToolbarItemValidation,
                                  public qm::RotationToolbarItemValidation,
                                  public qm::PreviousAndNextToolbarItemValidation {
  public:
    static constexpr std::size_t kMaxHistory = 100;

    struct Environment {
        // Null: page images reach the main thread through the Qt event loop.
        std::shared_ptr<qm::MainThreadExecutor> executor;
        // Null: the default centre.
        qm::NotificationCenter* center = nullptr;
        // Null: alerts show as message boxes.
        qm::AlertPresenter* alerts = nullptr;
    };

    // `onClose` runs after the window has closed and its background work has stopped.
    explicit PDFWindowController(std::function<void()> onClose = {});
    PDFWindowController(std::function<void()> onClose, Environment environment);
    ~PDFWindowController() override;
    PDFWindowController(const PDFWindowController&) = delete;
    PDFWindowController& operator=(const PDFWindowController&) = delete;

    // Loads the window on the first request.
    qm::PdfWindow& window();
    // The window when it has been loaded; null before.
    qm::PdfWindow* loadedWindow() const { return window_.get(); }
    void showWindow();

    // Given by the document before the data provider; the window takes the file's name as its
    // title.
    void setOriginalFile(OriginalFile file);
    const std::optional<OriginalFile>& originalFile() const { return _originalFile; }

    // Adds the window's own menus to its menu bar, beside the application's menus when those
    // are there already; once. Done at the latest by setPDFDataProvider.
    void installWindowMenus();

    // Builds the window's per-document objects; the document sends it once per window.
    // `opened`, when given, is the document already read from `provider` on this thread,
    // `links` a reader of its destinations and links made on the same bytes (one made held is
    // let start once the first page shows), and `pages` what the pages are drawn from, its
    // first page perhaps read ahead already. The outline and the links arrive once read,
    // without holding up the window.
    void setPDFDataProvider(std::shared_ptr<const qm::DataProvider> provider,
                            std::unique_ptr<qm::PdfDocument> opened = nullptr,
                            std::unique_ptr<LinkReader> links = nullptr,
                            std::shared_ptr<RenderSource> pages = nullptr);
    // The provider the window reads through; null before setPDFDataProvider.
    std::shared_ptr<const qm::DataProvider> dataProvider() const;

    // Stops rendering (and waits), then the analysis (and waits), then releases the views.
    void windowWillClose();

    // The selected elements (the current search hit), made on first use.
    PDFElementSelection& elementSelection();

    // Another window was main before: revalidates the window's commands.
    void windowDidBecomeMain();

    // Waits until the analysis has finished; null before setPDFDataProvider.
    std::shared_ptr<PDFParseDocument> pdfParseDocument();
    PDFParsePageRef pdfParsePage(std::uint64_t number) const;

    void reloadGap();
    // Sent to every document window when a preference changes.
    void reloadPreferences();

    // 1-based page number → degrees, as the page view shows them.
    std::map<long long, int> pageRotations() const;

    std::shared_ptr<const std::vector<LinkAnnotation>> anntationsForPage(
        const QPDFObjectHandle& page) override;

    // Window commands. A command the window carries out is enabled by `validateMenuItem`; one
    // it does not carry out yet stays disabled. Performing a disabled command does nothing.
    void perform(qm::WindowAction action);
    bool hasCommand(qm::WindowAction action) const;
    // Makes the window carry out `action` by `command`.
    void setCommand(qm::WindowAction action, std::function<void()> command);
    // The state the commands are enabled and checked by.
    qm::WindowState windowState() const;
    qm::MenuItemValidation validateMenuItem(qm::WindowAction action) const;
    // Asks for one validation pass of menus and toolbar in a later turn of the event loop.
    void setWindowNeedsUpdate();
    qm::WindowValidation* validation() const { return validation_.get(); }
    const qm::DocumentMenus& menus() const { return menus_; }
    // The page view's context menu; null before the window is loaded.
    QMenu* contextMenu() const { return _contextMenu; }
    QMenu* thumbnailContextMenu() const { return _thumbnailContextMenu; }

    // Closes the program's inspector when it is shown; otherwise fills it with this window's
    // document and shows it.
    void showHideInspector();
    // Fills the program's inspector with this window's document and answers it.
    PDFInspectorWindowController& loadInspector();

    // Side bar.
    void showHideSideBar();
    void showTableofContents();
    void showThumbnail();

    void goToNextPage();
    void goToPreviousPage();
    void goBackHistory();
    void goForwardHistory();
    // Segment 0 back, 1 forward; others nothing.
    void handleBackForwardSegment(int segment);
    // Segment 0 previous page, 1 next page; others nothing.
    void handleMoveOnePageSegment(int segment);
    // Segment 0 zoom out, 1 zoom in; others nothing.
    void handleZoomSegment(int segment);
    // Segment 0 zoom out, 1 actual size, 2 zoom in; others nothing.
    void handleZoomSegmentWithActualSize(int segment);
    // Zoom, layout, direction, rotation and drag mode; null before the window is loaded.
    qm::ViewCommands* viewCommands() const { return viewCommands_.get(); }
    // The toolbar page field and the page-jump sheet; null before the window is loaded.
    qm::PageJumpCommands* pageJumpCommands() const { return pageJumpCommands_.get(); }

    // Toolbar validation.
    bool canGoBack() const override;
    bool canGoForward() const override;
    bool canEnlarge() const override;
    bool canShrink() const override;
    bool isActualScale() const override;
    bool canRotate() const override;
    bool canMoveToPrevious() const override;
    bool canMoveToNext() const override;
    bool canGoToNext() const { return canMoveToNext(); }
    bool canGoToPrevious() const { return canMoveToPrevious(); }

    // Page history (1-based pages, oldest first, at most kMaxHistory each way).
    void pushBackHistory(std::uint64_t page);
    void pushForwardHistory(std::uint64_t page);
    const std::deque<std::uint64_t>& backHistory() const { return m_back_history; }
    const std::deque<std::uint64_t>& forwardHistory() const { return m_forward_history; }

    bool shouldTouchHistory() const { return _shouldTouchHistory; }
    void setShouldTouchHistory(bool on) { _shouldTouchHistory = on; }
    // 1-based; 1 after the document is set.
    std::uint64_t currentPage() const { return _currentPage; }
    std::uint64_t showingPage() const { return _showingPage; }
    double targetMagnification() const { return _targetMagnification; }
    void setTargetMagnification(double magnification) { _targetMagnification = magnification; }

    // The window's parts; null before the window is loaded and after it has closed.
    ImageFieldView* imageFieldView() const;
    ImageFieldInteraction* interaction() const;
    qm::MagnifyingScrollView* scrollView() const;
    qm::RootSplitView* rootSplitView() const;
    SideContainerView* sideContainerView() const;

    const std::shared_ptr<QMPDFDocumentWrapper>& documentWrapper() const {
        return _documentWrapper;
    }
    // Null until the destinations have been read.
    const pdf::destination_builder* destinationBuilder() const {
        return m_destination_builder.get();
    }
    const std::shared_ptr<TableOfContentsItem>& outlineRoot() const { return outlineRoot_; }
    TableOfContentsViewController* tableOfContentViewController() const {
        return _tableOfContentViewController.get();
    }
    ThumbnailsViewController* thumbnailsViewController() const {
        return _thumbnailsViewController.get();
    }
    const PDFParseDocumentGenerator* pdfParseDocumentGenerator() const {
        return _pdfParseDocumentGenerator.get();
    }
    PDFParseDocumentGenerator* pdfParseDocumentGenerator() {
        return _pdfParseDocumentGenerator.get();
    }
    // Search and copy; null before the window is loaded.
    qm::SearchCommands* searchCommands() const { return searchCommands_.get(); }

  private:
    void loadWindow();
    void windowDidLoad();
    void currentPageDidChange();
    void tableOfContentsViewDidSelect(const qm::Notification& notification);
    void thumbnailViewItemDidSelect(const qm::Notification& notification);
    void sideHandleWillStartResize();
    void sideHandleDidResize(const qm::Notification& notification);
    void TOCViewDidShow();
    void splitViewDidResizeSubviews();
    void imageFieldViewDidEndLiveMagnify();
    void applyInitialZoom();
    void installCommands();
    void setShowingPage(std::uint64_t page);
    void destinationsDidArrive(std::shared_ptr<const pdf::destination_builder> builder);
    void pageLinksDidArrive(QPDFObjGen page, LinkReader::Links links);
    void setOutlineRoot(std::shared_ptr<TableOfContentsItem> root);
    qm::NotificationCenter& center() const;

    std::function<void()> onClose_;
    const Environment environment_;
    // Hands the page view a weak reference to this controller; dropped first on destruction so
    // that the view never reaches a controller that has gone.
    std::shared_ptr<ImageFieldViewDelegate> delegateHandle_;
    std::unique_ptr<qm::PdfWindow> window_;
    bool closed_ = false;

    std::optional<OriginalFile> _originalFile;
    std::shared_ptr<QMPDFDocumentWrapper> _documentWrapper;
    std::unique_ptr<PDFParseDocumentGenerator> _pdfParseDocumentGenerator;
    std::shared_ptr<const pdf::destination_builder> m_destination_builder;
    // Reads the destinations, then the links of the pages asked for, off the main thread.
    std::unique_ptr<LinkReader> linkReader_;
    // The links read so far by page object, and the pages whose links are being read.
    std::unordered_map<QPDFObjGen, LinkReader::Links, pdf::obj_gen_hash> pageLinks_;
    std::unordered_set<QPDFObjGen, pdf::obj_gen_hash> linksAsked_;
    std::shared_ptr<TableOfContentsItem> outlineRoot_;
    std::unique_ptr<TableOfContentsViewController> _tableOfContentViewController;
    std::unique_ptr<ThumbnailsViewController> _thumbnailsViewController;
    std::unique_ptr<qm::SideBarCommands> sideBarCommands_;
    std::unique_ptr<qm::SearchCommands> searchCommands_;
    std::unique_ptr<qm::ViewCommands> viewCommands_;
    std::unique_ptr<qm::PageJumpCommands> pageJumpCommands_;
    std::deque<std::uint64_t> m_back_history;
    std::deque<std::uint64_t> m_forward_history;
    bool _shouldTouchHistory = true;
    double _targetMagnification = 1.0;
    std::uint64_t _currentPage = 0;
    std::uint64_t _showingPage = 0;

    std::map<qm::WindowAction, std::function<void()>> commands_;
    qm::DocumentMenus menus_;
    bool menusInstalled_ = false;
    QPointer<QMenu> _contextMenu;
    QPointer<QMenu> _thumbnailContextMenu;
    std::unique_ptr<PDFElementSelection> m_selection;
    std::unique_ptr<qm::WindowValidation> validation_;

    std::vector<qm::ObserverToken> observers_;
    // Dropped after the outline was first shown.
    qm::ObserverToken tocDidShowObserver_;
};
