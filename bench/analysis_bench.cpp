// Runs the content analysis over every page of a PDF and prints the time taken.
//   analysis_bench PDF [--dump-text] [--dump-chars] [--threads N] [--decode-images]
//                      [--search TEXT]
//   (--dump-text prints each page's text lines first; --dump-chars prints each character with its
//   rectangle and flags, in exact figures, for comparing two builds' output; --threads sets how
//   many threads analyse pages at once instead of the number picked from the machine;
//   --decode-images then decodes every image placement's pixels, page after page, as selecting
//   each image would; --search then searches the document for the ASCII TEXT twice, timing the
//   first search, which folds every page's text, and the second, and prints every hit's page,
//   rectangle and characters)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/images/pdf_image.h"
#include "analysis/pipeline/pdf_parse_document_operation.h"
#include "analysis/text/pdf_text_block.h"
#include "platform/data_provider.h"
#include "platform/operation_queue.h"
#include "platform/thread_heap.h"
#include "platform/utf8.h"

int main(int argc, char** argv) {
    // As the viewer does: the analysis runs on several threads.
    qm::prepareHeapForThreads();
    const char* path = nullptr;
    bool dumpText = false;
    bool decodeImages = false;
    bool dumpChars = false;
    unsigned threads = 0;
    const char* needle = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump-text") == 0) {
            dumpText = true;
        } else if (std::strcmp(argv[i], "--decode-images") == 0) {
            decodeImages = true;
        } else if (std::strcmp(argv[i], "--dump-chars") == 0) {
            dumpChars = true;
        } else if (std::strcmp(argv[i], "--search") == 0 && i + 1 < argc) {
            needle = argv[++i];
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            path = argv[i];
        }
    }
    if (!path) {
        std::fprintf(stderr,
                     "usage: analysis_bench PDF [--dump-text] [--dump-chars] [--threads N] "
                     "[--decode-images] [--search TEXT]\n");
        return 2;
    }
    const auto provider = qm::FileDataProvider::open(path);
    if (!provider) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto operation = std::make_shared<PDFParseDocumentOperation>(
        provider, PDFParseTargetText | PDFParseTargetImage, threads);
    {
        qm::OperationQueue queue;
        queue.addOperation(operation);
        queue.waitUntilAllOperationsAreFinished();
    }
    const auto& document = operation->pdfParseDocument();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const auto table = document ? document->pageDic() : nullptr;
    std::size_t pages = 0;
    std::size_t chars = 0;
    if (table) {
        pages = table->size();
        for (const auto& [number, page] : *table) {
            if (page && page->texts()) {
                chars += page->texts()->size();
            }
            if (dumpChars && page && page->texts()) {
                std::printf("=== characters of page %llu\n",
                            static_cast<unsigned long long>(number));
                const PDFPageTexts& texts = *page->texts();
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    const qm::RectD r = texts.rect(i);
                    std::printf("%s %a %a %a %a%s%s%s\n", qm::toUtf8(texts.string(i)).c_str(),
                                r.origin.x, r.origin.y, r.size.width, r.size.height,
                                texts.hasSpaceBefore(i) ? " space" : "",
                                texts.isAfterNewLine(i) ? " newline" : "",
                                texts.isVertical(i) ? " vertical" : "");
                }
            }
            if (!dumpText) {
                continue;
            }
            std::printf("=== page %llu\n", static_cast<unsigned long long>(number));
            if (!page || !page->textLines()) {
                continue;
            }
            for (const auto& line : *page->textLines()) {
                const std::string utf8 = qm::toUtf8(line->string());
                std::printf("%s\n", utf8.c_str());
            }
        }
    }
    std::printf("pages=%zu chars=%zu seconds=%.4f\n", pages, chars, seconds);
    if (needle != nullptr && document) {
        const std::u16string text(needle, needle + std::strlen(needle));
        double searchSeconds[2] = {0, 0};
        PDFSearchResult result;
        for (double& time : searchSeconds) {
            const auto searchStart = std::chrono::steady_clock::now();
            result = document->searchWithText(text);
            time = std::chrono::duration<double>(std::chrono::steady_clock::now() - searchStart)
                       .count();
        }
        for (long long i = 0; i < result.count(); ++i) {
            const PDFSearchResultItemRef item = result.curResult();
            const qm::RectD r = item->result()->rectInPDF();
            std::string characters;
            if (const auto* block = dynamic_cast<const PDFTextBlock*>(item->result().get())) {
                for (const PDFTextRef& character : block->textArray()) {
                    characters += qm::toUtf8(character->string()) + "|";
                }
            }
            std::printf("hit page %lld %a %a %a %a %s\n", item->number(), r.origin.x, r.origin.y,
                        r.size.width, r.size.height, characters.c_str());
            result.next();
        }
        std::printf("hits=%lld first_search_seconds=%.3f search_seconds=%.3f\n", result.count(),
                    searchSeconds[0], searchSeconds[1]);
    }
    if (decodeImages && table) {
        const auto decodeStart = std::chrono::steady_clock::now();
        std::size_t images = 0;
        std::size_t pixels = 0;
        for (const auto& [number, page] : *table) {
            if (!page || !page->images()) {
                continue;
            }
            for (const auto& image : *page->images()) {
                ++images;
                pixels += image->originalImage()->pixels().size();
            }
        }
        const double decodeSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - decodeStart).count();
        std::printf("images=%zu pixels=%zu decode_seconds=%.3f\n", images, pixels, decodeSeconds);
    }
    return 0;
}
