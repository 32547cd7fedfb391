/*
 * Scans a page's content operators and gathers the characters and images they draw into a page
 * result. A page given as a document object is prepared first and then takes the same path as one
 * prepared elsewhere: its scope is set up, its content goes through the scanner, and the operator
 * callbacks change this parser's state. Painting a form runs the scanner again, nested, on that
 * same state, which is saved before and put back after. The collected texts and images move into
 * the result only when the scan was not cancelled.
 */
#include "analysis/content/pdf_parser.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "analysis/content/pdf_operator_callbacks.h"
#include "analysis/content/pdf_page_preparer.h"

namespace {

// Whether a character's rectangle lies wholly outside `box`; a character without a position
// (the zero rectangle) is kept.
bool isOutside(const qm::RectD& rect, const qm::RectD& box) {
    // Only four exact zeros count as "no position"; a rectangle without width at a real place is
    // still tested.
    if (rect.size.width == 0 && rect.size.height == 0 && rect.origin.x == 0 && rect.origin.y == 0) {
        return false;
    }
    // A width or height may be negative, so the edges are sorted first: origin 50 with width -20
    // spans 30 to 50.
    const double minX = std::min(rect.origin.x, rect.origin.x + rect.size.width);
    const double maxX = std::max(rect.origin.x, rect.origin.x + rect.size.width);
    const double minY = std::min(rect.origin.y, rect.origin.y + rect.size.height);
    const double maxY = std::max(rect.origin.y, rect.origin.y + rect.size.height);
    // The comparisons are strict, so a rectangle that just touches the box stays: with a right
    // edge at 600, a character starting at 600 is kept and one starting at 601 is dropped.
    return maxX < box.origin.x || minX > box.origin.x + box.size.width || maxY < box.origin.y ||
           minY > box.origin.y + box.size.height;
}

}  // namespace

PDFParser::PDFParser(std::shared_ptr<PDFResourceConverter> converter,
                     std::shared_ptr<PDFFontInstances> fonts)
    : converter_(std::move(converter)),
      fonts_(fonts ? std::move(fonts) : std::make_shared<PDFFontInstances>()) {
    // resources() reads scopes_.back() unchecked, so the stack must hold at least one scope at all
    // times, even before a page is parsed.
    scopes_.push_back(std::make_shared<const ResourceScope>());
}

const PDFOperatorTable& PDFParser::operatorTable() {
    // The same for every parser, so made once.
    static const PDFOperatorTable table = [] {
        PDFOperatorTable made;
        made.setCallback("BT", beginTextCallback);
        made.setCallback("ET", endTextCallback);
        made.setCallback("Tf", setFontCallback);
        made.setCallback("TJ", showTextArrayCallback);
        made.setCallback("Tj", showTextCallback);
        made.setCallback("\"", nextLineShowTextWithSpacingCallback);
        made.setCallback("'", nextLineShowTextCallback);
        made.setCallback("Tc", setCharSpaceCallback);
        made.setCallback("TL", setLeadingCallback);
        made.setCallback("Ts", setTextRizeCallback);
        made.setCallback("Tw", setWordSpaceCallback);
        made.setCallback("Tz", setHorizontalScaleCallback);
        made.setCallback("Td", moveTextPositionCallback);
        made.setCallback("TD", moveTextPositionSetLeadingCallback);
        made.setCallback("Tm", setTextMatrixCallback);
        made.setCallback("T*", nextLineCallback);
        made.setCallback("cm", concatMatrixCallback);
        made.setCallback("Do", paintXObjectCallback);
        made.setCallback("q", saveGraphicsStateCallback);
        made.setCallback("Q", restoreGraphicsStateCallback);
        made.setCallback("BMC", beginMarkedContentCallback);
        made.setCallback("BDC", beginMarkedContentWithPropertiesCallback);
        made.setCallback("EMC", endMarkedContentCallback);
        return made;
    }();
    return table;
}

void PDFParser::setCurrentFont(std::shared_ptr<qm::PDFFontInfo> font, double size) {
    currentFont_ = std::move(font);
    // An infinite or NaN size would spread through later arithmetic, so it is stored as 0.
    currentFontSize_ = std::isfinite(size) ? size : 0;
}

bool PDFParser::parsePageForPageRef(const QPDFObjectHandle& page, std::uint64_t pageNumber,
                                    PDFParseTarget targets, const std::atomic<bool>* cancel) {
    if (!converter_) {
        converter_ = std::make_shared<PDFResourceConverter>();
    }
    PDFPagePreparer preparer(converter_, fonts_);
    // The prepared page is a temporary that lives until this call returns, which covers the whole
    // time page_ points to it.
    return parsePreparedPage(preparer.prepare(page, pageNumber, targets, cancel), cancel);
}

bool PDFParser::parsePreparedPage(const PDFPreparedPage& page, const std::atomic<bool>* cancel) {
    targets_ = page.targets;
    cancel_ = cancel;
    page_ = &page;
    // Made before the first early return, so parseResult() carries the page number even when
    // parsing returns false.
    parseResult_ = std::make_shared<PDFParsePage>(std::make_shared<const PDFPageInfo>(page.number));
    if (!page.hasPage) {
        return false;
    }
    scanCancelled_ = page.cancelled;
    try {
        // Replaces the empty scope from the constructor. The page's scope stays at the bottom of
        // the stack, where forms without resources of their own can fall back on it.
        scopes_.assign(1, scopeOf(page.scope));
        if (page.content && !stopRequested()) {
            execParse(*page.content);
        }
    } catch (const std::exception&) {
        // The page keeps what was collected before the error.
    }
    page_ = nullptr;
    if (scanCancelled_) {
        return false;
    }
    // Text that lies wholly outside the shown part of the page (printers' marks, content shared
    // with pages of another size) is not part of the page's text.
    if (page.box) {
        resultTextArray_.removeIf(
            [&](const qm::RectD& rect) { return isOutside(rect, *page.box); });
    }
    parseResult_->setTexts(resultTextArray_.release(parseResult_->pageInfo()));
    parseResult_->setImages(std::move(resultImageArray_));
    // A moved-from vector has no specified content, so it is emptied explicitly.
    resultImageArray_.clear();
    return true;
}

