// The colour space an image's "ColorSpace" entry describes, read into plain values so that it can
// be used away from the PDF objects (and on another thread) once made.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PDFColorSpace;
using PDFColorSpaceRef = std::shared_ptr<const PDFColorSpace>;

class PDFColorSpace {
  public:
    enum class Kind {
        DeviceGray,
        DeviceRGB,
        DeviceCMYK,
        Pattern,
        CalGray,
        CalRGB,
        Lab,
        ICCBased,
        Separation,
        DeviceN,
        Indexed,
    };

    // A single-input exponential tint transform: C0 + x^N × (C1 − C0).
    struct ExponentialTint {
        double domainMin = 0;
        double domainMax = 1;
        std::vector<double> c0;
        std::vector<double> c1;
        double exponent = 1;
    };

    // Colourants of a Separation or DeviceN space; more are refused.
    static constexpr int kMaxColorants = 32;

    // From the image dictionary's "ColorSpace": a name or an array, otherwise null.
    static PDFColorSpaceRef createColorSpaceWithImage(QPDFObjectHandle imageDict);
    static PDFColorSpaceRef createColorSpaceWithPDFName(std::string_view name);
    static PDFColorSpaceRef createColorSpaceWithPDFArray(QPDFObjectHandle array);
    static PDFColorSpaceRef createCalGray(QPDFObjectHandle array);
    static PDFColorSpaceRef createCalRGB(QPDFObjectHandle array);
    static PDFColorSpaceRef createLab(QPDFObjectHandle array);
    static PDFColorSpaceRef createICCBased(QPDFObjectHandle array);
    static PDFColorSpaceRef createSeparation(QPDFObjectHandle array);
    static PDFColorSpaceRef createIndexed(QPDFObjectHandle array);
    // The two-entry palette over device RGB that an image mask is drawn with: index 0 black and
    // index 1 white, swapped when `inverted` (a "Decode" array beginning with 1).
    static PDFColorSpaceRef createImageMaskSpace(bool inverted);

    Kind kind() const { return kind_; }
    // Values per pixel; 0 for a pattern space.
    int numberOfComponents() const { return components_; }

    // CIE spaces.
    const std::array<double, 3>& whitePoint() const { return whitePoint_; }
    const std::array<double, 3>& blackPoint() const { return blackPoint_; }
    // One value for CalGray, three for CalRGB.
    const std::vector<double>& gamma() const { return gamma_; }
    const std::array<double, 9>& matrix() const { return matrix_; }
    // Lab: amin, amax, bmin, bmax; ICCBased: min, max per component.
    const std::vector<double>& range() const { return range_; }
    // ICCBased: the profile bytes.
    const std::string& iccProfile() const { return iccProfile_; }
    // ICCBased, Separation, DeviceN: the alternate space (may be null for ICCBased).
    const PDFColorSpaceRef& alternate() const { return alternate_; }
    // Separation, DeviceN: colourant names; the tint transform when it is exponential.
    const std::vector<std::string>& colorants() const { return colorants_; }
    const std::optional<ExponentialTint>& tint() const { return tint_; }
    // Indexed: base, highest index and a lookup of (highest + 1) × base components bytes (padded
    // with zeros when the file's table is shorter).
    const PDFColorSpaceRef& base() const { return base_; }
    int highestIndex() const { return highestIndex_; }
    const std::string& lookup() const { return lookup_; }

    // The decode array that applies when an image gives none: min, max per component.
    std::vector<double> defaultDecode(int bitsPerComponent) const;

  private:
    struct Private {};

  public:
    PDFColorSpace(Private, Kind kind, int components);

  private:
    static PDFColorSpaceRef fromName(std::string_view name);
    static PDFColorSpaceRef fromObject(QPDFObjectHandle object, int depth);
    static PDFColorSpaceRef fromArray(QPDFObjectHandle array, int depth);
    // A CIE-based space with the dictionary's white and black points; null without a valid
    // white point.
    static std::shared_ptr<PDFColorSpace> cieSpace(QPDFObjectHandle dict, Kind kind,
                                                   int components);
    static PDFColorSpaceRef calGray(QPDFObjectHandle array);
    static PDFColorSpaceRef calRGB(QPDFObjectHandle array);
    static PDFColorSpaceRef lab(QPDFObjectHandle array);
    static PDFColorSpaceRef iccBased(QPDFObjectHandle array, int depth);
    static PDFColorSpaceRef separation(QPDFObjectHandle array, int depth);
    static PDFColorSpaceRef indexed(QPDFObjectHandle array, int depth);

    Kind kind_;
    int components_;
    std::array<double, 3> whitePoint_{};
    std::array<double, 3> blackPoint_{};
    std::vector<double> gamma_;
    std::array<double, 9> matrix_{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<double> range_;
    std::string iccProfile_;
    PDFColorSpaceRef alternate_;
    std::vector<std::string> colorants_;
    std::optional<ExponentialTint> tint_;
    PDFColorSpaceRef base_;
    int highestIndex_ = 0;
    std::string lookup_;
};
