// A one-page PDF for the page-parser tests: simple, CID-keyed and Shift-JIS fonts, two form
// XObjects and an image, with the page content and the first form's content given per test.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "support/raw_pdf_writer.h"

namespace qm::test {

struct PageFixture {
    PageFixture() = default;
    PageFixture(std::string pageContent, std::string form = kDefaultFormContent,
                bool inherited = false, std::string dictionary = {})
        : content(std::move(pageContent)),
          formContent(std::move(form)),
          inheritedResources(inherited),
          contentDictionary(std::move(dictionary)) {}

    static constexpr const char* kDefaultFormContent = "BT /F1 10 Tf 0 0 Td (A) Tj ET";

    std::string content;
    // Content of form Fm1 (Matrix 1 0 0 1 50 50, the page's resources, so it can name itself).
    std::string formContent = kDefaultFormContent;
    // Resources on the page tree's root instead of the page.
    bool inheritedResources = false;
    // The page content stream as written, with its own dictionary entries.
    std::string contentDictionary;
    // Pages showing the same content with the same resources.
    int pageCount = 1;
};

// Simple font F1: every code 32..126 is 500 units wide; ascent 800, descent -200.
// F2: Identity-H with a ToUnicode map of <0041> to U+3042 and <0042> to U+3044, 1000 wide.
// F3: 90ms-RKSJ-H (Adobe-Japan1). F4: F2 written vertically (Identity-V). Fm2 paints Fm1. Im1: a
// 2×2 grey image.
inline std::string buildPageFixture(const PageFixture& fixture) {
    std::string widths = "[";
    for (int i = 32; i <= 126; ++i) {
        widths += " 500";
    }
    widths += " ]";
    const std::string resources = "5 0 R";
    std::map<int, std::string> objects;
    objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string page =
        std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R") +
        (fixture.inheritedResources ? "" : " /Resources " + resources) + " >>";
    std::string kids = "3 0 R";
    objects[3] = page;
    for (int n = 2; n <= fixture.pageCount; ++n) {
        objects[98 + n] = page;
        kids += " " + std::to_string(98 + n) + " 0 R";
    }
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " +
                 std::to_string(std::max(fixture.pageCount, 1)) +
                 (fixture.inheritedResources ? " /Resources " + resources : "") + " >>";
    objects[4] = pdfStream(fixture.contentDictionary, fixture.content);
    objects[5] =
        "<< /Font << /F1 6 0 R /F2 7 0 R /F3 10 0 R /F4 16 0 R >> /XObject << /Fm1 11 0 R /Fm2 12 "
        "0 R /Im1 13 "
        "0 R >> >>";
    objects[6] =
        "<< /Type /Font /Subtype /TrueType /BaseFont /TestSans /FirstChar 32 /LastChar 126 "
        "/Widths " +
        widths + " /Encoding /WinAnsiEncoding /FontDescriptor 8 0 R >>";
    objects[8] =
        "<< /Type /FontDescriptor /FontName /TestSans /Flags 32 /FontBBox [0 -200 1000 800] "
        "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>";
    objects[7] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-H "
        "/DescendantFonts [9 0 R] /ToUnicode 14 0 R >>";
    objects[16] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestCID /Encoding /Identity-V "
        "/DescendantFonts [9 0 R] /ToUnicode 14 0 R >>";
    objects[9] =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestCID /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 8 0 R /DW 1000 >>";
    objects[14] = pdfStream("",
                            "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                            "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                            "2 beginbfchar\n<0041> <3042>\n<0042> <3044>\nendbfchar\n"
                            "endcmap end end");
    objects[10] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /TestJapan /Encoding /90ms-RKSJ-H "
        "/DescendantFonts [15 0 R] >>";
    objects[15] =
        "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /TestJapan /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Japan1) /Supplement 6 >> /FontDescriptor 8 0 R /DW 1000 >>";
    objects[11] = pdfStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 500 500] /Matrix [1 0 0 1 50 50] /Resources " +
            resources,
        fixture.formContent);
    objects[12] = pdfStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 500 500] /Resources " + resources, "/Fm1 Do");
    objects[13] = pdfStream(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8",
        std::string("\x00\x40\x80\xFF", 4));
    return writeRawPdf(objects, "/Root 1 0 R");
}

}  // namespace qm::test
