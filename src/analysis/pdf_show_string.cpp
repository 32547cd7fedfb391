/*
 * Turns the bytes of one shown string into characters on the page. Each pass of the loop decodes
 * one code with the current font, takes the glyph's rectangle from the text transform, moves the
 * transform on by the glyph's width and appends a character to the parser's collection. Every
 * rectangle therefore depends on the codes shown before it. The first character added can be
 * compared with the last one collected earlier to find the start of a line.
 */
#include "analysis/pdf_show_string.h"

#include <cmath>
#include <span>

#include "analysis/pdf_parser.h"

std::size_t appendTextsWithStringData(std::string_view bytes, bool test, PDFParser& parser) {
    if (bytes.empty()) {
        return 0;
    }
    PDFTextCollection& texts = parser.resultTextArray();
    // The size before this call serves twice: to recognise the first character appended and to
    // count the characters for the return value.
    const std::size_t first = texts.size();
    // Collected characters keep their addresses while more are added.
    const PDFText* previous = texts.empty() ? nullptr : &texts.back();
    qm::PDFFontInfo* font = parser.currentFont();
    qm::PDFGlyphInfo* glyphs = font ? font->glyphInfo() : nullptr;
    if (font) {
        // Fonts are shared by the scopes of a run; the size is the one this scope selected.
        font->setFontSize(parser.currentFontSize());
    }
    const double ascent = glyphs ? glyphs->ascent() : 0;
    const double descent = glyphs ? glyphs->descent() : 0;
    const bool vertical = font && font->isVertical();
    qm::PDFTextTransform* transform = parser.textTransform();
    const qm::AffineTransform& ctm = parser.graphicsState().ctm();
    const bool mapped = !ctm.isIdentity();

    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::span<const std::uint8_t> all(data, bytes.size());
    // Each string starts in Ascii, and the one variable is handed to every decodeCode call of that
    // string.
    qm::PDFFontInfo::ShiftMode mode = qm::PDFFontInfo::ShiftMode::Ascii;
    std::size_t p = 0;
    while (p < all.size()) {
        qm::PDFFontInfo::DecodedCode code;
        if (font) {
            code = font->decodeCode(all.subspan(p), mode);
            // A code of length 0 would leave p where it is and the loop would never end, so at
            // least one byte is consumed.
            if (code.length == 0) {
                code.length = 1;
            }
        } else {
            code.length = 1;
            code.character = u'.';
            code.codeWord = 0;
        }
        p += code.length;
        // Such a code uses up its bytes but adds no character and does not move the transform.
        if (!code.isCharacter) {
            continue;
        }
        const double advance = glyphs ? glyphs->width(code.codeWord) : 0;
        // An infinite or NaN width would spread through the transform to all later glyphs, so it
        // counts as 0.
        const double width = std::isfinite(advance) ? advance : 0;
        qm::RectD rect;
        if (transform) {
            rect = transform->glyphRectWithAscent(ascent, descent, width);
            if (mapped && transform->textMatrix()) {
                rect = ctm.apply(rect);
            }
        }
        const char16_t character = code.character != 0 ? code.character : u'.';
        // Moves on only after the rectangle was taken, which needs the position before the glyph.
        if (transform) {
            transform->nextGlyphTransformWithAdvance(width, std::u16string_view(&character, 1));
        }
        PDFText& text = texts.emplace_back(parser.pageInfo(), character, rect, false, vertical);
        // True for the first appended character only: with 5 collected before, the size is 6 here
        // once.
        if (test && previous != nullptr && texts.size() == first + 1) {
            checkAfterNewLine(text, *previous);
        }
    }
    return texts.size() - first;
}

void checkAfterNewLine(PDFText& text, const PDFText& last) {
    if (text.isVertical() != last.isVertical()) {
        text.setIsAfterNewLine(true);
        return;
    }
    // Lines of horizontal text differ in y, columns of vertical text in x.
    const double d = text.isVertical() ? text.rect().origin.x - last.rect().origin.x
                                       : text.rect().origin.y - last.rect().origin.y;
    // The distance counts in both directions: from y 700 to 696 marks a new line, to 697 does not.
    if (std::fabs(d) > 3.0) {
        text.setIsAfterNewLine(true);
    }
}
