/*
 * Parses a PDF colour space object into an immutable-looking description that the pixel converter
 * reads: kind, component count, and the ranges, tables or profile that kind needs. Names and
 * arrays come in through the create functions and are sent by fromObject and fromArray to one
 * builder per kind. Builders for spaces that contain others call fromObject again with a greater
 * depth. Broken input yields a null space, while optional entries are filled with defaults, so
 * arrays such as ranges have their full length in any space that is returned. defaultDecode relies
 * on that when it indexes them.
 */
#include "analysis/images/pdf_color_space.h"

#include <algorithm>

#include "analysis/objects/pdf_object_util.h"
#include "analysis/objects/pdf_stream_data.h"

namespace {

// Nested spaces (Indexed over ICCBased over ...) are followed this deep at most.
constexpr int kMaxDepth = 8;
// Profiles larger than this are not read.
constexpr std::size_t kMaxProfileBytes = 16u << 20;

// A missing dictionary gives an empty list, which padded then turns into the defaults.
std::vector<double> numbers(QPDFObjectHandle dict, const std::string& key) {
    if (!dict.isDictionary()) {
        return {};
    }
    return PDFObjectUtil::pdfArrayToFloatArray(dict.getKey(key));
}

// `values` filled up to `size` from `fallback`.
std::vector<double> padded(std::vector<double> values, const std::vector<double>& fallback) {
    // The result is exactly as long as the fallback: {5} against {0, 1} becomes {5, 1}, and
    // surplus values are cut off. Callers may then index it without checking.
    for (std::size_t i = values.size(); i < fallback.size(); ++i) {
        values.push_back(fallback[i]);
    }
    values.resize(fallback.size());
    return values;
}

// Copies N values without checking the length, so callers pad the list or test its size first.
template <std::size_t N>
std::array<double, N> toArray(const std::vector<double>& values) {
    std::array<double, N> out{};
    std::copy_n(values.begin(), N, out.begin());
    return out;
}

// The white point of a CIE space: three numbers with X, Y and Z positive.
std::optional<std::array<double, 3>> whitePointOf(QPDFObjectHandle dict) {
    if (!dict.isDictionary() || !dict.getKey("/WhitePoint").isArray()) {
        return std::nullopt;
    }
    const std::vector<double> values = numbers(dict, "/WhitePoint");
    if (values.size() < 3 || values[0] <= 0 || values[1] <= 0 || values[2] <= 0) {
        return std::nullopt;
    }
    return toArray<3>(values);
}

// An index past the end gives a null object instead of an error, so a short array simply fails the
// type test of whichever builder asked for the element.
QPDFObjectHandle item(QPDFObjectHandle array, int index) {
    if (!array.isArray() || index >= array.getArrayNItems()) {
        return QPDFObjectHandle::newNull();
    }
    return array.getArrayItem(index);
}

// Accepts only functions of type 2, given as a dictionary or as a stream's dictionary. Any other
// type gives none, and the colour converter then treats the colourant as plain ink.
std::optional<PDFColorSpace::ExponentialTint> exponentialTint(QPDFObjectHandle function,
                                                              int outputs) {
    QPDFObjectHandle dict = function.isStream() ? function.getDict() : function;
    if (!dict.isDictionary() || PDFObjectUtil::integer(dict, "/FunctionType") != 2) {
        return std::nullopt;
    }
    PDFColorSpace::ExponentialTint tint;
    const std::vector<double> domain = padded(numbers(dict, "/Domain"), {0, 1});
    tint.domainMin = domain[0];
    tint.domainMax = domain[1];
    tint.c0 = numbers(dict, "/C0");
    tint.c1 = numbers(dict, "/C1");
    // The defaults describe a single output, so a function without C0 and C1 passes the size test
    // below only when the alternate has one component.
    if (!dict.getKey("/C0").isArray()) {
        tint.c0 = {0};
    }
    if (!dict.getKey("/C1").isArray()) {
        tint.c1 = {1};
    }
    // The converter writes one value per C0 entry and the alternate reads its own component count
    // per pixel, so the two have to be equal. C1 is indexed along with C0 and needs the same
    // length.
    if (static_cast<int>(tint.c0.size()) != outputs || tint.c1.size() != tint.c0.size()) {
        return std::nullopt;
    }
    tint.exponent = PDFObjectUtil::number(dict, "/N").value_or(1);
    return tint;
}

}  // namespace

