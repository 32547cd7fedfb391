// The outline panel: shows the outline tree headed by the document's title row, reports the page
// of a row the user selects ("TableOfContentsViewItemDidSelect", {"page": long long, 1-based, 0
// for rows that lead nowhere}) and moves its selection to follow the page the window shows.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "application/outline/table_of_contents_item.h"
#include "application/outline/table_of_contents_model.h"
#include "platform/notification_center.h"

class QTreeView;

class TableOfContentsViewController : public QObject {
  public:
    explicit TableOfContentsViewController(
        qm::NotificationCenter& center = qm::NotificationCenter::defaultCenter());
    ~TableOfContentsViewController() override;
    TableOfContentsViewController(const TableOfContentsViewController&) = delete;
    TableOfContentsViewController& operator=(const TableOfContentsViewController&) = delete;

    // The panel's view. The controller owns it; a container may show it in its layout. Null once
    // a parent widget has destroyed it.
    QTreeView* outlineView() const { return outlineView_.get(); }
    TableOfContentsModel& model() { return model_; }

    // Normally one element, the root.
    void setItems(std::vector<std::shared_ptr<TableOfContentsItem>> items);
    const std::vector<std::shared_ptr<TableOfContentsItem>>& items() const {
        return model_.items();
    }
    const TableOfContentsItem::PageMap& pageToItem() const { return pageToItem_; }
    // The tree paths of the selected rows.
    std::vector<TableOfContentsItem::TreePath> selection() const;
    bool moving() const { return moving_; }

    // Expands the root row (its children stay collapsed) and fits the column to the rows.
    void openRoot();
    // The row that stands for `page`: the entry of the nearest page at or before it, or its
    // nearest ancestor whose parent is expanded; (0) when no entry lies at or before the page.
    TableOfContentsItem::TreePath findExpanededPathTo(long long page) const;
    // Selects the row for `page` unless the selected row leads to `page` or to `secondary` (the
    // second page of a spread, 0 when there is none). Posts nothing.
    void moveToPage(long long page, long long secondary);

  private:
    void outlineViewSelectionDidChange();

    qm::NotificationCenter& center_;
    TableOfContentsModel model_;
    std::unique_ptr<QTreeView> outlineView_;
    TableOfContentsItem::PageMap pageToItem_;
    bool moving_ = false;
};
