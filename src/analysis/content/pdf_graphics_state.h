// The current transformation matrix of a content-stream scan, saved and restored by q and Q.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/geometry.h"

class PDFGraphicsState {
  public:
    // Saved states at most; a deeper q saves nothing and its Q restores nothing.
    static constexpr std::size_t kMaxSavedStates = 1024;

    PDFGraphicsState() = default;
    explicit PDFGraphicsState(const qm::AffineTransform& ctm) : ctm_(ctm) {}

    const qm::AffineTransform& ctm() const { return ctm_; }
    void setCtm(const qm::AffineTransform& ctm) { ctm_ = ctm; }
    // `matrix` is applied first, then the current matrix.
    void concat(const qm::AffineTransform& matrix);

    void save();
    // A Q without its q changes nothing.
    void restore();

  private:
    qm::AffineTransform ctm_;
    std::vector<qm::AffineTransform> saved_;
    // q operators beyond the cap, matched by Q operators before any saved state is restored.
    std::size_t overflow_ = 0;
};
