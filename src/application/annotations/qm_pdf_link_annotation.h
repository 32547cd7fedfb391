// A link annotation with its action, destination, border, highlight mode and colour. A link
// carries out its own action: a web or mail address opens through the system (other schemes are
// refused), a link to a page goes to the delegate.
#pragma once

#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/annotations/annotation_color.h"
#include "application/annotations/qm_pdf_annotation.h"

class QMPDFLinkAnnotation : public QMPDFAnnotation {
  public:
    // A number of a destination array: integers stay integers, reals become floats.
    using PointNumber = std::variant<std::int64_t, float>;
    using AddressOpener = std::function<void(const QUrl&)>;

    explicit QMPDFLinkAnnotation(std::weak_ptr<QMPDFAnnotationDelegate> delegate);

    // "GoTo" with a target page: the delegate's AnnotationAction; "URI": the address opens
    // through the address opener when the link policy allows it; anything else: nothing.
    void action() override;

    // Drawn width of the border: 3 for a width of 2, 5 for 3, the width itself otherwise.
    float lineSize() const;

    // The action's "S" name; none without an action.
    std::optional<std::string> actionType() const;
    void setActionType(std::optional<std::string> value);
    const std::vector<PointNumber>& pointArray() const { return pointArray_; }
    std::vector<PointNumber>& pointArray() { return pointArray_; }
    // The first name in a destination array (its fit type).
    std::optional<std::string> pointStr() const;
    void setPointStr(std::optional<std::string> value);
    // A named destination given by name or string.
    std::optional<std::string> destStr() const;
    void setDestStr(std::optional<std::string> value);
    std::optional<std::string> url() const;
    void setUrl(std::optional<std::string> value);
    // 1-based target page; 0 when none.
    std::int64_t pageNum() const;
    void setPageNum(std::int64_t value);
    // Border width from "BS" "W"; 0 when absent.
    std::int64_t w() const { return w_; }
    void setW(std::int64_t value) { w_ = value; }
    // Border style from "BS" "S".
    std::optional<std::string> s() const;
    void setS(std::optional<std::string> value);
    // Highlight mode from "H".
    std::optional<std::string> h() const;
    void setH(std::optional<std::string> value);
    // None when "C" has a number of components no colour space takes.
    std::optional<AnnotationColor> color() const;
    void setColor(std::optional<AnnotationColor> value);

    // Replaces the system's URL opening (for tests).
    void setAddressOpener(AddressOpener opener) { opener_ = std::move(opener); }

    // A link from an annotation dictionary; null when it leads neither to a page nor to an
    // address. Named destinations resolve through QMPDFAnnotationCreater::getDestinationsPageNum.
    // The page rectangle is not used. Never throws.
    static std::unique_ptr<QMPDFLinkAnnotation> createAnnotation(
        QPDFObjectHandle annotation, const qm::RectD& pageRect,
        const std::weak_ptr<QMPDFAnnotationDelegate>& delegate);

    // The first four numbers of an array as (x, y, width, height), unconverted; a missing or
    // non-numeric element leaves its field 0.
    static qm::RectD getRect(QPDFObjectHandle array);

    // A PDF-space rectangle given as two corners (x1, y1, x2, y2) → a rectangle of the page with
    // the origin at its top-left corner. Only the page's height is used.
    static qm::RectD transformRect(const qm::RectD& corners, const qm::RectD& pageRect);

  private:
    void readAction(QPDFObjectHandle action);
    void readDestinationArray(QPDFObjectHandle array);

    std::vector<PointNumber> pointArray_;
    std::int64_t w_ = 0;
    AddressOpener opener_;

    // The properties below are read and written whole, from any thread.
    mutable std::mutex mutex_;
    std::optional<std::string> actionType_;
    std::optional<std::string> pointStr_;
    std::optional<std::string> destStr_;
    std::optional<std::string> url_;
    std::int64_t pageNum_ = 0;
    std::optional<std::string> s_;
    std::optional<std::string> h_;
    std::optional<AnnotationColor> color_;
};
