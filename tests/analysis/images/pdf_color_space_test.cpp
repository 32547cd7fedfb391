/*
 * Builds colour spaces from PDF syntax and from streams made in memory, and checks which inputs
 * give a space, which give null, and what a space then reports. The larger tests walk a table of
 * cases in which an empty optional kind or component count stands for an expected null. Some go
 * through the general entry points for names, arrays and image dictionaries; others call the
 * factory of one family directly. Tests that need streams or indirect objects first create an
 * empty QPDF document to hold them. A space is asserted non-null before its accessors are used,
 * since a failed ASSERT leaves the test.
 */
#include "analysis/images/pdf_color_space.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <optional>
#include <string>
#include <vector>

#include "analysis/image_test_data.h"
#include "analysis/objects/pdf_object_util.h"

namespace {

using Kind = PDFColorSpace::Kind;

// An element that is not a number takes the value before it, or 0 when there is none: [/X 4 (s)
// null 0.5] gives 0, 4, 4, 4, 0.5. The result thus keeps the length of the array, and an object
// that is no array gives an empty result.
TEST(PDFObjectUtilTest, NumbersRepeatThePreviousValueForOtherElements) {
    struct Case {
        const char* array;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"[1 2.5 -3]", {1, 2.5, -3}},
        {"[/X 4 (s) null 0.5]", {0, 4, 4, 4, 0.5}},
        {"[]", {}},
        {"<< /A 1 >>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PDFObjectUtil::pdfArrayToFloatArray(QPDFObjectHandle::parse(c.array)), c.expected)
            << c.array;
    }
}

TEST(PDFColorSpaceTest, NamesAndArrayKinds) {
    struct Case {
        const char* object;
        // Empty when the factory must return null; `components` is then not looked at.
        std::optional<Kind> kind;
        int components;
    };
    // The rows pair accepted forms with near misses. A CIE-based space needs a white point of
    // three numbers, and one with X = 0 is refused. The highest index of an Indexed space must lie
    // in 0 to 255, so -1 and 256 fail, and its base may be neither a resource name nor another
    // Indexed space. A device name inside an array is refused, although the bare name is accepted.
    const std::vector<Case> cases = {
        {"/DeviceGray", Kind::DeviceGray, 1},
        {"/G", Kind::DeviceGray, 1},
        {"/DeviceRGB", Kind::DeviceRGB, 3},
        {"/RGB", Kind::DeviceRGB, 3},
        {"/DeviceCMYK", Kind::DeviceCMYK, 4},
        {"/CMYK", Kind::DeviceCMYK, 4},
        {"/Pattern", Kind::Pattern, 0},
        {"/CS0", std::nullopt, 0},
        {"[/Pattern /DeviceRGB]", std::nullopt, 0},
        {"[/DeviceRGB]", std::nullopt, 0},
        {"[1 2]", std::nullopt, 0},
        {"[]", std::nullopt, 0},
        {"[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", Kind::CalGray, 1},
        {"[/CalGray << >>]", std::nullopt, 0},
        {"[/CalGray << /WhitePoint [0.9505 1] >>]", std::nullopt, 0},
        {"[/CalGray << /WhitePoint [0 1 1] >>]", std::nullopt, 0},
        {"[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", Kind::CalRGB, 3},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", Kind::Lab, 3},
        {"[/Lab]", std::nullopt, 0},
        {"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 >>]",
         Kind::Separation, 1},
        {"[/Separation /Spot]", std::nullopt, 0},
        {"[/DeviceN [/Cyan /Spot /Other] /DeviceCMYK << /FunctionType 4 >>]", Kind::DeviceN, 3},
        {"[/DeviceN [] /DeviceCMYK << /FunctionType 4 >>]", std::nullopt, 0},
        {"[/DeviceN /Spot /DeviceCMYK << /FunctionType 4 >>]", std::nullopt, 0},
        {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", Kind::Indexed, 1},
        {"[/I /RGB 1 <000000FFFFFF>]", Kind::Indexed, 1},
        {"[/Indexed /DeviceRGB 256 <00>]", std::nullopt, 0},
        {"[/Indexed /DeviceRGB -1 <00>]", std::nullopt, 0},
        {"[/Indexed /DeviceRGB 1]", std::nullopt, 0},
        {"[/Indexed /CS0 1 <000000FFFFFF>]", std::nullopt, 0},
        {"[/Indexed [/Indexed /DeviceRGB 1 <00>] 1 <0001>]", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        QPDFObjectHandle object = QPDFObjectHandle::parse(c.object);
        // Names and arrays have separate factories, so the type of the parsed object picks the one
        // to call.
        const PDFColorSpaceRef space =
            object.isName() ? PDFColorSpace::createColorSpaceWithPDFName(object.getName())
                            : PDFColorSpace::createColorSpaceWithPDFArray(object);
        if (!c.kind) {
            EXPECT_EQ(space, nullptr) << c.object;
            continue;
        }
        ASSERT_NE(space, nullptr) << c.object;
        EXPECT_EQ(space->kind(), *c.kind) << c.object;
        EXPECT_EQ(space->numberOfComponents(), c.components) << c.object;

        // The same object is then reached through an image dictionary, which must lead to the same
        // kind as the direct call.
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/ColorSpace", object);
        const PDFColorSpaceRef fromImage = PDFColorSpace::createColorSpaceWithImage(dict);
        ASSERT_NE(fromImage, nullptr) << c.object;
        EXPECT_EQ(fromImage->kind(), *c.kind) << c.object;
    }
    // A number is neither a name nor an array, so no factory applies.
    QPDFObjectHandle noSpace = QPDFObjectHandle::parse("<< /ColorSpace 5 >>");
    EXPECT_EQ(PDFColorSpace::createColorSpaceWithImage(noSpace), nullptr);
}

TEST(PDFColorSpaceTest, CieParametersAndTheirDefaults) {
    // /Gamma holds two of the three values and /BlackPoint and /Matrix are absent, so this one
    // space shows both partial and complete defaults.
    const PDFColorSpaceRef calRGB = PDFColorSpace::createColorSpaceWithPDFArray(
        QPDFObjectHandle::parse("[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 1.8] >>]"));
    ASSERT_NE(calRGB, nullptr);
    EXPECT_EQ(calRGB->whitePoint(), (std::array<double, 3>{0.9505, 1, 1.089}));
    EXPECT_EQ(calRGB->blackPoint(), (std::array<double, 3>{0, 0, 0}));
    // A short gamma array is completed with the default.
    EXPECT_EQ(calRGB->gamma(), (std::vector<double>{2.2, 1.8, 1}));
    // The default matrix is the identity.
    EXPECT_EQ(calRGB->matrix(), (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    // In a CalGray space /Gamma is a single number, which is reported as a vector of one element.
    const PDFColorSpaceRef calGray = PDFColorSpace::createCalGray(QPDFObjectHandle::parse(
        "[/CalGray << /WhitePoint [0.9505 1 1.089] /BlackPoint [0.1 0.2 0.3] /Gamma 2 >>]"));
    ASSERT_NE(calGray, nullptr);
    EXPECT_EQ(calGray->blackPoint(), (std::array<double, 3>{0.1, 0.2, 0.3}));
    EXPECT_EQ(calGray->gamma(), (std::vector<double>{2}));

    const PDFColorSpaceRef lab = PDFColorSpace::createLab(
        QPDFObjectHandle::parse("[/Lab << /WhitePoint [0.9505 1 1.089] >>]"));
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(lab->range(), (std::vector<double>{-100, 100, -100, 100}));
    // Lightness runs from 0 to 100, and the other two pairs are the /Range values, here the
    // default ones.
    EXPECT_EQ(lab->defaultDecode(8), (std::vector<double>{0, 100, -100, 100, -100, 100}));
    const PDFColorSpaceRef labRange = PDFColorSpace::createLab(QPDFObjectHandle::parse(
        "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-50 50 -20 20] >>]"));
    ASSERT_NE(labRange, nullptr);
    EXPECT_EQ(labRange->range(), (std::vector<double>{-50, 50, -20, 20}));
}

TEST(PDFColorSpaceTest, IccBasedReadsProfileRangeAndAlternate) {
    QPDF pdf;
    pdf.emptyPDF();
    struct Case {
        const char* dict;
        std::optional<int> components;
        std::vector<double> range;
        std::optional<Kind> alternate;
    };
    // A short /Range is completed with 0 1 pairs: four numbers for /N 3 become 0 0.5 0 0.5 0 1.
    // The component count must be present, and 2 is refused.
    const std::vector<Case> cases = {
        {"<< /N 3 >>", 3, {0, 1, 0, 1, 0, 1}, std::nullopt},
        {"<< /N 1 /Alternate /DeviceGray >>", 1, {0, 1}, Kind::DeviceGray},
        {"<< /N 3 /Range [0 0.5 0 0.5] /Alternate /DeviceRGB >>",
         3,
         {0, 0.5, 0, 0.5, 0, 1},
         Kind::DeviceRGB},
        // An alternate of another component count is not used.
        {"<< /N 4 /Alternate /DeviceRGB >>", 4, {0, 1, 0, 1, 0, 1, 0, 1}, std::nullopt},
        {"<< >>", std::nullopt, {}, std::nullopt},
        {"<< /N 2 >>", std::nullopt, {}, std::nullopt},
    };
    // One RGB profile serves all the rows, and spaces with /N 1 and /N 4 are still expected from
    // it. Creating a space therefore does not compare the profile with /N.
    const std::string profile = qm::test::srgbProfile();
    for (const Case& c : cases) {
        QPDFObjectHandle stream = qm::test::imageStream(pdf, c.dict, profile);
        QPDFObjectHandle array = QPDFObjectHandle::newArray(
            std::vector<QPDFObjectHandle>{QPDFObjectHandle::newName("/ICCBased"), stream});
        const PDFColorSpaceRef space = PDFColorSpace::createICCBased(array);
        if (!c.components) {
            EXPECT_EQ(space, nullptr) << c.dict;
            continue;
        }
        ASSERT_NE(space, nullptr) << c.dict;
        EXPECT_EQ(space->kind(), Kind::ICCBased);
        EXPECT_EQ(space->numberOfComponents(), *c.components) << c.dict;
        EXPECT_EQ(space->range(), c.range) << c.dict;
        // The profile must come back byte for byte, even where its channel count differs from /N.
        EXPECT_EQ(space->iccProfile(), profile) << c.dict;
        if (c.alternate) {
            ASSERT_NE(space->alternate(), nullptr) << c.dict;
            EXPECT_EQ(space->alternate()->kind(), *c.alternate) << c.dict;
        } else {
            EXPECT_EQ(space->alternate(), nullptr) << c.dict;
        }
    }
    // The stream is not an array's second element.
    EXPECT_EQ(PDFColorSpace::createICCBased(QPDFObjectHandle::parse("[/ICCBased << /N 3 >>]")),
              nullptr);
}

// The lookup table is brought to (highest + 1) × base components bytes. With highest 1 over
// DeviceRGB that is 2 × 3 = 6: a one-byte string gains five zeros and a 768-byte stream is cut to
// its first 6 bytes.
TEST(PDFColorSpaceTest, IndexedLookupFromStreamOrStringPaddedToItsSize) {
    QPDF pdf;
    pdf.emptyPDF();
    std::string table768;
    for (int i = 0; i < 256; ++i) {
        // Entry i is (i, 255 - i, 16), so the entries differ from one another; entry 1 is 1, 254,
        // 16.
        table768 += std::string{static_cast<char>(i), static_cast<char>(255 - i), '\x10'};
    }
    struct Case {
        const char* name;
        QPDFObjectHandle lookup;
        int highest;
        std::string expected;
    };
    // The string lengths are given explicitly because the tables contain zero bytes, at which a
    // plain C string would end.
    const std::vector<Case> cases = {
        {"stream of 768 bytes", qm::test::imageStream(pdf, "<< >>", table768), 255, table768},
        {"flate stream",
         qm::test::imageStream(pdf, "<< /Filter /FlateDecode >>",
                               qm::test::flate(std::string("\x01\x02\x03\x04\x05\x06", 6))),
         1, std::string("\x01\x02\x03\x04\x05\x06", 6)},
        {"string", QPDFObjectHandle::newString(std::string("\xff\x00\x00\x00\x00\xff", 6)), 1,
         std::string("\xff\x00\x00\x00\x00\xff", 6)},
        {"short string", QPDFObjectHandle::newString("\x7f"), 1, std::string("\x7f\0\0\0\0\0", 6)},
        {"long stream", qm::test::imageStream(pdf, "<< >>", table768), 1, table768.substr(0, 6)},
    };
    for (const Case& c : cases) {
        // The array is assembled from handles because a lookup may be a stream, which cannot be
        // written inside a parsed array.
        QPDFObjectHandle array = QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
            QPDFObjectHandle::newName("/Indexed"), QPDFObjectHandle::newName("/DeviceRGB"),
            QPDFObjectHandle::newInteger(c.highest), c.lookup});
        const PDFColorSpaceRef space = PDFColorSpace::createIndexed(array);
        ASSERT_NE(space, nullptr) << c.name;
        EXPECT_EQ(space->highestIndex(), c.highest) << c.name;
        ASSERT_NE(space->base(), nullptr) << c.name;
        EXPECT_EQ(space->base()->kind(), Kind::DeviceRGB) << c.name;
        EXPECT_EQ(space->lookup(), c.expected) << c.name;
        // The default decode of an Indexed space follows the bit depth and not the highest index:
        // 4 bits give 0 to 2^4 - 1 = 15.
        EXPECT_EQ(space->defaultDecode(4), (std::vector<double>{0, 15})) << c.name;
    }
}

TEST(PDFColorSpaceTest, SeparationKeepsItsOwnComponentsAndTint) {
    const PDFColorSpaceRef separation = PDFColorSpace::createSeparation(QPDFObjectHandle::parse(
        "[/Separation /Gold /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0.8 "
        "0] /N 2 >>]"));
    ASSERT_NE(separation, nullptr);
    EXPECT_EQ(separation->numberOfComponents(), 1);
    // Colorant names are reported without the leading slash of the PDF name.
    EXPECT_EQ(separation->colorants(), (std::vector<std::string>{"Gold"}));
    ASSERT_NE(separation->alternate(), nullptr);
    EXPECT_EQ(separation->alternate()->kind(), Kind::DeviceRGB);
    ASSERT_TRUE(separation->tint().has_value());
    EXPECT_EQ(separation->tint()->c1, (std::vector<double>{1, 0.8, 0}));
    EXPECT_EQ(separation->tint()->exponent, 2);
    // The decode array has one pair for the single tint component, although the alternate space
    // has three.
    EXPECT_EQ(separation->defaultDecode(8), (std::vector<double>{0, 1}));

    // A tint function whose outputs do not fit the alternate is not kept.
    const PDFColorSpaceRef mismatched = PDFColorSpace::createSeparation(QPDFObjectHandle::parse(
        "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /C0 [0] /C1 [1] /N 1 >>]"));
    // The function yields one value where DeviceCMYK needs four. Only the tint is dropped; the
    // space itself remains.
    ASSERT_NE(mismatched, nullptr);
    EXPECT_FALSE(mismatched->tint().has_value());

    // The same factory also builds DeviceN spaces, with one component and one decode pair for each
    // colorant, whatever the alternate has.
    const PDFColorSpaceRef deviceN = PDFColorSpace::createSeparation(
        QPDFObjectHandle::parse("[/DeviceN [/Cyan /Gold] /DeviceCMYK << /FunctionType 4 >>]"));
    ASSERT_NE(deviceN, nullptr);
    EXPECT_EQ(deviceN->kind(), Kind::DeviceN);
    EXPECT_EQ(deviceN->numberOfComponents(), 2);
    EXPECT_EQ(deviceN->defaultDecode(8), (std::vector<double>{0, 1, 0, 1}));
}

TEST(PDFColorSpaceTest, SelfReferringSpacesEndWithoutASpace) {
    QPDF pdf;
    pdf.emptyPDF();
    // An Indexed space whose base is the space itself.
    QPDFObjectHandle indexed = pdf.makeIndirectObject(QPDFObjectHandle::newArray());
    indexed.appendItem(QPDFObjectHandle::newName("/Indexed"));
    // The array is an indirect object, so this stores a reference back to it and closes the loop.
    indexed.appendItem(indexed);
    indexed.appendItem(QPDFObjectHandle::newInteger(1));
    indexed.appendItem(QPDFObjectHandle::newString("abcdef"));
    // An Indexed space cannot exist without its base, so the loop makes the whole space null. An
    // ICCBased space only loses its optional alternate.
    EXPECT_EQ(PDFColorSpace::createColorSpaceWithPDFArray(indexed), nullptr);

    // An ICC profile whose alternate is the ICCBased space itself: the space stands, without
    // an alternate.
    QPDFObjectHandle icc = pdf.makeIndirectObject(QPDFObjectHandle::newArray());
    QPDFObjectHandle stream = qm::test::imageStream(pdf, "<< /N 3 >>", "not a profile");
    // The link back is added once both objects exist, as neither could name the other while being
    // created.
    stream.getDict().replaceKey("/Alternate", icc);
    icc.appendItem(QPDFObjectHandle::newName("/ICCBased"));
    icc.appendItem(stream);
    const PDFColorSpaceRef space = PDFColorSpace::createColorSpaceWithPDFArray(icc);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->numberOfComponents(), 3);
}

}  // namespace
