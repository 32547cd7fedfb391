/*
 * Turns a PDF's page tree, named destinations and outline into lookup tables, then uses them to
 * resolve link annotations to page numbers or URIs. Construction runs three phases through read():
 * pages are numbered by object id, names are mapped to page ids, and outline items are resolved
 * through both tables, so the order of the phases matters. Later calls only look up in these
 * tables, with 0 meaning that nothing was found. Structural errors are thrown by the walks and
 * caught in read(), while a bad annotation costs only its own link.
 */
#include "application/outline/destination_builder.h"

#include <qpdf/QPDF.hh>

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "application/outline/pdf_structure_reading.h"
#include "platform/provider_input_source.h"

namespace pdf {

namespace {

constexpr int kMaxTreeDepth = destination_builder::max_tree_depth;

// Ends the running phase: the exception leaves every level of a recursive walk at once and is
// caught in read().
[[noreturn]] void fail(const char* message) {
    throw std::runtime_error(message);
}

// Origin at the first corner, size to the second, not normalised; nothing unless four finite
// numbers give a finite size.
std::optional<qm::RectD> linkRect(QPDFObjectHandle array) {
    const auto numbers = qm::fourFiniteNumbers(array);
    if (!numbers) {
        return std::nullopt;
    }
    const auto& v = *numbers;
    // Corners 10 20 110 50 give origin (10, 20) and size 100 by 30; the same corners swapped give
    // a size of -100 by -30. The sizes are checked again because the difference of two finite
    // numbers can overflow, as 1e308 minus -1e308 does.
    const double width = v[2] - v[0];
    const double height = v[3] - v[1];
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return std::nullopt;
    }
    return qm::RectD{v[0], v[1], width, height};
}

}  // namespace

destination_builder::destination_builder(const qm::PdfDocument& document,
                                         const std::string& password)
    : destination_builder(document.provider(), password) {}

destination_builder::destination_builder(std::shared_ptr<const qm::DataProvider> provider,
                                         const std::string& password) {
    // The parse lives only as long as this constructor. The tables keep object ids and numbers and
    // the outline keeps text and numbers, so nothing refers to it afterwards.
    QPDF pdf;
    try {
        pdf.setSuppressWarnings(true);
        pdf.processInputSource(
            std::make_shared<qm::ProviderInputSource>(std::move(provider), "destinations"),
            password.c_str());
    } catch (const std::exception&) {
        // A file that cannot be parsed or a password that does not open it leaves the builder as
        // the default constructor would: lookups answer 0 and the root is null.
        return;
    }
    read(pdf);
}

destination_builder::destination_builder(QPDF& pdf) {
    read(pdf);
}

void destination_builder::read(QPDF& pdf) {
    try {
        QPDFObjectHandle catalog = pdf.getTrailer().getKey("/Root");
        if (!catalog.isDictionary()) {
            fail("invalid PDF structure");
        }
        // Outline entries are resolved to page numbers while they are read, so the page numbers
        // and both name tables must be filled before load_outlines runs.
        load_page_tree(catalog);
        load_named_destinations(catalog);
        load_outlines(catalog);
    } catch (const std::exception&) {
        // The phase that failed ends here; what earlier phases stored stays in use.
    }
}

void destination_builder::load_page_tree(QPDFObjectHandle catalog) {
    QPDFObjectHandle pages = catalog.getKey("/Pages");
    if (!pages.isDictionary()) {
        fail("invalid PDF structure");
    }
    visited_set visited;
    // The root is marked too, so a kid that points back to it is not walked again.
    firstVisit(pages, visited);
    // Counting from 1 keeps 0 free to mean an unresolved destination.
    long long counter = 1;
    walk_page_kids(pages, counter, visited, 0);
}

// Numbers the leaves depth first. The counter is shared by all levels of the recursion: kids A, a
// node holding B and C, then D get 1, 2, 3 and 4. A subtree that is not walked does not advance
// it.
void destination_builder::walk_page_kids(QPDFObjectHandle node, long long& counter,
                                         visited_set& visited, int depth) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
        fail("invalid Page Tree structure");
    }
    const int n = kids.getArrayNItems();
    for (int i = 0; i < n; ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        if (!kid.isDictionary()) {
            fail("invalid Page structure");
        }
        // A kid with any type name other than Pages counts as a page; one without a type name
        // throws and ends the phase.
        if (check_node_type(kid, "/Pages")) {
            // A node reached a second time (a cycle or a shared subtree) is not walked again.
            if (depth + 1 < kMaxTreeDepth && firstVisit(kid, visited)) {
                walk_page_kids(kid, counter, visited, depth + 1);
            }
        } else {
            // A direct page has no id to be found by but still takes up a number. A page listed
            // twice keeps its first number: at positions 2 and 5 it answers 2, and the page after
            // it is still 6.
            if (kid.isIndirect()) {
                m_page_numbers.try_emplace(kid.getObjGen(), counter);
            }
            ++counter;
        }
    }
}

