/*
 * Builds image XObjects in memory, reads them through PDFImageInfo and compares selected pixels of
 * the decoded bitmaps with expected colours. Three outcomes are kept apart: initWithStream returns
 * null for a dictionary it refuses, an info object whose image() is a null bitmap stands for
 * content that cannot be decoded, and otherwise the bitmap is checked. Tables of cases cover raw
 * samples, ICC profiles, masks and the JPEG and JPEG 2000 codecs, and share expectPixels for the
 * comparison. The table loops create a new QPDF document for each case, so no object carries over.
 * The last test reads one image from two threads at once.
 */
#include "analysis/images/pdf_image_info.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/image_test_data.h"
#include "analysis/images/pdf_image.h"

namespace {

using qm::test::imageStream;

// The colour expected at one position. A few of these for each image are enough to show wrong row
// padding, channel order or scaling.
struct Pixel {
    int x;
    int y;
    qm::Argb argb;
};

// Colour components may differ by `tolerance` (lossy codecs, colour management).
void expectPixels(const qm::Bitmap& image, const std::vector<Pixel>& pixels, int tolerance,
                  const std::string& label) {
    for (const Pixel& p : pixels) {
        // A failed ASSERT in a helper leaves only the helper, so the calling test goes on with its
        // next check or case.
        ASSERT_TRUE(image.valid(p.x, p.y)) << label << " at " << p.x << "," << p.y;
        const qm::Argb got = image.pixel(p.x, p.y);
        // The components are unsigned, so they are made int before subtracting; 10 - 12 would
        // otherwise wrap to a huge value and not give a distance of 2.
        const auto near = [&](unsigned a, unsigned b) {
            return std::abs(static_cast<int>(a) - static_cast<int>(b)) <= tolerance;
        };
        // The tolerance covers red, green and blue only. Alpha must match exactly, so an unwanted
        // mask or a missing one shows up even in lossy cases.
        EXPECT_TRUE(near(qm::redOf(got), qm::redOf(p.argb)) &&
                    near(qm::greenOf(got), qm::greenOf(p.argb)) &&
                    near(qm::blueOf(got), qm::blueOf(p.argb)) &&
                    qm::alphaOf(got) == qm::alphaOf(p.argb))
            << label << " at " << p.x << "," << p.y << ": got " << std::hex << got << " want "
            << p.argb;
    }
}

// Taking int lets the tables write samples above 127 and binary literals without a narrowing
// error, and zero bytes are kept as data.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// One uncompressed or losslessly filtered image, with the layout values and the pixels expected
// from it.
struct RawCase {
    const char* name;
    std::string dict;
    std::string data;
    // Bits per component times components: 4-bit RGB has 12, and a Separation image has 8 whatever
    // its alternate space is.
    long long bitsPerPixel;
    // Rows are rounded up to whole bytes. Three pixels of 12 bits make 36 bits and so 5 bytes; ten
    // 1-bit pixels take 2 bytes.
    long long bytesPerRow;
    // What decodes() must report. Without a /Decode entry, the DeviceRGB, CMYK, CalRGB, Separation
    // and DeviceN rows expect 0 1 pairs, while the gray, Indexed, CalGray and Lab rows expect
    // nothing.
    std::optional<std::vector<double>> decodes;
    std::vector<Pixel> pixels;
    // The largest allowed difference for each colour component. It stays 0 except for the
    // CIE-based rows, whose conversion involves rounding.
    int tolerance = 0;
};

TEST(PDFImageInfoTest, RawSamplesThroughEveryColourSpaceKind) {
    std::string rgb10;
    for (int x = 0; x < 10; ++x) {
        // Pixel x is (20x, 255 - 20x, 7), so the last one, x = 9, must be (180, 75, 7).
        rgb10 += bytes({x * 20, 255 - x * 20, 7});
    }
    // 16-bit samples are stored high byte first: 0x0000, 0x8000 and 0xffff become 0, 128 and 255.
    std::string gray16 = bytes({0x00, 0x00, 0x80, 0x00, 0xff, 0xff});
    std::string wideRamp;
    for (int x = 0; x < 5000; ++x) {
        // The ramp starts again every 256 pixels, so pixels 4095 and 4096 are 255 and 0, and pixel
        // 4999 is 4999 - 19 × 256 = 135. A conversion that restarts at the wrong sample would show
        // on either side of 4096.
        wideRamp.push_back(static_cast<char>(x % 256));
    }
    // The first two rows of a three-row image, compressed, with the end of the stream cut off.
    const std::string cutFlate = qm::test::flate(std::string(6, '\x40') + std::string(3, '\x90'));
    // Some rows are worked by hand. /Decode [0 0.5 ...] maps a red sample of 255 to 0.5, which is
    // 128, and [1 0] turns a blue of 255 into 0. In the run-length data, 2 copies the next three
    // bytes, 254 repeats the 9 that follows 257 - 254 = 3 times, and 128 ends the data. In the
    // 4-bit row, the tenth nibble is padding. Index 200 in a two-entry table reads entry 1.
    const std::vector<RawCase> cases = {
        {"8-bit RGB, 10 wide",
         "<< /Subtype /Image /Width 10 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
         rgb10,
         24,
         30,
         std::vector<double>{0, 1, 0, 1, 0, 1},
         {{0, 0, qm::rgb(0, 255, 7)}, {9, 0, qm::rgb(180, 75, 7)}}},
        {"1-bit gray, 10 wide",
         "<< /Subtype /Image /Width 10 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1 >>",
         bytes({0b10100000, 0b01000000, 0b11111111, 0b11000000}),
         1,
         2,
         std::nullopt,
         {{0, 0, qm::rgb(255, 255, 255)},
          {1, 0, qm::rgb(0, 0, 0)},
          {2, 0, qm::rgb(255, 255, 255)},
          {9, 0, qm::rgb(255, 255, 255)},
          {8, 0, qm::rgb(0, 0, 0)},
          {9, 1, qm::rgb(255, 255, 255)}}},
        {"8-bit gray, Decode [1 0]",
         "<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /G /BitsPerComponent 8 /Decode [1 0] "
         ">>",
         bytes({0, 255}),
         8,
         2,
         std::vector<double>{1, 0},
         {{0, 0, qm::rgb(255, 255, 255)}, {1, 0, qm::rgb(0, 0, 0)}}},
        {"RGB with a decode array that narrows red",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Decode [0 0.5 0 1 1 0] >>",
         bytes({255, 255, 255}),
         24,
         3,
         std::vector<double>{0, 0.5, 0, 1, 1, 0},
         {{0, 0, qm::rgb(128, 255, 0)}}},
        {"2-bit gray",
         "<< /Subtype /Image /Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 2 >>",
         bytes({0b00011011}),
         2,
         1,
         std::nullopt,
         {{0, 0, qm::rgb(0, 0, 0)}, {1, 0, qm::rgb(85, 85, 85)}, {3, 0, qm::rgb(255, 255, 255)}}},
        {"4-bit RGB, 3 wide (odd nibbles)",
         "<< /Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 4 >>",
         bytes({0xF0, 0x00, 0xF0, 0x00, 0xFF}),
         12,
         5,
         std::vector<double>{0, 1, 0, 1, 0, 1},
         {{0, 0, qm::rgb(255, 0, 0)}, {1, 0, qm::rgb(0, 255, 0)}, {2, 0, qm::rgb(0, 0, 255)}}},
        {"16-bit gray",
         "<< /Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 16 >>",
         gray16,
         16,
         6,
         std::nullopt,
         {{0, 0, qm::rgb(0, 0, 0)},
          {1, 0, qm::rgb(128, 128, 128)},
          {2, 0, qm::rgb(255, 255, 255)}}},
        {"flate-compressed RGB",
         "<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Filter /FlateDecode >>",
         qm::test::flate(bytes({255, 0, 0, 0, 0, 255})),
         24,
         6,
         std::vector<double>{0, 1, 0, 1, 0, 1},
         {{0, 0, qm::rgb(255, 0, 0)}, {1, 0, qm::rgb(0, 0, 255)}}},
        {"run-length RGB",
         "<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Filter /RunLengthDecode >>",
         bytes({2, 255, 0, 0, 254, 9, 128}),
         24,
         6,
         std::vector<double>{0, 1, 0, 1, 0, 1},
         {{0, 0, qm::rgb(255, 0, 0)}, {1, 0, qm::rgb(9, 9, 9)}}},
        {"CMYK",
         "<< /Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8 >>",
         bytes({0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0}),
         32,
         12,
         std::vector<double>{0, 1, 0, 1, 0, 1, 0, 1},
         {{0, 0, qm::rgb(255, 255, 255)}, {1, 0, qm::rgb(0, 0, 0)}, {2, 0, qm::rgb(0, 255, 255)}}},
        {"Indexed, 2-bit, string lookup",
         "<< /Subtype /Image /Width 3 /Height 1 /ColorSpace [/Indexed /DeviceRGB 2 <FF000000FF00"
         "0000FF>] /BitsPerComponent 2 >>",
         bytes({0b00011000}),
         2,
         1,
         std::nullopt,
         {{0, 0, qm::rgb(255, 0, 0)}, {1, 0, qm::rgb(0, 255, 0)}, {2, 0, qm::rgb(0, 0, 255)}}},
        {"Indexed, index past the highest clamps to it",
         "<< /Subtype /Image /Width 2 /Height 1 /ColorSpace [/Indexed /DeviceGray 1 <00FF>] "
         "/BitsPerComponent 8 >>",
         bytes({0, 200}),
         8,
         2,
         std::nullopt,
         {{0, 0, qm::rgb(0, 0, 0)}, {1, 0, qm::rgb(255, 255, 255)}}},
        {"Indexed with a short table: missing entries black",
         "<< /Subtype /Image /Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FFFFFF>] "
         "/BitsPerComponent 8 >>",
         bytes({0, 1}),
         8,
         2,
         std::nullopt,
         {{0, 0, qm::rgb(255, 255, 255)}, {1, 0, qm::rgb(0, 0, 0)}}},
        {"Separation with an exponential tint into RGB: one component per pixel",
         "<< /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Separation "
         "/Red /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] /N 1 >>] >>",
         bytes({0, 255}),
         8,
         2,
         std::vector<double>{0, 1},
         {{0, 0, qm::rgb(255, 255, 255)}, {1, 0, qm::rgb(255, 0, 0)}}},
        {"DeviceN of two inks: two components per pixel",
         "<< /Subtype /Image /Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace [/DeviceN "
         "[/Gold /Silver] /DeviceCMYK << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 "
         "0 1] >>] >>",
         bytes({0, 0, 255, 0, 255, 255}),
         16,
         6,
         std::vector<double>{0, 1, 0, 1},
         {{0, 0, qm::rgb(255, 255, 255)}, {1, 0, qm::rgb(0, 0, 0)}, {2, 0, qm::rgb(0, 0, 0)}}},
        {"CalGray, gamma 1",
         "<< /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/CalGray << "
         "/WhitePoint [0.9505 1 1.089] >>] >>",
         bytes({0, 255}),
         8,
         2,
         std::nullopt,
         {{0, 0, qm::rgb(0, 0, 0)}, {1, 0, qm::rgb(255, 255, 255)}},
         3},
        {"CalRGB",
         "<< /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/CalRGB << "
         "/WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] /Matrix [0.4124 0.2126 0.0193 "
         "0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] >>] >>",
         bytes({0, 0, 0, 255, 255, 255}),
         24,
         6,
         std::vector<double>{0, 1, 0, 1, 0, 1},
         {{0, 0, qm::rgb(0, 0, 0)}, {1, 0, qm::rgb(255, 255, 255)}},
         3},
        {"Lab",
         "<< /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Lab << "
         "/WhitePoint [0.9505 1 1.089] >>] >>",
         bytes({0, 128, 128, 255, 128, 128}),
         24,
         6,
         std::nullopt,
         {{0, 0, qm::rgb(0, 0, 0)}, {1, 0, qm::rgb(255, 255, 255)}},
         3},
        {"a row wider than one conversion run",
         "<< /Subtype /Image /Width 5000 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
         wideRamp,
         8,
         5000,
         std::nullopt,
         {{4095, 0, qm::rgb(255, 255, 255)},
          {4096, 0, qm::rgb(0, 0, 0)},
          {4999, 0, qm::rgb(135, 135, 135)}}},
        {"flate data cut short keeps what decoded",
         "<< /Subtype /Image /Width 1 /Height 3 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Filter /FlateDecode >>",
         cutFlate.substr(0, cutFlate.size() - 6),
         24,
         3,
         std::vector<double>{0, 1, 0, 1, 0, 1},
         {{0, 0, qm::rgb(0x40, 0x40, 0x40)}}},
        {"short data is padded with zero samples",
         "<< /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
         bytes({10, 20, 30, 40, 50}),
         24,
         12,
         std::vector<double>{0, 1, 0, 1, 0, 1},
         {{0, 0, qm::rgb(10, 20, 30)}, {1, 0, qm::rgb(40, 50, 0)}, {3, 3, qm::rgb(0, 0, 0)}}},
    };
    for (const RawCase& c : cases) {
        QPDF pdf;
        pdf.emptyPDF();
        // The row with cut flate data is damaged on purpose, and qpdf would otherwise print
        // warnings about it.
        pdf.setSuppressWarnings(true);
        const PDFImageInfoRef info =
            PDFImageInfo::initWithStream(imageStream(pdf, c.dict, c.data), "Im1");
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->name(), "Im1");
        EXPECT_EQ(info->dataFormat(), PDFImageInfo::DataFormat::Raw) << c.name;
        EXPECT_EQ(info->bitsPerPixel(), c.bitsPerPixel) << c.name;
        EXPECT_EQ(info->bytesPerRow(), c.bytesPerRow) << c.name;
        EXPECT_EQ(info->decodes(), c.decodes) << c.name;
        // `held` shares ownership of the bitmap, so the reference taken from it stays valid for
        // the checks below.
        const std::shared_ptr<const qm::Bitmap> held = info->image();
        const qm::Bitmap& image = *held;
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.width(), info->width()) << c.name;
        EXPECT_EQ(image.height(), info->height()) << c.name;
        // None of these images has a mask, so the bitmap must not claim any transparency.
        EXPECT_FALSE(image.hasAlpha()) << c.name;
        expectPixels(image, c.pixels, c.tolerance, c.name);
    }
}

