#include "analysis/images/pdf_image_cache.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/image_test_data.h"
#include "analysis/images/pdf_image.h"
#include "analysis/images/pdf_image_info.h"

namespace {

constexpr std::size_t kPixelBytes = sizeof(qm::Argb);

qm::Bitmap filled(int width, int height, qm::Argb colour) {
    qm::Bitmap bitmap(width, height, qm::Bitmap::Format::Opaque);
    for (int y = 0; y < height; ++y) {
        for (qm::Argb& p : bitmap.row(y)) {
            p = colour;
        }
    }
    return bitmap;
}

TEST(PDFImageCacheTest, KeepsHeldBytesWithinBudgetDroppingLeastRecentlyUsed) {
    // Room for three 10×10 bitmaps.
    PDFImageCache cache(3 * 100 * kPixelBytes);
    std::vector<std::uint64_t> keys;
    for (int i = 0; i < 40; ++i) {
        keys.push_back(cache.newKey());
        cache.insert(keys.back(), filled(10, 10, qm::rgb(i, 0, 0)));
        // The first key is used after every insertion, so it is never the least recent.
        ASSERT_NE(cache.find(keys.front()), nullptr) << i;
        EXPECT_LE(cache.heldBytes(), cache.budget()) << i;
    }
    EXPECT_EQ(cache.heldCount(), 3U);
    EXPECT_EQ(cache.heldBytes(), 3 * 100 * kPixelBytes);
    EXPECT_EQ(cache.find(keys[0])->pixel(0, 0), qm::rgb(0, 0, 0));
    EXPECT_EQ(cache.find(keys[39])->pixel(9, 9), qm::rgb(39, 0, 0));
    EXPECT_EQ(cache.find(keys[38])->pixel(5, 5), qm::rgb(38, 0, 0));
    EXPECT_EQ(cache.find(keys[37]), nullptr);
    EXPECT_EQ(cache.find(keys[1]), nullptr);

    cache.erase(keys[39]);
    EXPECT_EQ(cache.find(keys[39]), nullptr);
    EXPECT_EQ(cache.heldBytes(), 2 * 100 * kPixelBytes);
}

TEST(PDFImageCacheTest, DroppedBitmapStaysValidForItsHolder) {
    PDFImageCache cache(100 * kPixelBytes);
    const std::uint64_t first = cache.newKey();
    const PDFImageCache::BitmapRef held = cache.insert(first, filled(10, 10, qm::rgb(1, 2, 3)));
    cache.insert(cache.newKey(), filled(10, 10, qm::rgb(4, 5, 6)));
    EXPECT_EQ(cache.find(first), nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->width(), 10);
    EXPECT_EQ(held->pixel(9, 9), qm::rgb(1, 2, 3));
}

TEST(PDFImageCacheTest, BitmapLargerThanBudgetIsHandedBackUnkept) {
    PDFImageCache cache(100 * kPixelBytes);
    const std::uint64_t small = cache.newKey();
    cache.insert(small, filled(5, 5, qm::rgb(7, 7, 7)));
    const std::uint64_t large = cache.newKey();
    const PDFImageCache::BitmapRef image = cache.insert(large, filled(20, 20, qm::rgb(9, 9, 9)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(19, 19), qm::rgb(9, 9, 9));
    EXPECT_EQ(cache.find(large), nullptr);
    // What was kept is not dropped for a bitmap that could never fit.
    EXPECT_NE(cache.find(small), nullptr);
    EXPECT_EQ(cache.heldBytes(), 25 * kPixelBytes);
}

// A `size`×`size` RGB image whose pixel (x, y) is (x·seed, y·seed, seed), Flate-compressed with
// a PNG predictor whose parameters sit in an indirect object, so that decoding it again needs
// the filter and its parameters as well as the stored bytes.
QPDFObjectHandle predictedImage(QPDF& pdf, int size, int seed) {
    std::string rows;
    for (int y = 0; y < size; ++y) {
        rows.push_back(0);  // PNG "None" row filter
        for (int x = 0; x < size; ++x) {
            rows.push_back(static_cast<char>(x * seed));
            rows.push_back(static_cast<char>(y * seed));
            rows.push_back(static_cast<char>(seed));
        }
    }
    QPDFObjectHandle parms = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Predictor 15 /Colors 3 /Columns " + std::to_string(size) + " >>"));
    std::string hex;
    for (const unsigned char c : qm::test::flate(rows)) {
        static const char* const digits = "0123456789ABCDEF";
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    QPDFObjectHandle stream = qm::test::imageStream(
        pdf,
        "<< /Subtype /Image /Width " + std::to_string(size) + " /Height " + std::to_string(size) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
        "");
    stream.replaceStreamData(hex, QPDFObjectHandle::parse("[/ASCIIHexDecode /FlateDecode]"),
                             QPDFObjectHandle::newArray({QPDFObjectHandle::newNull(), parms}));
    return pdf.makeIndirectObject(stream);
}

TEST(PDFImageCacheTest, ImagesDroppedPastTheBudgetDecodeAgainToTheSamePixels) {
    constexpr int kSize = 32;
    constexpr int kImages = 6;
    // Room for two of the images.
    const auto cache =
        std::make_shared<PDFImageCache>(2 * kSize * kSize * kPixelBytes + kPixelBytes);
    QPDF pdf;
    pdf.emptyPDF();
    std::vector<PDFImageInfoRef> infos;
    for (int i = 0; i < kImages; ++i) {
        infos.push_back(
            PDFImageInfo::initWithStream(predictedImage(pdf, kSize, i + 1), "Im", cache));
        ASSERT_NE(infos.back(), nullptr) << i;
    }
    std::vector<std::vector<qm::Argb>> first;
    for (int i = 0; i < kImages; ++i) {
        const std::shared_ptr<const qm::Bitmap> image = infos[i]->image();
        ASSERT_EQ(image->width(), kSize) << i;
        EXPECT_EQ(image->pixel(3, 5), qm::rgb(3 * (i + 1), 5 * (i + 1), i + 1)) << i;
        first.push_back(image->pixels());
        EXPECT_LE(cache->heldBytes(), cache->budget()) << i;
    }
    EXPECT_EQ(cache->heldCount(), 2U);
    // The images read first were dropped; each comes back decoded anew, pixel for pixel.
    const std::shared_ptr<const qm::Bitmap> again = infos[0]->image();
    EXPECT_EQ(again->pixels(), first[0]);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kImages; ++i) {
            EXPECT_EQ(infos[i]->image()->pixels(), first[i]) << round << " " << i;
            EXPECT_LE(cache->heldBytes(), cache->budget());
        }
    }
    // A second use while it is kept hands out the very same bitmap.
    EXPECT_EQ(infos[kImages - 1]->image(), infos[kImages - 1]->image());
}

TEST(PDFImageCacheTest, ImageInUseSurvivesEvictionAndThreadsShareTheCache) {
    constexpr int kSize = 24;
    const auto cache = std::make_shared<PDFImageCache>(kSize * kSize * kPixelBytes);
    QPDF pdf;
    pdf.emptyPDF();
    const PDFImageInfoRef held =
        PDFImageInfo::initWithStream(predictedImage(pdf, kSize, 3), "A", cache);
    const PDFImageInfoRef other =
        PDFImageInfo::initWithStream(predictedImage(pdf, kSize, 5), "B", cache);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(other, nullptr);
    PDFImage placement(1);
    placement.setImageInfo(held);
    const std::shared_ptr<const qm::Bitmap> inUse = placement.originalImage();
    const std::vector<qm::Argb> pixels = inUse->pixels();

    // Decoding the two images by turns from several threads drops each repeatedly.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const PDFImageInfoRef& info = (i + t) % 2 == 0 ? held : other;
                EXPECT_EQ(info->image()->width(), kSize);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_LE(cache->heldBytes(), cache->budget());
    // Only one fits: using the other drops the one in use, which then decodes anew.
    (void)other->image();
    EXPECT_NE(held->image().get(), inUse.get());
    EXPECT_EQ(inUse->pixels(), pixels);
    EXPECT_EQ(inUse->pixel(2, 4), qm::rgb(6, 12, 3));
    EXPECT_EQ(placement.originalImage()->pixels(), pixels);
}

}  // namespace
