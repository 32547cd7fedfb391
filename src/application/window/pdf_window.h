// The document window ("PDFWindow"): the toolbar, and a root split view whose first pane is a
// magnifying scroll view around the page view, with the page view's interaction beside it, and
// whose second pane is the side bar. Reports when the user closes it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSplitter>

#include <functional>
#include <memory>

#include "application/sidebar/side_container_view.h"
#include "application/toolbar/document_toolbar.h"
#include "application/window/root_split_view.h"
#include "display/image_field_interaction.h"
#include "display/image_field_scroll_host.h"
#include "display/image_field_view.h"
#include "platform/magnifying_scroll_view.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"

class QCloseEvent;

namespace qm {

class PdfWindow final : public QMainWindow {
  public:
    // Without an executor, page images reach the main thread through the Qt event loop; without
    // a centre, the page view posts to the default one.
    explicit PdfWindow(std::function<void()> onClose,
                       std::shared_ptr<MainThreadExecutor> executor = nullptr,
                       NotificationCenter* center = nullptr);
    ~PdfWindow() override;

    // Null once the content has been released.
    RootSplitView* rootSplitView() const { return rootSplitView_; }
    MagnifyingScrollView* scrollView() const { return scrollView_; }
    ImageFieldView* imageFieldView() const { return imageFieldView_; }
    SideContainerView* sideContainerView() const { return sideContainerView_; }
    ImageFieldInteraction* interaction() const { return interaction_.get(); }
    DocumentToolbar& toolbar() { return *toolbar_; }
    const DocumentToolbar& toolbar() const { return *toolbar_; }

    // Gives every part of the window its size now, even before the window is first shown, so
    // that a fit made then sees the real page area.
    void layOutContent();

    // Runs each time the window becomes the active window.
    void setActivationHandler(std::function<void()> handler) { onActivated_ = std::move(handler); }

    // Removes and destroys the split view with everything in it.
    void releaseContent();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    std::function<void()> onClose_;
    std::function<void()> onActivated_;
    // Outlives the page view it serves.
    std::unique_ptr<ImageFieldScrollHost> host_;
    QPointer<RootSplitView> rootSplitView_;
    QPointer<MagnifyingScrollView> scrollView_;
    QPointer<ImageFieldView> imageFieldView_;
    QPointer<SideContainerView> sideContainerView_;
    std::unique_ptr<ImageFieldInteraction> interaction_;
    std::unique_ptr<DocumentToolbar> toolbar_;
};

}  // namespace qm
