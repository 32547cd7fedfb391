// The split view of a document window: the page pane first (left), the side bar second (right).
// Panes never collapse, only the page pane takes up a change of the split view's width, a drag
// leaves the side bar at least its minimum width, and a hidden side bar counts as absent.
#pragma once

#include <QSplitter>

#include <functional>

namespace qm {

class RootSplitView final : public QSplitter {
  public:
    explicit RootSplitView(QWidget* parent = nullptr);

    // Adds the page pane (first) or the side bar (second).
    void setPagePane(QWidget* pane);
    void setSideBar(QWidget* sideBar);
    QWidget* pagePane() const { return widget(0); }
    QWidget* sideBar() const { return widget(1); }

    // The divider's x: the page pane's width (points).
    double dividerPosition() const;
    void setPositionOfDivider(double position);

    // Hides the side bar, remembering its width for every window; shows it at the remembered
    // width (the default when none was remembered), within the limits of the split rules.
    void hideSideBar();
    void showSideBar();
    bool isSideBarHidden() const;

    // A handle drag: the page pane's width when it starts, then the pointer's distance from
    // where it started.
    void beginHandleDrag();
    void dragHandleBy(double delta);

    // Runs after the panes changed size.
    void setSubviewsResizedHandler(std::function<void()> handler) {
        onSubviewsResized_ = std::move(handler);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void subviewsResized();

    double dragOrigin_ = 0;
    std::function<void()> onSubviewsResized_;
};

}  // namespace qm
