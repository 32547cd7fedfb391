// The PDF object side of one opened document, on qpdf: page count, pages by 1-based number,
// catalog, Info, version and lock state. A PdfDocument belongs to the thread that opened it;
// only its PageTable may be handed to other threads.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data_provider.h"
#include "platform/page_table.h"

namespace qm {

// A page's indirect object in the file; {0, 0} for a page that has none there.
struct PageObjectId {
    int object = 0;
    int generation = 0;
};

// What a file says of itself once its cross-reference table is read, before its page tree is
// walked.
struct PdfFileFacts {
    // The page tree root's /Count, at most declaredObjectCount; 0 when it has none.
    std::size_t declaredPageCount = 0;
    // The trailer's /Size; 0 when it has none.
    std::size_t declaredObjectCount = 0;
    // Whether reading the cross-reference table met damage (a rebuilt table, say).
    bool damaged = false;
    // Whether the file has a cross-reference stream; such files keep most of their objects in
    // object streams, each read whole when one of its objects is.
    bool crossReferenceStream = false;
};

// What the catalog and the Info dictionary say of how the document is to be shown, as plain
// data that may go to another thread.
struct CatalogFacts {
    // ViewerPreferences › FitWindow, when a boolean.
    std::optional<bool> fitWindow;
    // ViewerPreferences › Direction (else PageDirection) is /R2L.
    bool rightToLeft = false;
    // The catalog's PageLayout name, such as "/OneColumn"; empty when it has none.
    std::string pageLayout;
    // Info › Title in UTF-8, when a string.
    std::optional<std::string> title;
};

// Never throws: what cannot be read stays at its default.
CatalogFacts readCatalogFacts(QPDF& qpdf);

class PdfDocument {
  public:
    enum class OpenError { None, NotPdf, PasswordLocked };
    // The deepest page tree walked by the project's own walks, where qpdf's is not used.
    static constexpr std::size_t kMaxPageTreeDepth = 256;

    struct OpenResult {
        std::unique_ptr<PdfDocument> document;
        OpenError error = OpenError::NotPdf;
    };

    // A document's pages as plain data, which may go to another thread; empty when the
    // document could not be read.
    struct Pages {
        std::shared_ptr<const std::vector<PageObjectId>> ids;
        std::shared_ptr<const PageTable> table;
        // Read with the pages, so that the document given them need not read its catalog.
        std::shared_ptr<const CatalogFacts> catalog;
    };

    // Reads the document's structure from `provider`. An empty password is tried when the
    // document is encrypted. `onFileRead`, when given, is called on this thread between reading
    // the cross-reference table and walking the page tree, which reads most of a file's objects.
    static OpenResult open(std::shared_ptr<const DataProvider> provider,
                           const std::string& password = {},
                           const std::function<void(const PdfFileFacts&)>& onFileRead = {});
    // Opens the document with the pages another document of the same bytes found (its
    // pageObjectIds()), without walking the page tree or reading page geometry: pageTable() is
    // null and a page without an object of its own in the file is the null object.
    static OpenResult openWithPages(std::shared_ptr<const DataProvider> provider,
                                    std::shared_ptr<const std::vector<PageObjectId>> pages);
    // Reads the document's structure without walking its page tree, which for a long document
    // takes most of the opening: the document has no pages until adoptPages().
    static OpenResult openWithoutPages(std::shared_ptr<const DataProvider> provider,
                                       const std::string& password = {});
    // Opens the document on the calling thread and returns its pages; never throws.
    static Pages readPages(std::shared_ptr<const DataProvider> provider);
    // The same, handing the pages to `deliver` (called once) before the document read for them
    // is closed, which for a file of many objects takes a while.
    static void readPages(std::shared_ptr<const DataProvider> provider,
                          const std::function<void(Pages)>& deliver);

    // Made only by open().
    class Key {
        friend class PdfDocument;
        Key() = default;
    };
    PdfDocument(Key, std::shared_ptr<const DataProvider> provider, std::unique_ptr<QPDF> qpdf,
                std::shared_ptr<const std::vector<PageObjectId>> pages, bool walkPages = true);
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    const std::shared_ptr<const DataProvider>& provider() const { return provider_; }
    std::size_t pageCount() const { return pageIds_ ? pageIds_->size() : pages_.size(); }
    // 1-based; the null object outside 1 … pageCount().
    QPDFObjectHandle page(long long number) const;
    QPDFObjectHandle catalog() const;
    QPDFObjectHandle info() const;
    // Those that came with adoptPages(), else read from the catalog on first use.
    const CatalogFacts& catalogFacts() const;
    // Header version, such as "1.7".
    std::string version() const;
    bool isEncrypted() const;
    const std::shared_ptr<const PageTable>& pageTable() const { return pageTable_; }
    // Whether reading the structure met damage qpdf worked around (a rebuilt cross-reference
    // table, say).
    bool isDamaged() const { return damaged_; }
    // How many objects the file says it holds (its trailer's /Size); 0 when it does not say.
    std::size_t declaredObjectCount() const;
    // The pages' objects, for openWithPages() on another thread.
    std::vector<PageObjectId> pageObjectIds() const;
    // Gives a document from openWithoutPages() the pages that readPages() found for the same
    // bytes, and their catalog facts. Walks the page tree itself instead when they are empty or
    // name a page without an object of its own in the file (a page listed twice, say), which only a
    // walk gives.
    void adoptPages(const Pages& pages);

    QPDF& qpdf() { return *qpdf_; }

  private:
    static OpenResult openDocument(std::shared_ptr<const DataProvider> provider,
                                   const std::string& password,
                                   std::shared_ptr<const std::vector<PageObjectId>> pages,
                                   const std::function<void(const PdfFileFacts&)>& onFileRead,
                                   bool walkPages = true);
    void walkPageTree();
    // readPages(), leaving the document it read in `read`.
    static Pages readPagesKeeping(const std::shared_ptr<const DataProvider>& provider,
                                  std::unique_ptr<PdfDocument>& read);

    std::shared_ptr<const DataProvider> provider_;
    std::unique_ptr<QPDF> qpdf_;
    bool damaged_ = false;
    std::vector<QPDFObjectHandle> pages_;
    // Set instead of pages_ when opened with given pages.
    std::shared_ptr<const std::vector<PageObjectId>> pageIds_;
    std::shared_ptr<const PageTable> pageTable_;
    mutable std::shared_ptr<const CatalogFacts> catalogFacts_;
};

// Reads a page's inherited attribute (walks /Parent with a visited set and a depth cap).
QPDFObjectHandle inheritedPageAttribute(const QPDFObjectHandle& page, const std::string& key);
// The first four items of an array when they are finite numbers; nothing otherwise.
std::optional<std::array<double, 4>> fourFiniteNumbers(QPDFObjectHandle array);
// A rectangle array (at least four finite numbers), standardised; nothing otherwise.
std::optional<RectD> rectFromArray(QPDFObjectHandle array);
// A page's boxes and rotation, with the defaults of the PDF format for missing or broken values.
PageGeometry readPageGeometry(const QPDFObjectHandle& page);

}  // namespace qm
