// Case-insensitive, non-literal search in a UTF-16 text: both sides are decomposed canonically
// and fully case-folded, and each match is mapped back to the range of original code units it
// covers. A match never splits an original character or leaves a combining mark behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PDFTextSearch {
  public:
    struct Match {
        std::size_t location = 0;  // in code units of the original text
        std::size_t length = 0;
    };

    explicit PDFTextSearch(std::u16string_view text);

    // Every match, overlapping ones included, in ascending location (one per location). An
    // empty needle, or one that folds to nothing, matches nowhere.
    std::vector<Match> find(std::u16string_view needle) const;

    struct Unit {
        char32_t codePoint = 0;
        std::uint32_t sourceStart = 0;
        std::uint32_t sourceEnd = 0;
        std::uint8_t combiningClass = 0;
    };

    // The folded form of `text`, each unit with the original code units it comes from.
    static std::vector<Unit> fold(std::u16string_view text);

  private:
    // Set when every code unit of the text folds to one code unit of combining class 0, as
    // most pages do: the folded text, unit for unit. `units_` is then left empty.
    std::u16string simple_;
    bool isSimple_ = false;
    std::vector<Unit> units_;
};
