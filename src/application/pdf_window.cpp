/*
 * Runs the close callback after QMainWindow has handled the event, and only when the close was
 * accepted.
 */
#include "application/pdf_window.h"

#include <QCloseEvent>

#include <utility>

namespace qm {

PdfWindow::PdfWindow(std::function<void()> onClose) : onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("PDFWindow"));
    resize(900, 700);
}

void PdfWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && onClose_) {
        onClose_();
    }
}

}  // namespace qm
