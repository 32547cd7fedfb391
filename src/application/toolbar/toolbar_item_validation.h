// What the toolbar items ask their target before they enable their segments. A target adopts
// the protocols it answers; an item whose target does not adopt its protocol changes nothing.
#pragma once

namespace qm {

class ToolbarItemTarget {
  public:
    virtual ~ToolbarItemTarget() = default;
};

class BackAndForwardToolbarItemValidation : public virtual ToolbarItemTarget {
  public:
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
};

class ZoomToolbarItemValidation : public virtual ToolbarItemTarget {
  public:
    virtual bool canEnlarge() const = 0;
    virtual bool canShrink() const = 0;
    virtual bool isActualScale() const = 0;
};

class RotationToolbarItemValidation : public virtual ToolbarItemTarget {
  public:
    virtual bool canRotate() const = 0;
};

class PreviousAndNextToolbarItemValidation : public virtual ToolbarItemTarget {
  public:
    virtual bool canMoveToPrevious() const = 0;
    virtual bool canMoveToNext() const = 0;
};

}  // namespace qm
