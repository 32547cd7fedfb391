/*
 * Builds maps from a PDF's name tree and page tree, and writes an indented outline of objects for
 * debugging. Two routes lead from a destination name to its page: createDestinationDictionary asks
 * a PageNumberResolver for the number, while listNames and listUpPageObject give page keys to look
 * up in the map that listPages fills. The second route works because both sides build their keys
 * with pageKey. Public members check types, start a fresh visited set where they recurse, and
 * catch exceptions, so bad input yields an empty or partial result.
 */
#include "application/annotations/qm_pdf_util.h"

#include <exception>
#include <string_view>

#include "application/annotations/page_number_resolver.h"
#include "application/annotations/pdf_text_decoding.h"
#include "application/outline/pdf_structure_reading.h"

namespace {

using DestinationDictionary = QMPDFUtil::DestinationDictionary;

// Both limits have to change together; the build stops if only one of them is edited.
static_assert(QMPDFUtil::kMaxDepth == annotations::PageNumberResolver::kMaxDepth);

// Adds the pairs of a name-tree "Names" array; a name already present is replaced, a new one is
// added only while the dictionary is below its bound.
void addNamesArray(DestinationDictionary& target, QPDFObjectHandle names,
                   annotations::PageNumberResolver& resolver) {
    // Integer division drops a trailing key that has no value: five elements give two pairs.
    const int pairs = names.getArrayNItems() / 2;
    for (int i = 0; i < pairs; ++i) {
        try {
            QPDFObjectHandle key = names.getArrayItem(2 * i);
            if (!key.isString()) {
                continue;
            }
            QPDFObjectHandle page = pdf::destinationPage(names.getArrayItem(2 * i + 1));
            if (!page.isDictionary()) {
                continue;
            }
            // Keys pass through utf8TextUpToZero here but through asciiText in destinationKey, so
            // a name with bytes outside ASCII need not be spelled alike in the two kinds of map.
            std::optional<std::string> text = annotations::utf8TextUpToZero(key.getStringValue());
            if (!text) {
                continue;
            }
            // Looking the name up before testing the bound lets a full map still take
            // replacements: at 65536 names a known name gets its new page, while a new name is
            // dropped.
            const auto existing = target.find(*text);
            if (existing != target.end()) {
                existing->second = resolver.pageNumber(page);
            } else if (target.size() < QMPDFUtil::kMaxDestinations) {
                target.emplace(std::move(*text), resolver.pageNumber(page));
            }
        } catch (const std::exception&) {
            // An unreadable pair is skipped.
        }
    }
}

// Walks the tree depth first. A kid with a "Kids" array counts as an inner node, and a "Names"
// array beside it is ignored. Only inner nodes are entered in `visited`, which is enough to break
// cycles; a leaf reached twice is read twice but adds no further names. The starting array is
// depth 0, so recursion stops once depth + 1 reaches 100.
void listNamesIn(QMPDFUtil::NamePageKeys& target, QPDFObjectHandle kids,
                 pdf::visited_objects& visited, int depth) {
    const int count = kids.getArrayNItems();
    for (int i = 0; i < count; ++i) {
        try {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            if (!kid.isDictionary()) {
                continue;
            }
            QPDFObjectHandle grandKids = kid.getKey("/Kids");
            if (grandKids.isArray()) {
                if (depth + 1 < QMPDFUtil::kMaxDepth && pdf::firstVisit(kid, visited)) {
                    listNamesIn(target, grandKids, visited, depth + 1);
                }
                continue;
            }
            QPDFObjectHandle names = kid.getKey("/Names");
            if (names.isArray()) {
                for (auto& [name, key] : QMPDFUtil::listUpPageObject(names)) {
                    target.insert_or_assign(name, std::move(key));
                }
            }
        } catch (const std::exception&) {
            // An unreadable kid adds nothing.
        }
    }
}

// The running count goes in by value and comes back as the result, so numbering continues across
// subtrees. With count 4 and kids of a page, a "Pages" node holding two pages, and a page, the
// numbers given are 5, 6, 7 and 8, and 8 is returned. If reading a subtree throws, the count stays
// as it was before that kid.
std::int64_t listPagesIn(std::int64_t count, QMPDFUtil::PageKeyNumbers& target,
                         QPDFObjectHandle kids, pdf::visited_objects& visited, int depth) {
    const int n = kids.getArrayNItems();
    for (int i = 0; i < n; ++i) {
        try {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            if (!kid.isDictionary()) {
                continue;
            }
            QPDFObjectHandle type = kid.getKey("/Type");
            if (!type.isName()) {
                continue;
            }
            // The name comes with its leading slash. "/Pages" has to be tested first, because it
            // also passes the prefix test for "/Page" and would otherwise be numbered as a single
            // page.
            const std::string name = type.getName();
            if (name == "/Pages") {
                QPDFObjectHandle grandKids = kid.getKey("/Kids");
                // A node met before (a cycle or a shared subtree) is not walked again.
                if (grandKids.isArray() && depth + 1 < QMPDFUtil::kMaxDepth &&
                    pdf::firstVisit(kid, visited)) {
                    count = listPagesIn(count, target, grandKids, visited, depth + 1);
                }
            } else if (name.rfind("/Page", 0) == 0) {
                // Counted before the key is known: a page that is a direct object gets no entry
                // but still uses up a number, so the pages after it keep their positions.
                ++count;
                if (std::optional<QMPDFUtil::PageKey> key = QMPDFUtil::pageKey(kid)) {
                    // A page listed twice ends up with the later of its numbers.
                    target.insert_or_assign(std::move(*key), count);
                }
            }
        } catch (const std::exception&) {
            // An unreadable kid adds nothing.
        }
    }
    return count;
}

// The resolver of the document being built on this thread, else `own`.
annotations::PageNumberResolver& sharedOr(annotations::PageNumberResolver& own) {
    // The returned reference may be to `own`, so the caller has to keep that object alive while
    // using the result.
    annotations::PageNumberResolver* shared = annotations::PageNumberScope::current();
    return shared != nullptr ? *shared : own;
}

// In bytes. A longer scalar is cut to this length and followed by three dots, making 83.
constexpr std::size_t kMaxShownValue = 80;

// `depth` sets both the indentation and the cut-off. Array elements go one level deeper and
// dictionary values two, because the key has its own line between; dictionaries nested directly in
// each other therefore reach the limit of 100 after 50 steps.
void writeObject(std::ostream& out, QPDFObjectHandle object, int depth,
                 pdf::visited_objects& visited) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (object.isIndirect()) {
        out << object.getObjGen().unparse(' ') << " R ";
        if (!pdf::firstVisit(object, visited)) {
            out << "(again)\n";
            return;
        }
    }
    // Tested after the visit is recorded, so an indirect object cut off here shows as "(again)" if
    // it turns up later at a shallower place.
    if (depth >= QMPDFUtil::kMaxDepth) {
        out << "(too deep)\n";
        return;
    }
    if (object.isArray()) {
        const int count = object.getArrayNItems();
        out << "array [" << count << "]\n";
        for (int i = 0; i < count; ++i) {
            writeObject(out, object.getArrayItem(i), depth + 1, visited);
        }
        return;
    }
    const bool stream = object.isStream();
    if (stream || object.isDictionary()) {
        // For a stream only its dictionary is written; the data is not read.
        QPDFObjectHandle dictionary = stream ? object.getDict() : object;
        out << (stream ? "stream" : "dictionary") << "\n";
        for (const auto& [key, value] : dictionary.ditems()) {
            // Leaving "Kids" out keeps the outline of one node from spreading over its whole
            // subtree. Other references, "Parent" included, are followed.
            if (key == "/Kids") {
                continue;
            }
            out << std::string(static_cast<std::size_t>(depth + 1) * 2, ' ') << key << ":\n";
            writeObject(out, value, depth + 2, visited);
        }
        return;
    }
    std::string text = object.unparse();
    if (text.size() > kMaxShownValue) {
        text.resize(kMaxShownValue);
        text += "...";
    }
    out << object.getTypeName() << " " << text << "\n";
}

}  // namespace

