// The window controller's close: the work of a closing window stops in a fixed order.
#include "application/window/pdf_window_controller.h"

#include "display/qm_pdf_document_wrapper.h"

PDFWindowController::~PDFWindowController() {
    observers_.clear();
    delegateHandle_.reset();
    // A window destroyed without being closed stops its work in the same order.
    windowWillClose();
}

void PDFWindowController::windowWillClose() {
    if (closed_) {
        return;
    }
    closed_ = true;
    // Abandoned, not waited for.
    linkReader_.reset();
    // The sheets end with the window.
    if (searchCommands_) {
        searchCommands_->windowWillClose();
    }
    if (pageJumpCommands_) {
        pageJumpCommands_->windowWillClose();
    }
    if (_documentWrapper) {
        _documentWrapper->stopAllOperations();
    }
    if (_pdfParseDocumentGenerator) {
        _pdfParseDocumentGenerator->stopParse();
    }
    if (window_) {
        window_->releaseContent();
    }
}
