// The scroll view around the thumbnail strip. The strip fills the viewport and paints the rows
// that fall into it; the scroll range stands for the rows' full height, so no widget is ever as
// tall as every row and any number of rows can be reached.
#pragma once

#include <QAbstractScrollArea>

#include <memory>

class ThumbnailsView;

class ThumbnailsScrollView : public QAbstractScrollArea {
  public:
    explicit ThumbnailsScrollView(QWidget* parent = nullptr);

    // Puts the strip into the viewport; the scroll view owns it from then on.
    void setStrip(std::unique_ptr<ThumbnailsView> strip);
    ThumbnailsView* strip() const { return strip_; }

    // The strip's rows changed height: the scroll range follows.
    void contentHeightDidChange();
    // Scrolls as little as possible so that the strip's content from y - margin to y + margin
    // is shown (the strip scrolls only vertically).
    void ensureVisible(double y, double margin);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    ThumbnailsView* strip_ = nullptr;
};
