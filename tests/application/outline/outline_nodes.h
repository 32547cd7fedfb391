// Builds outline trees for tests.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application/outline/table_of_contents_item.h"

// Builds an item from title, page and finished children, so nested calls write a tree from the
// leaves up; paths are left to setRootInfo.
inline std::shared_ptr<TableOfContentsItem> node(
    std::string title, long long page,
    std::vector<std::shared_ptr<TableOfContentsItem>> kids = {}) {
    auto item = std::make_shared<TableOfContentsItem>();
    item->setTitle(std::move(title));
    item->setPage(page);
    item->setChildren(std::move(kids));
    return item;
}
