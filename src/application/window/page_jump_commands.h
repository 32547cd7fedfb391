// The commands that jump to a typed page: from the toolbar's page-number field and from the
// page-jump sheet. Out-of-range numbers are dropped without a message, except that a toolbar
// number above the page count goes to the last page.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

#include "application/window/page_jump_panel.h"
#include "display/image_field_interaction.h"

class QWidget;

namespace qm {

class PageJumpCommands {
  public:
    struct Document {
        // The document's page count.
        std::function<long long()> pageCount;
        // The 1-based page shown now.
        std::function<std::uint64_t()> shownPage;
        // Gives the keyboard back to the page view.
        std::function<void()> focusPageView;
    };

    // `window` parents the sheet; entering `pageField` jumps to its page and hands the keyboard
    // back to the page view; afterwards (and when the field is left) the field shows the page
    // shown.
    PageJumpCommands(QWidget* window, ImageFieldInteraction* interaction, QLineEdit* pageField,
                     Document document);
    ~PageJumpCommands();
    PageJumpCommands(const PageJumpCommands&) = delete;
    PageJumpCommands& operator=(const PageJumpCommands&) = delete;

    void handlePageJumpToolBarItem(QStringView text);
    // The field shows the page shown.
    void resetPageField();
    void showPageJumpSheet();
    // The sheet has ended with `returnCode`; 1 is OK.
    void didInputPageEnd(int returnCode);
    // Ends the sheet as Cancel does: what was typed in it is dropped.
    void windowWillClose();

    PageNumberInputPanel* pageNumberInputPanel() const { return _pageNumberInputPanel; }

  private:
    void showPage(long long index);
    std::uint64_t pages() const;

    QPointer<ImageFieldInteraction> interaction_;
    QPointer<QLineEdit> pageField_;
    Document document_;
    QPointer<PageNumberInputPanel> _pageNumberInputPanel;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace qm
