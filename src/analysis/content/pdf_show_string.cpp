#include "analysis/content/pdf_show_string.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "analysis/content/pdf_parser.h"
#include "analysis/content/pdf_visible_character.h"
#include "analysis/text/pdf_word_gap.h"

namespace {

// Glyphs further apart than this across their line stand on different lines.
constexpr double kNewLineDistance = 3.0;

qm::PointD mapVector(const qm::AffineTransform& m, qm::PointD v) {
    return {v.x * m.a + v.y * m.c, v.x * m.b + v.y * m.d};
}

}  // namespace

std::size_t appendTextsWithStringData(std::string_view bytes, bool test, PDFParser& parser) {
    if (bytes.empty()) {
        return 0;
    }
    PDFTextCollection& texts = parser.resultTextArray();
    const std::size_t first = texts.size();
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t previous = texts.empty() ? kNone : first - 1;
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
    const double size = std::isfinite(parser.currentFontSize()) ? parser.currentFontSize() : 0;
    qm::PDFWordGapTracker& gaps = parser.wordGaps();
    const bool hidden = parser.isHidden();
    // The font's own space is measured only where a gap needs it.
    const auto gapEm = [font] { return qm::wordGapEm(font ? font->spaceWidthEm() : 0); };
    std::size_t last = previous;
    std::u16string spelled;

    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::span<const std::uint8_t> all(data, bytes.size());
    qm::PDFFontInfo::ShiftMode mode =
        font ? font->initialShiftMode() : qm::PDFFontInfo::ShiftMode::Ascii;
    std::size_t p = 0;
    while (p < all.size()) {
        qm::PDFFontInfo::DecodedCode code;
        if (font) {
            code = font->decodeCode(all.subspan(p), mode);
            if (code.length == 0) {
                code.length = 1;
            }
        } else {
            code.length = 1;
            code.character = u'.';
            code.codeWord = 0;
        }
        // Word spacing belongs to the one-byte code 32 alone, whatever its text.
        const bool wordSpace = code.length == 1 && all[p] == 0x20;
        p += code.length;
        if (!code.isCharacter) {
            continue;
        }
        const double advance = glyphs ? glyphs->width(code.codeWord) : 0;
        const double width = std::isfinite(advance) ? advance : 0;
        qm::RectD rect;
        if (transform) {
            rect = transform->glyphRectWithAscent(ascent, descent, width);
            if (mapped && transform->textMatrix()) {
                rect = ctm.apply(rect);
            }
        }
        // Codes that decode to nothing or to a control character read as '.', except the white
        // space ones, which read as a space.
        const char16_t character = qm::pdfVisibleCharacter(code.character);
        std::u16string_view string =
            code.text.empty() ? std::u16string_view(&character, 1) : code.text;
        // Ligatures read as their letters, the glyph staying one character.
        if (std::any_of(string.begin(), string.end(),
                        [](char16_t c) { return !qm::pdfLigatureLetters(c).empty(); })) {
            spelled.clear();
            for (const char16_t c : string) {
                const std::u16string_view letters = qm::pdfLigatureLetters(c);
                spelled.append(letters.empty() ? std::u16string_view(&c, 1) : letters);
            }
            string = spelled;
        }
        // Where the glyph starts and which way one font size runs along its line, in page space.
        const bool placed = transform && transform->textMatrix();
        qm::PointD start;
        qm::PointD em;
        // Where the glyph itself ends: character and word spacing after it are a gap.
        qm::PointD end;
        if (placed) {
            const qm::AffineTransform& matrix = *transform->textMatrix();
            start = matrix.apply(qm::PointD{0, 0});
            em = mapVector(matrix, vertical ? qm::PointD{0, -size} : qm::PointD{size, 0});
            end =
                matrix.apply(vertical ? qm::PointD{0, width}
                                      : qm::PointD{width * transform->horizontalScale() / 100, 0});
            if (mapped) {
                start = ctm.apply(start);
                em = mapVector(ctm, em);
                end = ctm.apply(end);
            }
            transform->nextGlyphTransformWithAdvance(width, wordSpace);
        }
        if (hidden) {
            // Not drawn, so not read; the next glyph measures its gap from the last one shown.
            continue;
        }
        const std::size_t text = texts.size();
        if (!texts.append(string, rect, vertical)) {
            // The page holds no more text.
            break;
        }
        if (test && previous != kNone && text == first) {
            // A turned baseline is followed along itself; level lines go by their height.
            std::optional<bool> turned;
            if (placed && !vertical && !texts.isVertical(previous)) {
                turned = gaps.isNewTurnedLine(start, em, kNewLineDistance);
            }
            bool newLine = turned ? *turned
                                  : isAfterNewLine(rect, vertical, texts.rect(previous),
                                                   texts.isVertical(previous));
            // A superscript, a subscript or a footnote mark stays on the line it belongs to.
            if (newLine && placed && gaps.isRaisedRun(start, em)) {
                newLine = false;
            }
            texts.setIsAfterNewLine(text, newLine);
        }
        if (placed) {
            if (texts.isAfterNewLine(text) || !gaps.hasLine()) {
                gaps.startLine(start, em);
            }
            if (last != kNone && !texts.isAfterNewLine(text) && gaps.isWordGap(start, em, gapEm) &&
                qm::canSeparate(texts.string(last), texts.string(text))) {
                texts.setHasSpaceBefore(text, true);
            }
            gaps.record(start, end, em);
        } else {
            gaps.reset();
        }
        last = text;
    }
    return texts.size() - first;
}

bool isAfterNewLine(const qm::RectD& rect, bool vertical, const qm::RectD& lastRect,
                    bool lastVertical) {
    if (vertical != lastVertical) {
        return true;
    }
    const double d =
        vertical ? rect.origin.x - lastRect.origin.x : rect.origin.y - lastRect.origin.y;
    return std::fabs(d) > kNewLineDistance;
}