PDFColorSpace::PDFColorSpace(Private, Kind kind, int components)
    : kind_(kind), components_(components) {}

PDFColorSpaceRef PDFColorSpace::createColorSpaceWithImage(QPDFObjectHandle imageDict) {
    if (!imageDict.isDictionary()) {
        return nullptr;
    }
    return fromObject(imageDict.getKey("/ColorSpace"), 0);
}

PDFColorSpaceRef PDFColorSpace::createColorSpaceWithPDFName(std::string_view name) {
    return fromName(name);
}

PDFColorSpaceRef PDFColorSpace::createColorSpaceWithPDFArray(QPDFObjectHandle array) {
    return fromArray(array, 0);
}

PDFColorSpaceRef PDFColorSpace::createCalGray(QPDFObjectHandle array) {
    return calGray(array);
}
PDFColorSpaceRef PDFColorSpace::createCalRGB(QPDFObjectHandle array) {
    return calRGB(array);
}
PDFColorSpaceRef PDFColorSpace::createLab(QPDFObjectHandle array) {
    return lab(array);
}

PDFColorSpaceRef PDFColorSpace::createICCBased(QPDFObjectHandle array) {
    return iccBased(array, 0);
}

PDFColorSpaceRef PDFColorSpace::createSeparation(QPDFObjectHandle array) {
    return separation(array, 0);
}

PDFColorSpaceRef PDFColorSpace::createIndexed(QPDFObjectHandle array) {
    return indexed(array, 0);
}

// Describes a mask as a two-entry RGB palette, so mask samples take the same path as any indexed
// image. Sample 0 is black and 1 white, or the reverse when inverted.
PDFColorSpaceRef PDFColorSpace::createImageMaskSpace(bool inverted) {
    auto space = std::make_shared<PDFColorSpace>(Private{}, Kind::Indexed, 1);
    space->base_ = fromName("DeviceRGB");
    space->highestIndex_ = 1;
    const std::string black(3, '\x00');
    const std::string white(3, '\xff');
    space->lookup_ = inverted ? white + black : black + white;
    return space;
}

