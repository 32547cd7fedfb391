// What the drawing operations of one wrapper draw from: the data provider and a rasteriser
// opened on first use. Shared between a wrapper and its operations, so that an operation keeps
// alive what it draws from; the rasteriser is only touched by one thread at a time: the
// rendering queue's, after a reading ahead (below) on a thread of its own has ended.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/data_provider.h"
#include "platform/mupdf/pdf_rasterizer.h"

class RenderSource {
  public:
    explicit RenderSource(std::shared_ptr<const qm::DataProvider> provider)
        : provider_(std::move(provider)) {}

    // Opens the rasteriser and reads the page at `pageIndex` on a thread of its own, before
    // anything is drawn, so that the page's first drawing only draws. False when the rasteriser
    // is opened already, a reading is under way or no thread could be started.
    static bool prepareAhead(const std::shared_ptr<RenderSource>& source, int pageIndex);
    // Stops a reading ahead that is under way; safe from any thread.
    void stopPreparing();

    const std::shared_ptr<const qm::DataProvider>& provider() const { return provider_; }
    // On the rendering thread only, waiting for a reading ahead to end; null when the bytes
    // cannot be rasterised.
    qm::PdfRasterizer* rasterizer();

  private:
    void prepare(int pageIndex);

    const std::shared_ptr<const qm::DataProvider> provider_;
    std::mutex mutex_;
    std::condition_variable prepared_;
    bool preparing_ = false;
    bool opened_ = false;
    std::unique_ptr<qm::PdfRasterizer> rasterizer_;
    qm::RenderCookie prepareCookie_;
};
