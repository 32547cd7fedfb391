// The controller of a document's window. For now the window shows the file's name as its title
// and nothing else.
#pragma once

#include <functional>
#include <memory>

#include "application/original_file.h"
#include "application/pdf_window.h"
#include "platform/data_provider.h"

class PDFWindowController {
  public:
    // `onClose` runs when the user closes the window.
    PDFWindowController(OriginalFile file, std::shared_ptr<const qm::DataProvider> provider,
                        std::function<void()> onClose);
    ~PDFWindowController();
    PDFWindowController(const PDFWindowController&) = delete;
    PDFWindowController& operator=(const PDFWindowController&) = delete;

    void showWindow();
    qm::PdfWindow& window() { return *window_; }

    const OriginalFile& file() const { return file_; }
    const std::shared_ptr<const qm::DataProvider>& dataProvider() const { return provider_; }

  private:
    const OriginalFile file_;
    std::shared_ptr<const qm::DataProvider> provider_;
    std::unique_ptr<qm::PdfWindow> window_;
};
