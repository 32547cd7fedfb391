// Reads where a document's links and outline entries lead: the page numbers of the page tree, the
// named destinations, the outline, and the link annotations of a page.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "application/outline/pdf_structure_reading.h"
#include "application/outline/table_of_contents_item.h"
#include "display/link_annotation.h"
#include "platform/pdf_document.h"

namespace pdf {

class destination_builder {
  public:
    // Levels of the page tree, name tree or outline below this depth are left out.
    static constexpr int max_tree_depth = 100;

    // Reads the page tree, the named destinations and the outline, in that order, from the
    // document's bytes as they stand in the file (its own parse, untouched by repairs made
    // elsewhere). A malformed structure ends the phase that meets it and skips the later ones;
    // what earlier phases read stays.
    explicit destination_builder(const qm::PdfDocument& document, const std::string& password = {});
    // The same from the document's bytes alone. Touches no object of another thread, so it may
    // be built on any thread and then handed over.
    explicit destination_builder(std::shared_ptr<const qm::DataProvider> provider,
                                 const std::string& password = {});
    // The same from a document already opened on this thread; keeps nothing of it.
    explicit destination_builder(QPDF& pdf);
    // Nothing read: no page numbers, no named destinations, no outline.
    destination_builder() = default;
    destination_builder(const destination_builder&) = delete;
    destination_builder& operator=(const destination_builder&) = delete;

    // The link annotations of a page of the same document, in "Annots" order; nothing when the
    // page has no "Annots" array. Never throws.
    std::optional<std::vector<LinkAnnotation>> annotations_for_page(QPDFObjectHandle page) const;

    // What annotation objects made once their document let go of them: an annotation listed
    // again (by another page, or twice by one) makes the same link without its object.
    using released_annotations =
        std::unordered_map<QPDFObjGen, std::optional<LinkAnnotation>, obj_gen_hash>;
    // The same, for a document kept only to read links: each annotation object read is replaced
    // by the null object in its document, so that a page with thousands of annotations leaves
    // none of them built there (qpdf keeps every object it has read). What each made goes into
    // `released`, which the caller keeps for the later pages of that document. Once `stop` is
    // requested the reading ends before the next annotation, answering nothing.
    std::optional<std::vector<LinkAnnotation>> annotations_for_page(
        QPDFObjectHandle page, released_annotations& released,
        const std::stop_token& stop = {}) const;

    // The outline root; null when the outline phase never started.
    const std::shared_ptr<TableOfContentsItem>& root() const { return m_root; }

    // 1-based page of a destination (an array naming its page, or a name or string looked up
    // among the named destinations); 0 when it does not resolve.
    long long page_number_of_destination(QPDFObjectHandle destination) const;
    long long find_named_destination(const std::string& name) const;

  private:
    using visited_set = visited_objects;

    void read(QPDF& pdf);

    void load_page_tree(QPDFObjectHandle catalog);
    void walk_page_kids(QPDFObjectHandle node, long long& counter, visited_set& visited, int depth);
    static bool check_node_type(QPDFObjectHandle node, const std::string& type);
    void load_named_destinations(QPDFObjectHandle catalog);
    void walk_name_tree(QPDFObjectHandle node, visited_set& visited, int depth);
    void read_names_array(QPDFObjectHandle names);
    void load_outlines(QPDFObjectHandle catalog);
    std::vector<std::shared_ptr<TableOfContentsItem>> read_outline_items(QPDFObjectHandle node,
                                                                         visited_set& visited,
                                                                         int depth) const;
    long long outline_item_destination(QPDFObjectHandle item) const;
    std::optional<LinkAnnotation> make_link_annotation(QPDFObjectHandle annotation) const;
    // The link an item of an "Annots" array makes, if any.
    std::optional<LinkAnnotation> link_of_annotation(QPDFObjectHandle annotation) const;
    std::optional<std::vector<LinkAnnotation>> read_annotations(QPDFObjectHandle page,
                                                                released_annotations* released,
                                                                const std::stop_token& stop) const;
    static std::optional<LinkAnnotation> make_uri_link(QPDFObjectHandle action, qm::RectD rect);
    std::optional<LinkAnnotation> make_goto_link(QPDFObjectHandle destination,
                                                 qm::RectD rect) const;

    // Page dictionary → 1-based number, by object identity.
    std::unordered_map<QPDFObjGen, long long, obj_gen_hash> m_page_numbers;
    // Raw bytes of a name-tree key → its target page dictionary.
    std::unordered_map<std::string, QPDFObjGen> m_named_destinations;
    // The catalog's own "Dests" dictionary (older files), consulted after the name tree.
    std::unordered_map<std::string, QPDFObjGen> m_catalog_destinations;
    std::shared_ptr<TableOfContentsItem> m_root;
};

}  // namespace pdf
