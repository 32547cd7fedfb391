// Finds the 1-based number of a page from its "Parent" chain: at each level, the pages of the
// kids before it. A kid's "Count" is trusted only when it is a non-negative integer no larger
// than the pages the file can still hold; otherwise the kid's pages are counted by walking it.
// Every walk keeps a visited set and a depth cap, so cycles and very deep chains end with the
// pages counted so far. Kid positions and subtree sizes are remembered, so numbering many pages
// of one document with one resolver reads each "Kids" array once.
#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "application/outline/pdf_structure_reading.h"

namespace annotations {

class PageNumberResolver {
  public:
    // Levels beyond this, up the "Parent" chain or down "Kids", are not walked.
    static constexpr int kMaxDepth = 100;

    // 1 for a page without "Parent". Never throws; a structure that cannot be read ends the walk
    // with what was counted.
    std::int64_t pageNumber(const QPDFObjectHandle& page);

  private:
    struct KidPositions {
        // Indirect kid → pages before its first appearance.
        std::unordered_map<QPDFObjGen, std::int64_t, pdf::obj_gen_hash> before;
        // Pages of all kids.
        std::int64_t total = 0;
    };

    KidPositions positionsIn(QPDFObjectHandle parent);
    const KidPositions& cachedPositionsIn(const QPDFObjectHandle& parent);
    std::int64_t pagesBefore(QPDFObjectHandle parent, const QPDFObjectHandle& node);
    std::int64_t pagesOfKid(QPDFObjectHandle kid, std::int64_t remaining);
    std::int64_t countedPages(QPDFObjectHandle node, int depth);
    std::int64_t pageLimit(const QPDFObjectHandle& page);

    std::unordered_map<QPDFObjGen, std::int64_t, pdf::obj_gen_hash> numbers_;
    std::unordered_map<QPDFObjGen, KidPositions, pdf::obj_gen_hash> positions_;
    std::unordered_map<QPDFObjGen, std::int64_t, pdf::obj_gen_hash> counted_;
    pdf::visited_objects counting_;
    std::optional<std::int64_t> limit_;
};

// While it lives, page numbers asked for on this thread go through `resolver` (which must belong to
// the one document in use), so that one document's build reads each "Kids" array once.
class PageNumberScope {
  public:
    explicit PageNumberScope(PageNumberResolver& resolver);
    ~PageNumberScope();
    PageNumberScope(const PageNumberScope&) = delete;
    PageNumberScope& operator=(const PageNumberScope&) = delete;

    // The resolver of the innermost scope on this thread; null outside any.
    static PageNumberResolver* current();

  private:
    PageNumberResolver* previous_;
};

}  // namespace annotations
