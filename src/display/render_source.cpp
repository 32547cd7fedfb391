#include "display/render_source.h"

qm::PdfRasterizer* RenderSource::rasterizer() {
    if (!opened_) {
        opened_ = true;
        rasterizer_ = qm::PdfRasterizer::open(provider_);
    }
    return rasterizer_.get();
}
