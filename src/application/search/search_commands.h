// The search and copy commands of one document window. A search waits for the window's
// background analysis without blocking: the string is kept as the pending search, the cursor
// shows the wait, and the search runs when the analysis reports its end on the main thread. A
// newer search replaces the pending one, an empty one or the window's close drops it. Hits are
// shown one at a time as the page view's highlight and the window's element selection.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "analysis/text/pdf_search_result.h"
#include "application/search/search_sheet.h"
#include "application/shell/alert.h"
#include "platform/main_thread.h"

class PDFWindowController;

namespace qm {

class SearchCommands {
  public:
    // `executor` brings the analysis's end to the main thread; `alerts` shows the no-match
    // alert (null: message boxes).
    SearchCommands(PDFWindowController& controller, std::shared_ptr<MainThreadExecutor> executor,
                   AlertPresenter* alerts);
    ~SearchCommands();
    SearchCommands(const SearchCommands&) = delete;
    SearchCommands& operator=(const SearchCommands&) = delete;

    // Runs a search for `text`, or steps through the current one when `text` is its string
    // (back with Shift among `modifiers`, else next).
    void searchProc(const QString& text, Qt::KeyboardModifiers modifiers);
    // With fewer than two hits nothing happens.
    void goSearchNext();
    void goSearchBack();
    // Segment 0 back, 1 next; others nothing.
    void handleSearchBackNextSegment(int segment);
    // Puts the selected hit (or image) on the clipboard and the X selection.
    void copy();
    // Focuses the toolbar's search field, or opens the search sheet when the field is not on
    // screen.
    void showSearch();
    void showSearchDialog();
    // Drops the pending search; nothing more is done for the window.
    void windowWillClose();

    bool canGoSearchNext() const { return searchResult_ && searchResult_->count() >= 1; }
    bool canGoSearchBack() const { return canGoSearchNext(); }
    const std::optional<PDFSearchResult>& searchResult() const { return searchResult_; }
    const PDFSearchResultItemRef& currentResultItem() const { return currentResultItem_; }
    // The string waiting for the analysis.
    const std::optional<QString>& pendingSearch() const { return pending_; }
    SearchSheet* searchDialog() const { return searchDialog_; }

  private:
    // Searches now; the analysis has ended.
    void search(const QString& text);
    void goCurrentSearchResult();
    void selectCurrentSearchItem();
    // The analysis of the window's document is still under way.
    bool analysisRunning() const;
    void waitForAnalysis(const QString& text);
    void analysisDidEnd();
    void dropPending();
    void closeSearchDialog();

    PDFWindowController& controller_;
    std::shared_ptr<MainThreadExecutor> executor_;
    AlertPresenter* alerts_;
    std::unique_ptr<AlertPresenter> ownAlerts_;
    std::optional<PDFSearchResult> searchResult_;
    PDFSearchResultItemRef currentResultItem_;
    std::optional<QString> pending_;
    // A notification from the analysis is on its way.
    bool waiting_ = false;
    bool busyCursor_ = false;
    bool closed_ = false;
    QPointer<SearchSheet> searchDialog_;
    // Lets work posted to the main thread see whether these commands still live.
    std::shared_ptr<SearchCommands*> self_;
};

}  // namespace qm
