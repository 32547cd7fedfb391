// Turns the resources of a page into the forms analysis uses: the plain value form of font
// dictionaries, font infos and image infos. One converter serves one parse run on one thread;
// it remembers font and image infos by object identity, so a font shared by many pages is
// converted once per run.
#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "analysis/fonts/pdf_font_info.h"
#include "analysis/images/pdf_image_cache.h"
#include "analysis/images/pdf_image_info.h"
#include "analysis/objects/pdf_array_prefix_reader.h"
#include "analysis/objects/pdf_value.h"

class PDFResourceConverter {
  public:
    struct Limits {
        // Nesting of arrays and dictionaries at most; deeper values are left out.
        int maxDepth = 32;
        // Values made by one conversion at most.
        std::size_t maxNodes = 1'000'000;
        // Stream bytes kept by one conversion at most.
        std::size_t maxBytes = std::size_t{64} << 20;
    };

    PDFResourceConverter() = default;
    explicit PDFResourceConverter(Limits limits) : limits_(limits) {}
    // Fonts count their character tables against `budget` and images keep their pixels in
    // `images`, which a run shares.
    // Fonts' width arrays are read from `source`, the document's file, as far as analysis needs
    // them; without it qpdf reads them whole.
    explicit PDFResourceConverter(std::shared_ptr<qm::PDFFontTableBudget> budget,
                                  std::shared_ptr<PDFImageCache> images = nullptr,
                                  std::shared_ptr<const qm::DataProvider> source = nullptr)
        : fontTableBudget_(std::move(budget)),
          imageCache_(images ? std::move(images) : std::make_shared<PDFImageCache>()),
          arrayReader_(source ? std::make_unique<PDFArrayPrefixReader>(std::move(source))
                              : nullptr) {}
    PDFResourceConverter(const PDFResourceConverter&) = delete;
    PDFResourceConverter& operator=(const PDFResourceConverter&) = delete;

    // The value form of an object: null, and values that cannot be converted (a non-ASCII name
    // or key, an undecodable stream, anything past a limit or already on the path) are left
    // out of their dictionary or array; none for such an object itself.
    std::optional<qm::PDFValue> convert(QPDFObjectHandle object) const;

    // The font info of a font dictionary, made once per object; null when it is no dictionary.
    // Once `stop` (may be null) is set, a font's CMaps are given up, and a font made then is
    // not kept for later use.
    std::shared_ptr<qm::PDFFontInfo> fontInfo(QPDFObjectHandle font,
                                              const std::atomic<bool>* stop = nullptr);
    // The image info of an image XObject, made once per object and name; null when the
    // object is no image or does not give one.
    PDFImageInfoRef imageInfo(QPDFObjectHandle stream, const std::string& name);

    // Fonts made so far (not counting the ones found in the memo).
    std::size_t fontConversions() const { return fontConversions_; }

  private:
    struct Budget {
        std::size_t nodes = 0;
        std::size_t bytes = 0;
        std::set<QPDFObjGen> path;
    };

    // A stream kept as stored, its bytes counted against the budget; none past it or when its
    // filters are not decoded here.
    std::optional<qm::PDFValue> storedStream(const QPDFObjectHandle& stream, Budget& budget) const;
    std::optional<qm::PDFValue> convert(QPDFObjectHandle object, int depth, bool inArray,
                                        Budget& budget) const;
    // A font's width array `key` read from the file as far as the font's codes need it; none
    // when it is no object of its own or the file's bytes do not give it (qpdf reads it then).
    std::optional<qm::PDFValue> widthArray(QPDFObjectHandle& font, const std::string& key,
                                           int depth, Budget& budget) const;

    Limits limits_;
    std::shared_ptr<qm::PDFFontTableBudget> fontTableBudget_ =
        std::make_shared<qm::PDFFontTableBudget>();
    std::shared_ptr<PDFImageCache> imageCache_ = std::make_shared<PDFImageCache>();
    // Keeps the file's object offsets once read.
    std::unique_ptr<PDFArrayPrefixReader> arrayReader_;
    std::map<QPDFObjGen, std::shared_ptr<qm::PDFFontInfo>> fonts_;
    std::map<std::pair<QPDFObjGen, std::string>, PDFImageInfoRef> images_;
    std::size_t fontConversions_ = 0;
};
