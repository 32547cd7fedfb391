// The characters of one page as its parse collects them: stored in chunks that are never
// reallocated, so collecting moves no character and earlier characters keep their addresses.
// The page result shares the chunks through one owner.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "analysis/pdf_text.h"

class PDFTextCollection {
  public:
    // Chunks start small for pages with few characters and grow up to this size.
    static constexpr std::size_t kFirstChunkSize = 64;
    static constexpr std::size_t kMaxChunkSize = 1024;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The last character; the collection must not be empty.
    PDFText& back() { return chunks_.back().back(); }

    template <typename... Args>
    PDFText& emplace_back(Args&&... args) {
        if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
            addChunk();
        }
        ++size_;
        return chunks_.back().emplace_back(std::forward<Args>(args)...);
    }

    // References to every character in order, all owned together; the collection is left empty.
    std::vector<PDFTextRef> release();

  private:
    void addChunk();

    std::vector<std::vector<PDFText>> chunks_;
    std::size_t size_ = 0;
};
