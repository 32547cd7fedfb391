// Japanese text in fonts the PDF does not embed, drawn by the rasteriser and compared with the
// same text drawn by FreeType from the system's serif and sans faces, block by block.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/mupdf/pdf_rasterizer.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace {

// 日本語テスト
const std::u32string kText = U"\u65E5\u672C\u8A9E\u30C6\u30B9\u30C8";

// One em is 24 * 2 = 48 pixels, or 12 compared blocks a side.
constexpr double kFontSize = 24;
constexpr double kScale = 2;  // pixels per point
constexpr int kBlock = 4;     // pixels per side of a compared block
// The text starts here, in PDF points.
constexpr double kLeft = 10;
constexpr double kBaseline = 20;
// Six characters of 24 points after a margin of 10 end at 154, so the line fits. Vertical pages
// swap the two lengths.
constexpr double kPageLong = 180;
constexpr double kPageShort = 60;

// One way of writing the test text: the encoding a PDF font names, and the matching bytes as hex
// digits for a PDF string.
struct Encoded {
    const char* cmap;
    const char* hex;  // the text's bytes in that encoding
};
// In these encodings the characters take two bytes each, so six of them make 24 hex digits. The
// vertical entry has the same bytes as the horizontal one and differs by its name alone.
const Encoded kShiftJis{"90ms-RKSJ-H", "93FA967B8CEA836583588367"};
const Encoded kShiftJisVertical{"90ms-RKSJ-V", "93FA967B8CEA836583588367"};
const Encoded kEucJp{"EUC-H", "C6FCCBDCB8ECA5C6A5B9A5C8"};
const Encoded kUcs2{"UniJIS-UCS2-H", "65E5672C8A9E30C630B930C8"};

bool isVertical(const Encoded& e) {
    // Goes by the ending of the encoding's name, which is also what sets the page's shape and the
    // expected layout.
    return std::string(e.cmap).ends_with("-V");
}

// A one-page PDF showing the text in a non-embedded Type0 font with a CIDFontType0 descendant;
// `inForm` shows it through a form XObject that holds the font and names itself among its own
// resources.
std::string japanesePdf(const std::string& baseFont, const Encoded& encoded, bool descriptor,
                        bool inForm = false) {
    const bool vertical = isVertical(encoded);
    const double width = vertical ? kPageShort : kPageLong;
    const double height = vertical ? kPageLong : kPageShort;
    // Vertical text runs down from its start, centred on the start's x.
    const double x = vertical ? width / 2 : kLeft;
    // PDF y runs upwards, so a vertical column starts near the top: (30, 170) on a page of 60 by
    // 180.
    const double y = vertical ? height - kLeft : kBaseline;
    const std::string content = "BT /F1 " + std::to_string(kFontSize) + " Tf " + std::to_string(x) +
                                " " + std::to_string(y) + " Td <" + encoded.hex + "> Tj ET";
    // Keyed by object number; the numbers must match the references written in the strings. The
    // form is object 8 and the descriptor object 7, added below when asked for. With a form, the
    // page's own content is just the six bytes that draw it.
    std::map<int, std::string> objects{
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                std::to_string(height) + "] /Resources " +
                (inForm ? "<< /XObject << /X1 8 0 R >> >>" : "<< /Font << /F1 5 0 R >> >>") +
                " /Contents 4 0 R >>"},
        {4, "<< /Length " + std::to_string(inForm ? 6 : content.size()) + " >>\nstream\n" +
                (inForm ? std::string("/X1 Do") : content) + "\nendstream"},
        {5, "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont + "-" + encoded.cmap +
                " /Encoding /" + encoded.cmap + " /DescendantFonts [6 0 R] >>"},
        {6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /" + baseFont +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>" +
                (descriptor ? " /FontDescriptor 7 0 R" : "") + " /DW 1000 >>"},
    };
    if (inForm) {
        // The form lists itself as /Me but never draws it. Code that walks nested resources to
        // find fonts has to notice that it has been here before, or it would not come to an end.
        objects[8] = "<< /Type /XObject /Subtype /Form /BBox [0 0 " + std::to_string(width) + " " +
                     std::to_string(height) +
                     "] /Resources << /Font << /F1 5 0 R >> /XObject << /Me 8 0 R >> >> /Length " +
                     std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    // The flags and metrics are the same for serif and sans fonts, so the name has to tell the two
    // apart. Without a descriptor there is even less to go on.
    if (descriptor) {
        objects[7] = "<< /Type /FontDescriptor /FontName /" + baseFont +
                     " /Flags 6 /FontBBox [-123 -257 1343 1078] /ItalicAngle 0 /Ascent 859"
                     " /Descent -141 /CapHeight 769 /StemV 58 >>";
    }
    return qm::test::writeRawPdf(objects, "/Root 1 0 R");
}

