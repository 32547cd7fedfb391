// The toolbar items whose segmented controls follow the window's state. Each asks its target,
// through the item's validation protocol, which segments to enable; the item keeps no state of
// its own.
#pragma once

#include <QPointer>

#include "application/toolbar/segmented_control.h"
#include "application/toolbar/toolbar_item_validation.h"

namespace qm {

class ToolbarItem {
  public:
    ToolbarItem(SegmentedControl* view, ToolbarItemTarget* target) : view_(view), target_(target) {}
    virtual ~ToolbarItem() = default;
    ToolbarItem(const ToolbarItem&) = delete;
    ToolbarItem& operator=(const ToolbarItem&) = delete;

    SegmentedControl* view() const { return view_; }
    ToolbarItemTarget* target() const { return target_; }
    void setTarget(ToolbarItemTarget* target) { target_ = target; }

    // Enables the segments from the target's answers; nothing without a view or a target that
    // adopts the item's protocol.
    virtual void validate() = 0;

  private:
    QPointer<SegmentedControl> view_;
    ToolbarItemTarget* target_;
};

// Segment 0 back, segment 1 forward.
class BackAndForwardToolbarItem final : public ToolbarItem {
  public:
    using ToolbarItem::ToolbarItem;
    void validate() override;
};

// Three segments: shrink, actual size, enlarge; two: shrink, enlarge; otherwise segment 0 is
// actual size.
class ZoomToolbarItem final : public ToolbarItem {
  public:
    using ToolbarItem::ToolbarItem;
    void validate() override;
};

// Segment 0 only.
class RotationToolbarItem final : public ToolbarItem {
  public:
    using ToolbarItem::ToolbarItem;
    void validate() override;
};

// Segment 0 previous, segment 1 next.
class PreviousAndNextToolbarItem final : public ToolbarItem {
  public:
    using ToolbarItem::ToolbarItem;
    void validate() override;
};

}  // namespace qm
