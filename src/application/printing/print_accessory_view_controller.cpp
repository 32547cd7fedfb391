/*
 * Shows the scale and auto-rotation controls and passes their changes to the attached
 * PDFPrintableView. Auto-rotation travels through the stored setting: the box writes it and
 * printerSettingsChanged reads it back for the view. The scale is not stored, and lives in the
 * spin box and the view. Attaching a view gives it the stored rotation setting, but takes the
 * starting scale from it.
 */
#include "application/printing/print_accessory_view_controller.h"

#include <QFormLayout>
#include <QSettings>

#include <cmath>
#include <memory>

#include "application/printing/pdf_printable_view.h"
#include "application/printing/print_page_layout.h"
#include "application/shell/strings_table.h"

namespace {

const QString kPrintAutoRotate = QStringLiteral("PrintAutoRotate");

}  // namespace

bool printAutoRotateSetting() {
    return QSettings().value(kPrintAutoRotate, false).toBool();
}

void setPrintAutoRotateSetting(bool on) {
    QSettings().setValue(kPrintAutoRotate, on);
}

PrintAccessoryViewController::PrintAccessoryViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PrintAccessoryView"));
    setWindowTitle(title());
    // Every dialog opens with auto-rotation on; turning it off lasts for that dialog.
    setPrintAutoRotateSetting(true);

    scale_.setObjectName(QStringLiteral("printScale"));
    scale_.setRange(kMinScalePercent, kMaxScalePercent);
    scale_.setSuffix(QStringLiteral(" %"));
    scale_.setValue(100);
    autoRotate_.setObjectName(QStringLiteral("printAutoRotate"));
    autoRotate_.setText(qm::localizedString(QStringLiteral("print_auto_rotate")));
    autoRotate_.setChecked(printAutoRotateSetting());

    auto layout = std::make_unique<QFormLayout>();
    layout->addRow(qm::localizedString(QStringLiteral("print_scale")), &scale_);
    layout->addRow(QString(), &autoRotate_);
    // This also makes the two member controls children of the widget. Members are destroyed before
    // the QWidget base, so they leave the child list before the base deletes what remains in it.
    setLayout(layout.release());  // owned by the widget

    // Connected after the controls have their first values, so setting those runs neither handler.
    connect(&autoRotate_, &QCheckBox::toggled, this, [this](bool on) {
        setPrintAutoRotateSetting(on);
        printerSettingsChanged();
    });
    connect(&scale_, &QSpinBox::valueChanged, this, [this](int percent) { scaleChanged(percent); });
}

QString PrintAccessoryViewController::title() {
    return qm::localizedString(QStringLiteral("print_accessory_view_title"));
}

void PrintAccessoryViewController::setPrintableView(PDFPrintableView* view) {
    printableView_ = view;
    if (printableView_ != nullptr) {
        printableView_->setIsAutoRotate(printAutoRotateSetting());
        const double factor = qm::effectiveScalingFactor(printableView_->scalingFactor());
        // Rounded because a product can fall just short: 0.29 * 100 is slightly under 29, and a
        // bare cast would give 28.
        scale_.setValue(static_cast<int>(std::lround(factor * 100)));
        // setValue emits nothing when the number stays the same, so the view is told directly. It
        // gets the value the field accepted: 2000 becomes 1000 in the field and 10.0 in the view.
        scaleChanged(scale_.value());
    }
}

void PrintAccessoryViewController::printerSettingsChanged() {
    if (printableView_ != nullptr) {
        printableView_->setIsAutoRotate(printAutoRotateSetting());
    }
}

void PrintAccessoryViewController::scaleChanged(int percent) {
    if (printableView_ != nullptr) {
        printableView_->setScalingFactor(percent / 100.0);
    }
}
