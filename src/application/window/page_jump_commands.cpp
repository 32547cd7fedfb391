/*
 * Carries a typed page number from the toolbar field or the sheet to the page view. Both routes
 * parse the text, turn it into an index against the current page count and call showPage(), but
 * each has its own rule for numbers out of range. The document is reached through callbacks that
 * may be empty, and the widgets through guarded pointers that turn null when their object is
 * destroyed.
 */
#include "application/window/page_jump_commands.h"

#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

#include "application/parent_owned.h"
#include "application/window/page_jump.h"

namespace qm {

PageJumpCommands::PageJumpCommands(QWidget* window, ImageFieldInteraction* interaction,
                                   QLineEdit* pageField, Document document)
    : interaction_(interaction),
      pageField_(pageField),
      document_(std::move(document)),
      _pageNumberInputPanel(qm::makeParentOwned<PageNumberInputPanel>(window)) {
    connections_.push_back(QObject::connect(_pageNumberInputPanel, &QDialog::finished,
                                            _pageNumberInputPanel,
                                            [this](int code) { didInputPageEnd(code); }));
    if (pageField) {
        connections_.push_back(
            QObject::connect(pageField, &QLineEdit::returnPressed, pageField, [this] {
                if (pageField_) {
                    // The jump comes before the reset, which overwrites the typed text.
                    handlePageJumpToolBarItem(pageField_->text());
                }
                resetPageField();
                if (document_.focusPageView) {
                    document_.focusPageView();
                }
            }));
        connections_.push_back(QObject::connect(pageField, &QLineEdit::editingFinished, pageField,
                                                [this] { resetPageField(); }));
    }
}

// The handlers capture this, while their context objects are the panel and the field, which can
// outlive this object. Without the disconnect, a late signal would call into a destroyed object.
PageJumpCommands::~PageJumpCommands() {
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
}

void PageJumpCommands::resetPageField() {
    if (pageField_ && document_.shownPage) {
        pageField_->setText(pageFieldText(document_.shownPage(), pages()));
    }
}

std::uint64_t PageJumpCommands::pages() const {
    // A negative count is raised to 0 before the cast, which would otherwise make it an enormous
    // page count.
    return document_.pageCount ? static_cast<std::uint64_t>(std::max(0LL, document_.pageCount()))
                               : 0;
}

void PageJumpCommands::showPage(long long index) {
    if (interaction_) {
        interaction_->showPage(index);
    }
}

void PageJumpCommands::handlePageJumpToolBarItem(QStringView text) {
    if (const std::optional<long long> index = toolbarPageIndex(leadingIntValue(text), pages())) {
        showPage(*index);
    }
}

void PageJumpCommands::showPageJumpSheet() {
    // A sheet already on screen is left alone, so its typed text is not selected again.
    if (_pageNumberInputPanel && !_pageNumberInputPanel->isVisible()) {
        _pageNumberInputPanel->beginSheet();
    }
}

void PageJumpCommands::didInputPageEnd(int returnCode) {
    if (returnCode != 1 || !_pageNumberInputPanel) {
        return;
    }
    const int value = leadingIntValue(_pageNumberInputPanel->inputValue());
    if (const std::optional<long long> index = sheetPageIndex(value, pages())) {
        showPage(*index);
    }
}

void PageJumpCommands::windowWillClose() {
    if (_pageNumberInputPanel && _pageNumberInputPanel->isVisible()) {
        // Cancelling ends the dialog with code 0, which didInputPageEnd() ignores, so closing the
        // window causes no jump.
        _pageNumberInputPanel->didPushCancel();
    }
}

}  // namespace qm