// Shows which colour conversion is used when the embedded profile cannot be. A usable profile with
// /N channels comes first, then the alternate space, then the device space with /N components.
TEST(PDFImageInfoTest, IccBasedProfileOrItsFallbacks) {
    struct Case {
        const char* name;
        std::string profile;
        std::string dict;
        std::string data;
        std::vector<Pixel> pixels;
    };
    const std::string srgb = qm::test::srgbProfile();
    // In the /N 4 row the fallback is CMYK, so the samples 0 0 0 0 give white and 0 0 0 255 give
    // black. In the last row the profile is intact but has three channels where /N says 1, and the
    // samples are read as gray.
    const std::vector<Case> cases = {
        {"sRGB profile",
         srgb,
         "<< /N 3 >>",
         bytes({255, 0, 0, 0, 128, 255}),
         {{0, 0, qm::rgb(255, 0, 0)}, {1, 0, qm::rgb(0, 128, 255)}}},
        {"broken profile, gray alternate",
         "not a profile",
         "<< /N 1 /Alternate /DeviceGray >>",
         bytes({0, 128}),
         {{0, 0, qm::rgb(0, 0, 0)}, {1, 0, qm::rgb(128, 128, 128)}}},
        {"broken profile, no alternate: device space of N",
         "garbage",
         "<< /N 4 >>",
         bytes({0, 0, 0, 0, 0, 0, 0, 255}),
         {{0, 0, qm::rgb(255, 255, 255)}, {1, 0, qm::rgb(0, 0, 0)}}},
        {"profile of another component count: device space of N",
         srgb,
         "<< /N 1 >>",
         bytes({255, 0}),
         {{0, 0, qm::rgb(255, 255, 255)}, {1, 0, qm::rgb(0, 0, 0)}}},
    };
    for (const Case& c : cases) {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle profile = imageStream(pdf, c.dict, c.profile);
        // The expected component count is read from the case's own dictionary, so it follows the
        // row when the row is edited.
        const int n = static_cast<int>(QPDFObjectHandle::parse(c.dict).getKey("/N").getIntValue());
        // The null holds the place of the profile, because a stream cannot be written inside
        // parsed syntax; it is replaced just below.
        QPDFObjectHandle image = imageStream(
            pdf,
            "<< /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased "
            "null] >>",
            c.data);
        // Handles share the array they refer to, so changing the item here also changes the array
        // inside the image dictionary.
        image.getDict().getKey("/ColorSpace").setArrayItem(1, profile);
        const PDFImageInfoRef info = PDFImageInfo::initWithStream(image, "Im");
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->numberOfComponents(), n) << c.name;
        // A tolerance of 2 allows for rounding in the colour management; the device fallbacks are
        // held to the same limit.
        expectPixels(*info->image(), c.pixels, 2, c.name);
    }
}

