// What a print job prints: every page of the document, each prepared for the paper by
// rectForPage and then drawn. Has its own rendering front on the document's data provider, so
// a print job never touches the window's.
#pragma once

#include <QImage>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

#include "application/printing/print_page_layout.h"
#include "platform/data_provider.h"
#include "platform/geometry.h"

class QMPDFDocumentWrapper;
class QPainter;

struct PrintPaper {
    qm::SizeD size;  // points, as oriented
    qm::PaperOrientation orientation = qm::PaperOrientation::Portrait;
};

class PDFPrintableView {
  public:
    // `rotations`: 1-based page number → degrees as the window showed them when the job was made;
    // nothing when the document has no window, so that every page keeps its own rotation.
    PDFPrintableView(std::shared_ptr<const qm::DataProvider> provider,
                     std::optional<std::map<long long, int>> rotations);
    ~PDFPrintableView();
    PDFPrintableView(const PDFPrintableView&) = delete;
    PDFPrintableView& operator=(const PDFPrintableView&) = delete;

    // The pages 1 … count of the document; 0 when it does not open.
    long long knowsPageRange() const;

    // Prepares page `number` (1-based) for `paper` and answers its rectangle, points. A page
    // that does not exist prepares as blank.
    qm::RectD rectForPage(long long number, const PrintPaper& paper);

    long long preparedPage() const { return preparedPage_; }
    const qm::PrintPageLayout& preparedLayout() const { return layout_; }
    // The prepared page's trim box (PDF default user space); nothing for a blank page.
    const std::optional<qm::RectD>& preparedTrimBox() const { return trimBox_; }
    qm::SizeD realPageSize() const { return layout_.realPageSize; }
    double scale() const { return layout_.scale; }
    int printPageRotate() const { return layout_.printPageRotate; }

    // Draws the prepared page onto `painter` (points, origin at the paper's top-left corner) in
    // `placed`: white first, then `image`, the unturned trim box, turned as prepared. A null image
    // leaves the page white.
    void drawRect(QPainter& painter, const qm::RectD& placed, const QImage& image) const;

    bool isAutoRotate() const { return isAutoRotate_.load(); }
    void setIsAutoRotate(bool on) { isAutoRotate_.store(on); }
    // The dialog's scale (1 = 100 %); nothing means 100 %.
    std::optional<double> scalingFactor() const { return scalingFactor_; }
    void setScalingFactor(std::optional<double> factor) { scalingFactor_ = factor; }

    const std::shared_ptr<QMPDFDocumentWrapper>& documentWrapper() const {
        return _documentWrapper;
    }
    const std::optional<std::map<long long, int>>& pageRotations() const { return _pageRotations; }

  private:
    std::shared_ptr<QMPDFDocumentWrapper> _documentWrapper;
    std::optional<std::map<long long, int>> _pageRotations;
    std::atomic<bool> isAutoRotate_{false};
    std::optional<double> scalingFactor_;
    long long preparedPage_ = 0;
    std::optional<qm::RectD> trimBox_;
    qm::PrintPageLayout layout_;
};
