// The outline as a Qt item model: the top-level rows are the given items (the root), and each
// node's children are the rows below it. A row without a parent is a group row, shown bold.
#pragma once

#include <QAbstractItemModel>

#include <memory>
#include <vector>

#include "application/outline/table_of_contents_item.h"

class TableOfContentsModel : public QAbstractItemModel {
  public:
    enum Role { PageRole = Qt::UserRole + 1, GroupRole };

    explicit TableOfContentsModel(QObject* parent = nullptr);

    void setItems(std::vector<std::shared_ptr<TableOfContentsItem>> items);
    const std::vector<std::shared_ptr<TableOfContentsItem>>& items() const { return items_; }

    // The node of a row; null for an invalid index.
    const TableOfContentsItem* itemAt(const QModelIndex& index) const;
    // The row at a tree path, its first element the top-level row; invalid when no row is there.
    QModelIndex indexForPath(const TableOfContentsItem::TreePath& path) const;
    // A node without a parent heads the tree.
    bool isGroupItem(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const std::vector<std::shared_ptr<TableOfContentsItem>>& rowsUnder(
        const TableOfContentsItem* item) const;
    bool isTopLevel(const TableOfContentsItem* item) const;
    // The row of `item` among its parent's children (or the top-level items); -1 when absent.
    int rowOf(const TableOfContentsItem* item) const;

    std::vector<std::shared_ptr<TableOfContentsItem>> items_;
};
