// Writes a small TrueType font program for tests: empty glyphs, a Unicode (3,1) character map,
// an optional symbolic (3,0) map and optional glyph names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm::test {

struct TinyTrueType {
    // Glyphs besides .notdef (glyph 0).
    int glyphCount = 4;
    // Unicode character → glyph, written as the (3,1) map when not empty.
    std::map<std::uint16_t, std::uint16_t> unicode;
    // Code → glyph, written as a (3,0) map (codes as given, such as 0xF041) when not empty.
    std::map<std::uint16_t, std::uint16_t> symbol;
    // Glyph names from glyph 1 on, written in a version 2 'post' table; none gives version 3.
    std::vector<std::string> names;
    // Advance of every glyph, in units of 1000 per em.
    std::uint16_t advance = 500;
};

std::string writeTinyTrueType(const TinyTrueType& font);

}  // namespace qm::test
