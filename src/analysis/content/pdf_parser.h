// Analyses one page: converts its resources, scans its content stream with the operator
// callbacks and hands the characters and image placements they collect to the page result.
// Used on one thread only.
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
#include "analysis/content/pdf_graphics_state.h"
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
    // Decoded content bytes of one page or form at most.
    static constexpr std::size_t kMaxContentBytes = std::size_t{256} << 20;

    // The fonts, images and forms of one resource dictionary.
    struct ResourceScope {
        std::map<std::string, std::shared_ptr<qm::PDFFontInfo>, std::less<>> fontDic;
        std::map<std::string, PDFImageInfoRef, std::less<>> imageDic;
        QPDFObjectHandle xobjects;
    };

    // `converter` may be shared by the parsers of one run (same thread); null makes one.
    explicit PDFParser(std::shared_ptr<PDFResourceConverter> converter = nullptr);
    PDFParser(const PDFParser&) = delete;
    PDFParser& operator=(const PDFParser&) = delete;

    // Analyses `page` (the null object for a page the document cannot give) as page
    // `pageNumber`. Malformed content, and content streams that do not decode, end nothing: the
    // page keeps what was read. False for no page and for a scan stopped through `cancel` (may
    // be null); then the result has neither texts nor images. A parser serves one page.
    bool parsePageForPageRef(QPDFObjectHandle page, std::uint64_t pageNumber,
                             PDFParseTarget targets, const std::atomic<bool>* cancel = nullptr);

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

    PDFTextCollection& resultTextArray() { return resultTextArray_; }
    qm::PDFWordGapTracker& wordGaps() { return wordGaps_; }
    std::vector<PDFImageRef>& resultImageArray() { return resultImageArray_; }

    // Paints the form XObject named `name` of the current resources, if there is one that may be
    // entered here. True when `name` names a form.
    bool paintForm(const std::string& name);

  private:
    // paintForm without its exception guard; changes no state before it may throw.
    bool paintFormNamed(const std::string& name);
    void setCallbackFunction();
    std::shared_ptr<const ResourceScope> createResourceScope(QPDFObjectHandle resources);
    // The decoded content of a page's Contents or of a form, streams that do not decode left
    // out (what decoded before an error kept); none when no stream decodes at all.
    static std::optional<std::string> contentData(QPDFObjectHandle contents);
    PDFContentScanner::Result execParse(const std::string& content);
    // Whether a stop was asked for through `cancel`; the page then counts as cancelled.
    bool stopRequested();

    std::shared_ptr<PDFResourceConverter> converter_;
    PDFOperatorTable table_;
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
    PDFTextCollection resultTextArray_;
    qm::PDFWordGapTracker wordGaps_;
    std::vector<PDFImageRef> resultImageArray_;

    // Forms being painted, outermost first, and the entries made on this page.
    std::set<QPDFObjGen> formPath_;
    std::size_t formEntries_ = 0;
    // Decoded content of the forms painted on this page; null for one that does not decode.
    std::map<QPDFObjGen, std::shared_ptr<const std::string>> formContents_;
    // Converted resource dictionaries of this page, by object.
    std::map<QPDFObjGen, std::shared_ptr<const ResourceScope>> scopeCache_;
    bool scanCancelled_ = false;
};