// These inputs must give no info object at all. Most rows are a 1 × 1 gray image with a single
// entry missing or unusable, so a failure points at the check for that entry.
TEST(PDFImageInfoTest, RefusedDictionaries) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not an image",
         "<< /Subtype /Form /Width 1 /Height 1 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 >>"},
        {"no subtype", "<< /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"},
        {"no width", "<< /Subtype /Image /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"},
        {"zero height",
         "<< /Subtype /Image /Width 1 /Height 0 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 >>"},
        {"negative width",
         "<< /Subtype /Image /Width -4 /Height 1 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 >>"},
        {"width is a name",
         "<< /Subtype /Image /Width /W /Height 1 /ColorSpace /DeviceGray "
         "/BitsPerComponent 8 >>"},
        {"colour space missing", "<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 >>"},
        {"colour space a number",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace 3 "
         "/BitsPerComponent 8 >>"},
        {"bits missing", "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray >>"},
        {"3 bits",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
         "/BitsPerComponent 3 >>"},
        {"32 bits",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
         "/BitsPerComponent 32 >>"},
        {"a filter not decoded here",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace "
         "/DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode >>"},
    };
    for (const auto& [name, dict] : cases) {
        QPDF pdf;
        pdf.emptyPDF();
        EXPECT_EQ(PDFImageInfo::initWithStream(imageStream(pdf, dict, "\x80"), "Im"), nullptr)
            << name;
    }
    // A plain dictionary is refused too: the argument has to be a stream.
    EXPECT_EQ(PDFImageInfo::initWithStream(QPDFObjectHandle::parse("<< /Subtype /Image >>"), "Im"),
              nullptr);
}

