/*
 * Builds a PDF in one string: objects are appended in number order while their byte offsets are
 * noted, and those offsets then become the cross-reference table. Bodies go in unchecked, which
 * lets a test write broken ones. A stream body comes from pdfStream and is passed in as a map
 * value.
 */
#include "support/raw_pdf_writer.h"

#include <cstdio>
#include <vector>

namespace qm::test {

std::string writeRawPdf(const std::map<int, std::string>& objects, const std::string& trailer) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    // The map is sorted, so its last key is the highest number: objects 1 and 4 give size 5.
    const int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
    std::vector<long long> offsets(static_cast<std::size_t>(size), -1);
    for (const auto& [number, body] : objects) {
        offsets[static_cast<std::size_t>(number)] = static_cast<long long>(out.size());
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n";
    // Free entries form a list from entry 0 back to 0.
    std::vector<int> next(static_cast<std::size_t>(size), 0);
    int following = 0;
    // Going down links each free entry to the next higher one: with 1 and 4 in use, 0 leads to 2,
    // 2 to 3 and 3 to 0.
    for (int i = size - 1; i >= 0; --i) {
        if (offsets[static_cast<std::size_t>(i)] < 0) {
            next[static_cast<std::size_t>(i)] = following;
            following = i;
        }
    }
    char entry[32];
    for (int i = 0; i < size; ++i) {
        const long long offset = offsets[static_cast<std::size_t>(i)];
        if (offset < 0) {
            // Readers find entries by index, so each must be exactly 20 bytes, line end included.
            std::snprintf(entry, sizeof entry, "%010d %05d f\r\n",
                          next[static_cast<std::size_t>(i)], i == 0 ? 65535 : 0);
        } else {
            std::snprintf(entry, sizeof entry, "%010lld %05d n\r\n", offset, 0);
        }
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " " + trailer + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string pdfStream(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

}  // namespace qm::test
