/*
 * Shows an alert as a modal message box and translates the clicked button back into the alert's
 * numbering. The button pointers are kept in the caller's order, because the platform may arrange
 * them differently on screen.
 */
#include "application/shell/message_box_alert_presenter.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace qm {

int MessageBoxAlertPresenter::runModal(const Alert& alert) {
    QMessageBox box;
    // Markup in a message is shown literally and not rendered.
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    switch (alert.style) {
        case AlertStyle::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case AlertStyle::Informational:
            box.setIcon(QMessageBox::Information);
            break;
        case AlertStyle::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
    }
    std::vector<QPushButton*> buttons;  // owned by the box
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        buttons.push_back(box.addButton(
            alert.buttons[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    }
    if (buttons.empty()) {
        buttons.push_back(box.addButton(QMessageBox::Ok));
    }
    box.setDefaultButton(buttons.front());
    // Esc and the window's close control count as the last button, so with two buttons they answer
    // 1001.
    box.setEscapeButton(buttons.back());
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return kAlertFirstButtonReturn + static_cast<int>(i);
        }
    }
    // An unmatched click answers as the last button: two buttons give 1000 + 2 - 1 = 1001.
    return kAlertFirstButtonReturn + static_cast<int>(buttons.size()) - 1;
}

}  // namespace qm