// The same bytes shown in Helvetica: what a refused font turns into.
std::string latinJunkPdf(const Encoded& encoded) {
    // Uses the size, position and page of the horizontal Japanese text, so the two pictures can be
    // compared block by block.
    qm::test::TestPage page;
    page.mediaBox = {0, 0, kPageLong, kPageShort};
    page.content = "BT /F1 " + std::to_string(kFontSize) + " Tf " + std::to_string(kLeft) + " " +
                   std::to_string(kBaseline) + " Td <" + encoded.hex + "> Tj ET";
    return qm::test::buildPdf({page}, [](QPDF& pdf) {
        QPDFObjectHandle font =
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        QPDFObjectHandle page0 = pdf.getAllPages().at(0);
        // The page gets an empty resource dictionary first; the font dictionary is then put into
        // it through the page's handle.
        page0.replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
        page0.getKey("/Resources").replaceKey("/Font", fonts);
    });
}

// Draws the whole first page at kScale, 360 by 120 pixels when horizontal. A document that cannot
// be opened gives a null image, which callers check for before they compare.
QImage renderPdf(const std::string& bytes, bool vertical) {
    auto rasterizer = qm::PdfRasterizer::open(qm::test::memoryProvider(bytes));
    if (!rasterizer) {
        return {};
    }
    const double width = vertical ? kPageShort : kPageLong;
    const double height = vertical ? kPageLong : kPageShort;
    return rasterizer->render(0, {0, 0, width, height}, static_cast<int>(width * kScale),
                              static_cast<int>(height * kScale), kScale, kScale, nullptr);
}

// A system face by its family and style, looked up independently of the code under test.
struct FaceFile {
    std::string path;
    // Picks a face in a file that holds several, as font collections do.
    int index = 0;
};

std::optional<FaceFile> faceNamed(const char* family, const char* style) {
    // Loads a configuration of its own, which this function must also destroy.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        return std::nullopt;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    // Lists fonts that really have this family and style. A best-match query would put another
    // font in place of a missing one, and the comparison would then be with the wrong face.
    FcFontSet* found = FcFontList(config, pattern, fields);
    std::optional<FaceFile> face;
    if (found && found->nfont > 0) {
        FcChar8* file = nullptr;
        int index = 0;
        // The string belongs to the font set, so it is copied into the result before the set is
        // destroyed below.
        if (FcPatternGetString(found->fonts[0], FC_FILE, 0, &file) == FcResultMatch) {
            // If the index cannot be read it stays 0, the first face.
            FcPatternGetInteger(found->fonts[0], FC_INDEX, 0, &index);
            face = FaceFile{reinterpret_cast<const char*>(file), index};
        }
    }
    if (found) {
        FcFontSetDestroy(found);
    }
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return face;
}

