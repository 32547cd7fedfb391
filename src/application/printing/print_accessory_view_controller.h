// The print dialog's options tab: the scale in percent and whether pages turn to the paper's
// orientation ("PrintAutoRotate" in the user's settings, set on each time a tab is made).
#pragma once

#include <QCheckBox>
#include <QSpinBox>
#include <QWidget>

class PDFPrintableView;

class PrintAccessoryViewController final : public QWidget {
  public:
    static constexpr int kMinScalePercent = 1;
    static constexpr int kMaxScalePercent = 1000;

    explicit PrintAccessoryViewController(QWidget* parent = nullptr);

    // The tab's title.
    static QString title();

    // The job the dialog shows; not owned, must outlive the tab or be reset first.
    void setPrintableView(PDFPrintableView* view);
    PDFPrintableView* printableView() const { return printableView_; }

    QCheckBox& autoRotateBox() { return autoRotate_; }
    QSpinBox& scaleField() { return scale_; }

  private:
    void printerSettingsChanged();
    void scaleChanged(int percent);

    QCheckBox autoRotate_;
    QSpinBox scale_;
    PDFPrintableView* printableView_ = nullptr;
};

// The "PrintAutoRotate" setting; off when never stored.
bool printAutoRotateSetting();
void setPrintAutoRotateSetting(bool on);
