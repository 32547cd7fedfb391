/*
 * Builds a small dialog around one text field and ends it with a numeric code. Both buttons go
 * through closeSheet(), so the outcome reaches listeners as the code of QDialog's finished signal.
 * The panel does not check or parse the text; whoever handles the signal reads it with
 * inputValue().
 */
#include "application/window/page_jump_panel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "application/parent_owned.h"
#include "application/shell/main_menu.h"
#include "application/shell/strings_table.h"

PageNumberInputPanel::PageNumberInputPanel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pageNumberInputPanel"));
    setWindowTitle(qm::localizedString(QStringLiteral("page_jump_title")));
    setWindowModality(Qt::WindowModal);
    auto* const layout = qm::makeParentOwned<QVBoxLayout>(this);
    auto* const label =
        qm::makeParentOwned<QLabel>(qm::localizedString(QStringLiteral("page_jump_prompt")), this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    _pageText = qm::makeParentOwned<QLineEdit>(this);
    _pageText->setObjectName(QStringLiteral("pageText"));
    // Ties the prompt to the field, so that a mnemonic in the label would move the focus there.
    label->setBuddy(_pageText);
    layout->addWidget(_pageText);
    auto* const buttons = qm::makeParentOwned<QDialogButtonBox>(this);
    okButton_ = buttons->addButton(QDialogButtonBox::Ok);
    cancelButton_ = buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(okButton_, &QPushButton::clicked, this, [this] { didPushOK(); });
    QObject::connect(cancelButton_, &QPushButton::clicked, this, [this] { didPushCancel(); });
}

QString PageNumberInputPanel::inputValue() const {
    return _pageText ? _pageText->text() : QString();
}

void PageNumberInputPanel::beginSheet() {
    // The window's menus are out of reach while the sheet blocks it.
    qm::shareApplicationKeys(*this);
    // The text survives from one showing to the next, because ending the sheet only hides the
    // panel.
    if (_pageText) {
        _pageText->selectAll();
        _pageText->setFocus();
    }
    // open() returns at once, without waiting for an answer; the result arrives later through
    // finished.
    open();
}

void PageNumberInputPanel::didPushOK() {
    closeSheet(1);
}

void PageNumberInputPanel::didPushCancel() {
    closeSheet(0);
}

void PageNumberInputPanel::closeSheet(int code) {
    // done() also hides the panel.
    done(code);
}
