/*
 * Describes pages as TestPage values and has the PDF builder write them, adding a font where the
 * content draws text.
 */
#include "support/rendering_fixtures.h"

#include <vector>

#include "support/pdf_builder.h"

namespace qm::test {

std::string manyNotesPdf(int count) {
    const std::vector<TestPage> pages = {
        TestPage{{0, 0, 600, 800}, {}, 0, ""},
        TestPage{{0, 0, 100, 100}, {}, 0, fillRect({0, 0, 100, 100}, 0, 0, 1)}};
    return qm::test::buildPdfWithNotes(pages, count);
}

std::string readAheadPdf() {
    const std::string marks = fillRect({10, 10, 30, 20}, 1, 0, 0) +
                              fillRect({150, 60, 40, 30}, 0, 0, 1) +
                              "BT /F1 14 Tf 1 0 0 1 45 40 Tm (Read ahead Wg) Tj ET\n";
    std::vector<TestPage> pages;
    pages.push_back(TestPage{{0, 0, 200, 100}, {}, 0, marks});
    pages.push_back(TestPage{{0, 0, 200, 100}, RectD{5, 8, 180, 85}, 0, marks});
    // The turned pages keep the crop box that starts at 5, 8, so rotation is combined with a
    // shifted origin.
    for (const int rotate : {90, 180, 270}) {
        pages.push_back(TestPage{{0, 0, 200, 100}, RectD{5, 8, 180, 85}, rotate, marks});
    }
    return qm::test::buildPdf(pages, [](QPDF& pdf) {
        // The marks select /F1, which a page can only resolve through its resources. The font is
        // an indirect object, so all five pages refer to the same one; the pages must exist before
        // this callback runs.
        QPDFObjectHandle font =
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            page.replaceKey("/Resources", resources);
        }
    });
}

}  // namespace qm::test
