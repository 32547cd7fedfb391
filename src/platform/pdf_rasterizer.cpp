// The one place that calls MuPDF. fz_try/fz_catch use setjmp/longjmp, so no object with a
// destructor is created inside those blocks.
#include "platform/pdf_rasterizer.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "platform/cjk_font_style.h"
#include "platform/system_cjk_faces.h"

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

// Bitmaps of at least this many bytes get pages of their own, all made writable at once:
// fresh pages touched one fault at a time cost more than drawing a plain page.
constexpr std::size_t kMappedBitmap = std::size_t{256} << 10;
// In front of a mapped bitmap's pixels: the length of its mapping.
constexpr std::size_t kMappingHeader = 64;

void unmapBitmap(void* pixels) {
    unsigned char* const mapping = static_cast<unsigned char*>(pixels) - kMappingHeader;
    std::size_t length = 0;
    std::memcpy(&length, mapping, sizeof length);
    ::munmap(mapping, length);
}

// A white-to-be bitmap of width × height premultiplied ARGB pixels; null when there is no memory.
QImage newBitmap(int width, int height) {
    constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
    const auto stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    if (bytes >= kMappedBitmap && bytes / stride == static_cast<std::size_t>(height)) {
        const std::size_t length = bytes + kMappingHeader;
        void* const mapping =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != MAP_FAILED) {
#ifdef MADV_POPULATE_WRITE
            // A hint: without it the pages come as they are first drawn on.
            ::madvise(mapping, length, MADV_POPULATE_WRITE);
#endif
            std::memcpy(mapping, &length, sizeof length);
            unsigned char* const pixels = static_cast<unsigned char*>(mapping) + kMappingHeader;
            QImage image(pixels, width, height, static_cast<qsizetype>(stride), kFormat,
                         unmapBitmap, pixels);
            if (!image.isNull()) {
                return image;
            }
            ::munmap(mapping, length);
        }
    }
    return {width, height, kFormat};
}

// MuPDF's allocations, counted against a limit; each block carries its capacity in front.
struct CountedHeap {
    std::atomic<std::size_t> used{0};
    std::atomic<std::size_t> limit{PdfRasterizer::kDefaultMemoryLimit};
    // The cookie of a page being loaded. Loading takes no cookie, so once this one is aborted
    // every allocation fails and the load stops at its next one.
    std::atomic<const fz_cookie*> loading{nullptr};
};

constexpr std::size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(std::size_t));

// Counts `bytes` more against the limit; false, counting nothing, when they do not fit.
bool reserve(CountedHeap* heap, std::size_t bytes) {
    const std::size_t limit = heap->limit.load(std::memory_order_relaxed);
    if (bytes > limit) {
        return false;
    }
    if (heap->used.fetch_add(bytes, std::memory_order_relaxed) + bytes > limit) {
        heap->used.fetch_sub(bytes, std::memory_order_relaxed);
        return false;
    }
    return true;
}

std::size_t capacityOf(const void* pointer) {
    std::size_t capacity = 0;
    std::memcpy(&capacity, static_cast<const unsigned char*>(pointer) - kHeader, sizeof capacity);
    return capacity;
}

void* allocate(CountedHeap* heap, std::size_t capacity) {
    if (!reserve(heap, capacity)) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(capacity + kHeader));
    if (!block) {
        heap->used.fetch_sub(capacity, std::memory_order_relaxed);
        return nullptr;
    }
    std::memcpy(block, &capacity, sizeof capacity);
    return block + kHeader;
}

bool loadAborted(const CountedHeap& heap) {
    const fz_cookie* cookie = heap.loading.load(std::memory_order_acquire);
    return cookie != nullptr && __atomic_load_n(&cookie->abort, __ATOMIC_ACQUIRE) != 0;
}

void* countedMalloc(void* user, size_t size) {
    auto* heap = static_cast<CountedHeap*>(user);
    if (loadAborted(*heap)) {
        return nullptr;
    }
    return allocate(heap, size);
}

void countedFree(void* user, void* pointer) {
    if (!pointer) {
        return;
    }
    auto* heap = static_cast<CountedHeap*>(user);
    heap->used.fetch_sub(capacityOf(pointer), std::memory_order_relaxed);
    std::free(static_cast<unsigned char*>(pointer) - kHeader);
}

