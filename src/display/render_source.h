// What the drawing operations of one wrapper draw from: the data provider and a rasteriser
// opened on first use. Shared between a wrapper and its operations, so that an operation keeps
// alive what it draws from; the rasteriser is only touched on the rendering queue's thread.
#pragma once

#include <memory>

#include "platform/data_provider.h"
#include "platform/pdf_rasterizer.h"

class RenderSource {
  public:
    explicit RenderSource(std::shared_ptr<const qm::DataProvider> provider)
        : provider_(std::move(provider)) {}

    // On the rendering thread only; null when the bytes cannot be rasterised.
    qm::PdfRasterizer* rasterizer();

  private:
    std::shared_ptr<const qm::DataProvider> provider_;
    std::unique_ptr<qm::PdfRasterizer> rasterizer_;
    bool opened_ = false;
};
