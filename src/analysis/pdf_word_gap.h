// Word gaps between the characters of a line: many producers place each word by position and
// show no space, so a gap wider than a fraction of the font size reads as a space.
#pragma once

#include <string_view>

#include "platform/geometry.h"

namespace qm {

// Wider gaps than this part of the font size read as a space (TeX sets its narrowest word
// spaces at about 0.22 em and kerns by less than 0.1 em).
inline constexpr double kWordGapEm = 0.2;
// A jump back along the line by more than this many font sizes also separates words.
inline constexpr double kBackJumpEm = 1.0;

// Han, kana, hangul and the full-width forms: text written without spaces between characters.
bool isCJKCharacter(char32_t c);
bool isSpaceCharacter(char32_t c);
// The first and last characters (surrogate pairs joined) of a character's text; 0 when empty.
char32_t firstCharacter(std::u16string_view text);
char32_t lastCharacter(std::u16string_view text);
// Whether a space may stand between two characters: neither is white space and they are not
// both CJK characters.
bool canSeparate(std::u16string_view before, std::u16string_view after);

// Where the last glyph of a line ended, to tell whether the next one starts after a word gap.
class PDFWordGapTracker {
  public:
    // Forgets the last glyph: the next one starts no gap.
    void reset() { valid_ = false; }
    // Whether a glyph starting at `start` lies a word gap away from the end of the last one;
    // `em` is the page-space vector of one font size along the line.
    bool isWordGap(PointD start, PointD em) const;
    // Remembers a glyph ending at `end`, set with the font size vector `em`.
    void record(PointD end, PointD em);

  private:
    double lengthOf(PointD em) const;

    bool valid_ = false;
    PointD end_;
    PointD em_;
    // The length of `em_`.
    double emLength_ = 0;
};

}  // namespace qm
