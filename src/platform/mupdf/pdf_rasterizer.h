// Rasterises pages on MuPDF. A rasteriser holds its own MuPDF context and document and must be
// used by one thread at a time (the rendering queue's thread). Pages are addressed by 0-based
// index; the page list of the PDF object side is the authority, so an index this rasteriser
// cannot produce simply gives no image.
#pragma once

#include <QImage>

#include <chrono>
#include <cstddef>
#include <memory>

#include "platform/data_provider.h"
#include "platform/geometry.h"

namespace qm {

// Lets another thread stop a rendering in progress. A page that is still loading stops at its
// next read of the document, and one that draws at its next operator, both soon after the abort;
// what the rasteriser holds of the document's fonts and images stays for the next drawing.
class RenderCookie {
  public:
    RenderCookie();
    ~RenderCookie();
    RenderCookie(const RenderCookie&) = delete;
    RenderCookie& operator=(const RenderCookie&) = delete;

    // Safe from any thread.
    void abort();
    // Whether abort() was called (a drawing stopped by its time budget does not count).
    bool aborted() const;

  private:
    friend class PdfRasterizer;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class PdfRasterizer {
  public:
    // Null when the bytes cannot be opened as a PDF.
    static std::unique_ptr<PdfRasterizer> open(std::shared_ptr<const DataProvider> provider);
    ~PdfRasterizer();
    PdfRasterizer(const PdfRasterizer&) = delete;
    PdfRasterizer& operator=(const PdfRasterizer&) = delete;

    int pageCount() const;

    // Draws `box` (PDF default user space) of the page onto a white bitmap of width × height
    // pixels, scaling each axis on its own, without the page's own rotation: the box's lower
    // left corner lands at the bitmap's lower left. `scaleX`/`scaleY` are pixels per point.
    // A null image when the page cannot be loaded, the sizes are not positive or the cookie
    // was aborted. A drawing that meets an error, runs out of its memory or runs past the time
    // budget stops there and gives the image as drawn so far. The bitmap's memory goes back to
    // the rasteriser when the image and its copies are gone, for a later drawing of its size.
    QImage render(int pageIndex, const RectD& box, int width, int height, double scaleX,
                  double scaleY, RenderCookie* cookie);

    // Loads the page and reads its contents ahead of its first drawing, so that the next
    // drawings of that page only draw. One page is held so at a time; drawing another page after
    // it was drawn lets it go. False when the reading failed or was stopped; nothing is then held.
    bool prepare(int pageIndex, RenderCookie* cookie);

    static constexpr std::chrono::milliseconds kDefaultTimeBudget{10000};
    static constexpr std::size_t kDefaultMemoryLimit = std::size_t{1} << 30;
    // How long one render may draw.
    void setTimeBudget(std::chrono::milliseconds budget);
    // How much memory the rasteriser's MuPDF context may hold at once (its caches included).
    void setMemoryLimit(std::size_t bytes);

    struct Impl;
    // Made only by open().
    class Key {
        friend class PdfRasterizer;
        Key() = default;
    };
    PdfRasterizer(Key, std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace qm