bool destination_builder::check_node_type(QPDFObjectHandle node, const std::string& type) {
    QPDFObjectHandle value = node.getKey("/Type");
    if (!value.isName()) {
        // Pages numbered before the throw stay in the table, but the named destinations and the
        // outline are not read.
        fail("unexpected type");
    }
    return value.getName() == type;
}

// Both sources store the id of the target page and not its number; find_named_destination
// translates it. A name whose page is not in the page tree is therefore stored but answers 0.
void destination_builder::load_named_destinations(QPDFObjectHandle catalog) {
    QPDFObjectHandle oldDests = catalog.getKey("/Dests");
    if (oldDests.isDictionary()) {
        for (const auto& [key, value] : oldDests.ditems()) {
            QPDFObjectHandle page = destinationPage(value);
            // Dictionary keys carry a leading slash, which is cut to match the names looked up:
            // "/Chap1" is stored as "Chap1", and a bare "/" is skipped. A value without a page
            // gives the null object, which is not indirect, so it drops out here as well.
            if (page.isIndirect() && key.size() > 1) {
                m_catalog_destinations.try_emplace(key.substr(1), page.getObjGen());
            }
        }
    }
    QPDFObjectHandle names = catalog.getKey("/Names");
    // Having no name tree is normal, so this returns without throwing and the outline phase still
    // runs.
    if (!names.isDictionary()) {
        return;
    }
    QPDFObjectHandle dests = names.getKey("/Dests");
    if (!dests.isDictionary()) {
        return;
    }
    visited_set visited;
    firstVisit(dests, visited);
    walk_name_tree(dests, visited, 0);
}

// A node with a Kids array is only a branch: its own Names entry is not read. A node without Kids
// must have a Names array, or the throw ends this phase and the outline is skipped; names read so
// far stay.
void destination_builder::walk_name_tree(QPDFObjectHandle node, visited_set& visited, int depth) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray()) {
        const int n = kids.getArrayNItems();
        for (int i = 0; i < n; ++i) {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            if (kid.isDictionary() && depth + 1 < kMaxTreeDepth && firstVisit(kid, visited)) {
                walk_name_tree(kid, visited, depth + 1);
            }
        }
        return;
    }
    QPDFObjectHandle names = node.getKey("/Names");
    if (!names.isArray()) {
        fail("invalid Name Dictionary structure");
    }
    read_names_array(names);
}

void destination_builder::read_names_array(QPDFObjectHandle names) {
    // The array alternates keys and values. The halving drops a last key without a value: 5
    // elements give 2 pairs, at 0 and 1 and at 2 and 3.
    const int pairs = names.getArrayNItems() / 2;
    for (int i = 0; i < pairs; ++i) {
        QPDFObjectHandle key = names.getArrayItem(2 * i);
        if (!key.isString()) {
            continue;
        }
        QPDFObjectHandle page = destinationPage(names.getArrayItem(2 * i + 1));
        if (page.isIndirect()) {
            // Of equal keys the first one read wins. The key is kept as raw bytes, the same form
            // in which page_number_of_destination looks up a string.
            m_named_destinations.try_emplace(key.getStringValue(), page.getObjGen());
        }
    }
}

void destination_builder::load_outlines(QPDFObjectHandle catalog) {
    // Made before the outline is checked, so a document without one ends with an empty root and
    // not a null one.
    m_root = std::make_shared<TableOfContentsItem>();
    QPDFObjectHandle outlines = catalog.getKey("/Outlines");
    if (!outlines.isDictionary()) {
        fail("no Outlines");
    }
    visited_set visited;
    firstVisit(outlines, visited);
    // Set only once the whole tree was read: a bad item anywhere leaves the root empty.
    m_root->setChildren(read_outline_items(outlines, visited, 0));
}