// Unlike the refused dictionaries, these give an info object, and only decoding fails. An
// unresolved colour space name still counts as a present /ColorSpace entry, so the object is
// described even though its samples cannot be turned into colours.
TEST(PDFImageInfoTest, ObjectsWithoutADecodedImage) {
    // The last two rows are about size. 100000 × 100000 RGB pixels would need 30 billion bytes. A
    // width of 9 × 10^18 still fits a signed 64-bit integer, but multiplied by 48 bits per pixel
    // it no longer does.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"named resource colour space",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /CS0 "
         "/BitsPerComponent 8 >>"},
        {"pattern space",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /Pattern "
         "/BitsPerComponent 8 >>"},
        {"Indexed highest index out of range",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace [/Indexed /DeviceRGB 300 <00>] "
         "/BitsPerComponent 8 >>"},
        {"huge width × height",
         "<< /Subtype /Image /Width 100000 /Height 100000 /ColorSpace "
         "/DeviceRGB /BitsPerComponent 8 >>"},
        {"huge width alone",
         "<< /Subtype /Image /Width 9000000000000000000 /Height 1 "
         "/ColorSpace /DeviceRGB /BitsPerComponent 16 >>"},
    };
    for (const auto& [name, dict] : cases) {
        QPDF pdf;
        pdf.emptyPDF();
        const PDFImageInfoRef info =
            PDFImageInfo::initWithStream(imageStream(pdf, dict, std::string(16, '\x7f')), "Im");
        ASSERT_NE(info, nullptr) << name;
        // image() is dereferenced without a check: failure is reported by a null bitmap and not by
        // a null pointer.
        EXPECT_TRUE(info->image()->isNull()) << name;
    }
}

