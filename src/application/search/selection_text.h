// The plain text of the window's selected elements, as Copy puts it on the clipboard.
#pragma once

#include <string>
#include <vector>

#include "analysis/text/pdf_element.h"

namespace qm {

// Each character in order, "\n" before every character that starts a line (the first one
// too); a text block gives its characters, other elements give nothing. Nothing is trimmed.
std::u16string selectionText(const std::vector<PDFElementRef>& elements);

// True when the first element is a character or a text block: the selection copies as text.
bool selectionIsText(const std::vector<PDFElementRef>& elements);

}  // namespace qm
