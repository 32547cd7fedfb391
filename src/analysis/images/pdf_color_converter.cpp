/*
 * Builds a converter for a colour space once and then runs batches of pixels through it to 8-bit
 * RGB. create picks a mode from the space's kind and prepares what that mode needs: an lcms2
 * transform, a ready palette, or a tint function feeding another converter. Spaces that refer to
 * others are handled by recursion, so a palette or tint ends in the converter of its base or
 * alternate. When lcms2 cannot serve a space, create falls back to the alternate and then to a
 * device mode. convert only reads the prepared state and switches on the mode.
 */
#include "analysis/images/pdf_color_converter.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace {

std::uint8_t toByte(double unit) {
    if (!(unit > 0)) {
        return 0;
    }
    if (unit >= 1) {
        return 255;
    }
    return static_cast<std::uint8_t>(std::lround(unit * 255.0));
}

// NaN and both infinities become 0, so even positive infinity counts as no ink.
double clampUnit(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// Set on each context so that lcms2's messages about bad profiles are dropped; failures are still
// noticed through the null results checked in createLcms.
void silentErrors(cmsContext, cmsUInt32Number, const char*) {}

// An lcms2 profile handle is a plain void pointer, so the closing function has to come from the
// deleter.
struct ProfileCloser {
    void operator()(void* p) const {
        if (p != nullptr) {
            cmsCloseProfile(p);
        }
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// The conversion divides by X + Y + Z, so the sum must be above 0. White points arrive checked by
// PDFColorSpace; createLcms tests the primaries itself.
cmsCIExyY toxyY(const std::array<double, 3>& xyz) {
    const cmsCIEXYZ in{xyz[0], xyz[1], xyz[2]};
    cmsCIExyY out{};
    cmsXYZ2xyY(&out, &in);
    return out;
}

}  // namespace

// Owns the context and the transform made in it. The transform has to be deleted first, because
// its memory belongs to the context.
struct PDFColorConverter::Lcms {
    cmsContext context = nullptr;
    cmsHTRANSFORM transform = nullptr;
    // Scale of each input component into the form lcms2 reads.
    std::vector<double> scale;
    // The range of each component, in the units of the incoming values; convert clamps to it
    // before applying the scale.
    std::vector<double> minimum;
    std::vector<double> maximum;

    ~Lcms() {
        if (transform != nullptr) {
            cmsDeleteTransform(transform);
        }
        if (context != nullptr) {
            cmsDeleteContext(context);
        }
    }
};

// The constructor has to be public for std::make_unique, while the private tag type keeps outside
// code from calling it.
PDFColorConverter::PDFColorConverter(Private, Mode mode, int components)
    : mode_(mode), components_(components) {}

// Defined here because Lcms is incomplete in the header, and the unique_ptr to it needs the full
// type to delete it.
PDFColorConverter::~PDFColorConverter() = default;

std::unique_ptr<PDFColorConverter> PDFColorConverter::create(const PDFColorSpace& space) {
    using Kind = PDFColorSpace::Kind;
    switch (space.kind()) {
        case Kind::DeviceGray:
            return std::make_unique<PDFColorConverter>(Private{}, Mode::Gray, 1);
        case Kind::DeviceRGB:
            return std::make_unique<PDFColorConverter>(Private{}, Mode::RGB, 3);
        case Kind::DeviceCMYK:
            return std::make_unique<PDFColorConverter>(Private{}, Mode::CMYK, 4);
        case Kind::Pattern:
            return nullptr;
        case Kind::CalGray:
        case Kind::CalRGB:
        case Kind::Lab:
        case Kind::ICCBased: {
            // Three choices in order: the transform itself, the space's alternate, then a device
            // mode chosen by component count. An alternate kept by an ICC space has the same
            // number of components, so callers can pass the same pixel layout whichever is used.
            if (auto converter = createLcms(space)) {
                return converter;
            }
            if (space.alternate()) {
                return create(*space.alternate());
            }
            // A profile that cannot be used: the device space of as many components.
            const int n = space.numberOfComponents();
            return std::make_unique<PDFColorConverter>(Private{},
                                                       n == 1   ? Mode::Gray
                                                       : n == 4 ? Mode::CMYK
                                                                : Mode::RGB,
                                                       n);
        }
        case Kind::Indexed: {
            if (!space.base()) {
                return nullptr;
            }
            std::unique_ptr<PDFColorConverter> base = create(*space.base());
            if (!base) {
                return nullptr;
            }
            const int n = space.base()->numberOfComponents();
            const std::size_t entries = static_cast<std::size_t>(space.highestIndex()) + 1;
            // Lookup bytes run from 0 to 255 over each base component's own range, which
            // defaultDecode gives as min, max pairs. For a Lab component ranging from -100 to 100,
            // byte 51 is 0.2 of the way and becomes -60.
            const std::vector<double> range = space.base()->defaultDecode(8);
            std::vector<double> values(entries * static_cast<std::size_t>(n));
            const std::string& lookup = space.lookup();
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::size_t c = i % static_cast<std::size_t>(n);
                // The cast to unsigned char keeps bytes above 127 from turning negative where char
                // is signed. Entries past the end of the table count as 0.
                const double byte =
                    i < lookup.size() ? static_cast<unsigned char>(lookup[i]) / 255.0 : 0.0;
                values[i] = range[2 * c] + byte * (range[2 * c + 1] - range[2 * c]);
            }
            // The whole palette is converted once here, so a pixel later costs only a three-byte
            // copy and the base converter need not be kept. A pixel is a single index, hence one
            // component whatever the base has.
            auto converter = std::make_unique<PDFColorConverter>(Private{}, Mode::Palette, 1);
            converter->palette_.resize(entries * 3);
            base->convert(values.data(), entries, converter->palette_.data());
            return converter;
        }
        case Kind::Separation:
        case Kind::DeviceN: {
            const int n = space.numberOfComponents();
            // PDFColorSpace fills in the tint only for a single colourant and only when its output
            // count equals the alternate's component count. DeviceN spaces with several colourants
            // therefore end in Ink mode.
            if (space.tint() && space.alternate()) {
                auto alternate = create(*space.alternate());
                if (alternate) {
                    auto converter = std::make_unique<PDFColorConverter>(Private{}, Mode::Tint, n);
                    converter->tint_ = space.tint();
                    converter->alternate_ = std::move(alternate);
                    return converter;
                }
            }
            // Without a tint transform that can be evaluated here: the colourants as inks on
            // white paper.
            return std::make_unique<PDFColorConverter>(Private{}, Mode::Ink, n);
        }
    }
    return nullptr;
}

// Returns null at any step that fails, which create takes as the sign to fall back.
std::unique_ptr<PDFColorConverter> PDFColorConverter::createLcms(const PDFColorSpace& space) {
    using Kind = PDFColorSpace::Kind;
    auto lcms = std::make_unique<Lcms>();
    lcms->context = cmsCreateContext(nullptr, nullptr);
    if (lcms->context == nullptr) {
        return nullptr;
    }
    cmsContext ctx = lcms->context;
    cmsSetLogErrorHandlerTHR(ctx, silentErrors);
    // Declared after lcms so that on every early return the profile is closed before the context
    // it was opened in is deleted.
    Profile input;
    cmsUInt32Number format = 0;
    const int n = space.numberOfComponents();
    lcms->scale.assign(static_cast<std::size_t>(n), 1.0);
    lcms->minimum.assign(static_cast<std::size_t>(n), 0.0);
    lcms->maximum.assign(static_cast<std::size_t>(n), 1.0);
    switch (space.kind()) {
        case Kind::CalGray: {
            const cmsCIExyY white = toxyY(space.whitePoint());
            cmsToneCurve* curve = cmsBuildGamma(ctx, space.gamma().at(0));
            if (curve == nullptr) {
                return nullptr;
            }
            input.reset(cmsCreateGrayProfileTHR(ctx, &white, curve));
            // The profile holds its own copy of the curve, so the curve is freed whether or not
            // the profile was made.
            cmsFreeToneCurve(curve);
            format = TYPE_GRAY_DBL;
            break;
        }
        case Kind::CalRGB: {
            const cmsCIExyY white = toxyY(space.whitePoint());
            const std::array<double, 9>& m = space.matrix();
            cmsCIExyYTRIPLE primaries{};
            cmsCIExyY* slots[3] = {&primaries.Red, &primaries.Green, &primaries.Blue};
            // Each run of three matrix numbers is the XYZ of one primary: red, then green, then
            // blue. A sum that is zero, negative or NaN has no chromaticity, and the space is left
            // to the fallback.
            for (std::size_t i = 0; i < 3; ++i) {
                const std::array<double, 3> xyz{m[3 * i], m[3 * i + 1], m[3 * i + 2]};
                if (!(xyz[0] + xyz[1] + xyz[2] > 0)) {
                    return nullptr;
                }
                *slots[i] = toxyY(xyz);
            }
            cmsToneCurve* curves[3] = {};
            for (int i = 0; i < 3; ++i) {
                curves[i] = cmsBuildGamma(ctx, space.gamma().at(static_cast<std::size_t>(i)));
            }
            if (curves[0] != nullptr && curves[1] != nullptr && curves[2] != nullptr) {
                input.reset(cmsCreateRGBProfileTHR(ctx, &white, &primaries, curves));
            }
            // Frees each curve on its own, since one may have failed while the others were built.
            for (cmsToneCurve* curve : curves) {
                if (curve != nullptr) {
                    cmsFreeToneCurve(curve);
                }
            }
            format = TYPE_RGB_DBL;
            break;
        }
        case Kind::Lab: {
            const cmsCIExyY white = toxyY(space.whitePoint());
            input.reset(cmsCreateLab4ProfileTHR(ctx, &white));
            format = TYPE_Lab_DBL;
            const std::vector<double>& r = space.range();
            // lcms2 takes Lab doubles in their natural units, so the scale stays 1 and only the
            // limits change: L from 0 to 100, a and b from the space's range.
            lcms->minimum = {0, r[0], r[2]};
            lcms->maximum = {100, r[1], r[3]};
            break;
        }
        case Kind::ICCBased: {
            const std::string& bytes = space.iccProfile();
            if (bytes.empty()) {
                return nullptr;
            }
            input.reset(cmsOpenProfileFromMemTHR(ctx, bytes.data(),
                                                 static_cast<cmsUInt32Number>(bytes.size())));
            if (!input) {
                return nullptr;
            }
            const cmsColorSpaceSignature sig = cmsGetColorSpace(input.get());
            const std::vector<double>& r = space.range();
            for (int i = 0; i < n; ++i) {
                lcms->minimum[static_cast<std::size_t>(i)] = r[2 * static_cast<std::size_t>(i)];
                lcms->maximum[static_cast<std::size_t>(i)] = r[2 * static_cast<std::size_t>(i) + 1];
            }
            // The profile's own colour model must agree with the declared component count. The
            // transform reads as many doubles per pixel as the format says, while convert supplies
            // n, so a mismatch would make it read past the buffer or out of step.
            if (sig == cmsSigGrayData && n == 1) {
                format = TYPE_GRAY_DBL;
            } else if (sig == cmsSigRgbData && n == 3) {
                format = TYPE_RGB_DBL;
            } else if (sig == cmsSigCmykData && n == 4) {
                format = TYPE_CMYK_DBL;
                // lcms2 reads CMYK doubles as ink percentages, so 0.5 has to be passed as 50.
                lcms->scale.assign(4, 100.0);
            } else if (sig == cmsSigLabData && n == 3) {
                format = TYPE_Lab_DBL;
            } else {
                return nullptr;
            }
            break;
        }
        default:
            return nullptr;
    }
    if (!input) {
        return nullptr;
    }
    Profile output(cmsCreate_sRGBProfileTHR(ctx));
    if (!output) {
        return nullptr;
    }
    // The transform does not need its profiles once it exists, so both may close when this
    // function returns. TYPE_RGB_8 makes it write three packed bytes per pixel, the layout convert
    // promises.
    lcms->transform = cmsCreateTransformTHR(ctx, input.get(), format, output.get(), TYPE_RGB_8,
                                            INTENT_RELATIVE_COLORIMETRIC, 0);
    if (lcms->transform == nullptr) {
        return nullptr;
    }
    auto converter = std::make_unique<PDFColorConverter>(Private{}, Mode::Lcms, n);
    converter->lcms_ = std::move(lcms);
    return converter;
}

// The caller provides count * numberOfComponents() values and room for count * 3 bytes; neither
// size is checked here.
void PDFColorConverter::convert(const double* values, std::size_t count, std::uint8_t* rgb) const {
    const std::size_t n = static_cast<std::size_t>(components_);
    switch (mode_) {
        case Mode::Gray:
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t g = toByte(values[i]);
                rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = g;
            }
            return;
        case Mode::RGB:
            for (std::size_t i = 0; i < 3 * count; ++i) {
                rgb[i] = toByte(values[i]);
            }
            return;
        case Mode::CMYK:
            for (std::size_t i = 0; i < count; ++i) {
                const double* p = values + 4 * i;
                // Black dims what the other ink leaves: cyan 0.2 with black 0.5 gives 0.8 * 0.5 =
                // 0.4, a red byte of 102.
                const double k = clampUnit(p[3]);
                for (int c = 0; c < 3; ++c) {
                    rgb[3 * i + c] = toByte((1 - clampUnit(p[c])) * (1 - k));
                }
            }
            return;
        case Mode::Palette: {
            const std::size_t entries = palette_.size() / 3;
            for (std::size_t i = 0; i < count; ++i) {
                const double v = values[i];
                // Capping at 65535 before rounding keeps huge values within what lround can
                // return. Negative and non-finite values take entry 0, and indices past the end
                // take the last entry: 7 in a palette of four reads entry 3.
                const std::size_t index =
                    std::isfinite(v) && v > 0
                        ? std::min(static_cast<std::size_t>(std::lround(std::min(v, 65535.0))),
                                   entries - 1)
                        : 0;
                std::copy_n(palette_.begin() + static_cast<std::ptrdiff_t>(3 * index), 3,
                            rgb + 3 * i);
            }
            return;
        }
        case Mode::Tint: {
            const PDFColorSpace::ExponentialTint& t = *tint_;
            const std::size_t outputs = t.c0.size();
            std::vector<double> mapped(count * outputs);
            for (std::size_t i = 0; i < count; ++i) {
                double x = std::isfinite(values[i]) ? values[i] : 0;
                // std::clamp needs its low bound first, and a file may give the domain reversed,
                // so the ends are put in order.
                x = std::clamp(x, std::min(t.domainMin, t.domainMax),
                               std::max(t.domainMin, t.domainMax));
                const double f = std::pow(x, t.exponent);
                for (std::size_t o = 0; o < outputs; ++o) {
                    // Interpolates from c0 at f = 0 to c1 at f = 1: with c0 0, c1 0.8, exponent 1
                    // and x 0.5 the result is 0.4. The power can be NaN or infinite, for example 0
                    // to a negative exponent, and such results become 0.
                    const double v = t.c0[o] + f * (t.c1[o] - t.c0[o]);
                    mapped[i * outputs + o] = std::isfinite(v) ? v : 0;
                }
            }
            // The mapped values are packed as the alternate's pixels, which holds because outputs
            // equals its component count.
            alternate_->convert(mapped.data(), count, rgb);
            return;
        }
        case Mode::Ink:
            for (std::size_t i = 0; i < count; ++i) {
                double paper = 1;
                for (std::size_t c = 0; c < n; ++c) {
                    // Each ink lets through 1 minus its amount and the effects multiply: two inks
                    // at 0.5 leave 0.25, a grey of 64. The hue of the colourants is not
                    // represented.
                    paper *= 1 - clampUnit(values[i * n + c]);
                }
                const std::uint8_t g = toByte(paper);
                rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = g;
            }
            return;
        case Mode::Lcms: {
            std::vector<double> input(count * n);
            // Works on a copy because the values need clamping and scaling and the caller's array
            // is const. A non-finite value becomes 0 first and is then brought into the
            // component's range.
            for (std::size_t i = 0; i < input.size(); ++i) {
                const std::size_t c = i % n;
                double v = std::isfinite(values[i]) ? values[i] : 0;
                v = std::clamp(v, std::min(lcms_->minimum[c], lcms_->maximum[c]),
                               std::max(lcms_->minimum[c], lcms_->maximum[c]));
                input[i] = v * lcms_->scale[c];
            }
            cmsDoTransform(lcms_->transform, input.data(), rgb,
                           static_cast<cmsUInt32Number>(count));
            return;
        }
    }
}