void* countedRealloc(void* user, void* pointer, size_t size) {
    if (!pointer) {
        return countedMalloc(user, size);
    }
    if (size == 0) {
        countedFree(user, pointer);
        return nullptr;
    }
    const std::size_t capacity = capacityOf(pointer);
    if (size <= capacity) {
        return pointer;
    }
    // MuPDF grows some arrays (the glyphs of a text run, say) by a fixed step: growing the block
    // by half again at least keeps a long run from being copied once per step.
    auto* heap = static_cast<CountedHeap*>(user);
    if (loadAborted(*heap)) {
        return nullptr;
    }
    const std::size_t wanted = std::max(size, capacity + capacity / 2);
    void* grown = allocate(heap, wanted);
    if (!grown && wanted > size) {
        grown = allocate(heap, size);
    }
    if (!grown) {
        return nullptr;
    }
    std::memcpy(grown, pointer, capacity);
    countedFree(user, pointer);
    return grown;
}

// Aborts a MuPDF cookie once a drawing has run for its budget, unless stopped first.
class BudgetWatch {
  public:
    BudgetWatch(fz_cookie* cookie, std::chrono::milliseconds budget) {
        try {
            thread_ = std::jthread([this, cookie, budget](const std::stop_token& stop) {
                std::unique_lock lock(mutex_);
                if (!wake_.wait_for(lock, stop, budget, [] { return false; })) {
                    if (!stop.stop_requested()) {
                        expired_.store(true, std::memory_order_release);
                        __atomic_store_n(&cookie->abort, 1, __ATOMIC_RELEASE);
                    }
                }
            });
        } catch (const std::system_error&) {
            // No thread to spare: this drawing goes without a budget.
        }
    }
    BudgetWatch(const BudgetWatch&) = delete;
    BudgetWatch& operator=(const BudgetWatch&) = delete;
    ~BudgetWatch() { stop(); }

    void stop() {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
    }
    bool expired() const { return expired_.load(std::memory_order_acquire); }

  private:
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::atomic<bool> expired_{false};
    std::jthread thread_;
};

// Fonts that are not embedded.
//
// A CJK font the PDF does not embed is drawn with a system face: MuPDF asks the loader below
// for one, and falls back to its built-in face only when the loader has none. MuPDF refuses a
// CIDFont without a FontDescriptor (it then draws the bytes with a Latin stand-in), so before a
// page is first drawn, such fonts among its resources get a descriptor made from the font's
// name and character collection. The descriptor lives only in this rasteriser's copy of the
// document's objects; nothing is ever written back.

std::optional<qm::CjkCollection> collectionOfOrdering(int ordering) {
    switch (ordering) {
        case FZ_ADOBE_JAPAN:
            return qm::CjkCollection::Japan1;
        case FZ_ADOBE_GB:
            return qm::CjkCollection::GB1;
        case FZ_ADOBE_CNS:
            return qm::CjkCollection::CNS1;
        case FZ_ADOBE_KOREA:
            return qm::CjkCollection::Korea1;
        default:
            return std::nullopt;
    }
}