// Two-pixel-wide image (left red, right green) over two rows, with the given mask entries.
QPDFObjectHandle maskedImage(QPDF& pdf, int width, int height) {
    std::string data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The halves split at width / 2, so a width of 4 has red in columns 0 and 1, and a
            // width of 2 has one column of each colour. Callers add a mask to the returned
            // stream's dictionary when they need one.
            data += x < width / 2 ? bytes({255, 0, 0}) : bytes({0, 255, 0});
        }
    }
    return imageStream(pdf,
                       "<< /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                           std::to_string(height) +
                           " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                       data);
}

// Soft mask samples become alpha directly, while a stencil mask gives only 0 or 255. Both kinds
// are reached through maskInfo().
TEST(PDFImageInfoTest, MasksBecomeOpacity) {
    struct Case {
        const char* name;
        // The dictionary entry that receives the mask stream, which tells a soft mask from a
        // stencil mask.
        const char* key;
        std::string maskDict;
        std::string maskData;
        std::vector<Pixel> pixels;
    };
    // In the stencil rows a 0 bit paints: 0101 gives alpha 255, 0, 255, 0, and 1111 hides the
    // second row. The single soft mask sample of 64 is spread over the whole 4 × 2 image. Hidden
    // pixels keep their full red or green, so the colours are not multiplied by alpha.
    const std::vector<Case> cases = {
        {"soft mask of the same size",
         "/SMask",
         "<< /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
         bytes({255, 0, 128, 255, 0, 0, 0, 255}),
         {{0, 0, qm::argb(255, 0, 0, 255)},
          {1, 0, qm::argb(255, 0, 0, 0)},
          {2, 0, qm::argb(0, 255, 0, 128)},
          {3, 1, qm::argb(0, 255, 0, 255)}}},
        {"soft mask of another size is scaled",
         "/SMask",
         "<< /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
         bytes({64}),
         {{0, 0, qm::argb(255, 0, 0, 64)}, {3, 1, qm::argb(0, 255, 0, 64)}}},
        {"stencil mask: painted samples opaque",
         "/Mask",
         "<< /Subtype /Image /Width 4 /Height 2 /ImageMask true >>",
         bytes({0b01010000, 0b11110000}),
         {{0, 0, qm::argb(255, 0, 0, 255)},
          {1, 0, qm::argb(255, 0, 0, 0)},
          {2, 0, qm::argb(0, 255, 0, 255)},
          {2, 1, qm::argb(0, 255, 0, 0)}}},
    };
    for (const Case& c : cases) {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle image = maskedImage(pdf, 4, 2);
        image.getDict().replaceKey(c.key, imageStream(pdf, c.maskDict, c.maskData));
        const PDFImageInfoRef info = PDFImageInfo::initWithStream(image, "Im7");
        ASSERT_NE(info, nullptr) << c.name;
        ASSERT_NE(info->maskInfo(), nullptr) << c.name;
        // The mask's name is derived from the name of the image it belongs to.
        EXPECT_EQ(info->maskInfo()->name(), "Im7_mask") << c.name;
        const std::shared_ptr<const qm::Bitmap> held = info->image();
        const qm::Bitmap& result = *held;
        ASSERT_FALSE(result.isNull()) << c.name;
        EXPECT_TRUE(result.hasAlpha()) << c.name;
        expectPixels(result, c.pixels, 1, c.name);
    }
}

