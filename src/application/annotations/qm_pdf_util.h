// Named destinations and page numbers for the annotation model: the name → page dictionaries of a
// catalog's name tree, page keys of names and page trees, and the number of a page dictionary.
// Every walk keeps a visited set and a depth cap; a cycle or a very deep chain ends with what was
// found so far. Nothing throws.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>

class QMPDFUtil {
  public:
    // Destination name → 1-based page number.
    using DestinationDictionary = std::unordered_map<std::string, std::int64_t>;
    // Text that names one page object for the life of its document ("12 0 R").
    using PageKey = std::string;
    using NamePageKeys = std::unordered_map<std::string, PageKey>;
    using PageKeyNumbers = std::unordered_map<PageKey, std::int64_t>;

    // Names beyond this many from one document are left out (a name already present may still
    // be replaced).
    static constexpr std::size_t kMaxDestinations = std::size_t{1} << 16;
    // Levels of a name tree or page tree below this depth are not walked.
    static constexpr int kMaxDepth = 100;

    QMPDFUtil() = delete;

    // From the catalog's "Names" "Dests": its own "Names" array, else the "Names" arrays of its
    // "Kids" (one level). Later entries replace earlier ones. None without "Names" "Dests".
    static std::optional<DestinationDictionary> createDestinationDictionary(
        QPDFObjectHandle catalog);
    // Pairs (string key, destination array or dictionary with a "D" array whose element 0 is a
    // page dictionary) → key text → page number; other pairs are skipped.
    static DestinationDictionary createDestinationDictionaryFromNamesArray(QPDFObjectHandle names);
    // Adds the page keys of every leaf below `kids` (recursing through "Kids").
    static void listNames(NamePageKeys& target, QPDFObjectHandle kids);
    static NamePageKeys listUpPageObject(QPDFObjectHandle names);
    // Element `index` as a string, its bytes decoded as US-ASCII.
    static std::optional<std::string> destinationKey(QPDFObjectHandle array, int index);
    static std::optional<PageKey> destinationPageObject(QPDFObjectHandle array, int index);
    static std::optional<PageKey> pageObjectWhenTypeIsArray(QPDFObjectHandle object);
    static std::optional<PageKey> pageObjectWhenTypeIsDictionary(QPDFObjectHandle object);
    // Numbers the pages below `kids` after `count`, "Pages" nodes by their "Kids" and every kid
    // whose type begins with "Page" as one page; returns the count after them.
    static std::int64_t listPages(std::int64_t count, PageKeyNumbers& target,
                                  QPDFObjectHandle kids);
    // 1-based number of a page dictionary from its "Parent" chain; 1 without "Parent".
    static std::int64_t getPageNumberFromCGPDFDictionary(const QPDFObjectHandle& page);
    // Write an indented outline of the objects' types and values (the "Kids" of dictionaries
    // left out; an indirect object met again written by reference only).
    static void debugArrayPrintOut(QPDFObjectHandle array, std::ostream& out);
    static void debugObjectTypePrintOut(const QPDFObjectHandle& object, std::ostream& out);

    // The page key of an indirect page dictionary; none for anything else.
    static std::optional<PageKey> pageKey(QPDFObjectHandle page);
};