std::vector<std::shared_ptr<TableOfContentsItem>> destination_builder::read_outline_items(
    QPDFObjectHandle node, visited_set& visited, int depth) const {
    std::vector<std::shared_ptr<TableOfContentsItem>> items;
    // Items at depth 99 are still listed, but their children are left out.
    if (depth >= kMaxTreeDepth) {
        return items;
    }
    // An item reached a second time (a Next cycle, a First back to an ancestor) ends its chain.
    for (QPDFObjectHandle item = node.getKey("/First");
         item.isDictionary() && firstVisit(item, visited); item = item.getKey("/Next")) {
        QPDFObjectHandle title = item.getKey("/Title");
        if (!title.isString()) {
            fail("invalid Outline item structure");
        }
        const long long page = outline_item_destination(item);
        // Children are read before the next sibling and share the visited set with it, so an
        // object reachable both ways becomes a child and then ends the sibling chain.
        std::vector<std::shared_ptr<TableOfContentsItem>> children =
            read_outline_items(item, visited, depth + 1);
        auto entry = std::make_shared<TableOfContentsItem>();
        entry->setTitle(trimmedTextString(title));
        // The entry is already owned by a shared_ptr here, which setChildren needs to link the
        // children back to it.
        entry->setChildren(std::move(children));
        entry->setPage(page);
        items.push_back(std::move(entry));
    }
    return items;
}

long long destination_builder::outline_item_destination(QPDFObjectHandle item) const {
    // Dest takes precedence over the action. If it is present but does not resolve, the answer is
    // 0 and the action is not tried.
    QPDFObjectHandle dest = item.getKey("/Dest");
    if (!dest.isNull()) {
        return page_number_of_destination(dest);
    }
    QPDFObjectHandle action = item.getKey("/A");
    if (action.isDictionary()) {
        QPDFObjectHandle target = action.getKey("/D");
        if (!target.isNull()) {
            return page_number_of_destination(target);
        }
    }
    return 0;
}

long long destination_builder::page_number_of_destination(QPDFObjectHandle destination) const {
    try {
        if (destination.isArray()) {
            if (destination.getArrayNItems() < 1) {
                return 0;
            }
            QPDFObjectHandle page = destination.getArrayItem(0);
            // Pages are found by object id, so element 0 must be a reference to a page dictionary.
            // A plain page index such as 3 answers 0.
            if (!page.isDictionary() || !page.isIndirect()) {
                return 0;
            }
            const auto found = m_page_numbers.find(page.getObjGen());
            return found == m_page_numbers.end() ? 0 : found->second;
        }
        if (destination.isString()) {
            return find_named_destination(destination.getStringValue());
        }
        if (destination.isName()) {
            // The leading slash is cut, then everything from the first NUL byte on. Without a NUL,
            // find gives npos and min keeps the full length.
            std::string name = destination.getName().substr(1);
            name.resize(std::min(name.size(), name.find('\0')));
            return find_named_destination(name);
        }
    } catch (const std::exception&) {
    }
    return 0;
}

long long destination_builder::find_named_destination(const std::string& name) const {
    // The name tree goes first. A name found there is final: if its page has no number the answer
    // is 0, without a look at the catalog's own dictionary.
    auto target = m_named_destinations.find(name);
    if (target == m_named_destinations.end()) {
        target = m_catalog_destinations.find(name);
        if (target == m_catalog_destinations.end()) {
            return 0;
        }
    }
    const auto page = m_page_numbers.find(target->second);
    return page == m_page_numbers.end() ? 0 : page->second;
}

std::optional<std::vector<LinkAnnotation>> destination_builder::annotations_for_page(
    QPDFObjectHandle page) const {
    // Without a table of released annotations, the document's objects are left as they are.
    return read_annotations(page, nullptr, {});
}

std::optional<std::vector<LinkAnnotation>> destination_builder::annotations_for_page(
    QPDFObjectHandle page, released_annotations& released, const std::stop_token& stop) const {
    return read_annotations(page, &released, stop);
}

std::optional<LinkAnnotation> destination_builder::link_of_annotation(
    QPDFObjectHandle annotation) const {
    if (!annotation.isDictionary() || !isNamed(annotation.getKey("/Subtype"), "/Link")) {
        return std::nullopt;
    }
    return make_link_annotation(annotation);
}

