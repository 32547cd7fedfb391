// The search sheet: a window-modal dialog with a text field and OK and Cancel, for when the
// toolbar's search field is not on screen.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace qm {

class SearchSheet final : public QDialog {
  public:
    explicit SearchSheet(QWidget* parent);

    QLineEdit* textField() const { return textField_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // OK runs `onOk` with the field's text while the sheet is still up; either button then ends
    // the sheet.
    void setOkHandler(std::function<void(const QString&)> onOk) { onOk_ = std::move(onOk); }

    // Opens the sheet on its parent window and focuses the field. The window's application keys
    // (Quit, Close and the others) answer in the sheet.
    void begin();

  private:
    void searchDialogOk();

    QPointer<QLineEdit> textField_;
    QPointer<QPushButton> okButton_;
    QPointer<QPushButton> cancelButton_;
    std::function<void(const QString&)> onOk_;
};

}  // namespace qm
