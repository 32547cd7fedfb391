/*
 * Lays tool buttons side by side and sends their clicks to one handler. Each button is tied at
 * construction to its position in segments_, and segments are not added or removed later, so an
 * index keeps its meaning for the life of the control. Changing a label or an image name stores it
 * and then runs applyImage(), which chooses between icon and text. For an index out of range,
 * setters do nothing and getters return false, an empty string or null.
 */
#include "application/toolbar/segmented_control.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <string_view>

#include "application/images/image_loader.h"
#include "application/parent_owned.h"

namespace qm {

SegmentedControl::SegmentedControl(int segmentCount, QWidget* parent) : QWidget(parent) {
    auto* const layout = qm::makeParentOwned<QHBoxLayout>(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A count of 0 or less gives an empty control, in which any index is out of range.
    for (int i = 0; i < segmentCount; ++i) {
        auto* const button = qm::makeParentOwned<QToolButton>(this);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        // The index is captured by value, so the third button keeps reporting 2.
        QObject::connect(button, &QToolButton::clicked, this, [this, i] { click(i); });
        segments_.push_back({button, {}, {}});
    }
}

// Hides QWidget::setEnabled(bool) for callers of this type; switching the whole control takes an
// explicit QWidget:: call.
void SegmentedControl::setEnabled(bool enabled, int segment) {
    if (QToolButton* const button = this->segment(segment)) {
        button->setEnabled(enabled);
    }
}

bool SegmentedControl::isEnabledForSegment(int segment) const {
    const QToolButton* const button = this->segment(segment);
    // Also false while the control or a widget above it is disabled, whatever setEnabled() was
    // last given.
    return button && button->isEnabled();
}

void SegmentedControl::setChecked(bool checked, int segment) {
    if (QToolButton* const button = this->segment(segment)) {
        // Qt ignores setChecked() on a button that is not checkable. From then on a user's click
        // toggles the button too, before the handler runs.
        button->setCheckable(true);
        button->setChecked(checked);
    }
}

bool SegmentedControl::isCheckedForSegment(int segment) const {
    const QToolButton* const button = this->segment(segment);
    return button && button->isChecked();
}

void SegmentedControl::setImage(const QString& name, int segment) {
    if (segment < 0 || segment >= segmentCount()) {
        return;
    }
    segments_[static_cast<std::size_t>(segment)].imageName = name;
    applyImage(segments_[static_cast<std::size_t>(segment)]);
}

QString SegmentedControl::imageName(int segment) const {
    if (segment < 0 || segment >= segmentCount()) {
        return {};
    }
    return segments_[static_cast<std::size_t>(segment)].imageName;
}

void SegmentedControl::setLabel(const QString& label, int segment) {
    if (segment < 0 || segment >= segmentCount()) {
        return;
    }
    segments_[static_cast<std::size_t>(segment)].label = label;
    applyImage(segments_[static_cast<std::size_t>(segment)]);
}

void SegmentedControl::setToolTip(const QString& toolTip, int segment) {
    if (QToolButton* const button = this->segment(segment)) {
        button->setToolTip(toolTip);
    }
}

QToolButton* SegmentedControl::segment(int segment) const {
    if (segment < 0 || segment >= segmentCount()) {
        return nullptr;
    }
    return segments_[static_cast<std::size_t>(segment)].button;
}

void SegmentedControl::click(int segment) {
    const QToolButton* const button = this->segment(segment);
    // Qt blocks user clicks on a disabled button, but click() can be called directly, so the test
    // is repeated here. A direct call runs the handler without toggling a checkable segment.
    if (button && button->isEnabled() && handler_) {
        handler_(segment);
    }
}

void SegmentedControl::applyImage(Segment& segment) {
    segment.button->setText(segment.label);
    // Kept in a local because the string_view below points into its bytes.
    const QByteArray name = segment.imageName.toLatin1();
    const QIcon icon = segment.imageName.isEmpty()
                           ? QIcon()
                           : ImageLoader::shared().icon(std::string_view(name.data(), name.size()));
    segment.button->setIcon(icon);
    // The text is set in either case, and the style decides whether it shows.
    segment.button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                                                     : Qt::ToolButtonIconOnly);
}

}  // namespace qm