// The text drawn by FreeType where the rasteriser should draw it: horizontally from
// (kLeft, kBaseline) one em per character; vertically down from the top, each character's
// em box centred on the column with its top 880/1000 em above the vertical origin.
QImage referenceText(const FaceFile& file, bool vertical) {
    const int width = static_cast<int>((vertical ? kPageShort : kPageLong) * kScale);
    const int height = static_cast<int>((vertical ? kPageLong : kPageShort) * kScale);
    QImage image(width, height, QImage::Format_Grayscale8);
    // Starts white; glyphs only darken pixels.
    image.fill(255);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return {};
    }
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) {
        FT_Done_FreeType(library);
        return {};
    }
    const double em = kFontSize * kScale;
    // A width of 0 means the same as the height, so the em box is 48 pixels square.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    for (std::size_t i = 0; i < kText.size(); ++i) {
        // Hinting would move outlines to the pixel grid and away from the true shapes. A character
        // that fails to load leaves a gap, which lowers the overlap rather than stopping the test.
        if (FT_Load_Char(face, kText[i], FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
            continue;
        }
        double penX = 0;
        double penY = 0;  // the glyph origin, in pixels from the top-left
        if (vertical) {
            // The column's centre is at 30 * 2 = 60 pixels, so the pen starts half an em to its
            // left, at 36.
            penX = kPageShort / 2 * kScale - em / 2;
            // The first origin is at 20 + 0.88 * 48 = 62.24 pixels from the top, and each further
            // character sits 48 lower.
            penY = kLeft * kScale + 0.88 * em + static_cast<double>(i) * em;
        } else {
            penX = kLeft * kScale + static_cast<double>(i) * em;
            // Turns the upward PDF baseline into a distance from the top: (60 - 20) * 2 = 80
            // pixels.
            penY = (kPageShort - kBaseline) * kScale;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // The bitmap's offsets are from the pen: its left edge to the right of it, its top edge
        // above the baseline, hence the minus for y.
        const int left = static_cast<int>(std::lround(penX)) + face->glyph->bitmap_left;
        const int top = static_cast<int>(std::lround(penY)) - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                const int y = top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    continue;
                }
                // Rows in the buffer are pitch bytes apart, which can be more than the width.
                // Coverage is 255 for full ink and so becomes black; where glyphs overlap, the
                // darker value stays.
                const int coverage = bitmap.buffer[row * bitmap.pitch + col];
                uchar* pixel = image.scanLine(y) + x;
                *pixel = static_cast<uchar>(std::min<int>(*pixel, 255 - coverage));
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}

// Blocks of kBlock × kBlock pixels that hold ink.
std::vector<bool> inkBlocks(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Pixels beyond the last full block are left out. An image of 360 by 120 gives 90 by 30
    // blocks, stored row by row.
    const int columns = grey.width() / kBlock;
    const int rows = grey.height() / kBlock;
    const auto width = static_cast<std::size_t>(columns);
    std::vector<bool> blocks(width * static_cast<std::size_t>(rows), false);
    for (int y = 0; y < rows * kBlock; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < columns * kBlock; ++x) {
            // One pixel darker than mid-grey marks the block; pale edge pixels do not count.
            // Working in blocks lets small differences in antialiasing and position pass.
            if (line[x] < 128) {
                blocks[static_cast<std::size_t>(y / kBlock) * width +
                       static_cast<std::size_t>(x / kBlock)] = true;
            }
        }
    }
    return blocks;
}

// Inked blocks both images share, over the blocks either inks (1 when both are blank).
double overlap(const QImage& a, const QImage& b) {
    const std::vector<bool> ma = inkBlocks(a);
    const std::vector<bool> mb = inkBlocks(b);
    // Compares the number of blocks, not the shape: 90 by 30 and 30 by 90 would pass, so callers
    // have to give both images the same orientation.
    if (ma.size() != mb.size()) {
        return 0;
    }
    int both = 0;
    int either = 0;
    for (std::size_t i = 0; i < ma.size(); ++i) {
        both += ma[i] && mb[i] ? 1 : 0;
        either += ma[i] || mb[i] ? 1 : 0;
    }
    // With 90 shared blocks out of 100 inked by either image this gives 0.9. A blank drawing
    // against real text scores 0.
    return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

// Looks up the two reference faces before each test; the tests dereference them without a check of
// their own.
class RasterizerFontsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        serif = faceNamed("Noto Serif CJK JP", "Regular");
        sans = faceNamed("Noto Sans CJK JP", "Regular");
        // Missing fonts fail the test rather than skip it, as there would be nothing to compare
        // with.
        ASSERT_TRUE(serif && sans) << "the Noto CJK faces (fonts-noto-cjk) are needed";
    }
    std::optional<FaceFile> serif;
    std::optional<FaceFile> sans;
};

