/*
 * Walks a document's pages and turns their link annotations into objects, resolving destination
 * names on the way. A build first publishes the document's destinations for later lookups, then
 * pins the same map to its own thread, so that links created further down the call stack find it
 * through getDestinationsPageNum. Failures stay local: an unreadable destination dictionary counts
 * as none, and an unreadable annotation is skipped.
 */
#include "application/annotations/qm_pdf_annotation_creater.h"

#include <exception>
#include <mutex>
#include <utility>

#include "application/annotations/page_number_resolver.h"
#include "application/annotations/qm_pdf_util.h"
#include "application/outline/pdf_structure_reading.h"

namespace {

using Destinations = QMPDFUtil::DestinationDictionary;

std::mutex g_destinationsMutex;
// The destinations of the document built last; null when it had none. Guarded by the mutex.
std::shared_ptr<const Destinations> g_destinations;

// The destinations of the build running on this thread, while one runs.
thread_local bool t_building = false;
thread_local const Destinations* t_buildDestinations = nullptr;

// Marks this thread as building and restores the earlier state at the end, so builds may nest. The
// separate flag is needed because a null map is a valid state: a build without destinations must
// find no names, not fall back to those of another document.
class BuildScope {
  public:
    explicit BuildScope(const Destinations* destinations)
        : wasBuilding_(t_building), previous_(t_buildDestinations) {
        t_building = true;
        t_buildDestinations = destinations;
    }
    ~BuildScope() {
        t_building = wasBuilding_;
        t_buildDestinations = previous_;
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

  private:
    bool wasBuilding_;
    const Destinations* previous_;
};

// 0 can stand for "unknown" because page numbers start at 1.
std::int64_t lookUp(const Destinations* destinations, const std::string& name) {
    if (destinations == nullptr) {
        return 0;
    }
    const auto found = destinations->find(name);
    return found == destinations->end() ? 0 : found->second;
}

}  // namespace

QMPDFAnnotationCreater::DocumentAnnotations QMPDFAnnotationCreater::createAnnotationsAtPDFDocument(
    const qm::PdfDocument& document, const std::weak_ptr<QMPDFAnnotationDelegate>& delegate) {
    // One resolver for the whole document: each "Kids" array is read once.
    annotations::PageNumberResolver resolver;
    // Declared after the resolver, so it is destroyed first and never leaves a pointer to a dead
    // resolver behind.
    const annotations::PageNumberScope numbering(resolver);
    std::shared_ptr<const Destinations> destinations;
    try {
        if (std::optional<Destinations> read =
                QMPDFUtil::createDestinationDictionary(document.catalog())) {
            destinations = std::make_shared<const Destinations>(std::move(*read));
        }
    } catch (const std::exception&) {
    }
    {
        const std::scoped_lock lock(g_destinationsMutex);
        // Also runs when nothing was read, so the names of the previous document do not linger.
        g_destinations = destinations;
    }
    // Holds a raw pointer; the local `destinations` keeps the map alive even if another thread
    // replaces the global one during the build.
    const BuildScope scope(destinations.get());
    DocumentAnnotations result;
    const auto count = static_cast<std::int64_t>(document.pageCount());
    for (std::int64_t number = 1; number <= count; ++number) {
        // A page whose annotations include no links still gets an entry, with an empty list; a
        // page without annotations gets none.
        if (std::optional<PageAnnotations> links =
                createAnnotations(document.page(number), delegate)) {
            result.emplace(number, std::move(*links));
        }
    }
    return result;
}

std::optional<QMPDFAnnotationCreater::PageAnnotations> QMPDFAnnotationCreater::createAnnotations(
    QPDFObjectHandle page, const std::weak_ptr<QMPDFAnnotationDelegate>& delegate) {
    std::optional<PageAnnotations> links;
    try {
        if (!page.isDictionary()) {
            return links;
        }
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray() || annots.getArrayNItems() < 1) {
            return links;
        }
        const qm::RectD rect = pageRect(page);
        links.emplace();
        const int count = annots.getArrayNItems();
        for (int i = 0; i < count; ++i) {
            // The inner try confines a failure to one annotation, so the ones after it are still
            // read.
            try {
                QPDFObjectHandle annotation = annots.getArrayItem(i);
                if (!annotation.isDictionary() ||
                    !pdf::isNamed(annotation.getKey("/Subtype"), "/Link")) {
                    continue;
                }
                if (std::unique_ptr<QMPDFLinkAnnotation> link =
                        QMPDFLinkAnnotation::createAnnotation(annotation, rect, delegate)) {
                    links->push_back(std::move(link));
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

std::int64_t QMPDFAnnotationCreater::getDestinationsPageNum(const std::string& name) {
    if (t_building) {
        return lookUp(t_buildDestinations, name);
    }
    std::shared_ptr<const Destinations> destinations;
    {
        const std::scoped_lock lock(g_destinationsMutex);
        // Copying the shared pointer keeps the map alive after the lock is released, so the search
        // itself needs no lock.
        destinations = g_destinations;
    }
    return lookUp(destinations.get(), name);
}

// Starts from the crop box and prefers the trim box, clipped to the media box, unless that
// clipping leaves a null rectangle. A failure part-way returns the box as it stands by then.
qm::RectD QMPDFAnnotationCreater::pageRect(QPDFObjectHandle page) {
    const qm::PageGeometry geometry = qm::readPageGeometry(page);
    qm::RectD box = geometry.cropBox;
    try {
        if (const std::optional<qm::RectD> trim = qm::rectFromArray(page.getKey("/TrimBox"))) {
            const qm::RectD clipped = trim->intersection(geometry.mediaBox);
            if (!clipped.isNull()) {
                box = clipped;
            }
        }
        box = box.integral();
        QPDFObjectHandle rotate = page.getKey("/Rotate");
        // Rounding comes before the exchange: a 595 by 842 box becomes 842 by 595 at 90 or 270,
        // and its origin does not move.
        if (rotate.isInteger() && (rotate.getIntValue() == 90 || rotate.getIntValue() == 270)) {
            box.size = {box.size.height, box.size.width};
        }
    } catch (const std::exception&) {
    }
    return box;
}
