#include "application/pdf_window_controller.h"

#include <QFile>

#include <utility>

PDFWindowController::PDFWindowController(OriginalFile file,
                                         std::shared_ptr<const qm::DataProvider> provider,
                                         std::function<void()> onClose)
    : file_(std::move(file)),
      provider_(std::move(provider)),
      window_(std::make_unique<qm::PdfWindow>(std::move(onClose))) {
    window_->setWindowTitle(QFile::decodeName(QByteArray::fromStdString(file_.name())));
}

PDFWindowController::~PDFWindowController() = default;

void PDFWindowController::showWindow() {
    window_->show();
    window_->raise();
    window_->activateWindow();
}
