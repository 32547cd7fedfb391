// The page-jump sheet: a window-modal dialog with one field for the page number, OK and
// Cancel. OK ends it with code 1, Cancel (or Escape) with code 0.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>

class PageNumberInputPanel final : public QDialog {
  public:
    explicit PageNumberInputPanel(QWidget* parent);

    // What the field holds.
    QString inputValue() const;
    QLineEdit* pageText() const { return _pageText; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Opens the sheet on its parent window with the field's text selected, so typing replaces
    // it. The window's application keys (Quit, Close and the others) answer in the sheet.
    void beginSheet();
    void didPushOK();
    void didPushCancel();
    // Ends the sheet through its parent window with `code`.
    void closeSheet(int code);

  private:
    QPointer<QLineEdit> _pageText;
    QPointer<QPushButton> okButton_;
    QPointer<QPushButton> cancelButton_;
};
