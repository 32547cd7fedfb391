// Analyses a PDF as a document window does, then times searches of one string over all pages.
//   search_bench PDF TEXT [--repeat N]
// TEXT is UTF-8. Each search is timed on its own; the first one also builds each page's search
// text. The last line is `hits=N ms=M`, M being the slowest of the N searches (the first, as a
// rule), in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/pipeline/pdf_parse_document_generator.h"
#include "platform/data_provider.h"
#include "platform/thread_heap.h"

namespace {

// Malformed sequences become U+FFFD.
std::u16string fromUtf8(const std::string& in) {
    std::u16string out;
    for (std::size_t i = 0; i < in.size();) {
        const auto byte = static_cast<unsigned char>(in[i]);
        // The number of continuation bytes still expected; -1 marks a malformed sequence.
        int extra = 0;
        char32_t code = byte;
        if (byte >= 0xF0 && byte < 0xF8) {
            extra = 3;
            code = byte & 0x07u;
        } else if (byte >= 0xE0) {
            extra = 2;
            code = byte & 0x0Fu;
        } else if (byte >= 0xC0) {
            extra = 1;
            code = byte & 0x1Fu;
        } else if (byte >= 0x80) {
            extra = -1;
        }
        // Only the lead byte is passed here. A byte that fails the continuation test below is not
        // consumed and starts the next sequence: C3 41 gives U+FFFD and then "A".
        ++i;
        for (int k = 0; k < extra; ++k, ++i) {
            if (i >= in.size() || (static_cast<unsigned char>(in[i]) & 0xC0u) != 0x80u) {
                extra = -1;
                break;
            }
            // Each continuation byte adds its low six bits: E2 82 AC goes from 0x2 over 0x82 to
            // 0x20AC.
            code = (code << 6) | (static_cast<unsigned char>(in[i]) & 0x3Fu);
        }
        if (extra < 0 || code > 0x10FFFF) {
            out += u'\uFFFD';
        } else if (code >= 0x10000) {
            // Above U+FFFF the remaining 20 bits are split over a surrogate pair: U+1F600 leaves
            // 0xF600, which gives D83D and DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FFu));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

}  // namespace

// Analysis is timed once and apart from the searches. The exit status is 2 for wrong arguments and
// 1 when the file cannot be opened or yields no document.
int main(int argc, char** argv) {
    qm::prepareHeapForThreads();
    std::vector<const char*> positional;
    long repeat = 1;
    for (int i = 1; i < argc; ++i) {
        // A "--repeat" with no value after it falls through to the positional arguments, so after
        // PDF and TEXT it makes three and the usage text is printed.
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            // Text that is no number reads as 0 and is raised to 1. At least one search therefore
            // runs, which front() and back() on the times below rely on.
            repeat = std::max(1L, std::strtol(argv[++i], nullptr, 10));
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: search_bench PDF TEXT [--repeat N]\n");
        return 2;
    }
    const auto provider = qm::FileDataProvider::open(positional[0]);
    if (!provider) {
        std::fprintf(stderr, "cannot open %s\n", positional[0]);
        return 1;
    }
    const std::u16string text = fromUtf8(positional[1]);

    const auto parseStart = std::chrono::steady_clock::now();
    PDFParseDocumentGenerator generator;
    generator.parseDocument(provider, PDFParseTargetText | PDFParseTargetImage);
    const std::shared_ptr<PDFParseDocument> document = generator.pdfParseDocument();
    const double parseSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - parseStart).count();
    // The line is printed even without a document, as pages=0, before the program gives up.
    const auto table = document ? document->pageDic() : nullptr;
    std::printf("pages=%zu analysis_seconds=%.3f\n", table ? table->size() : 0, parseSeconds);
    if (!document) {
        return 1;
    }

    long long hits = 0;
    std::vector<double> times;
    for (long run = 0; run < repeat; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const PDFSearchResult result = document->searchWithText(text);
        // The clock is read while the result is still alive, so freeing it is not part of the
        // time.
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        hits = result.count();
    }
    // A copy is sorted because times.front() must remain the first run. The median is the element
    // at size / 2: the third fastest of four runs, the only one of a single run.
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("first_ms=%.3f median_ms=%.3f fastest_ms=%.3f\n", times.front(),
                sorted[sorted.size() / 2], sorted.front());
    std::printf("hits=%lld ms=%.3f\n", hits, sorted.back());
    return 0;
}
