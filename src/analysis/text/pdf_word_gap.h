// Word gaps between the characters of a line: many producers place each word by position and
// show no space, so a gap wider than a fraction of the font size reads as a space.
#pragma once

#include <optional>
#include <string_view>

#include "platform/geometry.h"

namespace qm {

// Wider gaps than this part of the font size read as a space where the font has no space of its
// own to measure by (kerns stay below 0.1 em; justified lines shrink word spaces to less than
// 0.2 em, and leader dots stand about 0.17 em apart).
inline constexpr double kWordGapEm = 0.1;
// Otherwise wider gaps than half the font's space read as a space, within the bounds below: a
// wide space (a monospaced font's, some scripts') leaves words set closer than half of it, from
// a quarter em, still apart.
inline constexpr double kWordGapOfSpace = 0.5;
inline constexpr double kMinWordGapEm = 0.1;
inline constexpr double kMaxWordGapEm = 0.15;
// The word gap, as a part of the font size, of a font whose space is `spaceEm` of its size wide
// (0: none).
double wordGapEm(double spaceEm);
// A jump back along the line by more than this many font sizes also separates words.
inline constexpr double kBackJumpEm = 1.0;
// A run whose baseline lies within this many font sizes of its line's (about half a line's
// spacing) is raised or lowered on that line: a superscript, a subscript, a footnote mark.
inline constexpr double kRaisedRunEm = 0.65;

// Han, kana and the full-width forms: text written without spaces between characters. Korean
// separates its words by spaces, so hangul is not among them.
bool isCJKCharacter(char32_t c);
bool isHangul(char32_t c);
bool isSpaceCharacter(char32_t c);
// Whether a space may stand between two characters: neither is white space and they are not
// both CJK characters.
bool canSeparate(std::u16string_view before, std::u16string_view after);

// Where the last glyph of a line ended, to tell whether the next one starts after a word gap.
class PDFWordGapTracker {
  public:
    // Forgets the last glyph and the line: the next one starts no gap and no line.
    void reset() {
        valid_ = false;
        lineValid_ = false;
    }
    // Whether a glyph starting at `start` lies a word gap away from the end of the last one;
    // `em` is the page-space vector of one font size along the line. `gapEm()` gives the
    // narrowest word gap as a part of it, asked only for gaps between the bounds above.
    template <class GapEm>
    bool isWordGap(PointD start, PointD em, GapEm gapEm) const {
        const std::optional<double> gap = gapOf(start, em);
        if (!gap) {
            return false;
        }
        if (*gap < -kBackJumpEm || *gap > kMaxWordGapEm) {
            return true;
        }
        return *gap > kMinWordGapEm && *gap > gapEm();
    }
    bool isWordGap(PointD start, PointD em) const {
        return isWordGap(start, em, [] { return kWordGapEm; });
    }
    // For a line that runs other than left to right or right to left (its baseline turned):
    // whether a glyph starting at `start` with the font size vector `em` begins a new line, that
    // is, turns another way or stands more than `distance` off the last glyph's baseline. None
    // for level lines and when no glyph came before.
    std::optional<bool> isNewTurnedLine(PointD start, PointD em, double distance) const;
    // Whether a glyph starting at `start` with the font size vector `em`, though it stands apart
    // from the last glyph, carries on the current line raised or lowered: it runs the same way,
    // its baseline lies within kRaisedRunEm font sizes of the line's, and it starts no earlier
    // along the line than the last glyph. False without a line.
    bool isRaisedRun(PointD start, PointD em) const;
    // Remembers that a line begins with a glyph starting at `start`, set with `em`.
    void startLine(PointD start, PointD em);
    bool hasLine() const { return lineValid_; }
    // Remembers a glyph from `start` to `end`, set with the font size vector `em`.
    void record(PointD start, PointD end, PointD em);

  private:
    double lengthOf(PointD em) const;
    // The distance along the line from the end of the last glyph to `start`, as a part of the
    // font size (negative backwards); none without a last glyph.
    std::optional<double> gapOf(PointD start, PointD em) const;

    bool valid_ = false;
    PointD start_;
    PointD end_;
    PointD em_;
    // The length of `em_`.
    double emLength_ = 0;
    // Where the current line's first glyph starts, and its font size vector.
    bool lineValid_ = false;
    PointD lineStart_;
    PointD lineEm_;
};

}  // namespace qm
