/*
 * Grows the chunked character store and hands it over as shared references.
 */
#include "analysis/pdf_text_collection.h"

#include <algorithm>
#include <memory>

void PDFTextCollection::addChunk() {
    // Capacity doubles up to the limit: 64, 128, 256, 512, 1024, then 1024 again.
    const std::size_t capacity =
        chunks_.empty() ? kFirstChunkSize : std::min(kMaxChunkSize, chunks_.back().capacity() * 2);
    chunks_.emplace_back().reserve(capacity);
}

std::vector<PDFTextRef> PDFTextCollection::release() {
    // One owner for every chunk; each reference shares it.
    const auto owner =
        std::make_shared<const std::vector<std::vector<PDFText>>>(std::move(chunks_));
    chunks_.clear();
    const std::size_t count = size_;
    size_ = 0;
    std::vector<PDFTextRef> texts;
    texts.reserve(count);
    for (const std::vector<PDFText>& chunk : *owner) {
        for (const PDFText& text : chunk) {
            // Points at the character but shares the owner's count, so one remaining reference
            // keeps all chunks alive.
            texts.emplace_back(owner, &text);
        }
    }
    return texts;
}
