// The inspector's window: a tool window of its own, without a parent window, that reports when
// it is about to close.
#pragma once

#include <QWidget>

#include <functional>

class QCloseEvent;

namespace qm {

class InspectorPanel final : public QWidget {
  public:
    explicit InspectorPanel(std::function<void()> willClose);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> willClose_;
};

}  // namespace qm
