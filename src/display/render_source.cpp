/*
 * Hands out one rasteriser that is opened either ahead of time on a detached thread or on first
 * use. prepareAhead claims the work through preparing_, prepare publishes the result under mutex_,
 * and rasterizer() waits until that flag is cleared.
 */
#include "display/render_source.h"

#include <utility>

#include "platform/detached_threads.h"

bool RenderSource::prepareAhead(const std::shared_ptr<RenderSource>& source, int pageIndex) {
    if (!source) {
        return false;
    }
    {
        const std::lock_guard lock(source->mutex_);
        if (source->opened_ || source->preparing_) {
            return false;
        }
        // Set before the thread starts, so a drawing that asks right away waits instead of opening
        // a second rasteriser.
        source->preparing_ = true;
    }
    // Not joined: the reading keeps the source alive and a drawing waits for it.
    if (qm::startDetachedThread([source, pageIndex] { source->prepare(pageIndex); })) {
        return true;
    }
    const std::lock_guard lock(source->mutex_);
    source->preparing_ = false;
    return false;
}

// Opening and reading run without mutex_; preparing_ alone keeps other threads off the rasteriser
// meanwhile.
void RenderSource::prepare(int pageIndex) {
    std::unique_ptr<qm::PdfRasterizer> opened;
    const bool tried = !prepareCookie_.aborted();
    if (tried) {
        opened = qm::PdfRasterizer::open(provider_);
        if (opened) {
            opened->prepare(pageIndex, &prepareCookie_);
        }
    }
    {
        const std::lock_guard lock(mutex_);
        // Stopped before opening, the rendering thread opens it when it needs it.
        opened_ = tried;
        rasterizer_ = std::move(opened);
        preparing_ = false;
    }
    prepared_.notify_all();
}

void RenderSource::stopPreparing() {
    prepareCookie_.abort();
}

qm::PdfRasterizer* RenderSource::rasterizer() {
    std::unique_lock lock(mutex_);
    prepared_.wait(lock, [this] { return !preparing_; });
    if (!opened_) {
        // Set whatever the outcome, so a failed open is not repeated for each drawing.
        opened_ = true;
        rasterizer_ = qm::PdfRasterizer::open(provider_);
    }
    return rasterizer_.get();
}
