// Writes PDF files from numbered objects exactly as given, for tests that need structures a PDF
// library would not write (or would repair).
#pragma once

#include <map>
#include <string>

namespace qm::test {

// A PDF 1.7 file holding `objects` (number from 1 → body, generation 0) with a correct
// cross-reference table; numbers left out are listed as free. `trailer` holds the trailer's entries
// other than /Size, such as "/Root 1 0 R".
std::string writeRawPdf(const std::map<int, std::string>& objects, const std::string& trailer);

// A stream object's text: `dictionary` holds its entries other than /Length.
std::string pdfStream(const std::string& dictionary, const std::string& data);

}  // namespace qm::test
