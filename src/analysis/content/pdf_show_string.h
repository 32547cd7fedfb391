// Turns the bytes of one shown string into positioned characters through the parser's current
// font, text state and transformation matrix, and tests a character for the start of a line.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/geometry.h"

class PDFParser;

// Appends one character per code, in string order, to the parser's collection. With `test`, the
// first of them is tested against the character collected before it. Returns how many were
// appended.
std::size_t appendTextsWithStringData(std::string_view bytes, bool test, PDFParser& parser);

// Whether a character starts a new line after `last`: it is set in another direction, or lies
// more than 3 units across the line from it.
bool isAfterNewLine(const qm::RectD& rect, bool vertical, const qm::RectD& lastRect,
                    bool lastVertical);
