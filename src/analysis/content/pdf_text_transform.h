// Text state of one content-stream scan: the text line matrix, the text matrix locating the
// next glyph, and the text-state parameters.
#pragma once

#include <optional>

#include "platform/geometry.h"

namespace qm {

class PDFTextTransform {
  public:
    PDFTextTransform() = default;

    // Positions the transform: the line matrix becomes the given matrix, the text matrix a copy.
    void setInitialTransParamsM11(double m11, double m12, double m21, double m22, double tx,
                                  double ty);
    // Drops both matrices; the parameters stay.
    void resetTransform();
    void nextLine();
    void nextLineWithTranslateOrigin(PointD translation);
    void replaceLineOriginWithM11(double m11, double m12, double m21, double m22, double tx,
                                  double ty);
    // Advances past a glyph of advance `advance`; word spacing is added for the one-byte code 32
    // (`wordSpace`), whatever its text, and for no other code.
    void nextGlyphTransformWithAdvance(double advance, bool wordSpace);
    // Moves by a TJ adjustment, unscaled and without spacing.
    void nextGlyphTransformWithKerning(double kerning);
    void transformNext(double amount);
    // The glyph's rectangle in the space the text matrices map to; zero in the reset state.
    RectD glyphRectWithAscent(double ascent, double descent, double advance) const;
    static AffineTransform createTransformWithM11(double m11, double m12, double m21, double m22,
                                                  double tx, double ty);

    double leading() const { return _leading; }
    void setLeading(double v) { _leading = v; }
    double charSpace() const { return _charSpace; }
    void setCharSpace(double v) { _charSpace = v; }
    double wordSpace() const { return _wordSpace; }
    void setWordSpace(double v) { _wordSpace = v; }
    double horizontalScale() const { return _horizontalScale; }
    void setHorizontalScale(double v) { _horizontalScale = v; }
    double textRize() const { return _textRize; }
    void setTextRize(double v) { _textRize = v; }
    bool isVertical() const { return _isVertical; }
    void setIsVertical(bool v) { _isVertical = v; }
    bool isReset() const { return _isReset; }
    void setIsReset(bool v) { _isReset = v; }

    const std::optional<AffineTransform>& lineMatrix() const { return _curLineOrigin; }
    const std::optional<AffineTransform>& textMatrix() const { return _currentOrigin; }

  private:
    std::optional<AffineTransform> _curLineOrigin;
    std::optional<AffineTransform> _currentOrigin;
    double _leading = -1.0;
    double _charSpace = 0;
    double _wordSpace = 0;
    double _horizontalScale = 100;
    double _textRize = 0;
    bool _isVertical = false;
    bool _isReset = true;
};

}  // namespace qm
