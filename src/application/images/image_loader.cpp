/*
 * Turns named SVG files of one directory into pixmaps and icons. A name is checked, its renderer
 * loaded once and kept, and each drawing is then cached by name, size and pixel ratio. icon() and
 * drawAhead() both ask for the natural size at ratios 1 and 2, so drawings made ahead are the ones
 * icons can later find in the cache. A missing or unusable image yields an empty result rather
 * than an error.
 */
#include "application/images/image_loader.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/resource_locator.h"

namespace qm {

namespace {

// The name becomes part of a path; with no dot or slash allowed, it cannot point outside the
// directory.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// Pixmaps larger than this on either side are not drawn.
constexpr int kMaxPixels = 4096;
constexpr std::size_t kMaxKeptPixmaps = 256;

}  // namespace

ImageLoader& ImageLoader::shared() {
    static ImageLoader loader(resourcesDirectory() / "images");
    return loader;
}

ImageLoader::ImageLoader(std::filesystem::path directory) : directory_(std::move(directory)) {}

ImageLoader::~ImageLoader() = default;

QSvgRenderer* ImageLoader::renderer(std::string_view name) {
    if (!isPlainName(name)) {
        return nullptr;
    }
    const auto found = renderers_.find(name);
    if (found != renderers_.end()) {
        return found->second.get();
    }
    const std::filesystem::path file = directory_ / (std::string(name) + ".svg");
    std::unique_ptr<QSvgRenderer> loaded;
    // Asking whether an image exists ("_On" forms) is no error: only a file there is read.
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        loaded = std::make_unique<QSvgRenderer>(QString::fromStdString(file.string()));
        if (!loaded->isValid() || loaded->defaultSize().isEmpty()) {
            loaded.reset();
        }
    }
    QSvgRenderer* result = loaded.get();
    // Failures are kept as null too, so a missing image is looked for on disk only once, and a
    // file added later is not seen.
    renderers_.emplace(std::string(name), std::move(loaded));
    return result;
}

bool ImageLoader::contains(std::string_view name) {
    return renderer(name) != nullptr;
}

QSize ImageLoader::naturalSize(std::string_view name) {
    QSvgRenderer* svg = renderer(name);
    return svg ? svg->defaultSize() : QSize();
}

QPixmap ImageLoader::pixmap(std::string_view name, QSize size, qreal devicePixelRatio) {
    QSvgRenderer* svg = renderer(name);
    // The negated test refuses NaN as well as zero and negative ratios.
    if (!svg || size.isEmpty() || !(devicePixelRatio > 0)) {
        return {};
    }
    // Rounded up so that no part pixel is cut off: 15 at ratio 1.5 is 22.5, drawn as 23.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    // The limit is in device pixels: at ratio 2 a side of 2048 gives 4096 and is drawn, 2049 gives
    // 4098 and is not.
    if (pixels.width() > kMaxPixels || pixels.height() > kMaxPixels) {
        return {};
    }
    // 16 at ratio 2 and 32 at ratio 1 have the same pixels but different logical sizes, so both
    // values are in the key.
    const auto key =
        std::make_tuple(std::string(name), size.width(), size.height(), devicePixelRatio);
    const auto cached = pixmaps_.find(key);
    if (cached != pixmaps_.end()) {
        return cached->second;
    }
    // Drawings are kept for the few sizes an interface uses; an unusual run of sizes starts
    // the store afresh rather than growing it.
    if (pixmaps_.size() >= kMaxKeptPixmaps) {
        pixmaps_.clear();
    }
    QPixmap drawn(pixels);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        svg->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // Set after drawing: set earlier, the painter would work in logical units and scale the
    // pixel-sized rectangle up again.
    drawn.setDevicePixelRatio(devicePixelRatio);
    pixmaps_.emplace(key, drawn);
    return drawn;
}

void ImageLoader::drawAhead() {
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(directory_, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path& file = entry->path();
        if (file.extension() != ".svg") {
            continue;
        }
        const std::string name = file.stem().string();
        const QSize size = naturalSize(name);
        // Also skips files whose names isPlainName() refuses, as their size comes back empty.
        if (size.isEmpty()) {
            continue;
        }
        for (const qreal ratio : {1.0, 2.0}) {
            pixmap(name, size, ratio);
        }
    }
}

QIcon ImageLoader::icon(std::string_view name) {
    const QSize size = naturalSize(name);
    if (size.isEmpty()) {
        return {};
    }
    QIcon result;
    const std::string on = std::string(name) + "_On";
    const bool hasOn = contains(on);
    for (const qreal ratio : {1.0, 2.0}) {
        result.addPixmap(pixmap(name, size, ratio), QIcon::Normal, QIcon::Off);
        // For "pin" the checked look comes from "pin_On", drawn at the size of "pin" whatever its
        // own.
        if (hasOn) {
            result.addPixmap(pixmap(on, size, ratio), QIcon::Normal, QIcon::On);
        }
    }
    return result;
}

}  // namespace qm
