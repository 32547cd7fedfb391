// The metrics of one font resource: the advance of each character code, ascent and descent,
// in unscaled text space (a glyph-space value / 1000 × font size). This class measures a font
// with a descriptor whose program is not embedded. A simple font's codes that it lists no width
// for are measured with the system font, then with the default width; a composite font's take
// its default width, as the page's drawing advances them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/objects/pdf_value.h"

namespace qm {

class PDFSystemFont;

class PDFGlyphInfo {
  public:
    // Gives the Unicode value of a code word for the system-font step; 0 when unknown.
    using CharacterMapping = std::function<char32_t(std::uint16_t)>;

    // Codes mapped from a "W" or "Widths" array at most.
    static constexpr std::size_t kMaxWidthEntries = 1u << 17;

    explicit PDFGlyphInfo(std::shared_ptr<const PDFValue> fontResource);
    virtual ~PDFGlyphInfo();
    PDFGlyphInfo(const PDFGlyphInfo&) = delete;
    PDFGlyphInfo& operator=(const PDFGlyphInfo&) = delete;

    // Keeps the size as given; a value that is not finite counts as 0.
    void setFontSize(double size);
    double fontSize() const { return _fontSize; }

    virtual double width(std::uint16_t code) const;
    // The advance the font itself gives the code, in its widths or its metrics; none where
    // width() falls back to a missing or default width or another face.
    virtual std::optional<double> ownWidth(std::uint16_t code) const;
    virtual double ascent() const;
    virtual double descent() const;
    // The glyph number of a code word through the CIDToGIDMap; the CID itself without one.
    virtual std::uint16_t glyph(std::uint16_t code) const;

    void setIsVertical(bool vertical) { _isVertical = vertical; }
    bool isVertical() const { return _isVertical; }
    // Whether widths the font does not list may be measured on the process's system font.
    bool mayUseSharedSystemFont() const {
        return _usesSharedSystemFont && _descendantFonts == nullptr;
    }
    void setIsCIDFont(bool cid) { _isCIDFont = cid; }
    bool isCIDFont() const { return _isCIDFont; }

    double convertGlyphSpaceNumber(double value) const { return value / 1000.0 * _fontSize; }
    // "BaseFont" of the descendant font when there is one, else of the font resource.
    std::string fontName() const;

    void setCharacterMapping(CharacterMapping mapping) {
        _characterMapping = std::move(mapping);
        _systemAdvances.clear();
    }
    // Replaces the system font (null: none).
    void setSystemFont(std::shared_ptr<const PDFSystemFont> font) {
        _alternativeFont = std::move(font);
        _usesSharedSystemFont = false;
        _systemAdvances.clear();
    }

    // The width map of a simple font: "Widths" from "FirstChar" up to "LastChar".
    static std::unordered_map<std::uint32_t, double> loadWidth(const PDFValue& font);
    // The width map of a composite font from its array under `key`, both forms of entry.
    static std::unordered_map<std::uint32_t, double> loadW(const PDFValue& descendant,
                                                           std::string_view key);
    // The vertical advances (w1y) of a composite font's "W2" array, by CID, both forms of entry.
    static std::unordered_map<std::uint32_t, double> loadW2(const PDFValue& descendant);
    // A CIDToGIDMap stream: one big-endian 16-bit glyph number per CID.
    static std::vector<std::uint16_t> readCIDToGIDMap(std::string_view bytes);

  protected:
    // The width map's value for the code, or the MissingWidth of a simple font; written
    // vertically, the "W2" advance (negative: downward), "W" being horizontal only.
    std::optional<double> listedWidth(std::uint16_t code) const;
    // The advance of a code the font lists nothing for (steps after the system font).
    double defaultAdvance() const;
    double baseAscent() const;
    double baseDescent() const;

    const PDFValue* descendantFont() const { return _descendantFonts; }
    const PDFValue* fontDescriptor() const { return _fontDescriptor; }
    const PDFValue& fontResource() const { return *_fontResource; }

  private:
    // Remembered system-font advances of one high byte of the code word, by its low byte:
    // NaN not looked up yet, 0 none, else the horizontal advance in thousandths.
    using AdvancePage = std::array<float, 256>;

    const PDFSystemFont* systemFont() const;
    // The system font's horizontal advance of the code's character, looked up once per code;
    // none when there is no character or glyph, or the advance is not positive.
    std::optional<float> systemAdvance(std::uint16_t code) const;
    std::optional<double> systemAdvanceUncached(std::uint16_t code) const;
    static std::vector<double> denseWidths(const std::unordered_map<std::uint32_t, double>& map);

    std::shared_ptr<const PDFValue> _fontResource;
    const PDFValue* _descendantFonts = nullptr;
    const PDFValue* _fontDescriptor = nullptr;
    bool _isVertical = false;
    double _defaultWidth = 1000.0;
    double _defaultWidth2 = 0.0;
    std::optional<double> _missingWidth;
    double _ascent = 0;
    double _descent = 0;
    double _fontSize = 1.0;
    // Width by code (NaN: none listed), dense up to the highest listed code.
    std::vector<double> _widths;
    // Vertical advance by CID (NaN: none listed), from "W2".
    std::vector<double> _verticalWidths;
    std::vector<std::uint16_t> _glyphMapping;
    bool _isNeedGlyphMapping = false;
    bool _isCIDFont = false;
    std::shared_ptr<const PDFSystemFont> _alternativeFont;
    // The process-wide system font, looked up on first use rather than `_alternativeFont`.
    bool _usesSharedSystemFont = false;
    CharacterMapping _characterMapping;
    // Pages made on first use; a glyph info serves one parse thread, so no lock is needed.
    mutable std::vector<std::unique_ptr<AdvancePage>> _systemAdvances;
};

}  // namespace qm
