/*
 * Builds the scroll view, its host, the page view and the interaction in dependency order, and
 * takes them down in a controlled order. The document is loaded once all of them are connected.
 * apply then changes the layout settings, reflects them, and only afterwards zooms and moves to a
 * page, because both of those read the resulting view state.
 */
#include "display/page_view_test_window.h"

#include <QPalette>
#include <QVBoxLayout>

#include "display/qm_pdf_document_wrapper.h"

PageViewTestWindow::PageViewTestWindow(std::shared_ptr<QMPDFDocumentWrapper> wrapper,
                                       std::shared_ptr<qm::MainThreadExecutor> executor,
                                       qm::NotificationCenter* center, QWidget* parent)
    : QWidget(parent), wrapper_(std::move(wrapper)) {
    setWindowTitle(QStringLiteral("Page view"));
    auto* layout = new QVBoxLayout(this);  // owned by the window
    layout->setContentsMargins(0, 0, 0, 0);
    scrollView_ = std::make_unique<qm::MagnifyingScrollView>(this);
    host_ = std::make_unique<ImageFieldScrollHost>(scrollView_.get());
    layout->addWidget(scrollView_.get());
    // Pages stand out against a grey field.
    QPalette palette = scrollView_->viewport()->palette();
    palette.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    scrollView_->viewport()->setPalette(palette);
    scrollView_->viewport()->setAutoFillBackground(true);
    // The page view is handed over here, so pageView_ is a plain pointer that must not be used
    // once the scroll view is gone.
    pageView_ = installImageFieldView(
        *scrollView_, std::make_unique<ImageFieldView>(nullptr, std::move(executor), center),
        *host_);
    interaction_ = std::make_unique<ImageFieldInteraction>(*pageView_, *scrollView_);
    resize(900, 700);
    if (wrapper_) {
        pageView_->loadDocument(wrapper_);
    }
    interaction_->syncFocusPolicy();
    pageView_->setFocus();
}

PageViewTestWindow::~PageViewTestWindow() {
    // The document's operations are told to stop while the views still exist.
    if (wrapper_) {
        wrapper_->stopAllOperations();
    }
    // The interaction was built on references to the page view and the scroll view, so it goes
    // before them. Deleting the scroll view also takes it off this window's child list, so QWidget
    // does not delete it again.
    interaction_.reset();
    scrollView_.reset();
}

void PageViewTestWindow::apply(const PageViewOptions& options) {
    // What the options leave unsaid stays as the document asks.
    ImageFieldView& view = *pageView_;
    if (options.continuous) {
        view.setLayoutMode(ImageFieldLayoutModeContinuous);
    }
    if (options.twoPage) {
        view.setTwoPage(true);
    }
    if (options.cover) {
        view.setHasCover(true);
    }
    if (options.rightToLeft) {
        view.setPageDirection(ImageFieldPageDirectionRightToLeft);
    }
    if (options.fit) {
        view.setFitToWindow(true);
    }
    if (options.gap) {
        view.setGap(*options.gap);
    }
    view.reflect();
    // The view is asked rather than the options, since fitting may be on without --fit having been
    // given.
    if (options.zoom && !view.fitToWindow()) {
        // About the top-left of what is shown, so that a view at its top stays there.
        scrollView_->setMagnification(*options.zoom, host_->visibleRect().origin);
    }
    // An index past the last page is ignored and leaves the current page shown; with no layout
    // there is nothing to move to.
    if (!options.page || !view.layout() ||
        *options.page >= static_cast<long long>(view.layout()->pages.size())) {
        return;
    }
    if (view.layoutMode() == ImageFieldLayoutModeContinuous) {
        // Continuous and page-by-page layouts take different calls to reach a page.
        interaction_->showPage(*options.page);
    } else {
        interaction_->showPageAt(*options.page, true);
    }
}
