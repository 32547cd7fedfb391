// One node of a document's outline: title, 1-based target page, children and the node's path in
// the outline panel's tree.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TableOfContentsItem : public std::enable_shared_from_this<TableOfContentsItem> {
  public:
    // Row indices from the top of the tree: (0) for the root.
    using TreePath = std::vector<std::size_t>;
    // Page number → the first node in outline order that leads to it.
    using PageMap = std::map<long long, std::shared_ptr<const TableOfContentsItem>>;

    // The root's title from the document's Info dictionary (its "Title" string, trimmed), else
    // `filename`, else "NO_TITLE"; then the tree paths of the whole tree, starting at (0).
    void setRootInfo(QPDFObjectHandle info, const std::optional<std::string>& filename);
    // The same with the Info title already read (UTF-8, untrimmed).
    void setRootTitle(const std::optional<std::string>& title,
                      const std::optional<std::string>& filename);

    // "title <parent: parent's title, children: n>"
    std::string description() const;

    // Stores the children and makes this node their parent. The node must be owned by a
    // shared_ptr for the parent link to be set.
    void setChildren(std::vector<std::shared_ptr<TableOfContentsItem>> children);
    const std::vector<std::shared_ptr<TableOfContentsItem>>& children() const { return children_; }
    std::size_t count() const { return children_.size(); }

    // Adds this node and then its descendants in outline order; a page already present keeps its
    // node, and page 0 never enters.
    void pageMapRecursive(PageMap& map) const;
    PageMap pageMap() const;

    void makeTreePathRecursive(const TreePath& path);

    std::shared_ptr<TableOfContentsItem> parent() const { return parent_.lock(); }
    void setParent(const std::shared_ptr<TableOfContentsItem>& parent) { parent_ = parent; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // 1-based; 0 when the entry leads nowhere.
    long long page() const { return page_; }
    void setPage(long long page) { page_ = page; }
    const TreePath& treePath() const { return treePath_; }

  private:
    std::weak_ptr<TableOfContentsItem> parent_;
    std::vector<std::shared_ptr<TableOfContentsItem>> children_;
    std::string title_;
    long long page_ = 0;
    TreePath treePath_;
};

// The UTF-8 text of a PDF text string, trimmed of whitespace and line breaks at both ends.
std::string trimmedTextString(QPDFObjectHandle string);