TEST(PDFImageInfoTest, MaskWithoutImageLeavesNoImage) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle image = maskedImage(pdf, 2, 1);
    // The mask names a colour space that nothing defines, so its info object exists but it has no
    // bitmap. The image is then null as well, although its own samples are good; it is not shown
    // as if it were opaque.
    image.getDict().replaceKey("/SMask",
                               imageStream(pdf,
                                           "<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /CS1 "
                                           "/BitsPerComponent 8 >>",
                                           bytes({1, 2})));
    const PDFImageInfoRef info = PDFImageInfo::initWithStream(image, "Im");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->maskInfo(), nullptr);
    EXPECT_TRUE(info->image()->isNull());
}

TEST(PDFImageInfoTest, MasksThatReferBackDoNotRecurse) {
    QPDF pdf;
    pdf.emptyPDF();
    // The image is its own soft mask.
    QPDFObjectHandle self = maskedImage(pdf, 2, 1);
    // imageStream returns an indirect object, so this stores a reference and the dictionary leads
    // back to itself.
    self.getDict().replaceKey("/SMask", self);
    const PDFImageInfoRef selfInfo = PDFImageInfo::initWithStream(self, "Im");
    ASSERT_NE(selfInfo, nullptr);
    // The mask that refers back is dropped, and the image is then decoded as an opaque one.
    EXPECT_EQ(selfInfo->maskInfo(), nullptr);
    expectPixels(*selfInfo->image(), {{0, 0, qm::rgb(255, 0, 0)}}, 0, "self mask");

    // A soft mask whose own soft mask is the image.
    QPDFObjectHandle image = maskedImage(pdf, 2, 1);
    QPDFObjectHandle mask = imageStream(
        pdf, "<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
        bytes({255, 0}));
    // Both links are needed for the loop: image to mask below, and mask back to image here.
    mask.getDict().replaceKey("/SMask", image);
    image.getDict().replaceKey("/SMask", mask);
    const PDFImageInfoRef info = PDFImageInfo::initWithStream(image, "Im");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->maskInfo(), nullptr);
    // One level of mask is kept and the way back is cut there. The mask still works, so its
    // samples 255 and 0 make the left pixel opaque and the right one transparent.
    EXPECT_EQ(info->maskInfo()->maskInfo(), nullptr);
    expectPixels(*info->image(), {{0, 0, qm::argb(255, 0, 0, 255)}, {1, 0, qm::argb(0, 255, 0, 0)}},
                 0, "mutual masks");
}

// A stencil mask read as an image of its own has one bit per pixel and appears in black and white.
// This is separate from its use as the /Mask of another image, where it supplies alpha.
TEST(PDFImageInfoTest, ImageMasksNeedNoColourSpace) {
    struct Case {
        const char* name;
        std::string dict;
        std::vector<Pixel> pixels;
    };
    // The shared data byte 01000000 holds the samples 0, 1, 0. They give black, white, black by
    // default and the reverse with /Decode [1 0].
    const std::vector<Case> cases = {
        {"default decode",
         "<< /Subtype /Image /Width 3 /Height 1 /ImageMask true >>",
         {{0, 0, qm::rgb(0, 0, 0)}, {1, 0, qm::rgb(255, 255, 255)}, {2, 0, qm::rgb(0, 0, 0)}}},
        {"Decode [1 0] swaps the palette",
         "<< /Subtype /Image /Width 3 /Height 1 /ImageMask true /Decode [1 0] >>",
         {{0, 0, qm::rgb(255, 255, 255)},
          {1, 0, qm::rgb(0, 0, 0)},
          {2, 0, qm::rgb(255, 255, 255)}}},
        {"a colour space and bits given are ignored",
         "<< /Subtype /Image /Width 3 /Height 1 /ImageMask true /ColorSpace /DeviceRGB "
         "/BitsPerComponent 8 >>",
         {{0, 0, qm::rgb(0, 0, 0)}, {1, 0, qm::rgb(255, 255, 255)}}},
    };
    for (const Case& c : cases) {
        QPDF pdf;
        pdf.emptyPDF();
        const PDFImageInfoRef info =
            PDFImageInfo::initWithStream(imageStream(pdf, c.dict, bytes({0b01000000})), "M");
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_TRUE(info->imageMask());
        // The last row asks for 8-bit RGB, so these two checks show that the entries are ignored:
        // three pixels of one bit fit in one byte, where RGB would need nine.
        EXPECT_EQ(info->bitsPerComponent(), 1) << c.name;
        EXPECT_EQ(info->bytesPerRow(), 1) << c.name;
        expectPixels(*info->image(), c.pixels, 0, c.name);
    }
}

