// A row of buttons that act as one control, each segment enabled on its own; a click reports the
// segment's index.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

namespace qm {

class SegmentedControl final : public QWidget {
  public:
    explicit SegmentedControl(int segmentCount, QWidget* parent = nullptr);

    int segmentCount() const { return static_cast<int>(segments_.size()); }
    // Out-of-range segments are ignored.
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegment(int segment) const;
    // The segment's checked look; makes the segment checkable.
    void setChecked(bool checked, int segment);
    bool isCheckedForSegment(int segment) const;

    // The image named `name` (an image resource); the segment shows `label` while the image
    // cannot be found.
    void setImage(const QString& name, int segment);
    QString imageName(int segment) const;
    void setLabel(const QString& label, int segment);
    void setToolTip(const QString& toolTip, int segment);

    QToolButton* segment(int segment) const;

    // Receives the index of a clicked segment.
    void setHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
    // What a click on the segment does, for tests and keyboard users.
    void click(int segment);

  private:
    struct Segment {
        QToolButton* button;
        QString imageName;
        QString label;
    };
    void applyImage(Segment& segment);

    std::vector<Segment> segments_;
    std::function<void(int)> handler_;
};

}  // namespace qm
