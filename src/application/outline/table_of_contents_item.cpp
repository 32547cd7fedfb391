/*
 * Builds and labels the outline tree. Children are owned through shared pointers and point back to
 * their parent weakly, so the tree has no ownership cycles. Tree paths are computed only by a walk
 * from the root, which setting the root's title starts, so the children should be in place by
 * then; pageMap walks the same tree to find the first entry for a page.
 */
#include "application/outline/table_of_contents_item.h"

#include <QString>

#include <exception>

void TableOfContentsItem::setRootInfo(QPDFObjectHandle info,
                                      const std::optional<std::string>& filename) {
    std::optional<std::string> title;
    try {
        if (info.isDictionary()) {
            QPDFObjectHandle value = info.getKey("/Title");
            if (value.isString()) {
                title = value.getUTF8Value();
            }
        }
    } catch (const std::exception&) {
        // An unreadable title counts as a missing one, so the file name is used.
        title.reset();
    }
    setRootTitle(title, filename);
}

void TableOfContentsItem::setRootTitle(const std::optional<std::string>& title,
                                       const std::optional<std::string>& filename) {
    if (title) {
        // A title that is present wins even if trimming leaves it empty.
        title_ = QString::fromStdString(*title).trimmed().toStdString();
    } else {
        title_ = filename.value_or("NO_TITLE");
    }
    makeTreePathRecursive({0});
}

std::string TableOfContentsItem::description() const {
    const std::shared_ptr<TableOfContentsItem> up = parent();
    return title_ + " <parent: " + (up ? up->title() : std::string("(null)")) +
           ", children: " + std::to_string(count()) + ">";
}

void TableOfContentsItem::setChildren(std::vector<std::shared_ptr<TableOfContentsItem>> children) {
    children_ = std::move(children);
    const std::weak_ptr<TableOfContentsItem> self = weak_from_this();
    for (const std::shared_ptr<TableOfContentsItem>& child : children_) {
        // Null children are tolerated here and skipped by the walks below.
        if (child) {
            child->parent_ = self;
        }
    }
}

void TableOfContentsItem::pageMapRecursive(PageMap& map) const {
    // A node is entered before its children, so when a chapter and its first section both lead to
    // page 5, the chapter is kept.
    if (page_ != 0 && !map.contains(page_)) {
        // Nodes outside shared ownership cannot be kept in the map.
        if (std::shared_ptr<const TableOfContentsItem> self = weak_from_this().lock()) {
            map.emplace(page_, std::move(self));
        }
    }
    for (const std::shared_ptr<TableOfContentsItem>& child : children_) {
        if (child) {
            child->pageMapRecursive(map);
        }
    }
}

TableOfContentsItem::PageMap TableOfContentsItem::pageMap() const {
    PageMap map;
    pageMapRecursive(map);
    return map;
}

void TableOfContentsItem::makeTreePathRecursive(const TreePath& path) {
    treePath_ = path;
    TreePath childPath = path;
    // One extra element is reused for each child: under path (0) the children get (0, 0), (0, 1)
    // and so on. A null child still uses up its index, so the last element stays the position in
    // children_.
    childPath.push_back(0);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]) {
            childPath.back() = i;
            children_[i]->makeTreePathRecursive(childPath);
        }
    }
}

std::string trimmedTextString(QPDFObjectHandle string) {
    if (!string.isString()) {
        return {};
    }
    return QString::fromStdString(string.getUTF8Value()).trimmed().toStdString();
}
