/*
 * Turns content-stream operators into changes of the parser passed as the scan's context. Operands
 * are popped last first, and an operator that lacks one mostly does nothing. The text callbacks
 * work on the parser's text transform: beginning text makes it, ending text resets it, and the
 * first positioning after a reset sets its starting matrix while later ones move the line. Such
 * moves raise a new-line flag that the next string shown uses up. Matrices from cm go both to the
 * graphics state and to the placement info that the next Do consumes.
 */
#include "analysis/content/pdf_operator_callbacks.h"

#include <cmath>
#include <memory>
#include <string>

#include "analysis/content/pdf_parser.h"
#include "analysis/content/pdf_show_string.h"

namespace {

// The cast takes info at its word, so a scan using these callbacks must be given a PDFParser as
// its context.
PDFParser& parserOf(void* info) {
    return *static_cast<PDFParser*>(info);
}

// Without a current font, text counts as horizontal.
bool fontIsVertical(const PDFParser& parser) {
    const qm::PDFFontInfo* font = parser.currentFont();
    return font && font->isVertical();
}

// Pops six numbers given as `a b c d e f`; false when one is missing.
bool popMatrix(PDFContentScanner& scanner, double (&v)[6]) {
    // The last operand is on top of the stack, so f goes into v[5] first and a into v[0] last.
    for (int i = 5; i >= 0; --i) {
        if (!scanner.popNumber(v[i])) {
            return false;
        }
    }
    return true;
}

// Shows a string: its characters, the pending new-line test when `pending` asks for it.
void showString(const std::string& bytes, PDFParser& parser) {
    // A result of 0 leaves the flag raised, so the new-line test passes on to the next string.
    if (appendTextsWithStringData(bytes, parser.isInsertNewLine(), parser) == 0) {
        return;
    }
    parser.setIsInsertNewLine(false);
}

// Applies a text-state number operand through `set` when there is a text transform.
template <typename Setter>
void setTextStateNumber(PDFContentScanner& scanner, void* info, Setter set) {
    PDFParser& parser = parserOf(info);
    double value = 0;
    if (!scanner.popNumber(value)) {
        return;
    }
    if (qm::PDFTextTransform* transform = parser.textTransform()) {
        set(*transform, value);
    }
}

void moveTextPosition(PDFContentScanner& scanner, void* info, bool setLeading) {
    PDFParser& parser = parserOf(info);
    double tx = 0;
    double ty = 0;
    // ty was written last and so comes off first.
    if (!scanner.popNumber(ty) || !scanner.popNumber(tx)) {
        return;
    }
    qm::PDFTextTransform* transform = parser.textTransform();
    if (!transform) {
        return;
    }
    // After a reset there is no line to move from, so the translation becomes the whole starting
    // matrix, 1 0 0 1 tx ty.
    if (transform->isReset()) {
        transform->setInitialTransParamsM11(1, 0, 0, 1, tx, ty);
        transform->setIsVertical(fontIsVertical(parser));
    } else {
        transform->nextLineWithTranslateOrigin({tx, ty});
        parser.setIsInsertNewLine(true);
    }
    if (setLeading) {
        // Leading is the signed step to the next line: `0 -14` stores -14 for horizontal text, the
        // same value setLeadingCallback stores for an operand of 14. Vertical lines advance
        // sideways, hence tx.
        transform->setLeading(fontIsVertical(parser) ? tx : ty);
    }
}

}  // namespace

void beginTextCallback(PDFContentScanner&, void* info) {
    PDFParser& parser = parserOf(info);
    // A transform from an earlier text object is used again, not replaced.
    if (!parser.textTransform()) {
        parser.makeTextTransform();
    }
}

void endTextCallback(PDFContentScanner&, void* info) {
    PDFParser& parser = parserOf(info);
    if (qm::PDFTextTransform* transform = parser.textTransform()) {
        transform->resetTransform();
    }
    // Text of the next text object is tested for a new line even if nothing moves the position
    // first.
    parser.setIsInsertNewLine(true);
}

void setFontCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    double size = 0;
    // A missing size leaves 0 and the stack untouched, so with `/F1` alone the font is still
    // found, at size 0.
    scanner.popNumber(size);
    std::string name;
    std::shared_ptr<qm::PDFFontInfo> font;
    if (scanner.popName(name)) {
        const auto& fonts = parser.fontDic();
        if (const auto it = fonts.find(name); it != fonts.end()) {
            font = it->second;
        }
    }
    // A name not found in the font dictionary sets a null font, so the previous font does not stay
    // in force.
    parser.setCurrentFont(std::move(font), size);
    if (qm::PDFTextTransform* transform = parser.textTransform()) {
        // The transform outlives the font change, so its writing direction has to be brought in
        // line with the new font.
        transform->setIsVertical(fontIsVertical(parser));
    }
}

void showTextArrayCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    PDFContentArray array;
    if (!scanner.popArray(array)) {
        return;
    }
    // Every string is shown and every number moves the position, wherever they stand.
    for (const PDFContentOperand& element : array) {
        if (const std::string* bytes = element.string()) {
            showString(*bytes, parser);
        } else if (const double* number = element.number()) {
            qm::PDFTextTransform* transform = parser.textTransform();
            qm::PDFFontInfo* font = parser.currentFont();
            if (!transform || !font || !font->glyphInfo() || !std::isfinite(*number)) {
                continue;
            }
            // Metrics hold one size at a time, so the current size must be set before the number
            // is converted.
            font->setFontSize(parser.currentFontSize());
            // Numbers in the array are subtracted from the position: -120 is converted as 120 and
            // moves forward, 120 moves back.
            transform->nextGlyphTransformWithKerning(
                font->glyphInfo()->convertGlyphSpaceNumber(-*number));
        }
    }
}

void showTextCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    std::string bytes;
    if (scanner.popString(bytes)) {
        showString(bytes, parser);
    }
}

void nextLineShowTextWithSpacingCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    std::string bytes;
    double ac = 0;
    double aw = 0;
    // The operands stand as word spacing, character spacing, string, and are popped in reverse.
    // Nothing changes unless all three are there.
    if (!scanner.popString(bytes) || !scanner.popNumber(ac) || !scanner.popNumber(aw)) {
        return;
    }
    // The spacing stays set for the following text.
    if (qm::PDFTextTransform* transform = parser.textTransform()) {
        transform->setCharSpace(ac);
        transform->setWordSpace(aw);
        // The line must move before the string is appended, or its characters would be placed on
        // the old line.
        transform->nextLine();
    }
    // The new-line test is asked for outright, whatever the parser's flag says.
    appendTextsWithStringData(bytes, true, parser);
}

void nextLineShowTextCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    std::string bytes;
    if (!scanner.popString(bytes)) {
        return;
    }
    if (qm::PDFTextTransform* transform = parser.textTransform()) {
        transform->nextLine();
    }
    appendTextsWithStringData(bytes, true, parser);
}

void setCharSpaceCallback(PDFContentScanner& scanner, void* info) {
    setTextStateNumber(scanner, info, [](qm::PDFTextTransform& t, double v) { t.setCharSpace(v); });
}

void setLeadingCallback(PDFContentScanner& scanner, void* info) {
    // The sign is turned because lines go down the page: an operand of 14 is stored as -14.
    setTextStateNumber(scanner, info, [](qm::PDFTextTransform& t, double v) { t.setLeading(-v); });
}

void setTextRizeCallback(PDFContentScanner& scanner, void* info) {
    setTextStateNumber(scanner, info, [](qm::PDFTextTransform& t, double v) { t.setTextRize(v); });
}

void setWordSpaceCallback(PDFContentScanner& scanner, void* info) {
    setTextStateNumber(scanner, info, [](qm::PDFTextTransform& t, double v) { t.setWordSpace(v); });
}

void setHorizontalScaleCallback(PDFContentScanner& scanner, void* info) {
    // The operand is handed on as written; a value of 50 arrives as 50.
    setTextStateNumber(scanner, info,
                       [](qm::PDFTextTransform& t, double v) { t.setHorizontalScale(v); });
}

void moveTextPositionCallback(PDFContentScanner& scanner, void* info) {
    moveTextPosition(scanner, info, false);
}

void moveTextPositionSetLeadingCallback(PDFContentScanner& scanner, void* info) {
    moveTextPosition(scanner, info, true);
}

void setTextMatrixCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    double v[6];
    // An incomplete matrix leaves both the line and the new-line flag as they were.
    if (!popMatrix(scanner, v)) {
        return;
    }
    qm::PDFTextTransform* transform = parser.textTransform();
    if (!transform) {
        return;
    }
    if (transform->isReset()) {
        transform->setInitialTransParamsM11(v[0], v[1], v[2], v[3], v[4], v[5]);
        transform->setIsVertical(fontIsVertical(parser));
    } else {
        // With a position already set, only the line's origin and matrix are replaced, and the
        // next string is tested for a new line.
        transform->replaceLineOriginWithM11(v[0], v[1], v[2], v[3], v[4], v[5]);
        parser.setIsInsertNewLine(true);
    }
}

void nextLineCallback(PDFContentScanner&, void* info) {
    PDFParser& parser = parserOf(info);
    if (qm::PDFTextTransform* transform = parser.textTransform()) {
        transform->nextLine();
        parser.setIsInsertNewLine(true);
    }
}

void concatMatrixCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    double v[6] = {0, 0, 0, 0, 0, 0};
    bool complete = true;
    // Unlike popMatrix this goes on past a missing number and leaves zeros: `5 6` alone gives 0 0
    // 0 0 5 6.
    for (int i = 5; i >= 0; --i) {
        if (!scanner.popNumber(v[i])) {
            complete = false;
        }
    }
    const qm::AffineTransform matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    // The placement info of the next image collects every cm since the last Do.
    if (const auto& current = parser.currentCMInfo()) {
        // The newer matrix is applied first, the same order the graphics state uses.
        current->setMatrix(qm::AffineTransform::concat(matrix, current->matrix()));
    } else {
        parser.setCurrentCMInfo(std::make_shared<PDFCMOperatorInfo>(matrix));
    }
    // A partial matrix may have a zero linear part, which would collapse everything placed after
    // it, so the current matrix takes only a full one.
    if (complete) {
        parser.graphicsState().concat(matrix);
    }
}

void paintXObjectCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    std::string name;
    // Hidden content draws neither image nor form.
    if (!parser.isHidden() && scanner.popName(name)) {
        const auto& images = parser.imageDic();
        // Images are looked up first, so a name found there is never tried as a form.
        if (const auto it = images.find(name); it != images.end()) {
            auto& placed = parser.resultImageArray();
            // Images are numbered from 1 by their place in the result array.
            auto image = std::make_shared<PDFImage>(static_cast<long long>(placed.size()) + 1);
            image->setPageInfo(parser.pageInfo());
            image->setImageInfo(it->second);
            image->setCmInfo(parser.currentCMInfo());
            placed.push_back(std::move(image));
            parser.setCurrentCMInfo(nullptr);
            return;
        }
        // Cleared before the form is painted, so that matrices gathered for this Do do not reach
        // images painted within it.
        parser.setCurrentCMInfo(nullptr);
        parser.paintForm(name);
        return;
    }
    // A Do that is hidden or has no name still ends the collecting of matrices.
    parser.setCurrentCMInfo(nullptr);
}

void saveGraphicsStateCallback(PDFContentScanner&, void* info) {
    parserOf(info).graphicsState().save();
}

void restoreGraphicsStateCallback(PDFContentScanner&, void* info) {
    parserOf(info).graphicsState().restore();
}

void beginMarkedContentCallback(PDFContentScanner&, void* info) {
    // Passed on although it hides nothing itself, so that its end marker has a beginning to pair
    // with.
    parserOf(info).beginMarkedContent(false);
}

void beginMarkedContentWithPropertiesCallback(PDFContentScanner& scanner, void* info) {
    PDFParser& parser = parserOf(info);
    // `/OC /name BDC`: optional content named in the resources' /Properties.
    PDFContentOperand properties;
    std::string tag;
    bool hidden = false;
    // The properties stand on top of the tag. An inline dictionary has no name to look up, so it
    // hides nothing.
    if (scanner.popObject(properties) && scanner.popName(tag) && tag == "OC") {
        if (const std::string* name = properties.name()) {
            hidden = parser.resources().hiddenProperties.contains(*name);
        }
    }
    // Reported even when the operands are malformed, to keep beginnings and ends in step.
    parser.beginMarkedContent(hidden);
}

void endMarkedContentCallback(PDFContentScanner&, void* info) {
    parserOf(info).endMarkedContent();
}
