/*
 * Reads a link annotation's dictionary into an object and carries out the link when it is
 * activated. createAnnotation takes the target from the action first and gives up if neither a
 * page nor an address results; only then does it read border, colour, flags and rectangle. On
 * activation, a page link reports to the delegate, while a web link must pass the link policy
 * before it reaches the opener. The target, style texts and colour sit behind one mutex, and their
 * accessors hand out copies.
 */
#include "application/annotations/qm_pdf_link_annotation.h"

#include <QDesktopServices>
#include <QString>

#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "application/annotations/pdf_text_decoding.h"
#include "application/annotations/qm_pdf_annotation_creater.h"
#include "application/annotations/qm_pdf_util.h"
#include "display/link_policy.h"

namespace {

// A number object's value; none for anything else and for values that are not finite.
std::optional<double> finiteNumber(QPDFObjectHandle object) {
    if (!object.isNumber()) {
        return std::nullopt;
    }
    const double value = object.getNumericValue();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The first four elements of an array as numbers, 0 where an element is missing or no number.
std::array<double, 4> firstFourNumbers(QPDFObjectHandle array) {
    // Starts as all zeros, so a short array needs no special case: [10 20] gives 10, 20, 0, 0.
    std::array<double, 4> values{};
    const int count = array.getArrayNItems();
    for (int i = 0; i < 4 && i < count; ++i) {
        values[static_cast<std::size_t>(i)] = finiteNumber(array.getArrayItem(i)).value_or(0.0);
    }
    return values;
}

// Converting a double beyond float's range is undefined behaviour, so such values become infinity
// first: 1e39 gives positive infinity.
float saturatedFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -kMax) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
int saturatedInt(long long value) {
    constexpr long long kMin = std::numeric_limits<int>::min();
    constexpr long long kMax = std::numeric_limits<int>::max();
    return static_cast<int>(value < kMin ? kMin : value > kMax ? kMax : value);
}

std::optional<AnnotationColor> colorFromArray(QPDFObjectHandle array) {
    AnnotationColor color;
    color.components = firstFourNumbers(array);
    // The array's length alone selects the colour space. Lengths other than 1, 3 and 4, including
    // an empty array, give no colour.
    switch (array.getArrayNItems()) {
        case 1:
            color.space = AnnotationColor::Space::Gray;
            break;
        case 3:
            color.space = AnnotationColor::Space::RGB;
            break;
        case 4:
            color.space = AnnotationColor::Space::CMYK;
            break;
        default:
            return std::nullopt;
    }
    // Equality compares all four components, so the unused ones must be 0 for equal colours to
    // match.
    for (std::size_t i = color.componentCount(); i < color.components.size(); ++i) {
        color.components[i] = 0;
    }
    return color;
}

void openThroughSystem(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

}  // namespace

// Addresses go to the system's handler by default.
QMPDFLinkAnnotation::QMPDFLinkAnnotation(std::weak_ptr<QMPDFAnnotationDelegate> delegate)
    : QMPDFAnnotation(std::move(delegate), kLinkType), opener_(openThroughSystem) {}

void QMPDFLinkAnnotation::action() {
    const std::optional<std::string> type = actionType();
    // An action type that is absent equals neither text, so such a link does nothing. A "GoTo"
    // whose page is unknown (0) falls through to the next test and does nothing either.
    if (type == "GoTo" && pageNum() != 0) {
        // The locked pointer keeps the delegate alive for the whole call; if it is already gone,
        // the activation is dropped.
        if (const std::shared_ptr<QMPDFAnnotationDelegate> target = delegate()) {
            target->AnnotationAction(*this);
        }
        return;
    }
    if (type == "URI") {
        const std::optional<std::string> address = url();
        // The policy judges the address as text, before it is parsed, so a refused one never
        // becomes a QUrl.
        if (!address || !qm::isOpenableLinkAddress(*address)) {
            return;
        }
        // Strict mode makes a malformed address invalid instead of repairing it, so what is opened
        // is not a corrected variant of what the policy accepted.
        const QUrl parsed(QString::fromStdString(*address), QUrl::StrictMode);
        if (parsed.isValid() && opener_) {
            opener_(parsed);
        }
    }
}

// Only 2 and 3 are mapped, to 3 and 5; any other width comes back unchanged, so 1 gives 1 and 4
// gives 4.
float QMPDFLinkAnnotation::lineSize() const {
    switch (w_) {
        case 2:
            return 3.0F;
        case 3:
            return 5.0F;
        default:
            return static_cast<float>(w_);
    }
}

// Returns a copy made under the lock, so the caller's text cannot change under it. Each accessor
// locks by itself: two calls in a row may see values from before and after another thread's write.
std::optional<std::string> QMPDFLinkAnnotation::actionType() const {
    const std::scoped_lock lock(mutex_);
    return actionType_;
}

void QMPDFLinkAnnotation::setActionType(std::optional<std::string> value) {
    const std::scoped_lock lock(mutex_);
    actionType_ = std::move(value);
}

std::optional<std::string> QMPDFLinkAnnotation::pointStr() const {
    const std::scoped_lock lock(mutex_);
    return pointStr_;
}

void QMPDFLinkAnnotation::setPointStr(std::optional<std::string> value) {
    const std::scoped_lock lock(mutex_);
    pointStr_ = std::move(value);
}

std::optional<std::string> QMPDFLinkAnnotation::destStr() const {
    const std::scoped_lock lock(mutex_);
    return destStr_;
}

void QMPDFLinkAnnotation::setDestStr(std::optional<std::string> value) {
    const std::scoped_lock lock(mutex_);
    destStr_ = std::move(value);
}

std::optional<std::string> QMPDFLinkAnnotation::url() const {
    const std::scoped_lock lock(mutex_);
    return url_;
}

void QMPDFLinkAnnotation::setUrl(std::optional<std::string> value) {
    const std::scoped_lock lock(mutex_);
    url_ = std::move(value);
}

// 0 means that no page is known; createAnnotation and action both test for it.
std::int64_t QMPDFLinkAnnotation::pageNum() const {
    const std::scoped_lock lock(mutex_);
    return pageNum_;
}

void QMPDFLinkAnnotation::setPageNum(std::int64_t value) {
    const std::scoped_lock lock(mutex_);
    pageNum_ = value;
}

std::optional<std::string> QMPDFLinkAnnotation::s() const {
    const std::scoped_lock lock(mutex_);
    return s_;
}

void QMPDFLinkAnnotation::setS(std::optional<std::string> value) {
    const std::scoped_lock lock(mutex_);
    s_ = std::move(value);
}

std::optional<std::string> QMPDFLinkAnnotation::h() const {
    const std::scoped_lock lock(mutex_);
    return h_;
}

void QMPDFLinkAnnotation::setH(std::optional<std::string> value) {
    const std::scoped_lock lock(mutex_);
    h_ = std::move(value);
}

// None when the annotation's colour array had an unusable length; a link made from an annotation
// without such an array is black.
std::optional<AnnotationColor> QMPDFLinkAnnotation::color() const {
    const std::scoped_lock lock(mutex_);
    return color_;
}

void QMPDFLinkAnnotation::setColor(std::optional<AnnotationColor> value) {
    const std::scoped_lock lock(mutex_);
    color_ = value;
}

std::unique_ptr<QMPDFLinkAnnotation> QMPDFLinkAnnotation::createAnnotation(
    QPDFObjectHandle annotation, const qm::RectD& /*pageRect*/,
    const std::weak_ptr<QMPDFAnnotationDelegate>& delegate) {
    try {
        if (!annotation.isDictionary()) {
            return nullptr;
        }
        auto link = std::make_unique<QMPDFLinkAnnotation>(delegate);
        QPDFObjectHandle action = annotation.getKey("/A");
        if (action.isDictionary()) {
            link->readAction(action);
        }
        // The annotation's own "Dest" is not read.
        QPDFObjectHandle uriAction = annotation.getKey("/PA");
        // Comes after readAction on purpose of order: a "URI" string found here replaces the
        // action's address, and one with a byte outside ASCII leaves no address at all.
        if (uriAction.isDictionary()) {
            QPDFObjectHandle uri = uriAction.getKey("/URI");
            if (uri.isString()) {
                link->setUrl(annotations::asciiText(uri.getStringValue()));
            }
        }
        // Without a page or an address the link would have nowhere to lead. An unknown destination
        // name ends here too, as its page is 0.
        if (link->pageNum() == 0 && !link->url()) {
            return nullptr;
        }
        link->setH(annotations::asciiNameText(annotation.getKey("/H")));
        QPDFObjectHandle border = annotation.getKey("/BS");
        if (border.isDictionary()) {
            QPDFObjectHandle width = border.getKey("/W");
            if (width.isInteger()) {
                link->setW(width.getIntValue());
            }
            link->setS(annotations::asciiNameText(border.getKey("/S")));
        }
        QPDFObjectHandle color = annotation.getKey("/C");
        // A missing or non-array "C" means black, whereas an array of the wrong length means no
        // colour.
        link->setColor(color.isArray() ? colorFromArray(color) : AnnotationColor::black());
        QPDFObjectHandle flags = annotation.getKey("/F");
        if (flags.isInteger()) {
            link->setAnnotFlag(saturatedInt(flags.getIntValue()));
        }
        QPDFObjectHandle rect = annotation.getKey("/Rect");
        if (rect.isArray()) {
            // getRect leaves the opposite corner in `size`, so the origin is subtracted to get a
            // true size: [100 200 150 220] becomes 50 by 20 at (100, 200).
            qm::RectD corners = getRect(rect);
            corners.size = {corners.size.width - corners.origin.x,
                            corners.size.height - corners.origin.y};
            link->setRect(corners);
        }
        return link;
    } catch (const std::exception&) {
        // An annotation that cannot be read makes no link.
        return nullptr;
    }
}

// Fills in the action type, the destination and the address independently of one another; which of
// them counts is decided by the type when the link is activated.
void QMPDFLinkAnnotation::readAction(QPDFObjectHandle action) {
    setActionType(annotations::nameText(action.getKey("/S")));
    QPDFObjectHandle destination = action.getKey("/D");
    if (destination.isName() || destination.isString()) {
        // Names lose their slash, so the name /Chap1 and the string (Chap1) look up the same
        // destination.
        setDestStr(destination.isName()
                       ? annotations::nameText(destination)
                       : annotations::utf8TextUpToZero(destination.getStringValue()));
        if (const std::optional<std::string> name = destStr()) {
            // Within a document build this consults that build's own destinations, and it yields 0
            // for an unknown name.
            setPageNum(QMPDFAnnotationCreater::getDestinationsPageNum(*name));
        }
    } else if (destination.isArray()) {
        readDestinationArray(destination);
    }
    QPDFObjectHandle uri = action.getKey("/URI");
    if (uri.isString()) {
        setUrl(annotations::utf8TextUpToZero(uri.getStringValue()));
    }
}

// Sorts the elements by type, not by position: [page /XYZ 72 700.5 null] sets the point text to
// "XYZ", appends 72 as an integer and 700.5 as a float, and skips the null. Points are appended
// without the mutex; createAnnotation gets here before it hands the link to anyone.
void QMPDFLinkAnnotation::readDestinationArray(QPDFObjectHandle array) {
    bool nameSeen = false;
    // The last page dictionary decides; it is numbered once, after the walk.
    QPDFObjectHandle page;
    const int count = array.getArrayNItems();
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (item.isInteger()) {
            pointArray_.emplace_back(static_cast<std::int64_t>(item.getIntValue()));
        } else if (item.isReal()) {
            pointArray_.emplace_back(saturatedFloat(item.getNumericValue()));
        } else if (item.isName()) {
            // Only the first name counts, even if its text does not decode; later names are
            // ignored.
            if (!nameSeen) {
                setPointStr(annotations::nameText(item));
                nameSeen = true;
            }
        } else if (item.isDictionary()) {
            page = item;
        }
    }
    // The handle stays uninitialised when the array held no dictionary, and the page number is
    // then left as it was.
    if (page.isInitialized()) {
        setPageNum(QMPDFUtil::getPageNumberFromCGPDFDictionary(page));
    }
}

// Returns the four numbers untouched: `size` holds the second corner, not a width and height.
// Callers must subtract the origin themselves.
qm::RectD QMPDFLinkAnnotation::getRect(QPDFObjectHandle array) {
    if (!array.isArray()) {
        return {};
    }
    const std::array<double, 4> v = firstFourNumbers(array);
    return {v[0], v[1], v[2], v[3]};
}

// Expects corners as getRect returns them and does the subtraction itself, so a link's rect(),
// already converted, must not be passed in. Of the page rectangle only the height is used, to turn
// the y axis over.
qm::RectD QMPDFLinkAnnotation::transformRect(const qm::RectD& corners, const qm::RectD& pageRect) {
    const qm::RectD rect{corners.origin.x, corners.origin.y, corners.size.width - corners.origin.x,
                         corners.size.height - corners.origin.y};
    const qm::AffineTransform flip =
        qm::AffineTransform::translation(0, pageRect.height()).scaledBy(1, -1);
    return flip.apply(rect);
}
