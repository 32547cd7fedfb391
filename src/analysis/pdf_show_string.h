// Turns the bytes of one shown string into positioned characters through the parser's current
// font, text state and transformation matrix, and tests a character for the start of a line.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "analysis/pdf_text.h"

class PDFParser;

// One character per code, in string order; the parser's collection is left as it is.
std::vector<std::shared_ptr<PDFText>> createTextsWithStringData(std::string_view bytes,
                                                                PDFParser& parser);

// Marks `text` as starting a new line when it is set in another direction than the last
// collected character, or lies more than 3 units across the line from it.
void checkAfterNewLine(PDFText& text, PDFParser& parser);

// Tests the first character when `test` is set and appends all to the parser's collection.
void appendTexts(std::vector<std::shared_ptr<PDFText>> texts, bool test, PDFParser& parser);