std::shared_ptr<const PDFParser::ResourceScope> PDFParser::scopeOf(
    const std::shared_ptr<const PDFPreparedScope>& prepared) {
    if (!prepared) {
        return std::make_shared<const ResourceScope>();
    }
    // The address can serve as key because the page owns its scopes while it is scanned. A form
    // painted many times thus has its fonts looked up once.
    if (const auto it = scopeCache_.find(prepared.get()); it != scopeCache_.end()) {
        return it->second;
    }
    auto scope = std::make_shared<ResourceScope>();
    for (const auto& [name, font] : prepared->fonts) {
        scope->fontDic.emplace(name, fonts_->font(font));
    }
    scope->imageDic = prepared->images;
    scope->forms = prepared->forms;
    scope->hiddenProperties = prepared->hiddenProperties;
    scopeCache_.emplace(prepared.get(), scope);
    return scope;
}

void PDFParser::beginMarkedContent(bool hidden) {
    markedContent_.push_back(hidden);
    // The count spares isHidden() a walk over the stack. With a visible sequence inside a hidden
    // one the stack is {true, false} and the count 1, so the inner content stays hidden.
    hiddenMarks_ += hidden ? 1 : 0;
}

void PDFParser::endMarkedContent() {
    // An EMC without its sequence ends nothing.
    if (markedContent_.empty()) {
        return;
    }
    hiddenMarks_ -= markedContent_.back() ? 1 : 0;
    markedContent_.pop_back();
}

bool PDFParser::stopRequested() {
    // Relaxed order is enough because no other data is read on the strength of this flag. Once
    // seen, the stop sticks in scanCancelled_.
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
        scanCancelled_ = true;
    }
    return scanCancelled_;
}

PDFContentScanner::Result PDFParser::execParse(const std::string& content) {
    PDFContentScanner scanner(table_, this, cancel_);
    const PDFContentScanner::Result result = scanner.scan(content);
    if (result == PDFContentScanner::Result::Cancelled) {
        scanCancelled_ = true;
    }
    return result;
}

bool PDFParser::paintForm(const std::string& name) {
    try {
        return paintFormNamed(name);
    } catch (const std::exception&) {
        // A form whose objects cannot be read paints nothing; the page goes on.
        return true;
    }
}

bool PDFParser::paintFormNamed(const std::string& name) {
    const auto& forms = resources().forms;
    const auto named = forms.find(name);
    if (named == forms.end()) {
        // False is kept for a name that is no form; a form that is refused or unreadable below
        // still returns true.
        return false;
    }
    const QPDFObjGen id = named->second;
    // The path check stops a form from painting itself, directly or through others, yet lets it be
    // painted twice in a row. formEntries_ is not lowered on leaving: if each form painted ten
    // more, depth alone would allow about 10^12 entries.
    if (scanCancelled_ || formPath_.size() >= static_cast<std::size_t>(kMaxFormDepth) ||
        formEntries_ >= kMaxFormEntries || formPath_.contains(id)) {
        return true;
    }
    if (page_ == nullptr) {
        return true;
    }
    // A form the page could not read, or whose content does not decode, paints nothing.
    const auto found = page_->forms.find(id);
    if (found == page_->forms.end() || !found->second || !found->second->content) {
        return true;
    }
    const PDFPreparedForm& form = *found->second;
    // Kept by the page for as long as it is painted.
    const std::string& content = *form.content;
    // Resolved before any state changes, since building a scope may throw. The shared pointer is a
    // copy, so it does not depend on the stack growing below.
    std::shared_ptr<const ResourceScope> scope = form.scope ? scopeOf(form.scope) : scopes_.back();
    ++formEntries_;

    // The form paints inside its own graphics state; the text state is the caller's again
    // afterwards.
    const std::optional<qm::PDFTextTransform> savedTransform = textTransform_;
    const std::shared_ptr<qm::PDFFontInfo> savedFont = currentFont_;
    const double savedFontSize = currentFontSize_;
    const PDFGraphicsState savedState = graphicsState_;
    // Sequences the form leaves open end with it; it cannot end the caller's.
    std::vector<bool> savedMarks;
    // The form starts with an empty stack, so a stray EMC in it finds nothing to close.
    // hiddenMarks_ is not reset: a form painted inside a hidden sequence stays hidden.
    savedMarks.swap(markedContent_);
    const std::size_t savedHidden = hiddenMarks_;
    graphicsState_.concat(form.matrix);
    scopes_.push_back(std::move(scope));
    formPath_.insert(id);

    execParse(content);

    formPath_.erase(id);
    scopes_.pop_back();
    // Swapping back drops the sequences the form left open; the count must be restored with it, or
    // isHidden() would no longer match the stack.
    markedContent_.swap(savedMarks);
    hiddenMarks_ = savedHidden;
    graphicsState_ = savedState;
    textTransform_ = savedTransform;
    setCurrentFont(savedFont, savedFontSize);
    return true;
}
