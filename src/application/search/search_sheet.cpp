/*
 * Builds a window-modal sheet with one text field and passes the entered text to a handler. The
 * constructor lays it out once and begin() can show it repeatedly, with the last text still in
 * place. OK runs searchDialogOk, while Cancel closes the sheet without calling the handler.
 */
#include "application/search/search_sheet.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "application/parent_owned.h"
#include "application/shell/main_menu.h"
#include "application/shell/strings_table.h"

namespace qm {

SearchSheet::SearchSheet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("searchDialog"));
    setWindowTitle(localizedString(QStringLiteral("search_sheet_title")));
    setWindowModality(Qt::WindowModal);
    auto* const layout = qm::makeParentOwned<QVBoxLayout>(this);
    auto* const prompt =
        qm::makeParentOwned<QLabel>(localizedString(QStringLiteral("search_sheet_prompt")), this);
    // Keeps markup-like characters in the localized prompt from being read as rich text.
    prompt->setTextFormat(Qt::PlainText);
    layout->addWidget(prompt);
    auto* const field = qm::makeParentOwned<QLineEdit>(this);
    field->setObjectName(QStringLiteral("searchDialogTextField"));
    // Twenty letter widths, so the minimum follows the font in use.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
    prompt->setBuddy(field);
    layout->addWidget(field);
    textField_ = field;
    auto* const buttons = qm::makeParentOwned<QDialogButtonBox>(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton_ = buttons->button(QDialogButtonBox::Ok);
    okButton_->setText(defaultStrings().text(QStringLiteral("OK")));
    cancelButton_ = buttons->button(QDialogButtonBox::Cancel);
    cancelButton_->setText(localizedString(QStringLiteral("search_sheet_cancel")));
    layout->addWidget(buttons);
    // OK is not connected to accept directly, because the handler must run first.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { searchDialogOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SearchSheet::begin() {
    // The window's menus are out of reach while the sheet blocks it.
    shareApplicationKeys(*this);
    // Typing then replaces the previous string at once.
    textField_->selectAll();
    // open() returns immediately, unlike exec(), so the focus can be set on the sheet already
    // shown.
    open();
    textField_->setFocus();
}

// The sheet closes whatever the handler found, or straight away when none is set.
void SearchSheet::searchDialogOk() {
    // The search, and any alert it shows, runs while the sheet is still up.
    if (onOk_) {
        onOk_(textField_->text());
    }
    accept();
}

}  // namespace qm