// An empty list and no list differ: a page whose annotations make no links gives an empty list,
// while a missing Annots array gives none. A requested stop also gives none and drops the links
// made so far, so a partial list is not taken for a whole one.
std::optional<std::vector<LinkAnnotation>> destination_builder::read_annotations(
    QPDFObjectHandle page, released_annotations* released, const std::stop_token& stop) const {
    std::optional<std::vector<LinkAnnotation>> links;
    try {
        if (!page.isDictionary()) {
            return links;
        }
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            return links;
        }
        links.emplace();
        const int n = annots.getArrayNItems();
        for (int i = 0; i < n; ++i) {
            if (stop.stop_requested()) {
                return std::nullopt;
            }
            try {
                QPDFObjectHandle annotation = annots.getArrayItem(i);
                // Only an indirect object has an id under which its link can be remembered and its
                // object replaced.
                const bool releasable = released && annotation.isIndirect();
                if (releasable) {
                    // This lookup must come before the annotation is read: a released object is
                    // now null in the document and would make no link. An entry without a link
                    // records that the annotation was read and made none.
                    if (const auto known = released->find(annotation.getObjGen());
                        known != released->end()) {
                        if (known->second) {
                            links->push_back(*known->second);
                        }
                        continue;
                    }
                }
                std::optional<LinkAnnotation> link = link_of_annotation(annotation);
                // Only annotations are let go of: an item naming a page or the page tree (a
                // broken file) stays for the walks that need it.
                if (releasable && annotation.isDictionary() &&
                    annotation.getKey("/Subtype").isName() &&
                    !isNamed(annotation.getKey("/Type"), "/Page") &&
                    !isNamed(annotation.getKey("/Type"), "/Pages")) {
                    const QPDFObjGen id = annotation.getObjGen();
                    // The link is copied into the table before it is moved into the list below,
                    // and recorded before its object is replaced.
                    released->emplace(id, link);
                    annotation.getOwningQPDF()->replaceObject(id, QPDFObjectHandle::newNull());
                }
                if (link) {
                    links->push_back(std::move(*link));
                }
            } catch (const std::exception&) {
                // An unreadable annotation makes no link.
            }
        }
    } catch (const std::exception&) {
        // Keep the links made so far.
    }
    return links;
}

// Needs a usable rectangle. An entry that decides is final even when it yields nothing: an A
// dictionary of a kind other than GoTo or URI makes no link, even if Dest is there too. A PA or A
// that is not a dictionary is passed over.
std::optional<LinkAnnotation> destination_builder::make_link_annotation(
    QPDFObjectHandle annotation) const {
    const std::optional<qm::RectD> rect = linkRect(annotation.getKey("/Rect"));
    if (!rect) {
        return std::nullopt;
    }
    // The first of PA, A and Dest that is present decides.
    QPDFObjectHandle uriAction = annotation.getKey("/PA");
    // The kind of a PA action is not checked; only its URI entry is read.
    if (uriAction.isDictionary()) {
        return make_uri_link(uriAction, *rect);
    }
    QPDFObjectHandle action = annotation.getKey("/A");
    if (action.isDictionary()) {
        QPDFObjectHandle kind = action.getKey("/S");
        if (isNamed(kind, "/GoTo")) {
            QPDFObjectHandle target = action.getKey("/D");
            if (target.isNull()) {
                return std::nullopt;
            }
            return make_goto_link(target, *rect);
        }
        if (isNamed(kind, "/URI")) {
            return make_uri_link(action, *rect);
        }
        return std::nullopt;
    }
    QPDFObjectHandle dest = annotation.getKey("/Dest");
    if (!dest.isNull()) {
        return make_goto_link(dest, *rect);
    }
    return std::nullopt;
}

std::optional<LinkAnnotation> destination_builder::make_uri_link(QPDFObjectHandle action,
                                                                 qm::RectD rect) {
    QPDFObjectHandle uri = action.getKey("/URI");
    if (!uri.isString()) {
        return std::nullopt;
    }
    LinkAnnotation link;
    link.rect = rect;
    const std::string text = uri.getUTF8Value();
    // A text the strict URL check refuses still makes a link, one that leads nowhere.
    if (!text.empty() && QUrl(QString::fromStdString(text), QUrl::StrictMode).isValid()) {
        link.URI = text;
    }
    return link;
}

std::optional<LinkAnnotation> destination_builder::make_goto_link(QPDFObjectHandle destination,
                                                                  qm::RectD rect) const {
    const long long page = page_number_of_destination(destination);
    // Unlike a refused URI, a destination that does not resolve makes no link at all.
    if (page == 0) {
        return std::nullopt;
    }
    LinkAnnotation link;
    link.rect = rect;
    link.page = page;
    return link;
}

}  // namespace pdf
