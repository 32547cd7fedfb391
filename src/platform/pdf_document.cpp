/*
 * Opens a PDF through qpdf and serves its pages in one of two forms: handles found by walking the
 * page tree, or ids taken from another document over the same bytes and resolved on demand. The
 * ways of opening all end in openDocument, which turns exceptions into an error code. readPages
 * opens a document without pages, tries the parallel walk, falls back to the serial one and
 * returns plain data, which adoptPages can install in a second document. The free functions at the
 * end read single values and put defaults in place of missing or malformed ones.
 */
#include "platform/pdf_document.h"

#include <qpdf/QPDFExc.hh>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "platform/page_tree_walk.h"
#include "platform/provider_input_source.h"

namespace qm {

namespace {

// The page itself counts as the first node, so a value held only by the 65th node of a /Parent
// chain is not found.
constexpr int kMaxParentDepth = 64;
// A long page tree is walked by up to this many threads, one for so many pages.
constexpr std::size_t kMaxPageWalkThreads = 4;
constexpr std::size_t kPagesPerPageWalkThread = 64;
// US Letter in points, 8.5 by 11 inches; stands in for a missing, malformed or empty media box.
const RectD kLetter{0, 0, 612, 792};

bool isPasswordError(const QPDFExc& e) {
    return e.getErrorCode() == qpdf_e_password;
}

// The pages reachable from the catalog's page tree in order, each node visited once, for trees
// qpdf refuses (a /Kids entry leading back to an ancestor, say).
std::vector<QPDFObjectHandle> reachablePages(QPDF& qpdf) {
    std::vector<QPDFObjectHandle> pages;
    std::set<QPDFObjGen> visited;
    struct Node {
        QPDFObjectHandle kids;
        int next = 0;
    };
    std::vector<Node> stack;
    const auto visit = [&](QPDFObjectHandle node) {
        if (!node.isDictionary()) {
            return;
        }
        // Only indirect nodes have an identity to remember. A second meeting is dropped quietly,
        // which ends cycles and keeps a page listed twice from appearing twice.
        if (node.isIndirect() && !visited.insert(node.getObjGen()).second) {
            return;
        }
        QPDFObjectHandle kids = node.getKey("/Kids");
        // A /Kids array makes a node an inner one even when its /Type is missing or wrong, unless
        // it is typed /Page.
        if (kids.isArray() && !node.getKey("/Type").isNameAndEquals("/Page")) {
            // A node below the depth limit is left out with its whole subtree, while the pages
            // found elsewhere are kept.
            if (stack.size() < PdfDocument::kMaxPageTreeDepth) {
                stack.push_back({kids, 0});
            }
        } else {
            pages.push_back(node);
        }
    };
    visit(qpdf.getRoot().getKey("/Pages"));
    while (!stack.empty()) {
        Node& top = stack.back();
        if (top.next >= top.kids.getArrayNItems()) {
            stack.pop_back();
            continue;
        }
        // The kid is taken out and next advanced before visit(), which may push to the stack and
        // leave top dangling.
        const QPDFObjectHandle kid = top.kids.getArrayItem(top.next++);
        visit(kid);
    }
    return pages;
}

// The trailer's /Size; 0 when it has none.
std::size_t declaredObjects(QPDF& qpdf) {
    try {
        QPDFObjectHandle size = qpdf.getTrailer().getKey("/Size");
        if (size.isInteger() && size.getIntValue() > 0) {
            // The figure is only the file's claim, so it is capped at 2^40 before it is used as a
            // size.
            return static_cast<std::size_t>(std::min<long long>(size.getIntValue(), 1LL << 40));
        }
    } catch (const std::exception&) {
    }
    return 0;
}

// The page tree root's /Count, at most `objects`: every page is an object of its own.
std::size_t declaredPages(QPDF& qpdf, std::size_t objects) {
    try {
        QPDFObjectHandle count = qpdf.getRoot().getKey("/Pages").getKey("/Count");
        if (count.isInteger() && count.getIntValue() > 0) {
            // A /Count of 5000 in a file declaring 300 objects gives 300; with no declared objects
            // the result is 0.
            return static_cast<std::size_t>(
                std::min<long long>(count.getIntValue(), static_cast<long long>(objects)));
        }
    } catch (const std::exception&) {
    }
    return 0;
}

PdfFileFacts readFileFacts(QPDF& qpdf) {
    PdfFileFacts facts;
    facts.declaredObjectCount = declaredObjects(qpdf);
    facts.declaredPageCount = declaredPages(qpdf, facts.declaredObjectCount);
    try {
        QPDFObjectHandle trailer = qpdf.getTrailer();
        // The first test matches a trailer that is itself a cross-reference stream's dictionary,
        // the second a hybrid file whose classic trailer points to such a stream.
        facts.crossReferenceStream =
            trailer.getKey("/Type").isNameAndEquals("/XRef") || trailer.hasKey("/XRefStm");
    } catch (const std::exception&) {
    }
    // Read last, so that warnings raised by the lookups above count too.
    facts.damaged = qpdf.anyWarnings();
    return facts;
}

}  // namespace

PdfDocument::PdfDocument(Key /*key*/, std::shared_ptr<const DataProvider> provider,
                         std::unique_ptr<QPDF> qpdf,
                         std::shared_ptr<const std::vector<PageObjectId>> pages, bool walkPages)
    : provider_(std::move(provider)), qpdf_(std::move(qpdf)), pageIds_(std::move(pages)) {
    // Either way pages_ and pageTable_ stay empty here, and the damage flag covers only what has
    // been read so far.
    if (pageIds_ || !walkPages) {
        damaged_ = qpdf_->anyWarnings();
        return;
    }
    walkPageTree();
}

void PdfDocument::walkPageTree() {
    // pageCount() and page() prefer the ids whenever they are set, so they must go before pages_
    // becomes the source.
    pageIds_.reset();
    try {
        pages_ = qpdf_->getAllPages();
    } catch (const std::exception&) {
        // qpdf throws on trees it cannot follow. The lenient walk then takes what it can reach,
        // and if that throws as well the document stays open with no pages.
        try {
            pages_ = reachablePages(*qpdf_);
        } catch (const std::exception&) {
            pages_.clear();
        }
    }
    // Entry i describes pages_[i]. Readers pair the two by position, so every page gets an entry,
    // even one with defaults only.
    std::vector<PageGeometry> geometry;
    geometry.reserve(pages_.size());
    for (const QPDFObjectHandle& p : pages_) {
        geometry.push_back(readPageGeometry(p));
    }
    pageTable_ = std::make_shared<const PageTable>(std::move(geometry));
    // Taken again because walking the tree reads more objects and may have raised new warnings.
    damaged_ = qpdf_->anyWarnings();
}

void PdfDocument::adoptPages(const Pages& pages) {
    // The catalog facts are kept even when the pages that came with them are turned down below.
    if (pages.catalog) {
        catalogFacts_ = pages.catalog;
    }
    // Ids and table must have equal lengths because they are matched by index. A single id without
    // an object number rejects the whole set, since page() could only return null for it.
    const bool usable = pages.ids && pages.table && pages.table->count() == pages.ids->size() &&
                        std::none_of(pages.ids->begin(), pages.ids->end(),
                                     [](const PageObjectId& id) { return id.object <= 0; });
    if (!usable) {
        walkPageTree();
        return;
    }
    pages_.clear();
    pageIds_ = pages.ids;
    pageTable_ = pages.table;
}

PdfDocument::Pages PdfDocument::readPages(std::shared_ptr<const DataProvider> provider) {
    std::unique_ptr<PdfDocument> read;
    return readPagesKeeping(provider, read);
}

void PdfDocument::readPages(std::shared_ptr<const DataProvider> provider,
                            const std::function<void(Pages)>& deliver) {
    // Closed after the delivery.
    std::unique_ptr<PdfDocument> read;
    // A file that could not be read is delivered too, as an empty Pages.
    deliver(readPagesKeeping(provider, read));
}

PdfDocument::Pages PdfDocument::readPagesKeeping(
    const std::shared_ptr<const DataProvider>& provider, std::unique_ptr<PdfDocument>& read) {
    try {
        OpenResult opened = openWithoutPages(provider);
        if (!opened.document) {
            return {};
        }
        // Ownership goes to the caller's variable, so the caller decides when the document is
        // closed, and it stays open even if a later step throws.
        read = std::move(opened.document);
        PdfDocument& document = *read;
        // Its objects are read for the pages anyway: the root is where the walk starts.
        const auto catalog =
            std::make_shared<const CatalogFacts>(readCatalogFacts(*document.qpdf_));
        // The smallest of three limits. On 8 cores, 200 declared pages give 200 / 64 = 3 threads,
        // while 100 pages give 1 and 50 give 0, both of which mean the serial walk.
        // hardware_concurrency() may return 0 when it cannot tell, hence the max. A wrong /Count
        // changes only the number of threads, not the pages found.
        const unsigned threads = std::min<std::size_t>(
            {kMaxPageWalkThreads, std::max(1u, std::thread::hardware_concurrency()),
             declaredPages(*document.qpdf_, declaredObjects(*document.qpdf_)) /
                 kPagesPerPageWalkThread});
        if (threads > 1 && !document.isDamaged()) {
            if (auto pages = walkPagesInParallel(*document.qpdf_, provider, threads)) {
                pages->catalog = catalog;
                return *std::move(pages);
            }
        }
        // Reached for short or damaged files and whenever the parallel walk gave up; it starts
        // over from the root in the same document.
        document.walkPageTree();
        return {std::make_shared<const std::vector<PageObjectId>>(document.pageObjectIds()),
                document.pageTable(), catalog};
    } catch (...) {
        return {};
    }
}

std::size_t PdfDocument::declaredObjectCount() const {
    return declaredObjects(*qpdf_);
}

std::vector<PageObjectId> PdfDocument::pageObjectIds() const {
    if (pageIds_) {
        return *pageIds_;
    }
    std::vector<PageObjectId> ids;
    ids.reserve(pages_.size());
    // A page qpdf made (the copy of a page listed twice, say) has no object in the file.
    const std::map<QPDFObjGen, QPDFXRefEntry> xref = qpdf_->getXRefTable();
    for (const QPDFObjectHandle& page : pages_) {
        // Stays {0, 0} for a page without an object in the file. It is listed all the same, so
        // that positions still match page numbers.
        PageObjectId id;
        if (page.isIndirect() && xref.contains(page.getObjGen())) {
            id = {page.getObjectID(), page.getGeneration()};
        }
        ids.push_back(id);
    }
    return ids;
}

PdfDocument::OpenResult PdfDocument::open(
    std::shared_ptr<const DataProvider> provider, const std::string& password,
    const std::function<void(const PdfFileFacts&)>& onFileRead) {
    return openDocument(std::move(provider), password, nullptr, onFileRead);
}

PdfDocument::OpenResult PdfDocument::openWithPages(
    std::shared_ptr<const DataProvider> provider,
    std::shared_ptr<const std::vector<PageObjectId>> pages) {
    // Null ids passed on would make the constructor walk the page tree, so they are refused here,
    // with the default error NotPdf.
    if (!pages) {
        return {};
    }
    return openDocument(std::move(provider), {}, std::move(pages), {});
}

PdfDocument::OpenResult PdfDocument::openWithoutPages(std::shared_ptr<const DataProvider> provider,
                                                      const std::string& password) {
    return openDocument(std::move(provider), password, nullptr, {}, false);
}

PdfDocument::OpenResult PdfDocument::openDocument(
    std::shared_ptr<const DataProvider> provider, const std::string& password,
    std::shared_ptr<const std::vector<PageObjectId>> pages,
    const std::function<void(const PdfFileFacts&)>& onFileRead, bool walkPages) {
    // Starts with no document and the error NotPdf, which is what a null provider returns.
    OpenResult result;
    if (!provider) {
        return result;
    }
    try {
        auto qpdf = std::make_unique<QPDF>();
        // Stops qpdf from printing warnings; they are still recorded, and anyWarnings() relies on
        // that.
        qpdf->setSuppressWarnings(true);
        qpdf->processInputSource(std::make_shared<ProviderInputSource>(provider, "document"),
                                 password.c_str());
        if (onFileRead) {
            // Runs inside the try block, so a std::exception from the callback ends the opening
            // with NotPdf.
            onFileRead(readFileFacts(*qpdf));
        }
        // The constructor may walk the whole page tree, so the error is cleared only once it has
        // returned.
        result.document = std::make_unique<PdfDocument>(Key(), std::move(provider), std::move(qpdf),
                                                        std::move(pages), walkPages);
        result.error = OpenError::None;
    } catch (const QPDFExc& e) {
        // QPDFExc derives from std::exception, so this handler has to come first for a wrong
        // password to be told apart.
        result.error = isPasswordError(e) ? OpenError::PasswordLocked : OpenError::NotPdf;
    } catch (const std::exception&) {
        result.error = OpenError::NotPdf;
    }
    return result;
}

QPDFObjectHandle PdfDocument::page(long long number) const {
    // Zero and negative numbers are refused before the cast and the subtraction below, where 0
    // would wrap to a huge index.
    if (number < 1 || static_cast<unsigned long long>(number) > pageCount()) {
        return QPDFObjectHandle::newNull();
    }
    // With given ids each call looks the object up in this document's own QPDF, as handles belong
    // to the QPDF they came from.
    if (pageIds_) {
        const PageObjectId& id = (*pageIds_)[static_cast<std::size_t>(number - 1)];
        if (id.object <= 0) {
            return QPDFObjectHandle::newNull();
        }
        try {
            return qpdf_->getObject(id.object, id.generation);
        } catch (const std::exception&) {
            return QPDFObjectHandle::newNull();
        }
    }
    return pages_[static_cast<std::size_t>(number - 1)];
}

QPDFObjectHandle PdfDocument::catalog() const {
    try {
        return qpdf_->getRoot();
    } catch (const std::exception&) {
        return QPDFObjectHandle::newNull();
    }
}

QPDFObjectHandle PdfDocument::info() const {
    try {
        QPDFObjectHandle trailer = qpdf_->getTrailer();
        if (trailer.isDictionary()) {
            QPDFObjectHandle info = trailer.getKey("/Info");
            if (info.isDictionary()) {
                return info;
            }
        }
    } catch (const std::exception&) {
    }
    return QPDFObjectHandle::newNull();
}

const CatalogFacts& PdfDocument::catalogFacts() const {
    if (!catalogFacts_) {
        // Kept in a mutable member so that the catalog is read once. The returned reference must
        // not be used after adoptPages() has replaced the facts.
        catalogFacts_ = std::make_shared<const CatalogFacts>(readCatalogFacts(*qpdf_));
    }
    return *catalogFacts_;
}

std::string PdfDocument::version() const {
    return qpdf_->getPDFVersion();
}

bool PdfDocument::isEncrypted() const {
    return qpdf_->isEncrypted();
}

CatalogFacts readCatalogFacts(QPDF& qpdf) {
    CatalogFacts facts;
    try {
        QPDFObjectHandle catalog = qpdf.getRoot();
        if (catalog.isDictionary()) {
            QPDFObjectHandle preferences = catalog.getKey("/ViewerPreferences");
            if (preferences.isDictionary()) {
                QPDFObjectHandle direction = preferences.getKey("/Direction");
                // The fallback applies only when /Direction is not a name: a /Direction of /L2R
                // wins over a /PageDirection of /R2L.
                if (!direction.isName()) {
                    direction = preferences.getKey("/PageDirection");
                }
                facts.rightToLeft = direction.isName() && direction.getName() == "/R2L";
                QPDFObjectHandle fit = preferences.getKey("/FitWindow");
                // Anything but a boolean leaves the value unset, which callers can tell from an
                // explicit false.
                if (fit.isBool()) {
                    facts.fitWindow = fit.getBoolValue();
                }
            }
            QPDFObjectHandle layout = catalog.getKey("/PageLayout");
            if (layout.isName()) {
                facts.pageLayout = layout.getName();
            }
        }
    } catch (const std::exception&) {
        // A broken catalog leaves the defaults.
        facts = {};
    }
    // A separate try block, so that a broken catalog does not cost the title, nor a broken Info
    // dictionary the facts already read.
    try {
        QPDFObjectHandle trailer = qpdf.getTrailer();
        QPDFObjectHandle info =
            trailer.isDictionary() ? trailer.getKey("/Info") : QPDFObjectHandle::newNull();
        if (info.isDictionary()) {
            QPDFObjectHandle title = info.getKey("/Title");
            if (title.isString()) {
                facts.title = title.getUTF8Value();
            }
        }
    } catch (const std::exception&) {
        facts.title.reset();
    }
    return facts;
}

// Starts at the page itself and climbs, so the nearest value wins. A key that is absent or null
// sends the search on to the parent; a value of the wrong type ends it and is returned.
QPDFObjectHandle inheritedPageAttribute(const QPDFObjectHandle& page, const std::string& key) {
    std::set<QPDFObjGen> visited;
    QPDFObjectHandle node = page;
    for (int depth = 0; depth < kMaxParentDepth && node.isDictionary(); ++depth) {
        // A /Parent chain that loops back ends here with null. Direct nodes cannot be remembered
        // and are bounded by the depth cap alone.
        if (node.isIndirect() && !visited.insert(node.getObjGen()).second) {
            break;
        }
        QPDFObjectHandle value = node.getKey(key);
        if (!value.isNull()) {
            return value;
        }
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

std::optional<std::array<double, 4>> fourFiniteNumbers(QPDFObjectHandle array) {
    // Items after the fourth are ignored; fewer than four make the array unusable.
    if (!array.isArray() || array.getArrayNItems() < 4) {
        return std::nullopt;
    }
    std::array<double, 4> v{};
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = array.getArrayItem(i);
        if (!item.isNumber()) {
            return std::nullopt;
        }
        v[static_cast<std::size_t>(i)] = item.getNumericValue();
        if (!std::isfinite(v[static_cast<std::size_t>(i)])) {
            return std::nullopt;
        }
    }
    return v;
}

std::optional<RectD> rectFromArray(QPDFObjectHandle array) {
    const auto v = fourFiniteNumbers(array);
    if (!v) {
        return std::nullopt;
    }
    // Two opposite corners become an origin and a size: [612 792 0 0] gives origin (612, 792) and
    // size -612 by -792 before it is standardised.
    const RectD r{(*v)[0], (*v)[1], (*v)[2] - (*v)[0], (*v)[3] - (*v)[1]};
    // The difference of two finite numbers can still overflow, as with 1e308 and -1e308.
    if (!std::isfinite(r.size.width) || !std::isfinite(r.size.height)) {
        return std::nullopt;
    }
    return r.standardized();
}

PageGeometry readPageGeometry(const QPDFObjectHandle& page) {
    PageGeometry g;
    try {
        g.mediaBox = rectFromArray(inheritedPageAttribute(page, "/MediaBox")).value_or(kLetter);
        if (g.mediaBox.isEmpty()) {
            g.mediaBox = kLetter;
        }
        // The boxes build on each other, so the order matters: the media box must be final before
        // the crop box is clipped to it, and the trim box then starts from the crop box.
        g.cropBox = g.mediaBox;
        if (auto crop = rectFromArray(inheritedPageAttribute(page, "/CropBox"))) {
            // In a 612 by 792 media box at the origin, a crop box of [-10 -10 300 400] is cut to
            // [0 0 300 400].
            const RectD clipped = crop->intersection(g.mediaBox);
            if (!clipped.isNull()) {
                g.cropBox = clipped;
            }
        }
        // TrimBox is not inherited; one that leaves no area stands for nothing.
        g.trimBox = g.cropBox;
        if (QPDFObjectHandle own = page; own.isDictionary()) {
            if (auto trim = rectFromArray(own.getKey("/TrimBox"))) {
                const RectD clipped = trim->intersection(g.mediaBox);
                if (!clipped.isEmpty()) {
                    g.trimBox = clipped;
                }
            }
        }
        QPDFObjectHandle rotate = inheritedPageAttribute(page, "/Rotate");
        if (rotate.isNumber()) {
            const double r = rotate.getNumericValue();
            // Only whole quarter turns turn the page; any other angle counts as none.
            const double turn = std::isfinite(r) ? std::fmod(r, 360.0) : 1.0;
            // A value that is not finite was replaced by 1, which fails this test and leaves the
            // rotation at 0. Reducing by 360 first also keeps the cast to int in range.
            if (std::fmod(turn, 90.0) == 0.0) {
                const int quarter = static_cast<int>(turn / 90.0);
                // Brings negative turns into range: -90 gives quarter -1, then 3, so 270. An angle
                // of 450 was already reduced to 90 and gives 90.
                g.rotation = ((quarter % 4) + 4) % 4 * 90;
            }
        }
    } catch (const std::exception&) {
        // The defaults above stand.
    }
    return g;
}

}  // namespace qm
