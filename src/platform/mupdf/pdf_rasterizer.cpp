// Drawing pages on MuPDF. fz_try/fz_catch use setjmp/longjmp, so no object with a destructor is
// created inside those blocks.
#include "platform/mupdf/pdf_rasterizer.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "platform/mupdf/budget_watch.h"
#include "platform/mupdf/cid_font_patch.h"
#include "platform/mupdf/cjk_system_fonts.h"
#include "platform/mupdf/cookie.h"
#include "platform/mupdf/counted_heap.h"
#include "platform/mupdf/page_bitmaps.h"
#include "platform/mupdf/page_objects.h"
#include "platform/mupdf/provider_stream.h"

namespace qm {

namespace {

void quiet(void* /*user*/, const char* /*message*/) {}

}  // namespace

struct RenderCookie::Impl {
    fz_cookie cookie{};
    std::atomic<bool> aborted{false};
};

RenderCookie::RenderCookie() : impl_(std::make_unique<Impl>()) {}
RenderCookie::~RenderCookie() = default;

void RenderCookie::abort() {
    impl_->aborted.store(true, std::memory_order_release);
    mupdf::abortCookie(impl_->cookie);
}

bool RenderCookie::aborted() const {
    return impl_->aborted.load(std::memory_order_acquire);
}

struct PdfRasterizer::Impl {
    std::shared_ptr<const DataProvider> provider;
    // These three outlive the context and the document, which use them.
    mupdf::WorkStop workStop;
    mupdf::CountedHeap heap;
    mupdf::BudgetWatch budget;
    mupdf::PageBitmaps bitmaps;
    std::chrono::milliseconds timeBudget = kDefaultTimeBudget;
    fz_context* ctx = nullptr;
    fz_document* doc = nullptr;
    int pages = 0;
    // Pages whose fonts have been prepared for drawing.
    std::vector<bool> fontsPrepared;
    // The contents of one page read by prepare(), with the page's own transform.
    fz_display_list* prepared = nullptr;
    int preparedPage = -1;
    fz_matrix preparedPageCtm = fz_identity;
    bool preparedDrawn = false;

    ~Impl() {
        if (ctx) {
            dropPrepared();
            fz_drop_document(ctx, doc);
            fz_drop_context(ctx);
        }
    }

    void dropPrepared() {
        fz_drop_display_list(ctx, prepared);
        prepared = nullptr;
        preparedPage = -1;
        preparedDrawn = false;
    }

    // Starts a reading or drawing of a page under `stop`: its cookie afresh (one that an
    // earlier drawing's budget stopped included), the time budget running, the document's reads
    // and allocations following the cookie. Null when `stop` was aborted already.
    fz_cookie* begin(RenderCookie& stop) {
        if (stop.aborted()) {
            return nullptr;
        }
        fz_cookie& cookie = stop.impl_->cookie;
        mupdf::restartCookie(cookie);
        // Aborted while it restarted.
        if (stop.aborted()) {
            return nullptr;
        }
        workStop.follow(&cookie);
        budget.arm(cookie, timeBudget);
        return &cookie;
    }

    void end() {
        budget.disarm();
        workStop.follow(nullptr);
    }

    // The page, with descriptors added to its fonts that lack one before its first drawing.
    // Throws.
    fz_page* loadPage(int pageIndex, fz_cookie& cookie) {
        mupdf::readPageObjects(ctx, doc, pageIndex, cookie);
        if (mupdf::cookieAborted(cookie)) {
            fz_throw(ctx, FZ_ERROR_ABORT, "stopped while reading the page");
        }
        // MuPDF's page loading takes no refused read cleanly; what it still reads is little.
        workStop.refuseReads(false);
        fz_page* page = nullptr;
        fz_try(ctx) {
            page = fz_load_page(ctx, doc, pageIndex);
        }
        fz_always(ctx) {
            workStop.refuseReads(true);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
        if (!fontsPrepared[static_cast<std::size_t>(pageIndex)]) {
            fontsPrepared[static_cast<std::size_t>(pageIndex)] = true;
            mupdf::addMissingCidFontDescriptors(ctx, page);
        }
        return page;
    }

    // What fz_run_page applies first: the page's rotation, flip and box origin. Throws.
    fz_matrix pageTransform(fz_page* page) const {
        fz_matrix pageCtm = fz_identity;
        if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page)) {
            pdf_page_transform(ctx, pdfPage, nullptr, &pageCtm);
        }
        return pageCtm;
    }
};

namespace {

// One reading or drawing of a page, begun when made and ended when it goes: made before the
// fz_try blocks and gone after them.
class PageWork {
  public:
    PageWork(PdfRasterizer::Impl& impl, RenderCookie* cookie)
        : impl_(impl), stop_(cookie ? cookie : &own_), cookie_(impl.begin(*stop_)) {}
    ~PageWork() { impl_.end(); }
    PageWork(const PageWork&) = delete;
    PageWork& operator=(const PageWork&) = delete;

    // Null when the work was stopped before it began.
    fz_cookie* cookie() const { return cookie_; }
    // Stopped by its caller (a drawing past its budget is not).
    bool stopped() const { return stop_->aborted(); }

  private:
    PdfRasterizer::Impl& impl_;
    RenderCookie own_;
    RenderCookie* const stop_;
    fz_cookie* const cookie_;
};

}  // namespace