TEST_F(RasterizerFontsTest, NonEmbeddedJapaneseTextIsDrawnWithTheSystemFace) {
    // A horizontal picture of the wrong outcome, made once and held against the horizontal cases.
    const QImage junk = renderPdf(latinJunkPdf(kShiftJis), false);
    ASSERT_FALSE(junk.isNull());
    const struct {
        const char* font;
        Encoded encoded;
        bool descriptor;
        // Which reference face the drawing has to resemble.
        bool serifFace;
        // Rows that leave this out show the text directly on the page.
        bool inForm = false;
    } cases[] = {
        {"HeiseiMin-W3", kShiftJis, true, true},
        {"HeiseiMin-W3", kShiftJis, false, true},
        {"HeiseiMin-W3", kShiftJisVertical, true, true},
        {"HeiseiMin-W3", kShiftJisVertical, false, true},
        {"HeiseiMin-W3", kEucJp, false, true},
        {"HeiseiMin-W3", kUcs2, false, true},
        {"HeiseiKakuGo-W5", kShiftJis, true, false},
        {"HeiseiKakuGo-W5", kShiftJis, false, false},
        {"HeiseiKakuGo-W5", kShiftJisVertical, false, false},
        {"MS-Gothic", kUcs2, false, false},
        {"MS-Mincho", kEucJp, false, true},
        {"HeiseiMin-W3", kShiftJis, false, true, true},
        {"HeiseiKakuGo-W5", kShiftJisVertical, false, false, true},
    };
    for (const auto& c : cases) {
        const bool vertical = isVertical(c.encoded);
        const std::string name = std::string(c.font) + " " + c.encoded.cmap +
                                 (c.descriptor ? " with" : " without") + " a descriptor" +
                                 (c.inForm ? " in a form" : "");
        const QImage drawn =
            renderPdf(japanesePdf(c.font, c.encoded, c.descriptor, c.inForm), vertical);
        ASSERT_FALSE(drawn.isNull()) << name;
        // Scored against both faces, because the same characters look partly alike in either one.
        const double withSerif = overlap(drawn, referenceText(*serif, vertical));
        const double withSans = overlap(drawn, referenceText(*sans, vertical));
        const double expected = c.serifFace ? withSerif : withSans;
        const double other = c.serifFace ? withSans : withSerif;
        EXPECT_GT(expected, 0.9) << name << ": serif " << withSerif << ", sans " << withSans;
        // A high score alone could come from the shared shapes; the lead over the other face shows
        // that the right design was chosen.
        EXPECT_GT(expected, other + 0.15)
            << name << ": serif " << withSerif << ", sans " << withSans;
        // The junk page is horizontal, so a vertical drawing has no matching block layout to
        // compare.
        if (!vertical) {
            EXPECT_LT(overlap(drawn, junk), 0.5) << name;
        }
    }
}

// Rasterisers on several threads draw from the same system faces at once.
TEST_F(RasterizerFontsTest, RasterisersOnSeveralThreadsShareTheFaces) {
    const std::string pdf = japanesePdf("HeiseiKakuGo-W5", kShiftJis, false);
    // Drawn before the threads start, as the picture they must reproduce.
    const QImage alone = renderPdf(pdf, false);
    ASSERT_FALSE(alone.isNull());
    // Sized up front and never resized, so the references given to the threads stay valid and no
    // two threads write to the same image.
    std::vector<QImage> drawn(4);
    std::vector<std::thread> threads;
    for (QImage& image : drawn) {
        // renderPdf() opens a rasteriser for each call, so the threads share the bytes of the PDF
        // but no rasteriser.
        threads.emplace_back([&pdf, &image] { image = renderPdf(pdf, false); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const QImage& image : drawn) {
        // Compared pixel for pixel: the same page must not depend on what other threads draw
        // meanwhile.
        EXPECT_EQ(image, alone);
    }
    // Equal pictures could be equally wrong, so one is also held against the sans face.
    EXPECT_GT(overlap(alone, referenceText(*sans, false)), 0.9);
}

}  // namespace