std::optional<QMPDFUtil::DestinationDictionary> QMPDFUtil::createDestinationDictionary(
    QPDFObjectHandle catalog) {
    std::optional<DestinationDictionary> result;
    try {
        if (!catalog.isDictionary()) {
            return result;
        }
        QPDFObjectHandle names = catalog.getKey("/Names");
        if (!names.isDictionary()) {
            return result;
        }
        QPDFObjectHandle dests = names.getKey("/Dests");
        if (!dests.isDictionary()) {
            return result;
        }
        // From here on the result holds a map, even if it stays empty. Callers can thus tell a
        // catalog without "Names" "Dests" (no value) from one whose destinations gave nothing
        // usable.
        result.emplace();
        annotations::PageNumberResolver own;
        annotations::PageNumberResolver& resolver = sharedOr(own);
        QPDFObjectHandle entries = dests.getKey("/Names");
        if (entries.isArray()) {
            addNamesArray(*result, entries, resolver);
            return result;
        }
        QPDFObjectHandle kids = dests.getKey("/Kids");
        if (!kids.isArray()) {
            return result;
        }
        // One set serves the whole loop, so a kid listed twice is read once. The catch lies
        // outside the loop: a kid that throws ends the walk, whereas a bad pair is skipped inside
        // addNamesArray.
        pdf::visited_objects visited;
        const int count = kids.getArrayNItems();
        for (int i = 0; i < count; ++i) {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            // Only the kids' own "Names" arrays: kids with kids of their own add nothing.
            if (kid.isDictionary() && pdf::firstVisit(kid, visited)) {
                QPDFObjectHandle kidNames = kid.getKey("/Names");
                if (kidNames.isArray()) {
                    addNamesArray(*result, kidNames, resolver);
                }
            }
        }
    } catch (const std::exception&) {
        // What was read so far stands.
    }
    return result;
}

