/*
 * Ties a QTreeView to the outline model in two directions: a row the user selects is posted as a
 * notification with its page, and a page change moves the selection to the row that stands for
 * that page. The two would feed each other, so moving_ silences the posting while moveToPage
 * changes the selection. setItems replaces the rows and the page map together, because the lookup
 * by page turns map entries into rows of the model.
 */
#include "application/outline/table_of_contents_view_controller.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

#include <any>
#include <map>
#include <string>

TableOfContentsViewController::TableOfContentsViewController(qm::NotificationCenter& center)
    : center_(center), outlineView_(std::make_unique<QTreeView>()) {
    // setModel gives the view its selection model, so the connection to selectionModel() below has
    // to come after it.
    outlineView_->setModel(&model_);
    outlineView_->setHeaderHidden(true);
    outlineView_->setSelectionMode(QAbstractItemView::SingleSelection);
    outlineView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    outlineView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outlineView_->setUniformRowHeights(true);
    outlineView_->header()->setMinimumSectionSize(0);
    QObject::connect(outlineView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { outlineViewSelectionDidChange(); });
    // A parent widget that takes the view may delete it first.
    QObject::connect(outlineView_.get(), &QObject::destroyed, this,
                     [this] { (void)outlineView_.release(); });
}

TableOfContentsViewController::~TableOfContentsViewController() {
    // Cut the link first so that deleting the view does not call back into a dying controller.
    if (outlineView_) {
        QObject::disconnect(outlineView_.get(), nullptr, this, nullptr);
        outlineView_.reset();
    }
}

void TableOfContentsViewController::setItems(
    std::vector<std::shared_ptr<TableOfContentsItem>> items) {
    model_.setItems(std::move(items));
    // Only the first top-level item supplies the page map. With no items the map is empty, the
    // lookup answers {0}, and moveToPage stops because no row is there.
    pageToItem_ =
        model_.items().empty() ? TableOfContentsItem::PageMap{} : model_.items().front()->pageMap();
}

std::vector<TableOfContentsItem::TreePath> TableOfContentsViewController::selection() const {
    std::vector<TableOfContentsItem::TreePath> paths;
    if (!outlineView_) {
        return paths;
    }
    for (const QModelIndex& index : outlineView_->selectionModel()->selectedRows()) {
        if (const TableOfContentsItem* item = model_.itemAt(index)) {
            paths.push_back(item->treePath());
        }
    }
    return paths;
}

void TableOfContentsViewController::openRoot() {
    if (!outlineView_) {
        return;
    }
    const QModelIndex root = model_.index(0, 0);
    if (root.isValid()) {
        outlineView_->expand(root);
    }
    // Fitting measures the rows, which only a shown view needs.
    if (outlineView_->isVisible()) {
        outlineView_->resizeColumnToContents(0);
    }
}

TableOfContentsItem::TreePath TableOfContentsViewController::findExpanededPathTo(
    long long page) const {
    TableOfContentsItem::TreePath rootPath{0};
    if (page < 0 || !outlineView_) {
        return rootPath;
    }
    // The entry of the nearest page at or before `page`.
    auto entry = pageToItem_.upper_bound(page);
    // upper_bound gives the first entry past `page`: with entries at 1, 5 and 9, page 7 finds 9
    // and the step back gives 5. At begin() there is nothing to step back to.
    if (entry == pageToItem_.begin()) {
        return rootPath;
    }
    --entry;
    QModelIndex candidate = model_.indexForPath(entry->second->treePath());
    if (!candidate.isValid()) {
        return rootPath;
    }
    // Climbs until the parent is expanded. With {0} expanded and {0, 2} collapsed, an entry at {0,
    // 2, 1} ends as {0, 2}.
    for (;;) {
        const QModelIndex up = candidate.parent();
        if (!up.isValid()) {
            return rootPath;
        }
        if (outlineView_->isExpanded(up)) {
            break;
        }
        candidate = up;
    }
    return model_.itemAt(candidate)->treePath();
}

void TableOfContentsViewController::moveToPage(long long page, long long secondary) {
    if (!outlineView_) {
        return;
    }
    const QModelIndexList selected = outlineView_->selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        if (const TableOfContentsItem* item = model_.itemAt(selected.front())) {
            // When several rows lead to the same page, the one the user chose stays selected. The
            // test for 0 keeps a row that leads nowhere from matching a missing second page.
            if (item->page() == page || (secondary != 0 && item->page() == secondary)) {
                return;
            }
        }
    }
    const QModelIndex target = model_.indexForPath(findExpanededPathTo(page));
    if (!target.isValid()) {
        return;
    }
    // The selection signal arrives before setCurrentIndex returns, so the flag covers it. Without
    // it, following page 7 to an entry for page 5 would post 5 as if the user had chosen it.
    moving_ = true;
    outlineView_->selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    moving_ = false;
}

void TableOfContentsViewController::outlineViewSelectionDidChange() {
    if (moving_ || !outlineView_) {
        return;
    }
    const QModelIndexList selected = outlineView_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    const TableOfContentsItem* item = model_.itemAt(selected.front());
    if (!item) {
        return;
    }
    std::map<std::string, std::any> info;
    info.emplace("page", item->page());
    center_.post("TableOfContentsViewItemDidSelect", this, std::move(info));
}
