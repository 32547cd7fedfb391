// A plain window with a magnifying scroll view around a page view, for trying the page view by
// hand and in offscreen tests until the document window takes over.
#pragma once

#include <QWidget>

#include <memory>

#include "display/image_field_interaction.h"
#include "display/image_field_scroll_host.h"
#include "display/image_field_view.h"
#include "display/page_view_options.h"
#include "platform/magnifying_scroll_view.h"
#include "platform/main_thread.h"

class QMPDFDocumentWrapper;

class PageViewTestWindow : public QWidget {
  public:
    explicit PageViewTestWindow(std::shared_ptr<QMPDFDocumentWrapper> wrapper,
                                std::shared_ptr<qm::MainThreadExecutor> executor = nullptr,
                                qm::NotificationCenter* center = nullptr,
                                QWidget* parent = nullptr);
    ~PageViewTestWindow() override;

    // Shows the document as the options ask: the layout first, then the magnification, then
    // the page, so that the page asked for is the one shown whatever else is set.
    void apply(const PageViewOptions& options);

    ImageFieldView& pageView() const { return *pageView_; }
    ImageFieldInteraction& interaction() const { return *interaction_; }
    qm::MagnifyingScrollView& scrollView() const { return *scrollView_; }
    const std::shared_ptr<QMPDFDocumentWrapper>& wrapper() const { return wrapper_; }

  private:
    // Destroyed in reverse order: the interaction, then the scroll view (with the page view)
    // before its host, and all before the wrapper.
    std::shared_ptr<QMPDFDocumentWrapper> wrapper_;
    std::unique_ptr<ImageFieldScrollHost> host_;
    std::unique_ptr<qm::MagnifyingScrollView> scrollView_;
    ImageFieldView* pageView_ = nullptr;
    std::unique_ptr<ImageFieldInteraction> interaction_;
};