// Anything but an array gives an empty map; there is no separate result for absent input as in
// createDestinationDictionary.
QMPDFUtil::DestinationDictionary QMPDFUtil::createDestinationDictionaryFromNamesArray(
    QPDFObjectHandle names) {
    DestinationDictionary result;
    try {
        if (names.isArray()) {
            annotations::PageNumberResolver own;
            addNamesArray(result, names, sharedOr(own));
        }
    } catch (const std::exception&) {
    }
    return result;
}

// Merges into `target`, so several calls can gather into one map, and a name met again takes the
// later key. kMaxDestinations is not applied here.
void QMPDFUtil::listNames(NamePageKeys& target, QPDFObjectHandle kids) {
    try {
        if (kids.isArray()) {
            pdf::visited_objects visited;
            listNamesIn(target, kids, visited, 0);
        }
    } catch (const std::exception&) {
    }
}

QMPDFUtil::NamePageKeys QMPDFUtil::listUpPageObject(QPDFObjectHandle names) {
    NamePageKeys result;
    try {
        const int count = names.isArray() ? names.getArrayNItems() : 0;
        // With an odd number of elements the last key asks for a value past the end.
        // destinationPageObject answers none for that index, so the key is dropped: for five
        // elements, i = 4 asks for element 5.
        for (int i = 0; i < count; i += 2) {
            std::optional<std::string> key = destinationKey(names, i);
            std::optional<PageKey> value = destinationPageObject(names, i + 1);
            if (key && value) {
                result.insert_or_assign(std::move(*key), std::move(*value));
            }
        }
    } catch (const std::exception&) {
    }
    return result;
}

std::optional<std::string> QMPDFUtil::destinationKey(QPDFObjectHandle array, int index) {
    try {
        if (!array.isArray() || index < 0 || index >= array.getArrayNItems()) {
            return std::nullopt;
        }
        QPDFObjectHandle item = array.getArrayItem(index);
        if (!item.isString()) {
            return std::nullopt;
        }
        return annotations::asciiText(item.getStringValue());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Accepts both forms of a destination value: a bare array, or a dictionary that wraps the array in
// "D". Indirect references need no step of their own, since the type tests see the object referred
// to.
std::optional<QMPDFUtil::PageKey> QMPDFUtil::destinationPageObject(QPDFObjectHandle array,
                                                                   int index) {
    try {
        if (!array.isArray() || index < 0 || index >= array.getArrayNItems()) {
            return std::nullopt;
        }
        QPDFObjectHandle item = array.getArrayItem(index);
        if (item.isDictionary()) {
            return pageObjectWhenTypeIsDictionary(item);
        }
        if (item.isArray()) {
            return pageObjectWhenTypeIsArray(item);
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Element 0 must be a dictionary, so a destination that gives its page as an integer yields none.
// The dictionary's "Type" is not checked.
std::optional<QMPDFUtil::PageKey> QMPDFUtil::pageObjectWhenTypeIsArray(QPDFObjectHandle object) {
    try {
        if (object.isArray() && object.getArrayNItems() >= 1) {
            QPDFObjectHandle page = object.getArrayItem(0);
            if (page.isDictionary()) {
                return pageKey(page);
            }
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Unwraps a single level: a "D" that is a name or a string is not looked up and yields none.
std::optional<QMPDFUtil::PageKey> QMPDFUtil::pageObjectWhenTypeIsDictionary(
    QPDFObjectHandle object) {
    try {
        if (object.isDictionary()) {
            QPDFObjectHandle destination = object.getKey("/D");
            if (destination.isArray()) {
                return pageObjectWhenTypeIsArray(destination);
            }
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Start with 0 to give the first page number 1. The count comes back unchanged when `kids` is not
// an array.
std::int64_t QMPDFUtil::listPages(std::int64_t count, PageKeyNumbers& target,
                                  QPDFObjectHandle kids) {
    try {
        if (kids.isArray()) {
            pdf::visited_objects visited;
            return listPagesIn(count, target, kids, visited, 0);
        }
    } catch (const std::exception&) {
    }
    return count;
}

// Without a resolver shared on this thread, each call builds one and discards it; inside a
// PageNumberScope the calls use the same one.
std::int64_t QMPDFUtil::getPageNumberFromCGPDFDictionary(const QPDFObjectHandle& page) {
    annotations::PageNumberResolver own;
    return sharedOr(own).pageNumber(page);
}

void QMPDFUtil::debugArrayPrintOut(QPDFObjectHandle array, std::ostream& out) {
    if (array.isArray()) {
        debugObjectTypePrintOut(array, out);
    }
}

void QMPDFUtil::debugObjectTypePrintOut(const QPDFObjectHandle& object, std::ostream& out) {
    try {
        pdf::visited_objects visited;
        writeObject(out, object, 0, visited);
    } catch (const std::exception&) {
        // Lines written before the failure remain, and this text may follow on an unfinished one.
        out << "(unreadable)\n";
    }
}

// Object 12 of generation 0 gives "12 0 R". Direct objects are turned away because they have no
// object number of their own, so different pages would share one key.
std::optional<QMPDFUtil::PageKey> QMPDFUtil::pageKey(QPDFObjectHandle page) {
    if (!page.isDictionary() || !page.isIndirect()) {
        return std::nullopt;
    }
    return page.getObjGen().unparse(' ') + " R";
}
