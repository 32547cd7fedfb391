#include "analysis/content/pdf_parser.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "analysis/content/pdf_operator_callbacks.h"
#include "analysis/objects/pdf_stream_data.h"
#include "platform/pdf_document.h"

namespace {

// A form's Matrix: six finite numbers, else the identity.
qm::AffineTransform formMatrix(QPDFObjectHandle dict) {
    QPDFObjectHandle matrix = dict.getKey("/Matrix");
    if (!matrix.isArray() || matrix.getArrayNItems() != 6) {
        return qm::AffineTransform::identity();
    }
    double v[6];
    for (int i = 0; i < 6; ++i) {
        QPDFObjectHandle item = matrix.getArrayItem(i);
        if (!item.isNumber() || !std::isfinite(item.getNumericValue())) {
            return qm::AffineTransform::identity();
        }
        v[i] = item.getNumericValue();
    }
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Whether a character's rectangle lies wholly outside `box`; a character without a position
// (the zero rectangle) is kept.
bool isOutside(const qm::RectD& rect, const qm::RectD& box) {
    if (rect.size.width == 0 && rect.size.height == 0 && rect.origin.x == 0 && rect.origin.y == 0) {
        return false;
    }
    const double minX = std::min(rect.origin.x, rect.origin.x + rect.size.width);
    const double maxX = std::max(rect.origin.x, rect.origin.x + rect.size.width);
    const double minY = std::min(rect.origin.y, rect.origin.y + rect.size.height);
    const double maxY = std::max(rect.origin.y, rect.origin.y + rect.size.height);
    return maxX < box.origin.x || minX > box.origin.x + box.size.width || maxY < box.origin.y ||
           minY > box.origin.y + box.size.height;
}

}  // namespace

PDFParser::PDFParser(std::shared_ptr<PDFResourceConverter> converter)
    : converter_(converter ? std::move(converter) : std::make_shared<PDFResourceConverter>()) {
    setCallbackFunction();
    scopes_.push_back(std::make_shared<const ResourceScope>());
}

void PDFParser::setCallbackFunction() {
    table_.setCallback("BT", beginTextCallback);
    table_.setCallback("ET", endTextCallback);
    table_.setCallback("Tf", setFontCallback);
    table_.setCallback("TJ", showTextArrayCallback);
    table_.setCallback("Tj", showTextCallback);
    table_.setCallback("\"", nextLineShowTextWithSpacingCallback);
    table_.setCallback("'", nextLineShowTextCallback);
    table_.setCallback("Tc", setCharSpaceCallback);
    table_.setCallback("TL", setLeadingCallback);
    table_.setCallback("Ts", setTextRizeCallback);
    table_.setCallback("Tw", setWordSpaceCallback);
    table_.setCallback("Tz", setHorizontalScaleCallback);
    table_.setCallback("Td", moveTextPositionCallback);
    table_.setCallback("TD", moveTextPositionSetLeadingCallback);
    table_.setCallback("Tm", setTextMatrixCallback);
    table_.setCallback("T*", nextLineCallback);
    table_.setCallback("cm", concatMatrixCallback);
    table_.setCallback("Do", paintXObjectCallback);
    table_.setCallback("q", saveGraphicsStateCallback);
    table_.setCallback("Q", restoreGraphicsStateCallback);
}

void PDFParser::setCurrentFont(std::shared_ptr<qm::PDFFontInfo> font, double size) {
    currentFont_ = std::move(font);
    currentFontSize_ = std::isfinite(size) ? size : 0;
}

bool PDFParser::parsePageForPageRef(QPDFObjectHandle page, std::uint64_t pageNumber,
                                    PDFParseTarget targets, const std::atomic<bool>* cancel) {
    targets_ = targets;
    cancel_ = cancel;
    parseResult_ = std::make_shared<PDFParsePage>(std::make_shared<const PDFPageInfo>(pageNumber));
    if (!page.isDictionary()) {
        return false;
    }
    std::optional<qm::RectD> box;
    try {
        // The box the display shows, with its fallbacks for missing or degenerate boxes.
        box = qm::readPageGeometry(page).cropBox;
        scopes_.assign(1, createResourceScope(qm::inheritedPageAttribute(page, "/Resources")));
        const std::optional<std::string> content =
            stopRequested() ? std::nullopt : contentData(page.getKey("/Contents"));
        if (content) {
            execParse(*content);
        }
    } catch (const std::exception&) {
        // The page keeps what was collected before the error.
    }
    if (scanCancelled_) {
        return false;
    }
    // Text that lies wholly outside the shown part of the page (printers' marks, content shared
    // with pages of another size) is not part of the page's text.
    if (box) {
        resultTextArray_.removeIf([&](const qm::RectD& rect) { return isOutside(rect, *box); });
    }
    parseResult_->setTexts(resultTextArray_.release(parseResult_->pageInfo()));
    parseResult_->setImages(std::move(resultImageArray_));
    resultImageArray_.clear();
    return true;
}

std::shared_ptr<const PDFParser::ResourceScope> PDFParser::createResourceScope(
    QPDFObjectHandle resources) {
    auto scope = std::make_shared<ResourceScope>();
    if (!resources.isDictionary()) {
        return scope;
    }
    const QPDFObjGen id = resources.getObjGen();
    if (id.isIndirect()) {
        if (const auto it = scopeCache_.find(id); it != scopeCache_.end()) {
            return it->second;
        }
        scopeCache_.emplace(id, scope);
    }
    if (targets_ & PDFParseTargetText) {
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (fonts.isDictionary()) {
            for (auto& [key, font] : fonts.ditems()) {
                if (stopRequested()) {
                    return scope;
                }
                if (auto info = converter_->fontInfo(font, cancel_)) {
                    scope->fontDic.emplace(key.substr(1), std::move(info));
                }
            }
        }
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (xobjects.isDictionary()) {
        scope->xobjects = xobjects;
        if (targets_ & PDFParseTargetImage) {
            for (auto& [key, xobject] : xobjects.ditems()) {
                if (stopRequested()) {
                    return scope;
                }
                const std::string name = key.substr(1);
                if (auto info = converter_->imageInfo(xobject, name)) {
                    scope->imageDic.emplace(name, std::move(info));
                }
            }
        }
    }
    return scope;
}

std::optional<std::string> PDFParser::contentData(QPDFObjectHandle contents) {
    std::string data;
    bool any = false;
    // A stream that cannot be decoded adds what came out before its error, or nothing; the
    // other streams of the page still count.
    const auto append = [&data, &any](QPDFObjectHandle stream) {
        if (!stream.isStream() || data.size() >= kMaxContentBytes) {
            return;
        }
        const std::size_t left = kMaxContentBytes - data.size();
        const auto copy = PDFStreamData::copy(stream, left);
        if (!copy || copy->format != PDFStreamData::Format::Raw) {
            return;
        }
        any = true;
        data.append(copy->bytes, 0, std::min(copy->bytes.size(), left - 1));
        data += '\n';
    };
    if (contents.isArray()) {
        for (QPDFObjectHandle& item : contents.aitems()) {
            append(item);
        }
    } else {
        append(contents);
    }
    if (!any) {
        return std::nullopt;
    }
    return data;
}

bool PDFParser::stopRequested() {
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
    QPDFObjectHandle xobjects = resources().xobjects;
    if (!xobjects.isDictionary()) {
        return false;
    }
    QPDFObjectHandle form = xobjects.getKey("/" + name);
    if (!form.isStream()) {
        return false;
    }
    QPDFObjectHandle dict = form.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (!subtype.isName() || subtype.getName() != "/Form") {
        return false;
    }
    const QPDFObjGen id = form.getObjGen();
    if (scanCancelled_ || formPath_.size() >= static_cast<std::size_t>(kMaxFormDepth) ||
        formEntries_ >= kMaxFormEntries || formPath_.contains(id)) {
        return true;
    }
    auto [cached, added] = formContents_.try_emplace(id);
    if (added) {
        if (auto data = contentData(form)) {
            cached->second = std::make_shared<const std::string>(std::move(*data));
        }
    }
    const std::shared_ptr<const std::string> content = cached->second;
    if (!content) {
        return true;
    }
    QPDFObjectHandle formResources = dict.getKey("/Resources");
    std::shared_ptr<const ResourceScope> scope =
        formResources.isDictionary() ? createResourceScope(formResources) : scopes_.back();
    const qm::AffineTransform matrix = formMatrix(dict);
    ++formEntries_;

    // The form paints inside its own graphics state; the text state is the caller's again
    // afterwards.
    const std::optional<qm::PDFTextTransform> savedTransform = textTransform_;
    const std::shared_ptr<qm::PDFFontInfo> savedFont = currentFont_;
    const double savedFontSize = currentFontSize_;
    const PDFGraphicsState savedState = graphicsState_;
    graphicsState_.concat(matrix);
    scopes_.push_back(std::move(scope));
    formPath_.insert(id);

    execParse(*content);

    formPath_.erase(id);
    scopes_.pop_back();
    graphicsState_ = savedState;
    textTransform_ = savedTransform;
    setCurrentFont(savedFont, savedFontSize);
    return true;
}
