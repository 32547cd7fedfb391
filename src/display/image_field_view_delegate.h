// What the page view asks of its owner: the link annotations of a page.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <vector>

#include "display/link_annotation.h"

class ImageFieldViewDelegate {
  public:
    virtual ~ImageFieldViewDelegate() = default;
    // `page` is the document's page of number index + 1. Null for a page without links. Asked
    // on the main thread once for every page-image request.
    virtual std::shared_ptr<const std::vector<LinkAnnotation>> anntationsForPage(
        const QPDFObjectHandle& page) = 0;
};
