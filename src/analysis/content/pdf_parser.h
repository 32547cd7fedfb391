// Analyses one page: scans its content stream with the operator callbacks and hands the
// characters and image placements they collect to the page result. The page comes prepared
// (PDFPagePreparer), on any thread, or is prepared here from the document. Used on one thread
// only.
#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/content/pdf_cm_operator_info.h"
#include "analysis/content/pdf_content_scanner.h"
#include "analysis/content/pdf_font_instances.h"
#include "analysis/content/pdf_graphics_state.h"
#include "analysis/content/pdf_prepared_page.h"
#include "analysis/content/pdf_resource_converter.h"
#include "analysis/content/pdf_text_transform.h"
#include "analysis/fonts/pdf_font_info.h"
#include "analysis/images/pdf_image.h"
#include "analysis/images/pdf_image_info.h"
#include "analysis/pipeline/pdf_parse_page.h"
#include "analysis/pipeline/pdf_parse_target.h"
#include "analysis/text/pdf_text.h"
#include "analysis/text/pdf_text_collection.h"
#include "analysis/text/pdf_word_gap.h"

class PDFParser {
  public:
    // Nesting of form XObjects at most.
    static constexpr int kMaxFormDepth = 12;
    // Form XObjects entered on one page at most.
    static constexpr std::size_t kMaxFormEntries = 10000;

    // The fonts, images and forms of one resource dictionary, with this thread's fonts.
    struct ResourceScope {
        std::map<std::string, std::shared_ptr<qm::PDFFontInfo>, std::less<>> fontDic;
        std::map<std::string, PDFImageInfoRef, std::less<>> imageDic;
        std::map<std::string, QPDFObjGen, std::less<>> forms;
        std::set<std::string, std::less<>> hiddenProperties;
    };

    // `converter` prepares pages given as objects and may be shared by the parsers of one
    // thread; `fonts` are the thread's fonts, shared by the parsers of one thread. Null makes
    // either.
    explicit PDFParser(std::shared_ptr<PDFResourceConverter> converter = nullptr,
                       std::shared_ptr<PDFFontInstances> fonts = nullptr);
    PDFParser(const PDFParser&) = delete;
    PDFParser& operator=(const PDFParser&) = delete;

    // Analyses `page` (the null object for a page the document cannot give) as page
    // `pageNumber`. Malformed content, and content streams that do not decode, end nothing: the
    // page keeps what was read. False for no page and for a scan stopped through `cancel` (may
    // be null); then the result has neither texts nor images. A parser serves one page.
    bool parsePageForPageRef(const QPDFObjectHandle& page, std::uint64_t pageNumber,
                             PDFParseTarget targets, const std::atomic<bool>* cancel = nullptr);
    // The same for a page prepared on any thread.
    bool parsePreparedPage(const PDFPreparedPage& page, const std::atomic<bool>* cancel = nullptr);

    // The page's result; null before a page was parsed.
    std::shared_ptr<PDFParsePage> parseResult() const { return parseResult_; }

    // State used by the operator callbacks.
    PDFParseTarget targets() const { return targets_; }
    const ResourceScope& resources() const { return *scopes_.back(); }
    const std::map<std::string, std::shared_ptr<qm::PDFFontInfo>, std::less<>>& fontDic() const {
        return resources().fontDic;
    }
    const std::map<std::string, PDFImageInfoRef, std::less<>>& imageDic() const {
        return resources().imageDic;
    }
    const PDFPageInfoRef& pageInfo() const { return parseResult_->pageInfo(); }

    qm::PDFTextTransform* textTransform() { return textTransform_ ? &*textTransform_ : nullptr; }
    void makeTextTransform() { textTransform_.emplace(); }

    qm::PDFFontInfo* currentFont() const { return currentFont_.get(); }
    double currentFontSize() const { return currentFontSize_; }
    void setCurrentFont(std::shared_ptr<qm::PDFFontInfo> font, double size);

    const std::shared_ptr<PDFCMOperatorInfo>& currentCMInfo() const { return currentCMInfo_; }
    void setCurrentCMInfo(std::shared_ptr<PDFCMOperatorInfo> info) {
        currentCMInfo_ = std::move(info);
    }

    bool isInsertNewLine() const { return isInsertNewLine_; }
    void setIsInsertNewLine(bool value) { isInsertNewLine_ = value; }

    PDFGraphicsState& graphicsState() { return graphicsState_; }

    // Marked content: a sequence begins (BMC, BDC), hidden when it is optional content that is
    // off, and ends (EMC). Content inside a hidden sequence is not drawn.
    void beginMarkedContent(bool hidden);
    void endMarkedContent();
    bool isHidden() const { return hiddenMarks_ > 0; }

    PDFTextCollection& resultTextArray() { return resultTextArray_; }
    qm::PDFWordGapTracker& wordGaps() { return wordGaps_; }
    std::vector<PDFImageRef>& resultImageArray() { return resultImageArray_; }

    // Paints the form XObject named `name` of the current resources, if there is one that may be
    // entered here. True when `name` names a form.
    bool paintForm(const std::string& name);

  private:
    // paintForm without its exception guard; changes no state before it may throw.
    bool paintFormNamed(const std::string& name);
    static const PDFOperatorTable& operatorTable();
    // The scope of `prepared` with this thread's fonts; empty for null.
    std::shared_ptr<const ResourceScope> scopeOf(
        const std::shared_ptr<const PDFPreparedScope>& prepared);
    PDFContentScanner::Result execParse(const std::string& content);
    // Whether a stop was asked for through `cancel`; the page then counts as cancelled.
    bool stopRequested();

    std::shared_ptr<PDFResourceConverter> converter_;
    std::shared_ptr<PDFFontInstances> fonts_;
    const PDFOperatorTable& table_ = operatorTable();
    const std::atomic<bool>* cancel_ = nullptr;

    PDFParseTarget targets_ = 0;
    std::shared_ptr<PDFParsePage> parseResult_;
    std::vector<std::shared_ptr<const ResourceScope>> scopes_;

    std::optional<qm::PDFTextTransform> textTransform_;
    std::shared_ptr<qm::PDFFontInfo> currentFont_;
    double currentFontSize_ = 0;
    std::shared_ptr<PDFCMOperatorInfo> currentCMInfo_;
    bool isInsertNewLine_ = false;
    PDFGraphicsState graphicsState_;
    // The open marked-content sequences, innermost last (true: hidden), and how many are hidden.
    std::vector<bool> markedContent_;
    std::size_t hiddenMarks_ = 0;
    PDFTextCollection resultTextArray_;
    qm::PDFWordGapTracker wordGaps_;
    std::vector<PDFImageRef> resultImageArray_;

    // The page being scanned.
    const PDFPreparedPage* page_ = nullptr;
    // Forms being painted, outermost first, and the entries made on this page.
    std::set<QPDFObjGen> formPath_;
    std::size_t formEntries_ = 0;
    // The scopes of this page with this thread's fonts.
    std::map<const PDFPreparedScope*, std::shared_ptr<const ResourceScope>> scopeCache_;
    bool scanCancelled_ = false;
};