// Accepts names with or without the leading slash, and the short forms used by inline images.
// Pattern has 0 components because its pixels are not colour values.
PDFColorSpaceRef PDFColorSpace::fromName(std::string_view name) {
    if (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    if (name == "DeviceGray" || name == "G") {
        return std::make_shared<PDFColorSpace>(Private{}, Kind::DeviceGray, 1);
    }
    if (name == "DeviceRGB" || name == "RGB") {
        return std::make_shared<PDFColorSpace>(Private{}, Kind::DeviceRGB, 3);
    }
    if (name == "DeviceCMYK" || name == "CMYK") {
        return std::make_shared<PDFColorSpace>(Private{}, Kind::DeviceCMYK, 4);
    }
    if (name == "Pattern") {
        return std::make_shared<PDFColorSpace>(Private{}, Kind::Pattern, 0);
    }
    return nullptr;
}

PDFColorSpaceRef PDFColorSpace::fromObject(QPDFObjectHandle object, int depth) {
    if (object.isName()) {
        return fromName(object.getName());
    }
    if (object.isArray()) {
        return fromArray(object, depth);
    }
    return nullptr;
}

PDFColorSpaceRef PDFColorSpace::fromArray(QPDFObjectHandle array, int depth) {
    // Each nested array adds two to the depth, one in the call to the builder and one in its call
    // to fromObject. Starting from 0, arrays at depths 0, 2, 4, 6 and 8 are read and one at 10 is
    // refused. Without the limit, an array that refers to itself would recurse until the stack ran
    // out.
    if (!array.isArray() || depth > kMaxDepth) {
        return nullptr;
    }
    QPDFObjectHandle first = item(array, 0);
    if (!first.isName()) {
        return nullptr;
    }
    const std::string kind = PDFObjectUtil::bareName(first);
    if (kind == "CalGray") {
        return calGray(array);
    }
    if (kind == "CalRGB") {
        return calRGB(array);
    }
    if (kind == "Lab") {
        return lab(array);
    }
    if (kind == "ICCBased") {
        return iccBased(array, depth + 1);
    }
    if (kind == "Separation" || kind == "DeviceN") {
        return separation(array, depth + 1);
    }
    if (kind == "Indexed" || kind == "I") {
        return indexed(array, depth + 1);
    }
    return nullptr;
}

std::shared_ptr<PDFColorSpace> PDFColorSpace::cieSpace(QPDFObjectHandle dict, Kind kind,
                                                       int components) {
    // The white point is the one required entry; without a valid one the space is refused. The
    // positive values also keep the later division by X + Y + Z sound.
    const std::optional<std::array<double, 3>> white = whitePointOf(dict);
    if (!white) {
        return nullptr;
    }
    auto space = std::make_shared<PDFColorSpace>(Private{}, kind, components);
    space->whitePoint_ = *white;
    space->blackPoint_ = toArray<3>(padded(numbers(dict, "/BlackPoint"), {0, 0, 0}));
    return space;
}

PDFColorSpaceRef PDFColorSpace::calGray(QPDFObjectHandle array) {
    QPDFObjectHandle dict = item(array, 1);
    auto space = cieSpace(dict, Kind::CalGray, 1);
    if (!space) {
        return nullptr;
    }
    const double gamma = PDFObjectUtil::number(dict, "/Gamma").value_or(1.0);
    // A zero or negative gamma is replaced by 1, a straight line, rather than failing the space.
    space->gamma_ = {gamma > 0 ? gamma : 1.0};
    return space;
}

PDFColorSpaceRef PDFColorSpace::calRGB(QPDFObjectHandle array) {
    QPDFObjectHandle dict = item(array, 1);
    auto space = cieSpace(dict, Kind::CalRGB, 3);
    if (!space) {
        return nullptr;
    }
    space->gamma_ = padded(numbers(dict, "/Gamma"), {1, 1, 1});
    for (double& g : space->gamma_) {
        g = g > 0 ? g : 1.0;
    }
    // A short matrix is completed from the identity at the same positions, so nine numbers are
    // present whatever the file gave.
    space->matrix_ = toArray<9>(padded(numbers(dict, "/Matrix"), {1, 0, 0, 0, 1, 0, 0, 0, 1}));
    return space;
}

PDFColorSpaceRef PDFColorSpace::lab(QPDFObjectHandle array) {
    QPDFObjectHandle dict = item(array, 1);
    auto space = cieSpace(dict, Kind::Lab, 3);
    if (!space) {
        return nullptr;
    }
    // Two min, max pairs, for a and then b; the range of L is fixed and not stored.
    space->range_ = padded(numbers(dict, "/Range"), {-100, 100, -100, 100});
    return space;
}

PDFColorSpaceRef PDFColorSpace::iccBased(QPDFObjectHandle array, int depth) {
    QPDFObjectHandle stream = item(array, 1);
    if (!stream.isStream()) {
        return nullptr;
    }
    QPDFObjectHandle dict = stream.getDict();
    const std::optional<long long> n = PDFObjectUtil::integer(dict, "/N");
    // Only these counts have a device space to fall back on, and the range and pixel layout are
    // sized from this number.
    if (!n || (*n != 1 && *n != 3 && *n != 4)) {
        return nullptr;
    }
    const int count = static_cast<int>(*n);
    auto space = std::make_shared<PDFColorSpace>(Private{}, Kind::ICCBased, count);
    std::vector<double> unit;
    for (int i = 0; i < count; ++i) {
        unit.push_back(0);
        unit.push_back(1);
    }
    // One min, max pair per component, 0 to 1 where the file gives none. The converter reads both
    // ends for each component, so the list has to be complete.
    space->range_ = padded(numbers(dict, "/Range"), unit);
    const std::optional<PDFStreamData::Result> data = PDFStreamData::copy(stream, kMaxProfileBytes);
    // A missing or incomplete copy leaves the profile empty instead of failing the space; the
    // converter sees the empty profile and uses the alternate or a device space.
    if (data && !data->incomplete) {
        space->iccProfile_ = data->bytes;
    }
    PDFColorSpaceRef alternate = fromObject(dict.getKey("/Alternate"), depth + 1);
    // An alternate with another component count is dropped, because it would read the same pixel
    // values in the wrong grouping.
    if (alternate && alternate->numberOfComponents() == count) {
        space->alternate_ = std::move(alternate);
    }
    return space;
}

PDFColorSpaceRef PDFColorSpace::separation(QPDFObjectHandle array, int depth) {
    const bool deviceN = PDFObjectUtil::bareName(item(array, 0)) == "DeviceN";
    std::vector<std::string> names;
    QPDFObjectHandle colorants = item(array, 1);
    if (deviceN) {
        if (!colorants.isArray()) {
            return nullptr;
        }
        // Reads at most one name beyond the limit: enough for the size test below to notice the
        // excess without walking a huge array.
        for (int i = 0; i < colorants.getArrayNItems() && i <= kMaxColorants; ++i) {
            names.push_back(PDFObjectUtil::bareName(colorants.getArrayItem(i)));
        }
    } else {
        names.push_back(PDFObjectUtil::bareName(colorants));
    }
    if (names.empty() || static_cast<int>(names.size()) > kMaxColorants) {
        return nullptr;
    }
    PDFColorSpaceRef alternate = fromObject(item(array, 2), depth + 1);
    // The alternate has to be a device, CIE or ICC space, so a tint result reaches real colour
    // values in one step.
    if (!alternate || alternate->kind() == Kind::Pattern || alternate->kind() == Kind::Indexed ||
        alternate->kind() == Kind::Separation || alternate->kind() == Kind::DeviceN) {
        return nullptr;
    }
    const int count = static_cast<int>(names.size());
    auto space = std::make_shared<PDFColorSpace>(Private{},
                                                 deviceN ? Kind::DeviceN : Kind::Separation, count);
    // Only a single colourant gets a tint function. It may still be none, and the space is valid
    // without it.
    if (count == 1) {
        space->tint_ = exponentialTint(item(array, 3), alternate->numberOfComponents());
    }
    space->colorants_ = std::move(names);
    space->alternate_ = std::move(alternate);
    return space;
}

PDFColorSpaceRef PDFColorSpace::indexed(QPDFObjectHandle array, int depth) {
    PDFColorSpaceRef base = fromObject(item(array, 1), depth + 1);
    // A palette of palettes or patterns is refused, but a Separation or DeviceN base is allowed.
    if (!base || base->kind() == Kind::Pattern || base->kind() == Kind::Indexed) {
        return nullptr;
    }
    QPDFObjectHandle hival = item(array, 2);
    if (!hival.isInteger() || hival.getIntValue() < 0 || hival.getIntValue() > 255) {
        return nullptr;
    }
    const int highest = static_cast<int>(hival.getIntValue());
    // One byte per base component for each index from 0 to the highest: highest index 15 over RGB
    // needs 16 * 3 = 48 bytes.
    const std::size_t tableSize = static_cast<std::size_t>(highest + 1) *
                                  static_cast<std::size_t>(base->numberOfComponents());
    QPDFObjectHandle table = item(array, 3);
    std::string lookup;
    if (table.isStream()) {
        // The table size serves as the read limit. Unlike a profile, an incomplete table is still
        // used, since the resize below fills what is lacking.
        const std::optional<PDFStreamData::Result> data = PDFStreamData::copy(table, tableSize);
        if (!data || data->format != PDFStreamData::Format::Raw) {
            return nullptr;
        }
        lookup = data->bytes;
    } else if (table.isString()) {
        lookup = table.getStringValue();
    } else {
        return nullptr;
    }
    // Makes the table exactly the computed size: short ones are filled with zero bytes and long
    // strings are cut.
    lookup.resize(tableSize, '\0');
    auto space = std::make_shared<PDFColorSpace>(Private{}, Kind::Indexed, 1);
    space->base_ = std::move(base);
    space->highestIndex_ = highest;
    space->lookup_ = std::move(lookup);
    return space;
}

// Gives a min, max pair per component, the range onto which raw samples are spread. The bit depth
// matters only for Indexed.
std::vector<double> PDFColorSpace::defaultDecode(int bitsPerComponent) const {
    switch (kind_) {
        case Kind::Indexed: {
            // The clamp keeps the shift within range for odd bit depths. With 8 bits the result is
            // {0, 255}, so a sample decodes to its own value and serves as the index.
            const int bits = std::clamp(bitsPerComponent, 1, 16);
            return {0, static_cast<double>((1 << bits) - 1)};
        }
        case Kind::Lab:
            // Indexing four values is sound because lab() pads the range to that length.
            return {0, 100, range_[0], range_[1], range_[2], range_[3]};
        case Kind::ICCBased:
            return range_;
        default: {
            // The remaining kinds use 0 to 1 per component; a Pattern space, having none, gives an
            // empty list.
            std::vector<double> unit;
            for (int i = 0; i < components_; ++i) {
                unit.push_back(0);
                unit.push_back(1);
            }
            return unit;
        }
    }
}