fz_font* loadCjkSystemFont(fz_context* ctx, const char* name, int ordering, int serif) {
    const std::optional<qm::CjkCollection> collection = collectionOfOrdering(ordering);
    if (!collection) {
        return nullptr;
    }
    const qm::CjkFontStyle style = qm::cjkFontStyleOf(name ? name : "", serif != 0);
    const qm::SystemFace* face = qm::systemCjkFace(*collection, style);
    if (!face || face->size > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    fz_font* font = nullptr;
    fz_var(font);
    fz_try(ctx) {
        font = fz_new_font_from_memory(ctx, name, face->data, static_cast<int>(face->size),
                                       face->index, 0);
    }
    fz_catch(ctx) {
        font = nullptr;
    }
    return font;
}

// A walk over a page's resources remembers the objects it met, so that shared and cyclic
// structures are visited once; nesting deeper than the cap is not followed.
constexpr int kMaxResourceDepth = 12;
constexpr int kMaxVisitedObjects = 2048;

struct ResourceWalk {
    int visited[kMaxVisitedObjects];
    int count;
};

// True the first time an object is met; direct objects are always new. A walk that has met
// too many objects goes no further.
bool firstVisit(fz_context* ctx, ResourceWalk* walk, pdf_obj* obj) {
    if (!pdf_is_indirect(ctx, obj)) {
        return true;
    }
    const int num = pdf_to_num(ctx, obj);
    for (int i = 0; i < walk->count; ++i) {
        if (walk->visited[i] == num) {
            return false;
        }
    }
    if (walk->count == kMaxVisitedObjects) {
        return false;
    }
    walk->visited[walk->count++] = num;
    return true;
}

std::string_view nameOf(fz_context* ctx, pdf_obj* obj) {
    return pdf_is_name(ctx, obj) ? std::string_view(pdf_to_name(ctx, obj)) : std::string_view();
}

// Gives a CIDFont without a descriptor one that names its face: serif or sans by its name,
// symbolic like every CJK font.
void addCidFontDescriptor(fz_context* ctx, pdf_obj* type0, pdf_obj* cidFont) {
    std::string_view name = nameOf(ctx, pdf_dict_get(ctx, cidFont, PDF_NAME(BaseFont)));
    if (name.empty()) {
        name = nameOf(ctx, pdf_dict_get(ctx, type0, PDF_NAME(BaseFont)));
    }
    name = qm::cjkBaseFontName(name, nameOf(ctx, pdf_dict_get(ctx, type0, PDF_NAME(Encoding))));
    if (name.empty()) {
        name = "Unnamed";
    }
    char fontName[128];
    const std::size_t length = std::min(name.size(), sizeof fontName - 1);
    std::memcpy(fontName, name.data(), length);
    fontName[length] = 0;
    const qm::CjkFontStyle style = qm::cjkFontStyleOf(name, true);

    constexpr int kSerif = 2;
    constexpr int kSymbolic = 4;
    pdf_obj* descriptor = pdf_dict_put_dict(ctx, cidFont, PDF_NAME(FontDescriptor), 10);
    pdf_dict_put(ctx, descriptor, PDF_NAME(Type), PDF_NAME(FontDescriptor));
    pdf_dict_put_name(ctx, descriptor, PDF_NAME(FontName), fontName);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(Flags), kSymbolic | (style.serif ? kSerif : 0));
    pdf_obj* bbox = pdf_dict_put_array(ctx, descriptor, PDF_NAME(FontBBox), 4);
    pdf_array_push_int(ctx, bbox, 0);
    pdf_array_push_int(ctx, bbox, -120);
    pdf_array_push_int(ctx, bbox, 1000);
    pdf_array_push_int(ctx, bbox, 880);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(ItalicAngle), 0);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(Ascent), 880);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(Descent), -120);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(CapHeight), 700);
    pdf_dict_put_int(ctx, descriptor, PDF_NAME(StemV), style.bold ? 140 : 70);
}

void prepareResources(fz_context* ctx, ResourceWalk* walk, pdf_obj* resources, int depth);

void prepareFont(fz_context* ctx, ResourceWalk* walk, pdf_obj* font, int depth) {
    pdf_obj* subtype = pdf_dict_get(ctx, font, PDF_NAME(Subtype));
    if (pdf_name_eq(ctx, subtype, PDF_NAME(Type3))) {
        prepareResources(ctx, walk, pdf_dict_get(ctx, font, PDF_NAME(Resources)), depth + 1);
        return;
    }
    if (!pdf_name_eq(ctx, subtype, PDF_NAME(Type0))) {
        return;
    }
    pdf_obj* descendants = pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts));
    pdf_obj* cidFont =
        pdf_is_array(ctx, descendants) ? pdf_array_get(ctx, descendants, 0) : descendants;
    if (pdf_is_dict(ctx, cidFont) &&
        !pdf_is_dict(ctx, pdf_dict_get(ctx, cidFont, PDF_NAME(FontDescriptor)))) {
        addCidFontDescriptor(ctx, font, cidFont);
    }
}

