/*
 * Numbers pages by climbing from a page to the root and adding, at each level, the pages that come
 * before the current node among its parent's kids. Levels where both objects are indirect go
 * through a table built once per parent; others are scanned afresh. A kid's size comes from its
 * "Count" when plausible and from a recursive count otherwise. The resolver's maps are keyed by
 * object number alone, so one resolver serves one document. PageNumberScope publishes a resolver
 * to code further down the same thread's call stack.
 */
#include "application/annotations/page_number_resolver.h"

#include <qpdf/QPDF.hh>

#include <exception>
#include <limits>

namespace annotations {

namespace {

thread_local PageNumberResolver* t_resolver = nullptr;

constexpr std::int64_t kMaxPages = std::numeric_limits<std::int64_t>::max();
// Object numbers are ints: no file holds more indirect objects than this.
constexpr std::int64_t kMaxObjects = std::numeric_limits<int>::max();

// Stops at the maximum instead of overflowing. `b` must not be negative, or the subtraction itself
// would overflow; every count passed in here is zero or more.
std::int64_t saturatedSum(std::int64_t a, std::int64_t b) {
    return a > kMaxPages - b ? kMaxPages : a + b;
}

bool sameObject(const QPDFObjectHandle& a, const QPDFObjectHandle& b) {
    // Direct objects all share the object number 0 0, so comparing numbers would make any two of
    // them equal. They are compared by identity instead, and a direct object never matches an
    // indirect one.
    if (a.isIndirect() || b.isIndirect()) {
        return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
    }
    return a.isSameObjectAs(b);
}

}  // namespace

// Scopes nest: each remembers the resolver it replaces and its destructor puts that one back, so
// they must end in reverse order on the thread that opened them. The resolver must outlive its
// scope.
PageNumberScope::PageNumberScope(PageNumberResolver& resolver) : previous_(t_resolver) {
    t_resolver = &resolver;
}

PageNumberScope::~PageNumberScope() {
    t_resolver = previous_;
}

PageNumberResolver* PageNumberScope::current() {
    return t_resolver;
}

std::int64_t PageNumberResolver::pageNumber(const QPDFObjectHandle& page) {
    if (page.isIndirect()) {
        if (const auto found = numbers_.find(page.getObjGen()); found != numbers_.end()) {
            return found->second;
        }
    }
    std::int64_t before = 0;
    try {
        pdf::visited_objects chain;
        QPDFObjectHandle node = page;
        // The page itself counts as visited, so a "Parent" that leads back to it ends the climb.
        pdf::firstVisit(node, chain);
        for (int depth = 0; depth < kMaxDepth; ++depth) {
            QPDFObjectHandle parent = node.getKey("/Parent");
            // A parent met before closes a cycle: the chain ends there.
            if (!parent.isDictionary() || !pdf::firstVisit(parent, chain)) {
                break;
            }
            // With root kids [A with 3 pages, B] and B's kids [p, q], q gets 1 from B, then 3 from
            // the root, and so is page 5.
            before = saturatedSum(before, pagesBefore(parent, node));
            node = parent;
        }
    } catch (const std::exception&) {
        // The pages counted so far stand.
    }
    const std::int64_t number = saturatedSum(before, 1);
    // A number cut short by an exception is remembered too. Direct pages have no object number to
    // serve as a key.
    if (page.isIndirect()) {
        numbers_.emplace(page.getObjGen(), number);
    }
    return number;
}

std::int64_t PageNumberResolver::pagesBefore(QPDFObjectHandle parent,
                                             const QPDFObjectHandle& node) {
    if (parent.isIndirect() && node.isIndirect()) {
        const KidPositions& positions = cachedPositionsIn(parent);
        const auto found = positions.before.find(node.getObjGen());
        // A node its parent does not list comes after all the parent's kids.
        return found == positions.before.end() ? positions.total : found->second;
    }
    // Without two object numbers the table cannot be used, so the kids are added up until the node
    // turns up; if it never does, the sum covers them all, as in the table's case.
    QPDFObjectHandle kids = parent.getKey("/Kids");
    if (!kids.isArray()) {
        return 0;
    }
    const std::int64_t limit = pageLimit(node);
    std::int64_t before = 0;
    const int count = kids.getArrayNItems();
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        if (sameObject(kid, node)) {
            break;
        }
        before = saturatedSum(before, pagesOfKid(kid, limit - before));
    }
    return before;
}

