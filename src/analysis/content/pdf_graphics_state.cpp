/*
 * Tracks the current matrix with a capped stack of saved ones.
 */
#include "analysis/content/pdf_graphics_state.h"

void PDFGraphicsState::concat(const qm::AffineTransform& matrix) {
    ctm_ = qm::AffineTransform::concat(matrix, ctm_);
}

void PDFGraphicsState::save() {
    if (saved_.size() >= kMaxSavedStates) {
        ++overflow_;
        return;
    }
    saved_.push_back(ctm_);
}

void PDFGraphicsState::restore() {
    // After 1026 saves overflow_ is 2, so two restores only count down and the third brings back a
    // matrix.
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (saved_.empty()) {
        return;
    }
    ctm_ = saved_.back();
    saved_.pop_back();
}
