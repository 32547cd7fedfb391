// One placement of an image on a page.
#pragma once

#include "analysis/content/pdf_cm_operator_info.h"
#include "analysis/content/pdf_xobject.h"
#include "analysis/images/pdf_image_info.h"
#include "analysis/pipeline/pdf_parse_page_info.h"

class PDFImage : public PDFXObject {
  public:
    // `seq`: 1-based number of the placement among the page's image placements.
    explicit PDFImage(long long seq) : seq_(seq) {}

    qm::RectD boundsForView(const QObject* view) const override;
    bool isPointInArea(qm::PointD point, const QObject* view) const override;
    std::optional<qm::Path> selectAreaForView(const QObject* view) const override;

    static double absoluteValue(double value) { return value >= 0 ? value : -value; }

    // The decoded image; a null bitmap without image info or when it does not decode. Never a
    // null pointer.
    std::shared_ptr<const qm::Bitmap> originalImage() const;

    const PDFPageInfoRef& pageInfo() const { return pageInfo_; }
    void setPageInfo(PDFPageInfoRef pageInfo) { pageInfo_ = std::move(pageInfo); }
    const PDFImageInfoRef& imageInfo() const { return imageInfo_; }
    void setImageInfo(PDFImageInfoRef imageInfo) { imageInfo_ = std::move(imageInfo); }
    const std::shared_ptr<const PDFCMOperatorInfo>& cmInfo() const { return cmInfo_; }
    void setCmInfo(std::shared_ptr<const PDFCMOperatorInfo> cmInfo) { cmInfo_ = std::move(cmInfo); }
    long long seq() const { return seq_; }

  private:
    long long seq_;
    PDFPageInfoRef pageInfo_;
    PDFImageInfoRef imageInfo_;
    std::shared_ptr<const PDFCMOperatorInfo> cmInfo_;
};

using PDFImageRef = std::shared_ptr<const PDFImage>;
