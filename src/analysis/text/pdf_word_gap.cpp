#include "analysis/text/pdf_word_gap.h"

#include <algorithm>
#include <cmath>

#include "platform/utf8.h"

namespace qm {

namespace {

double length(PointD v) {
    return std::hypot(v.x, v.y);
}

}  // namespace

bool isHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||  // jamo
           (c >= 0x3130 && c <= 0x318F) ||  // compatibility jamo
           (c >= 0xA960 && c <= 0xA97F) ||  // jamo extended
           (c >= 0xAC00 && c <= 0xD7FF) ||  // syllables, jamo extended
           (c >= 0xFFA0 && c <= 0xFFDC);    // half-width jamo
}

bool isCJKCharacter(char32_t c) {
    if (isHangul(c)) {
        return false;
    }
    return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, CJK punctuation, kana, Han
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // vertical forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width and half-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // Han beyond the basic plane
}

bool isSpaceCharacter(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x3000 ||
           (c >= 0x2000 && c <= 0x200B);
}

bool canSeparate(std::u16string_view before, std::u16string_view after) {
    const char32_t a = lastCodePoint(before);
    const char32_t b = firstCodePoint(after);
    if (a == 0 || b == 0 || isSpaceCharacter(a) || isSpaceCharacter(b)) {
        return false;
    }
    return !(isCJKCharacter(a) && isCJKCharacter(b));
}

double wordGapEm(double spaceEm) {
    if (!(spaceEm > 0) || !std::isfinite(spaceEm)) {
        return kWordGapEm;
    }
    return std::clamp(spaceEm * kWordGapOfSpace, kMinWordGapEm, kMaxWordGapEm);
}

double PDFWordGapTracker::lengthOf(PointD em) const {
    // A line's glyphs share their font size vector: its length is kept, not computed again.
    return em.x == em_.x && em.y == em_.y ? emLength_ : length(em);
}

std::optional<double> PDFWordGapTracker::gapOf(PointD start, PointD em) const {
    if (!valid_) {
        return std::nullopt;
    }
    const double size = std::max(emLength_, lengthOf(em));
    if (!(size > 0) || !std::isfinite(size)) {
        return std::nullopt;
    }
    const double along = ((start.x - end_.x) * em_.x + (start.y - end_.y) * em_.y) / emLength_;
    const double gap = along / size;
    if (!std::isfinite(gap)) {
        return std::nullopt;
    }
    return gap;
}

std::optional<bool> PDFWordGapTracker::isNewTurnedLine(PointD start, PointD em,
                                                       double distance) const {
    if (!valid_) {
        return std::nullopt;
    }
    const double size = lengthOf(em);
    if (!(size > 0) || !std::isfinite(size)) {
        return std::nullopt;
    }
    // Level lines keep the test by height.
    constexpr double kLevel = 1e-6;
    if (std::fabs(em.y) <= kLevel * size && std::fabs(em_.y) <= kLevel * emLength_) {
        return std::nullopt;
    }
    // Another direction (by more than about half a degree) starts another line.
    const double cross = (em.x * em_.y - em.y * em_.x) / (size * emLength_);
    const double dot = (em.x * em_.x + em.y * em_.y) / (size * emLength_);
    if (!std::isfinite(cross) || std::fabs(cross) > 0.01 || dot < 0) {
        return true;
    }
    // The distance from the last glyph's baseline.
    const double off = ((start.x - end_.x) * em_.y - (start.y - end_.y) * em_.x) / emLength_;
    return !std::isfinite(off) || std::fabs(off) > distance;
}

bool PDFWordGapTracker::isRaisedRun(PointD start, PointD em) const {
    if (!valid_ || !lineValid_) {
        return false;
    }
    const double lineSize = length(lineEm_);
    const double size = std::max(lineSize, length(em));
    if (!(lineSize > 0) || !std::isfinite(size)) {
        return false;
    }
    // The same way as the line, within about half a degree.
    const double cross = (em.x * lineEm_.y - em.y * lineEm_.x) / (length(em) * lineSize);
    const double dot = em.x * lineEm_.x + em.y * lineEm_.y;
    if (!std::isfinite(cross) || std::fabs(cross) > 0.01 || !(dot > 0)) {
        return false;
    }
    const double off =
        ((start.x - lineStart_.x) * lineEm_.y - (start.y - lineStart_.y) * lineEm_.x) / lineSize;
    // How far past the last glyph's start it starts; a little before still stacks it over a
    // subscript.
    constexpr double kSlackEm = 0.05;
    const double along = ((start.x - start_.x) * em_.x + (start.y - start_.y) * em_.y) / emLength_;
    return std::isfinite(off) && std::fabs(off) <= kRaisedRunEm * size && std::isfinite(along) &&
           along >= -kSlackEm * size;
}

void PDFWordGapTracker::startLine(PointD start, PointD em) {
    lineStart_ = start;
    lineEm_ = em;
    lineValid_ = length(em) > 0 && std::isfinite(length(em));
}

void PDFWordGapTracker::record(PointD start, PointD end, PointD em) {
    start_ = start;
    emLength_ = lengthOf(em);
    valid_ = emLength_ > 0;
    end_ = end;
    em_ = em;
}

}  // namespace qm