PdfRasterizer::PdfRasterizer(Key /*key*/, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfRasterizer::~PdfRasterizer() = default;

std::unique_ptr<PdfRasterizer> PdfRasterizer::open(std::shared_ptr<const DataProvider> provider) {
    if (!provider) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->provider = std::move(provider);
    impl->heap.limit.store(kDefaultMemoryLimit, std::memory_order_relaxed);
    impl->heap.stop = &impl->workStop;
    const fz_alloc_context alloc = mupdf::countedAllocator(impl->heap);
    impl->ctx = fz_new_context(&alloc, nullptr, FZ_STORE_DEFAULT);
    if (!impl->ctx) {
        return nullptr;
    }
    fz_context* ctx = impl->ctx;
    fz_set_warning_callback(ctx, quiet, nullptr);
    fz_set_error_callback(ctx, quiet, nullptr);
    mupdf::installCjkSystemFontLoader(ctx);

    const DataProvider& source = *impl->provider;
    mupdf::WorkStop& workStop = impl->workStop;
    fz_stream* stm = nullptr;
    fz_document* doc = nullptr;
    int pages = 0;
    int failed = 0;
    fz_var(stm);
    fz_var(doc);
    fz_var(pages);
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        stm = mupdf::openProviderStream(ctx, source, workStop);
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
    impl->fontsPrepared.assign(static_cast<std::size_t>(std::max(pages, 0)), false);
    return std::make_unique<PdfRasterizer>(Key(), std::move(impl));
}

int PdfRasterizer::pageCount() const {
    return impl_->pages;
}

void PdfRasterizer::setTimeBudget(std::chrono::milliseconds budget) {
    impl_->timeBudget = budget;
}

void PdfRasterizer::setMemoryLimit(std::size_t bytes) {
    impl_->heap.limit.store(bytes, std::memory_order_relaxed);
}

bool PdfRasterizer::prepare(int pageIndex, RenderCookie* cookie) {
    if (pageIndex < 0 || pageIndex >= impl_->pages) {
        return false;
    }
    const PageWork work(*impl_, cookie);
    fz_cookie* const fzCookie = work.cookie();
    if (!fzCookie) {
        return false;
    }
    impl_->dropPrepared();
    fz_context* ctx = impl_->ctx;
    fz_page* page = nullptr;
    fz_display_list* list = nullptr;
    fz_device* device = nullptr;
    fz_matrix pageCtm = fz_identity;
    int failed = 0;
    fz_var(page);
    fz_var(list);
    fz_var(device);
    fz_var(pageCtm);
    fz_var(failed);
    fz_try(ctx) {
        page = impl_->loadPage(pageIndex, *fzCookie);
        pageCtm = impl_->pageTransform(page);
        // Recorded in the space fz_run_page draws in, so that render() replays it with the
        // transform it would give fz_run_page.
        list = fz_new_display_list(ctx, fz_bound_page(ctx, page));
        device = fz_new_list_device(ctx, list);
        fz_run_page(ctx, page, device, fz_identity, fzCookie);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) {
        fz_drop_device(ctx, device);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        failed = 1;
    }
    // Only a whole reading stands for the page: anything less leaves it to be drawn directly,
    // which meets the same faults and keeps what it drew.
    if (failed || mupdf::cookieAborted(*fzCookie) || fzCookie->errors > 0 ||
        fzCookie->incomplete > 0) {
        fz_drop_display_list(ctx, list);
        return false;
    }
    impl_->prepared = list;
    impl_->preparedPage = pageIndex;
    impl_->preparedPageCtm = pageCtm;
    return true;
}

QImage PdfRasterizer::render(int pageIndex, const RectD& box, int width, int height, double scaleX,
                             double scaleY, RenderCookie* cookie) {
    if (pageIndex < 0 || pageIndex >= impl_->pages || width <= 0 || height <= 0) {
        return {};
    }
    QImage image = impl_->bitmaps.take(width, height);
    if (image.isNull()) {
        return {};
    }
    const PageWork work(*impl_, cookie);
    fz_cookie* const fzCookie = work.cookie();
    if (!fzCookie) {
        return {};
    }
    unsigned char* samples = image.bits();
    const int stride = static_cast<int>(image.bytesPerLine());
    // PDF space (y up) to bitmap pixels (y down).
    const fz_matrix toPixels = {static_cast<float>(scaleX),
                                0,
                                0,
                                static_cast<float>(-scaleY),
                                static_cast<float>(-box.minX() * scaleX),
                                static_cast<float>(height + box.minY() * scaleY)};
    if (impl_->prepared && impl_->preparedPage != pageIndex && impl_->preparedDrawn) {
        impl_->dropPrepared();
    }
    fz_display_list* prepared = impl_->preparedPage == pageIndex ? impl_->prepared : nullptr;
    fz_context* ctx = impl_->ctx;
    fz_page* page = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    int failed = 0;
    int drawing = 0;
    fz_var(prepared);
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    fz_var(failed);
    fz_var(drawing);
    fz_try(ctx) {
        // fz_run_page applies the page's own transform first; undoing it leaves PDF default user
        // space, which toPixels maps.
        fz_matrix pageCtm = fz_identity;
        if (prepared) {
            pageCtm = impl_->preparedPageCtm;
        } else {
            page = impl_->loadPage(pageIndex, *fzCookie);
            pageCtm = impl_->pageTransform(page);
        }
        const fz_matrix ctm = fz_concat(fz_invert_matrix(pageCtm), toPixels);
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), width, height, nullptr, 1, stride,
                                         samples);
        fz_clear_pixmap_with_value(ctx, pixmap, 0xFF);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        drawing = 1;
        if (prepared) {
            fz_run_display_list(ctx, prepared, device, ctm, fz_infinite_rect, fzCookie);
        } else {
            fz_run_page(ctx, page, device, ctm, fzCookie);
        }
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
    if (prepared) {
        impl_->preparedDrawn = true;
    }
    // An error or the budget stops the drawing where it is: what was drawn stays. Closing the
    // device may fail too, leaving groups it had open undrawn.
    if ((failed && !drawing) || work.stopped()) {
        return {};
    }
    return image;
}

}  // namespace qm
