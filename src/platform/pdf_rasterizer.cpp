// The one place that calls MuPDF. fz_try/fz_catch use setjmp/longjmp, so no object with a
// destructor is created inside those blocks.
#include "platform/pdf_rasterizer.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <cstring>

namespace qm {

namespace {

constexpr std::size_t kStreamBlock = std::size_t{64} * 1024;

// fz_stream state: the shared provider (kept alive by the rasteriser), a position and a block.
struct ProviderStream {
    const DataProvider* provider;
    std::uint64_t size;
    unsigned char buffer[kStreamBlock];
};

int nextBlock(fz_context* /*ctx*/, fz_stream* stm, size_t /*max*/) {
    auto* state = static_cast<ProviderStream*>(stm->state);
    const auto pos = static_cast<std::uint64_t>(stm->pos);
    std::size_t n = 0;
    if (pos < state->size) {
        n = state->provider->readAt(pos, state->buffer, sizeof state->buffer);
    }
    stm->rp = state->buffer;
    stm->wp = state->buffer + n;
    stm->pos += static_cast<int64_t>(n);
    if (n == 0) {
        return EOF;
    }
    return *stm->rp++;
}

void seekStream(fz_context* ctx, fz_stream* stm, int64_t offset, int whence) {
    auto* state = static_cast<ProviderStream*>(stm->state);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        // stm->pos is the offset just past the buffered bytes.
        base = stm->pos - (stm->wp - stm->rp);
    } else if (whence == SEEK_END) {
        base = static_cast<int64_t>(state->size);
    }
    const int64_t target = base + offset;
    if (target < 0) {
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek before the start");
    }
    stm->pos = target;
    stm->rp = stm->wp = state->buffer;
}

void dropStream(fz_context* ctx, void* state) {
    fz_free(ctx, state);
}

void quiet(void* /*user*/, const char* /*message*/) {}

}  // namespace

struct RenderCookie::Impl {
    fz_cookie cookie{};
};

RenderCookie::RenderCookie() : impl_(std::make_unique<Impl>()) {}
RenderCookie::~RenderCookie() = default;

void RenderCookie::abort() {
    __atomic_store_n(&impl_->cookie.abort, 1, __ATOMIC_RELEASE);
}

bool RenderCookie::aborted() const {
    return __atomic_load_n(&impl_->cookie.abort, __ATOMIC_ACQUIRE) != 0;
}

struct PdfRasterizer::Impl {
    std::shared_ptr<const DataProvider> provider;
    fz_context* ctx = nullptr;
    fz_document* doc = nullptr;
    int pages = 0;

    ~Impl() {
        if (ctx) {
            fz_drop_document(ctx, doc);
            fz_drop_context(ctx);
        }
    }
};

PdfRasterizer::PdfRasterizer(Key /*key*/, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfRasterizer::~PdfRasterizer() = default;

std::unique_ptr<PdfRasterizer> PdfRasterizer::open(std::shared_ptr<const DataProvider> provider) {
    if (!provider) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->provider = std::move(provider);
    impl->ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!impl->ctx) {
        return nullptr;
    }
    fz_context* ctx = impl->ctx;
    fz_set_warning_callback(ctx, quiet, nullptr);
    fz_set_error_callback(ctx, quiet, nullptr);

    const DataProvider* source = impl->provider.get();
    const std::uint64_t size = source->size();
    fz_stream* stm = nullptr;
    fz_document* doc = nullptr;
    int pages = 0;
    int failed = 0;
    fz_var(stm);
    fz_var(doc);
    fz_var(pages);
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        auto* state = static_cast<ProviderStream*>(fz_malloc(ctx, sizeof(ProviderStream)));
        state->provider = source;
        state->size = size;
        stm = fz_new_stream(ctx, state, nextBlock, dropStream);
        stm->seek = seekStream;
        doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
        pages = fz_count_pages(ctx, doc);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stm);
    }
    fz_catch(ctx) {
        failed = 1;
    }
    if (failed) {
        fz_drop_document(ctx, doc);
        return nullptr;
    }
    impl->doc = doc;
    impl->pages = pages;
    return std::make_unique<PdfRasterizer>(Key(), std::move(impl));
}

int PdfRasterizer::pageCount() const {
    return impl_->pages;
}

QImage PdfRasterizer::render(int pageIndex, const RectD& box, int width, int height, double scaleX,
                             double scaleY, RenderCookie* cookie) {
    if (pageIndex < 0 || pageIndex >= impl_->pages || width <= 0 || height <= 0) {
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    fz_context* ctx = impl_->ctx;
    fz_cookie* fzCookie = cookie ? &cookie->impl_->cookie : nullptr;
    unsigned char* samples = image.bits();
    const int stride = static_cast<int>(image.bytesPerLine());
    // PDF space (y up) to bitmap pixels (y down).
    const fz_matrix toPixels = {static_cast<float>(scaleX),
                                0,
                                0,
                                static_cast<float>(-scaleY),
                                static_cast<float>(-box.minX() * scaleX),
                                static_cast<float>(height + box.minY() * scaleY)};
    fz_page* page = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    int failed = 0;
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    fz_var(fzCookie);
    fz_try(ctx) {
        page = fz_load_page(ctx, impl_->doc, pageIndex);
        // fz_run_page applies the page's own transform (rotation, flip, box origin) first;
        // undoing it leaves PDF default user space, which toPixels maps.
        fz_matrix pageCtm = fz_identity;
        pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page);
        if (pdfPage) {
            pdf_page_transform(ctx, pdfPage, nullptr, &pageCtm);
        }
        const fz_matrix ctm = fz_concat(fz_invert_matrix(pageCtm), toPixels);
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), width, height, nullptr, 1, stride,
                                         samples);
        fz_clear_pixmap_with_value(ctx, pixmap, 0xFF);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_page(ctx, page, device, ctm, fzCookie);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        failed = 1;
    }
    if (failed || (cookie && cookie->aborted())) {
        return {};
    }
    return image;
}

}  // namespace qm
