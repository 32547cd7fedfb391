// Walks a plainly well-formed page tree with several threads at once, each in a document of its
// own over the same bytes, dividing the root's kids between them. A long document's page tree
// takes most of its opening: each page is an object to read.
#pragma once

#include <qpdf/QPDF.hh>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/data_provider.h"
#include "platform/page_table.h"
#include "platform/pdf_document.h"

namespace qm {

// The pages of kids [begin, end) of the root page-tree node of `qpdf`, in order. nullopt unless
// every node on the way is an object of its own typed /Pages with a /Kids array, every page is
// one typed /Page without kids, none is met twice, and reading them raises no warning: other
// trees are left to qpdf's own walk, which mends them.
struct WalkedPages {
    std::vector<PageObjectId> ids;
    std::vector<PageGeometry> geometry;
};
std::optional<WalkedPages> walkRootKids(QPDF& qpdf, std::size_t begin, std::size_t end);

// How many kids the root page-tree node of `qpdf` has when it is a /Pages node of its own with
// a /Kids array; nullopt otherwise.
std::optional<std::size_t> rootKidCount(QPDF& qpdf);

// The pages of `qpdf`'s well-formed tree, its root's kids shared among `threads` threads: this
// one walks the first share in `qpdf`, the others open `provider` themselves. nullopt as for
// walkRootKids, or when a page is listed twice across shares.
std::optional<PdfDocument::Pages> walkPagesInParallel(
    QPDF& qpdf, const std::shared_ptr<const DataProvider>& provider, unsigned threads);

}  // namespace qm
