// The document window ("PDFWindow"): a main window that reports when the user closes it.
#pragma once

#include <QMainWindow>

#include <functional>

class QCloseEvent;

namespace qm {

class PdfWindow final : public QMainWindow {
  public:
    explicit PdfWindow(std::function<void()> onClose);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> onClose_;
};

}  // namespace qm
