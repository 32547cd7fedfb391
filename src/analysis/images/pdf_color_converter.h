// Turns pixels of one colour space (component values as the decode array gives them) into
// 8-bit sRGB. CIE and ICC-based spaces go through lcms2; one converter serves one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/images/pdf_color_space.h"

class PDFColorConverter {
  public:
    // None for a space whose pixels cannot be turned into colours (a pattern space).
    static std::unique_ptr<PDFColorConverter> create(const PDFColorSpace& space);

    ~PDFColorConverter();
    PDFColorConverter(const PDFColorConverter&) = delete;
    PDFColorConverter& operator=(const PDFColorConverter&) = delete;

    int numberOfComponents() const { return components_; }
    // `count` pixels of `numberOfComponents()` values each into `count` × 3 bytes.
    void convert(const double* values, std::size_t count, std::uint8_t* rgb) const;

  private:
    struct Lcms;
    struct Private {};
    enum class Mode { Gray, RGB, CMYK, Lcms, Palette, Tint, Ink };

  public:
    PDFColorConverter(Private, Mode mode, int components);

  private:
    static std::unique_ptr<PDFColorConverter> createLcms(const PDFColorSpace& space);

    Mode mode_;
    int components_;
    std::unique_ptr<Lcms> lcms_;
    // Palette: RGB of every index.
    std::vector<std::uint8_t> palette_;
    // Tint: the tint transform of a Separation feeding the alternate's converter.
    std::optional<PDFColorSpace::ExponentialTint> tint_;
    std::unique_ptr<PDFColorConverter> alternate_;
};