void prepareResources(fz_context* ctx, ResourceWalk* walk, pdf_obj* resources, int depth) {
    if (depth > kMaxResourceDepth || !pdf_is_dict(ctx, resources) ||
        !firstVisit(ctx, walk, resources)) {
        return;
    }
    const auto eachValue = [&](pdf_obj* key, auto each) {
        pdf_obj* values = pdf_dict_get(ctx, resources, key);
        const int n = pdf_is_dict(ctx, values) ? pdf_dict_len(ctx, values) : 0;
        for (int i = 0; i < n; ++i) {
            pdf_obj* value = pdf_dict_get_val(ctx, values, i);
            if (pdf_is_dict(ctx, value) && firstVisit(ctx, walk, value)) {
                each(value);
            }
        }
    };
    eachValue(PDF_NAME(Font), [&](pdf_obj* font) { prepareFont(ctx, walk, font, depth); });
    eachValue(PDF_NAME(XObject), [&](pdf_obj* xobject) {
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, xobject, PDF_NAME(Subtype)), PDF_NAME(Form))) {
            prepareResources(ctx, walk, pdf_dict_get(ctx, xobject, PDF_NAME(Resources)), depth + 1);
        }
    });
    eachValue(PDF_NAME(Pattern), [&](pdf_obj* pattern) {
        prepareResources(ctx, walk, pdf_dict_get(ctx, pattern, PDF_NAME(Resources)), depth + 1);
    });
}

// The resources of the page and of its annotations' normal appearances.
void preparePageFonts(fz_context* ctx, pdf_page* page, ResourceWalk* walk) {
    prepareResources(ctx, walk, pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Resources)), 0);
    pdf_obj* annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
    const int n = pdf_is_array(ctx, annots) ? pdf_array_len(ctx, annots) : 0;
    for (int i = 0; i < n; ++i) {
        pdf_obj* normal = pdf_dict_get(
            ctx, pdf_dict_get(ctx, pdf_array_get(ctx, annots, i), PDF_NAME(AP)), PDF_NAME(N));
        if (pdf_is_stream(ctx, normal)) {
            prepareResources(ctx, walk, pdf_dict_get(ctx, normal, PDF_NAME(Resources)), 1);
        } else if (pdf_is_dict(ctx, normal)) {
            const int states = pdf_dict_len(ctx, normal);
            for (int s = 0; s < states; ++s) {
                prepareResources(
                    ctx, walk,
                    pdf_dict_get(ctx, pdf_dict_get_val(ctx, normal, s), PDF_NAME(Resources)), 1);
            }
        }
    }
}

}  // namespace

struct RenderCookie::Impl {
    fz_cookie cookie{};
    std::atomic<bool> aborted{false};
};

RenderCookie::RenderCookie() : impl_(std::make_unique<Impl>()) {}
RenderCookie::~RenderCookie() = default;

void RenderCookie::abort() {
    impl_->aborted.store(true, std::memory_order_release);
    __atomic_store_n(&impl_->cookie.abort, 1, __ATOMIC_RELEASE);
}

bool RenderCookie::aborted() const {
    return impl_->aborted.load(std::memory_order_acquire);
}

struct PdfRasterizer::Impl {
    std::shared_ptr<const DataProvider> provider;
    // Outlives the context, which allocates through it.
    CountedHeap heap;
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

    void dropPrepared() {
        fz_drop_display_list(ctx, prepared);
        prepared = nullptr;
        preparedPage = -1;
        preparedDrawn = false;
    }

