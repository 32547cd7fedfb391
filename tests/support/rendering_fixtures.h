// PDFs that the rendering tests of several folders draw.
#pragma once

#include <string>

namespace qm::test {

// A first page with `count` text notes that have no appearance: loading the page for drawing
// makes one for each, which takes a while and is not drawing yet. The second page is blue.
std::string manyNotesPdf(int count);

// Enough that even a warm, optimised build is still loading them when it is stopped.
constexpr int kManyNotes = 20000;

// Pages with text in Helvetica beside coloured squares, in the shapes whose own transform
// differs: plain, cropped off its origin, and turned each way.
std::string readAheadPdf();

}  // namespace qm::test
