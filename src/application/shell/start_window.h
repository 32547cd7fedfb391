// The window shown while no document is open; it carries the menus.
#pragma once

#include <QLabel>
#include <QMainWindow>

#include <functional>

class QCloseEvent;
class QShowEvent;

namespace qm {

class StartWindow final : public QMainWindow {
  public:
    // `onClose` runs when the user closes the window.
    explicit StartWindow(std::function<void()> onClose);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QLabel hint_;  // the central widget; destroyed before the window's children are
    std::function<void()> onClose_;
    bool imagesDrawn_ = false;
};

}  // namespace qm
