// Writes small PDF files for tests with qpdf.
#pragma once

#include <qpdf/QPDF.hh>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data_provider.h"
#include "platform/geometry.h"

namespace qm::test {

struct TestPage {
    RectD mediaBox{0, 0, 200, 100};
    std::optional<RectD> cropBox;
    int rotate = 0;
    std::string content;  // content stream
};

// A PDF with the given pages; `edit` may change the document (the catalog, say) before writing.
std::string buildPdf(const std::vector<TestPage>& pages,
                     const std::function<void(QPDF&)>& edit = {});

// `pages` with `count` text notes without appearances on the first page: loading that page for
// drawing makes an appearance for each, which takes a while.
std::string buildPdfWithNotes(const std::vector<TestPage>& pages, int count);

// `count` blank pages of the default size.
std::string buildBlankPdf(int count);

// `bytes` written again with its objects in object streams and a cross-reference stream.
std::string withObjectStreams(const std::string& bytes);

std::shared_ptr<DataProvider> memoryProvider(const std::string& bytes);

// A filled rectangle in device RGB, as content-stream text.
std::string fillRect(const RectD& r, double red, double green, double blue);

}  // namespace qm::test
