// The transformation matrix that was current when an image was placed.
#pragma once

#include "platform/geometry.h"

class PDFCMOperatorInfo {
  public:
    PDFCMOperatorInfo() = default;
    explicit PDFCMOperatorInfo(const qm::AffineTransform& matrix) : matrix_(matrix) {}

    const qm::AffineTransform& matrix() const { return matrix_; }
    void setMatrix(const qm::AffineTransform& matrix) { matrix_ = matrix; }

  private:
    // All zero until set.
    qm::AffineTransform matrix_{0, 0, 0, 0, 0, 0};
};
