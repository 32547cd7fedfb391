#include "application/inspector/inspector_panel.h"

#include <QCloseEvent>

#include <utility>

namespace qm {

InspectorPanel::InspectorPanel(std::function<void()> willClose)
    : QWidget(nullptr, Qt::Tool), willClose_(std::move(willClose)) {
    // Facts about the active document; showing them never takes the keyboard from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Never what keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void InspectorPanel::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && isVisible() && willClose_) {
        willClose_();
    }
}

}  // namespace qm
