// libFuzzer target: a page's analysis from its content stream through the content scanner, the
// fonts of every kind and the image decoders. The input is
//   [image options: 3 bytes] [content length: 2 bytes, little-endian] [content] [image data]
// The content stream draws on a page whose resources hold fonts of each kind, the image and a
// form that draws both; the image's dictionary follows the option bytes. Its data is used as
// given, or first encoded (Flate, JPEG, JPEG 2000) so that the decoders see valid streams too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/content/pdf_parser.h"
#include "analysis/image_test_data.h"
#include "analysis/pipeline/pdf_parse_page.h"

namespace {

// Code 1 maps to A, code 2 to a surrogate pair, and codes from 0x10 on count up from U+3042, so
// 0x11 gives U+3043. Codes 3 to 15 lie in the codespace but have no mapping.
const char* const kToUnicode =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
    "1 begincodespacerange <0000> <FFFF> endcodespacerange "
    "2 beginbfchar <0001> <0041> <0002> <D83DDE00> endbfchar "
    "1 beginbfrange <0010> <00FF> <3042> endbfrange endcmap end end";

// Makes the parsed dictionary an indirect object of pdf, so resources refer to it by object
// number. The text must be valid PDF syntax, because parse throws otherwise.
QPDFObjectHandle font(QPDF& pdf, const std::string& dict) {
    return pdf.makeIndirectObject(QPDFObjectHandle::parse(dict));
}

// The handle is passed by value but shares its dictionary with the caller, so the keys added here
// show up there.
void addFonts(QPDF& pdf, QPDFObjectHandle fonts) {
    fonts.replaceKey("/F1", font(pdf,
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                 "/Encoding /WinAnsiEncoding >>"));
    // A two-byte composite font. W sets CIDs 1 and 2 to 600 and 700 and CIDs 16 to 255 to 450; the
    // others fall back to 500. ToUnicode is added afterwards because a stream cannot be written
    // inside dictionary text.
    QPDFObjectHandle identity =
        font(pdf,
             "<< /Type /Font /Subtype /Type0 /BaseFont /Fuzz /Encoding /Identity-H "
             "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Fuzz "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
             "/DW 500 /W [1 [600 700] 16 255 450] >>] >>");
    identity.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, kToUnicode));
    fonts.replaceKey("/F2", identity);
    // A Japanese font with no embedded program, ToUnicode or widths. Its encoding mixes one-byte
    // and two-byte codes.
    fonts.replaceKey("/F3",
                     font(pdf,
                          "<< /Type /Font /Subtype /Type0 /BaseFont /Ryumin-Light "
                          "/Encoding /90ms-RKSJ-H /DescendantFonts [<< /Type /Font "
                          "/Subtype /CIDFontType0 /BaseFont /Ryumin-Light /CIDSystemInfo "
                          "<< /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>] >>"));
    // Nine codes are declared but only four widths given, so codes 36 to 40 have none. Differences
    // starts at 33, which puts eacute at 34 and g12 at 35.
    fonts.replaceKey("/F4", font(pdf,
                                 "<< /Type /Font /Subtype /TrueType /BaseFont /Fuzzy "
                                 "/FirstChar 32 /LastChar 40 /Widths [250 300 350 400] "
                                 "/Encoding << /BaseEncoding /MacRomanEncoding "
                                 "/Differences [33 /uni3042 /eacute /g12] >> >>"));
    // The two codes have names and widths, but CharProcs is empty, so there is no drawing for
    // either glyph.
    fonts.replaceKey("/F5", font(pdf,
                                 "<< /Type /Font /Subtype /Type3 /FontMatrix "
                                 "[0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
                                 "/FirstChar 65 /LastChar 66 /Widths [500 600] "
                                 "/CharProcs << >> /Encoding << /Differences [65 /A /B] >> >>"));
}

// An image's dictionary text and the stream data that goes with it.
struct ImageOptions {
    std::string dict;
    std::string data;
};