// Covers JPEG and JPEG 2000 data, intact and damaged. The format is taken from the filter, so it
// is reported even when the data cannot be decoded.
TEST(PDFImageInfoTest, EncodedImagesThroughTheirCodecs) {
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        PDFImageInfo::DataFormat format;
        std::vector<Pixel> pixels;  // empty: no image expected
    };
    // The images are of one colour throughout, so JPEG compression changes the samples very little
    // and any pixel can be compared.
    const std::string jpegRGB = qm::test::makeJpeg(16, 8, {200, 40, 90});
    const std::string jpegGray = qm::test::makeJpeg(8, 8, {77});
    // Adobe's CMYK JPEGs store inverted samples: 255 is no ink.
    const std::string jpegNoInk = qm::test::makeJpeg(8, 8, {255, 255, 255, 255});
    // Inverted, these samples mean no cyan, magenta or yellow and full black, so the result must
    // be black. Read without inversion they would be full ink in the first three channels and none
    // in the last.
    const std::string jpegBlackInk = qm::test::makeJpeg(8, 8, {255, 255, 255, 0});
    const std::string jpxRGB = qm::test::makeJpx(6, 4, {10, 200, 250});
    const std::string jpxGray = qm::test::makeJpx(5, 3, {99});
    // makeJpx returns an empty string when encoding fails, and the substr call below would throw
    // on it.
    ASSERT_FALSE(jpxRGB.empty());
    // The first 20 bytes are the start marker (2) and the whole JFIF segment (18), so the data
    // begins as a real JPEG and breaks where the tables should follow.
    std::string corruptJpeg = jpegRGB.substr(0, 20) + std::string(40, '\x55');
    // Thirty bytes end inside the size segment at the start of the codestream, so the image size
    // itself is damaged.
    std::string corruptJpx = jpxRGB.substr(0, 30) + std::string(30, '\x11');
    // A JPEG whose frame header claims 65535 × 65535 samples.
    std::string hugeJpeg = jpegGray;
    // FF C0 marks the frame header of a baseline JPEG. After the marker come a 2-byte length and a
    // 1-byte precision, so height and width fill the four bytes from sof + 5.
    const std::size_t sof = hugeJpeg.find("\xff\xc0");
    // If the marker were not found, npos + 5 would wrap round to 4, and the replacement would
    // overwrite unrelated header bytes.
    ASSERT_NE(sof, std::string::npos);
    hugeJpeg.replace(sof + 5, 4, "\xff\xff\xff\xff");
    // Shared by the rows that must fail, so that they differ only in their data.
    const std::string dctRGB =
        "<< /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/Filter /DCTDecode >>";
    // A JPEG brings its own channels, so it decodes even under a colour space name that nothing
    // defines, which leaves raw samples without an image. JPX data may omit /ColorSpace and
    // /BitsPerComponent altogether. With [/FlateDecode /DCTDecode] the outer filter is undone
    // first and the JPEG codec gets the result.
    const std::vector<Case> cases = {
        {"JPEG RGB; Decode plays no part",
         "<< /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Filter /DCTDecode /Decode [1 0 1 0 1 0] >>",
         jpegRGB,
         PDFImageInfo::DataFormat::JPEG,
         {{0, 0, qm::rgb(200, 40, 90)}, {15, 7, qm::rgb(200, 40, 90)}}},
        {"JPEG gray",
         "<< /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 "
         "/Filter /DCTDecode >>",
         jpegGray,
         PDFImageInfo::DataFormat::JPEG,
         {{3, 3, qm::rgb(77, 77, 77)}}},
        {"Adobe CMYK JPEG without ink",
         "<< /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceCMYK /BitsPerComponent 8 "
         "/Filter /DCTDecode >>",
         jpegNoInk,
         PDFImageInfo::DataFormat::JPEG,
         {{0, 0, qm::rgb(255, 255, 255)}}},
        {"Adobe CMYK JPEG with full black",
         "<< /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceCMYK /BitsPerComponent 8 "
         "/Filter /DCTDecode >>",
         jpegBlackInk,
         PDFImageInfo::DataFormat::JPEG,
         {{7, 7, qm::rgb(0, 0, 0)}}},
        {"JPEG under a resource-named colour space still decodes",
         "<< /Subtype /Image /Width 16 /Height 8 /ColorSpace /CS0 /BitsPerComponent 8 /Filter "
         "/DCTDecode >>",
         jpegRGB,
         PDFImageInfo::DataFormat::JPEG,
         {{1, 1, qm::rgb(200, 40, 90)}}},
        {"JPEG behind a flate filter",
         "<< /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
         "/Filter [/FlateDecode /DCTDecode] >>",
         qm::test::flate(jpegRGB),
         PDFImageInfo::DataFormat::JPEG,
         {{2, 2, qm::rgb(200, 40, 90)}}},
        {"corrupt JPEG", dctRGB, corruptJpeg, PDFImageInfo::DataFormat::JPEG, {}},
        {"empty JPEG", dctRGB, "", PDFImageInfo::DataFormat::JPEG, {}},
        {"JPEG too large to decode", dctRGB, hugeJpeg, PDFImageInfo::DataFormat::JPEG, {}},
        {"JPX without a colour space",
         "<< /Subtype /Image /Width 6 /Height 4 /Filter /JPXDecode >>",
         jpxRGB,
         PDFImageInfo::DataFormat::JPEG2000,
         {{0, 0, qm::rgb(10, 200, 250)}, {5, 3, qm::rgb(10, 200, 250)}}},
        {"JPX gray with its colour space",
         "<< /Subtype /Image /Width 5 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8 "
         "/Filter /JPXDecode >>",
         jpxGray,
         PDFImageInfo::DataFormat::JPEG2000,
         {{4, 2, qm::rgb(99, 99, 99)}}},
        {"corrupt JPX",
         "<< /Subtype /Image /Width 6 /Height 4 /Filter /JPXDecode >>",
         corruptJpx,
         PDFImageInfo::DataFormat::JPEG2000,
         {}},
        {"JPX that is text",
         "<< /Subtype /Image /Width 6 /Height 4 /Filter /JPXDecode >>",
         "this is not a codestream",
         PDFImageInfo::DataFormat::JPEG2000,
         {}},
    };
    for (const Case& c : cases) {
        QPDF pdf;
        pdf.emptyPDF();
        const PDFImageInfoRef info =
            PDFImageInfo::initWithStream(imageStream(pdf, c.dict, c.data), "Im");
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->dataFormat(), c.format) << c.name;
        const std::shared_ptr<const qm::Bitmap> held = info->image();
        const qm::Bitmap& image = *held;
        if (c.pixels.empty()) {
            EXPECT_TRUE(image.isNull()) << c.name;
            continue;
        }
        ASSERT_FALSE(image.isNull()) << c.name;
        // The limit of 6 is meant for JPEG loss and its colour conversion; the lossless JPX rows
        // share it.
        expectPixels(image, c.pixels, 6, c.name);
    }
}