    // Before a page is first drawn: descriptors for its fonts that lack one. A failure leaves
    // the page as it is.
    void prepareFonts(int pageIndex, fz_page* page) {
        if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= fontsPrepared.size() ||
            fontsPrepared[static_cast<std::size_t>(pageIndex)]) {
            return;
        }
        fontsPrepared[static_cast<std::size_t>(pageIndex)] = true;
        pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page);
        if (!pdfPage) {
            return;
        }
        ResourceWalk walk;
        walk.count = 0;
        fz_try(ctx) {
            preparePageFonts(ctx, pdfPage, &walk);
        }
        fz_catch(ctx) {
            // Drawn as it is.
        }
    }

    ~Impl() {
        if (ctx) {
            dropPrepared();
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
    const fz_alloc_context alloc = {&impl->heap, countedMalloc, countedRealloc, countedFree};
    impl->ctx = fz_new_context(&alloc, nullptr, FZ_STORE_DEFAULT);
    if (!impl->ctx) {
        return nullptr;
    }
    fz_context* ctx = impl->ctx;
    fz_set_warning_callback(ctx, quiet, nullptr);
    fz_set_error_callback(ctx, quiet, nullptr);
    fz_install_load_system_font_funcs(ctx, nullptr, loadCjkSystemFont, nullptr);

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
    fz_context* ctx = impl_->ctx;
    RenderCookie ownCookie;
    const RenderCookie* const stop = cookie ? cookie : &ownCookie;
    if (stop->aborted()) {
        return false;
    }
    impl_->dropPrepared();
    fz_cookie* fzCookie = &stop->impl_->cookie;
    __atomic_store_n(&fzCookie->abort, 0, __ATOMIC_RELEASE);
    if (stop->aborted()) {
        return false;
    }
    fz_page* page = nullptr;
    fz_display_list* list = nullptr;
    fz_device* device = nullptr;
    fz_matrix pageCtm = fz_identity;
    int failed = 0;
    fz_var(page);
    fz_var(list);
    fz_var(device);
    fz_var(pageCtm);
    fz_var(fzCookie);
    fz_var(failed);
    BudgetWatch watch(fzCookie, impl_->timeBudget);
    impl_->heap.loading.store(fzCookie, std::memory_order_release);
    fz_try(ctx) {
        page = fz_load_page(ctx, impl_->doc, pageIndex);
        impl_->prepareFonts(pageIndex, page);
        impl_->heap.loading.store(nullptr, std::memory_order_release);
        if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page)) {
            pdf_page_transform(ctx, pdfPage, nullptr, &pageCtm);
        }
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
    impl_->heap.loading.store(nullptr, std::memory_order_release);
    watch.stop();
    // Only a whole reading stands for the page: anything less leaves it to be drawn directly,
    // which meets the same faults and keeps what it drew.
    if (failed || __atomic_load_n(&fzCookie->abort, __ATOMIC_ACQUIRE) != 0 ||
        fzCookie->errors > 0) {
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
    QImage image = newBitmap(width, height);
    if (image.isNull()) {
        return {};
    }
    fz_context* ctx = impl_->ctx;
    RenderCookie ownCookie;
    if (!cookie) {
        cookie = &ownCookie;
    }
    if (cookie->aborted()) {
        return {};
    }
    fz_cookie* fzCookie = &cookie->impl_->cookie;
    // A cookie stopped by an earlier drawing's budget starts afresh.
    __atomic_store_n(&fzCookie->abort, 0, __ATOMIC_RELEASE);
    if (cookie->aborted()) {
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
    fz_var(prepared);
    fz_page* page = nullptr;
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    int failed = 0;
    int drawing = 0;
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    fz_var(fzCookie);
    fz_var(drawing);
    BudgetWatch watch(fzCookie, impl_->timeBudget);
    // A page with many annotations may take long to load: the cookie stops that too.
    impl_->heap.loading.store(fzCookie, std::memory_order_release);
    fz_try(ctx) {
        // fz_run_page applies the page's own transform (rotation, flip, box origin) first;
        // undoing it leaves PDF default user space, which toPixels maps.
        fz_matrix pageCtm = fz_identity;
        if (prepared) {
            pageCtm = impl_->preparedPageCtm;
        } else {
            page = fz_load_page(ctx, impl_->doc, pageIndex);
            impl_->prepareFonts(pageIndex, page);
            if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, page)) {
                pdf_page_transform(ctx, pdfPage, nullptr, &pageCtm);
            }
        }
        impl_->heap.loading.store(nullptr, std::memory_order_release);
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
    impl_->heap.loading.store(nullptr, std::memory_order_release);
    watch.stop();
    if (prepared) {
        impl_->preparedDrawn = true;
    }
    // An error or the budget stops the drawing where it is: what was drawn stays. Closing the
    // device may fail too, leaving groups it had open undrawn.
    if ((failed && !drawing) || cookie->aborted()) {
        return {};
    }
    return image;
}

}  // namespace qm