const PageNumberResolver::KidPositions& PageNumberResolver::cachedPositionsIn(
    const QPDFObjectHandle& parent) {
    const auto found = positions_.find(parent.getObjGen());
    if (found != positions_.end()) {
        return found->second;
    }
    // References to elements of an unordered_map survive later insertions, so callers may hold the
    // result while other parents are added.
    return positions_.emplace(parent.getObjGen(), positionsIn(parent)).first->second;
}

PageNumberResolver::KidPositions PageNumberResolver::positionsIn(QPDFObjectHandle parent) {
    KidPositions positions;
    QPDFObjectHandle kids = parent.getKey("/Kids");
    if (!kids.isArray()) {
        return positions;
    }
    const std::int64_t limit = pageLimit(parent);
    const int count = kids.getArrayNItems();
    for (int i = 0; i < count; ++i) {
        QPDFObjectHandle kid = kids.getArrayItem(i);
        if (kid.isIndirect()) {
            // Keeps the first position of a kid listed twice: for [A, B, A] with 2 pages in A and
            // 1 in B, A is at 0, B at 2, and the total is 5.
            positions.before.try_emplace(kid.getObjGen(), positions.total);
        }
        positions.total = saturatedSum(positions.total, pagesOfKid(kid, limit - positions.total));
    }
    return positions;
}

std::int64_t PageNumberResolver::pagesOfKid(QPDFObjectHandle kid, std::int64_t remaining) {
    if (!kid.isDictionary()) {
        return 0;
    }
    QPDFObjectHandle count = kid.getKey("/Count");
    if (count.isNull()) {
        return 1;
    }
    if (count.isInteger()) {
        const long long value = count.getIntValue();
        // `remaining` turns negative once the pages counted exceed the limit; then no "Count"
        // passes and each such kid is walked.
        if (value >= 0 && value <= remaining) {
            return value;
        }
    }
    return countedPages(kid, 0);
}

// Counts leaves only and ignores every "Count" below, since the one that led here was already
// rejected. A node without a "Kids" array is one page; one at the depth cap that has kids adds
// nothing.
std::int64_t PageNumberResolver::countedPages(QPDFObjectHandle node, int depth) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
        return 1;
    }
    const bool indirect = node.isIndirect();
    if (indirect) {
        if (const auto found = counted_.find(node.getObjGen()); found != counted_.end()) {
            return found->second;
        }
        // A node met again while it is being counted lies on a cycle: it adds nothing there.
        if (!counting_.insert(node.getObjGen()).second) {
            return 0;
        }
    }
    std::int64_t pages = 0;
    if (depth < kMaxDepth) {
        const int count = kids.getArrayNItems();
        for (int i = 0; i < count; ++i) {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            if (kid.isDictionary()) {
                pages = saturatedSum(pages, countedPages(kid, depth + 1));
            }
        }
    }
    if (indirect) {
        counting_.erase(node.getObjGen());
        counted_.emplace(node.getObjGen(), pages);
    }
    return pages;
}

// Worked out once, from the first node asked about, and then kept for the resolver's lifetime.
std::int64_t PageNumberResolver::pageLimit(const QPDFObjectHandle& page) {
    if (!limit_) {
        // A page tree cannot hold more pages than the file has objects.
        std::int64_t limit = kMaxObjects;
        if (QPDF* owner = page.getOwningQPDF()) {
            QPDFObjectHandle size = owner->getTrailer().getKey("/Size");
            if (size.isInteger() && size.getIntValue() > 0 && size.getIntValue() < limit) {
                limit = size.getIntValue();
            }
        }
        limit_ = limit;
    }
    return *limit_;
}

}  // namespace annotations