// Derives the image from three option bytes whose fields share bits. For 9, 100, 0x85: 9 % 6 = 3
// picks the indexed space and 9 / 6 = 1 gives 2 bits; 100 % 48 makes the width 5 and 100 / 48 = 2
// picks DCTDecode; 133 % 48 makes the height 38, and the top bit asks for encoding.
ImageOptions image(const std::uint8_t* options, const std::string& raw) {
    static const char* const kSpaces[] = {"/DeviceGray",
                                          "/DeviceRGB",
                                          "/DeviceCMYK",
                                          "[/Indexed /DeviceRGB 3 <FF000000FF000000FF000000>]",
                                          "[/CalRGB << /WhitePoint [0.95 1 1.09] >>]",
                                          "/Pattern"};
    // Parallel to kSpaces: both need the same order and length, and the remainder taken for space
    // must match that length. An indexed image has one component per pixel whatever its base
    // space.
    static const int kComponents[] = {1, 3, 4, 1, 3, 1};
    static const int kBits[] = {1, 2, 4, 8, 16};
    const int space = options[0] % 6;
    const int bits = kBits[(options[0] / 6) % 5];
    // Adding one keeps both sides between 1 and 48, so an image never has an empty side.
    const int width = 1 + options[1] % 48;
    const int height = 1 + options[2] % 48;
    // The quotient runs from 0 to 5, so 4 and 5 wrap round to no filter and Flate.
    const int filter = (options[1] / 48) % 4;
    const bool encode = (options[2] & 0x80) != 0;
    std::string dict = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                       " /Height " + std::to_string(height) + " /ColorSpace " + kSpaces[space] +
                       " /BitsPerComponent " + std::to_string(bits);
    if ((options[2] & 0x40) != 0) {
        // Eight numbers suit four components; images with fewer get an array longer than they
        // need.
        dict += " /Decode [1 0 1 0 1 0 1 0] /ImageMask false /Interpolate true";
    }
    if ((options[2] & 0x20) != 0) {
        // Starts the dictionary again, dropping colour space, bit depth and the Decode array
        // above. It has to come before the switch, which appends the filter keys.
        dict = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
               std::to_string(height) + " /ImageMask true /Decode [1 0]";
    }
    std::string data = raw;
    std::vector<unsigned char> pixel(raw.begin(),
                                     raw.begin() + std::min<std::size_t>(raw.size(), 4));
    if (pixel.empty()) {
        // Without image data there would be no last byte for the resize below to repeat.
        pixel.push_back(0x80);
    }
    // Cuts or pads the pixel to the number of components: bytes 10 and 20 become 10, 20, 20 for an
    // RGB space.
    pixel.resize(static_cast<std::size_t>(kComponents[space] == 1 ? 1 : kComponents[space]),
                 pixel.back());
    switch (filter) {
        case 1:
            dict += " /Filter /FlateDecode";
            if (encode) {
                data = qm::test::flate(raw);
            }
            // Set independently of encode, so the predictor can also be declared over data that
            // was not prepared for it. Colours and columns come from the chosen options even when
            // the image was turned into a mask.
            if ((options[0] & 0x80) != 0) {
                dict += " /DecodeParms << /Predictor 15 /Colors " +
                        std::to_string(kComponents[space]) + " /Columns " + std::to_string(width) +
                        " /BitsPerComponent " + std::to_string(bits) + " >>";
            }
            break;
        case 2:
            dict += " /Filter /DCTDecode";
            if (encode) {
                // Built at the declared size, so the stream agrees with its dictionary; the input
                // contributes at most its first four bytes.
                data = qm::test::makeJpeg(width, height, pixel);
            }
            break;
        case 3:
            dict += " /Filter /JPXDecode";
            if (encode) {
                data = qm::test::makeJpx(width, height, pixel);
            }
            break;
        default:
            break;
    }
    // The dictionary is closed only here, so that every key appended above lands inside it.
    return {dict + " >>", data};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const std::uint8_t* options = data;
    // The stated length is cut to what is left after the header. With 20 bytes and a stated 10,
    // the content takes 10 and the image 5; a stated 65535 takes all 15 and leaves the image
    // empty.
    const std::size_t length =
        std::min<std::size_t>(size - 5, static_cast<std::size_t>(data[3] | (data[4] << 8)));
    const std::string content(reinterpret_cast<const char*>(data + 5), length);
    const std::string raw(reinterpret_cast<const char*>(data + 5 + length), size - 5 - length);
    // Declared outside the try block because the page handle refers into this document, which must
    // live until the analysis is done.
    QPDF pdf;
    QPDFObjectHandle page;
    try {
        // Keeps malformed inputs from flooding the output with warnings.
        pdf.setSuppressWarnings(true);
        pdf.emptyPDF();
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        addFonts(pdf, fonts);
        resources.replaceKey("/Font", fonts);
        const ImageOptions im = image(options, raw);
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im1", qm::test::imageStream(pdf, im.dict, im.data));
        // A form drawing the image and text, and itself (a cycle the parser must end).
        QPDFObjectHandle form = qm::test::imageStream(
            pdf, "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 5 5] >>",
            "q 20 0 0 20 0 0 cm /Im1 Do Q BT /F2 9 Tf <00010002> Tj ET /Fm1 Do");
        xobjects.replaceKey("/Fm1", form);
        // Gives the form the page's own resources, which is what closes the cycle through /Fm1.
        // The XObject key added next is seen by both, since they share one dictionary.
        form.getDict().replaceKey("/Resources", resources);
        resources.replaceKey("/XObject", xobjects);
        page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pdf.addPage(page, false);
    } catch (const std::exception&) {
        return 0;  // Options qpdf refuses while the page is built.
    }
    // The analysis meets whatever the page holds without throwing.
    PDFParser parser;
    // Left outside the try block on purpose: an exception that escapes from here ends the process
    // and counts as a failure.
    parser.parsePageForPageRef(page, 1, PDFParseTargetText | PDFParseTargetImage, nullptr);
    const auto result = parser.parseResult();
    if (result) {
        (void)result->textLines();
        (void)result->pageText();
        // Results are fetched and thrown away, so only a crash, a sanitizer report or an escaping
        // exception fails the run.
        if (const auto& images = result->images()) {
            for (const auto& placement : *images) {
                (void)placement->originalImage();
            }
        }
    }
    return 0;
}