// Two threads ask for the same image, one through the info object and one through a PDFImage that
// refers to it. Both must receive the same bitmap.
TEST(PDFImageInfoTest, DecodesOnceForConcurrentReaders) {
    QPDF pdf;
    pdf.emptyPDF();
    const PDFImageInfoRef info = PDFImageInfo::initWithStream(maskedImage(pdf, 64, 64), "Im");
    ASSERT_NE(info, nullptr);
    PDFImage placement(1);
    placement.setImageInfo(info);
    std::shared_ptr<const qm::Bitmap> first;
    std::shared_ptr<const qm::Bitmap> second;
    // Each thread writes only its own pointer, and both are joined before the pointers are read,
    // so the test needs no lock of its own.
    std::thread a([&] { first = info->image(); });
    std::thread b([&] { second = placement.originalImage(); });
    a.join();
    b.join();
    ASSERT_FALSE(first->isNull());
    // This compares the pointers and not the pixels: two equal bitmaps from separate decodes would
    // fail here.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->pixel(0, 0), qm::rgb(255, 0, 0));
    EXPECT_EQ(first->pixel(63, 63), qm::rgb(0, 255, 0));
    // A PDFImage that was given no info also returns a null bitmap, so its result can be
    // dereferenced like that of image().
    EXPECT_TRUE(PDFImage(2).originalImage()->isNull());
}

}  // namespace
