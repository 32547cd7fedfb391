// Reads the first values of an array object straight from its place in the file. qpdf parses an
// object whole when it is first used, so an array of millions of numbers (a font's widths) would
// become millions of objects where analysis needs a few hundred values.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/objects/pdf_value.h"
#include "platform/data_provider.h"

class PDFArrayPrefixReader {
  public:
    // Nesting of arrays within the array at most.
    static constexpr int kMaxDepth = 4;

    explicit PDFArrayPrefixReader(std::shared_ptr<const qm::DataProvider> source)
        : source_(std::move(source)) {}

    // The values of array object `id` of `pdf` (whose file `source` holds) up to `limit` values,
    // nested arrays and their values counted, in the form the resource converter gives: integers
    // as they stand, reals through single precision, nulls left out. None when the object does
    // not stand at its cross-reference offset (an object in an object stream, say) or holds
    // anything else than numbers, nulls and arrays of them: qpdf reads those.
    std::optional<qm::PDFArray> read(QPDF& pdf, QPDFObjGen id, std::size_t limit);

  private:
    std::shared_ptr<const qm::DataProvider> source_;
    // The offsets of the file's objects stored at an offset, in ascending object order, taken
    // from the document asked about last.
    const QPDF* offsetsOf_ = nullptr;
    std::vector<std::pair<QPDFObjGen, qpdf_offset_t>> offsets_;
};
