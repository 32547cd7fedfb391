/*
 * Tracks where the next glyph is drawn with two matrices, one for the start of the line and one
 * for the glyph itself. Line moves set both, while glyph advances shift the second alone and leave
 * the line start in place. Moves do nothing while the matrices are empty, as at first and after
 * resetTransform().
 */
#include "analysis/content/pdf_text_transform.h"

#include <cmath>

namespace qm {

namespace {

// P × M: P applied first, then M.
AffineTransform prepend(const AffineTransform& p, const AffineTransform& m) {
    return AffineTransform::concat(p, m);
}

// Leaves tx and ty out, since a size has no position.
PointD applyToSize(const AffineTransform& m, double w, double h) {
    return {w * m.a + h * m.c, w * m.b + h * m.d};
}

}  // namespace

AffineTransform PDFTextTransform::createTransformWithM11(double m11, double m12, double m21,
                                                         double m22, double tx, double ty) {
    return AffineTransform{m11, m12, m21, m22, tx, ty};
}

void PDFTextTransform::setInitialTransParamsM11(double m11, double m12, double m21, double m22,
                                                double tx, double ty) {
    _curLineOrigin = createTransformWithM11(m11, m12, m21, m22, tx, ty);
    _currentOrigin = _curLineOrigin;
    // Lets replaceLineOriginWithM11() through, which ignores calls while this flag is set.
    _isReset = false;
}

void PDFTextTransform::resetTransform() {
    _curLineOrigin.reset();
    _currentOrigin.reset();
    _isReset = true;
}

void PDFTextTransform::nextLine() {
    if (!_curLineOrigin || !_currentOrigin) {
        return;
    }
    if (_leading == 0) {
        _curLineOrigin = _currentOrigin;
        return;
    }
    // The leading is added with its sign: at -12, an unscaled line at y 700 is followed by one at
    // y 688.
    const AffineTransform step = _isVertical ? AffineTransform::translation(_leading, 0)
                                             : AffineTransform::translation(0, _leading);
    _curLineOrigin = prepend(step, *_curLineOrigin);
    _currentOrigin = _curLineOrigin;
}

void PDFTextTransform::nextLineWithTranslateOrigin(PointD translation) {
    if (!_curLineOrigin) {
        return;
    }
    _curLineOrigin =
        prepend(AffineTransform::translation(translation.x, translation.y), *_curLineOrigin);
    _currentOrigin = _curLineOrigin;
}

void PDFTextTransform::replaceLineOriginWithM11(double m11, double m12, double m21, double m22,
                                                double tx, double ty) {
    if (_isReset) {
        return;
    }
    _curLineOrigin = createTransformWithM11(m11, m12, m21, m22, tx, ty);
    _currentOrigin = _curLineOrigin;
}

void PDFTextTransform::nextGlyphTransformWithAdvance(double advance, bool wordSpace) {
    double a = advance + _charSpace;
    if (wordSpace) {
        a += _wordSpace;
    }
    // Scaling covers the spacing too, but only in horizontal writing: advance 5, character space 1
    // and word space 2 at 50 percent move by 4.
    if (!_isVertical) {
        a = a * _horizontalScale / 100.0;
    }
    transformNext(a);
}

void PDFTextTransform::nextGlyphTransformWithKerning(double kerning) {
    transformNext(kerning);
}

void PDFTextTransform::transformNext(double amount) {
    if (!_currentOrigin) {
        return;
    }
    const AffineTransform step = _isVertical ? AffineTransform::translation(0, amount)
                                             : AffineTransform::translation(amount, 0);
    _currentOrigin = prepend(step, *_currentOrigin);
}

RectD PDFTextTransform::glyphRectWithAscent(double ascent, double descent, double advance) const {
    if (!_curLineOrigin || !_currentOrigin) {
        return RectD{};
    }
    const double h = _horizontalScale / 100.0;
    const double r = _textRize;
    PointD p;
    PointD s;
    // The text matrix places the corner and the line matrix gives the size; glyph steps only
    // translate, so both have the same scale and rotation.
    if (_isVertical) {
        p = _currentOrigin->apply(PointD{descent, r});
        s = applyToSize(*_curLineOrigin, h * (ascent - descent), advance);
    } else {
        p = _currentOrigin->apply(PointD{0, r + descent});
        s = applyToSize(*_curLineOrigin, h * advance, ascent - descent);
    }
    // A turned or mirrored matrix can give a negative size, so the corner moves to keep width and
    // height positive: -10 from x 100 becomes x 90, width 10.
    const double x = s.x < 0 ? p.x + s.x : p.x;
    const double y = s.y < 0 ? p.y + s.y : p.y;
    return RectD{x, y, std::fabs(s.x), std::fabs(s.y)};
}

}  // namespace qm
