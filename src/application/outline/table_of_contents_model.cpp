/*
 * Presents outline items to Qt views as a one-column tree. Each index carries a raw pointer to its
 * item, which itemAt reads back, while items_ and the children lists keep the items alive. The top
 * level is whatever setItems was given, and those items may still have a parent in the outline
 * that the model does not show; parent() and rowOf() therefore test for the top level before they
 * follow an item's own parent link.
 */
#include "application/outline/table_of_contents_model.h"

#include <QFont>
#include <QString>

#include <algorithm>
#include <limits>

TableOfContentsModel::TableOfContentsModel(QObject* parent) : QAbstractItemModel(parent) {}

void TableOfContentsModel::setItems(std::vector<std::shared_ptr<TableOfContentsItem>> items) {
    // Existing indexes point into the old items, so the change must sit between the reset calls,
    // which make views drop them.
    beginResetModel();
    items_ = std::move(items);
    std::erase(items_, nullptr);
    endResetModel();
}

const TableOfContentsItem* TableOfContentsModel::itemAt(const QModelIndex& index) const {
    // The pointer is cast unchecked, so indexes of other models must be turned away first.
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    return static_cast<const TableOfContentsItem*>(index.internalPointer());
}

QModelIndex TableOfContentsModel::indexForPath(const TableOfContentsItem::TreePath& path) const {
    QModelIndex found;
    for (const std::size_t row : path) {
        // Rows are int in Qt; a larger value would change in the cast.
        if (row > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            return {};
        }
        // Starts from the invalid index, which stands for the top level. Path (0, 2) gives top row
        // 0 and then row 2 below it; one missing step makes the whole result invalid.
        found = index(static_cast<int>(row), 0, found);
        if (!found.isValid()) {
            return {};
        }
    }
    return found;
}

bool TableOfContentsModel::isGroupItem(const QModelIndex& index) const {
    const TableOfContentsItem* item = itemAt(index);
    // Goes by the item's own parent, not by its level in the model: a top row that has a parent in
    // the outline is not a group.
    return item != nullptr && !item->parent();
}

const std::vector<std::shared_ptr<TableOfContentsItem>>& TableOfContentsModel::rowsUnder(
    const TableOfContentsItem* item) const {
    // Null stands for the invisible root above the top rows.
    return item ? item->children() : items_;
}

bool TableOfContentsModel::isTopLevel(const TableOfContentsItem* item) const {
    return std::any_of(items_.begin(), items_.end(),
                       [item](const auto& top) { return top.get() == item; });
}

int TableOfContentsModel::rowOf(const TableOfContentsItem* item) const {
    const std::shared_ptr<TableOfContentsItem> up = item->parent();
    // A top item's siblings are the rows of items_, even when its outline parent has other
    // children.
    const auto& siblings = rowsUnder(isTopLevel(item) ? nullptr : up.get());
    // The tree path names the row unless the tree changed since the paths were made.
    const TableOfContentsItem::TreePath& path = item->treePath();
    // The last path element is only a hint and is checked against the actual row. If the root's
    // children are the top rows, path (0, 3) still names row 3. A stale path falls through to the
    // search.
    if (!path.empty() && path.back() < siblings.size() && siblings[path.back()].get() == item) {
        return static_cast<int>(path.back());
    }
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [item](const auto& sibling) { return sibling.get() == item; });
    if (it == siblings.end()) {
        return -1;
    }
    return static_cast<int>(it - siblings.begin());
}

QModelIndex TableOfContentsModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0)) {
        return {};
    }
    if (parent.isValid() && parent.model() != this) {
        return {};
    }
    const auto& rows = rowsUnder(itemAt(parent));
    if (static_cast<std::size_t>(row) >= rows.size() || !rows[static_cast<std::size_t>(row)]) {
        return {};
    }
    return createIndex(row, column, rows[static_cast<std::size_t>(row)].get());
}

QModelIndex TableOfContentsModel::parent(const QModelIndex& child) const {
    const TableOfContentsItem* item = itemAt(child);
    if (!item) {
        return {};
    }
    const std::shared_ptr<TableOfContentsItem> up = item->parent();
    // Ends the climb at the top rows, so an outline parent above them never shows up as an index.
    if (!up || isTopLevel(item)) {
        return {};
    }
    const int row = rowOf(up.get());
    // The parent is not among its own siblings, so no row can be named for it.
    if (row < 0) {
        return {};
    }
    return createIndex(row, 0, up.get());
}

int TableOfContentsModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children.
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    const std::size_t n = rowsUnder(itemAt(parent)).size();
    return static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
}

int TableOfContentsModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TableOfContentsModel::data(const QModelIndex& index, int role) const {
    const TableOfContentsItem* item = itemAt(index);
    if (!item) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(item->title());
        case Qt::FontRole:
            if (isGroupItem(index)) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        case PageRole:
            // Stored as qlonglong, a type QVariant holds natively; 0 means that the entry leads
            // nowhere.
            return QVariant::fromValue<qlonglong>(item->page());
        case GroupRole:
            return isGroupItem(index);
        default:
            return {};
    }
}

Qt::ItemFlags TableOfContentsModel::flags(const QModelIndex& index) const {
    if (!itemAt(index)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
