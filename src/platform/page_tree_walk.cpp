/*
 * Collects the ids and geometry of a page tree's pages by cutting the root's kids into contiguous
 * shares, walking each share depth first in its own thread and QPDF, and joining the results in
 * share order. The outcome is all or nothing: one share that is refused, fails or repeats a page
 * voids the whole result, and the caller has to walk the tree another way.
 */
#include "platform/page_tree_walk.h"

#include <algorithm>
#include <set>
#include <thread>

namespace qm {

namespace {

bool isTyped(QPDFObjectHandle object, const char* type) {
    return object.getKey("/Type").isNameAndEquals(type);
}

}  // namespace

std::optional<std::size_t> rootKidCount(QPDF& qpdf) {
    try {
        QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
        if (!root.isIndirect() || !root.isDictionary() || !isTyped(root, "/Pages")) {
            return std::nullopt;
        }
        QPDFObjectHandle kids = root.getKey("/Kids");
        if (!kids.isArray()) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(kids.getArrayNItems());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<WalkedPages> walkRootKids(QPDF& qpdf, std::size_t begin, std::size_t end) {
    try {
        QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
        QPDFObjectHandle rootKids = root.getKey("/Kids");
        if (!rootKids.isArray()) {
            return std::nullopt;
        }
        // Clamped to the count this document sees. When begin is not below end, the loop pops the
        // root at once without reading a page.
        end = std::min(end, static_cast<std::size_t>(rootKids.getArrayNItems()));
        WalkedPages walked;
        // The root is entered first, so a kid that leads back to it is refused like any other
        // repeat.
        std::set<QPDFObjGen> seen{root.getObjGen()};
        struct Node {
            QPDFObjectHandle kids;
            int next;
            int end;
        };
        std::vector<Node> stack{{rootKids, static_cast<int>(begin), static_cast<int>(end)}};
        while (!stack.empty()) {
            Node& top = stack.back();
            if (top.next >= top.end) {
                stack.pop_back();
                continue;
            }
            // next must advance before a child is pushed: push_back may move the stack's elements,
            // after which top must not be used.
            QPDFObjectHandle kid = top.kids.getArrayItem(top.next++);
            if (!kid.isIndirect() || !kid.isDictionary() || !seen.insert(kid.getObjGen()).second) {
                return std::nullopt;
            }
            if (isTyped(kid, "/Pages")) {
                QPDFObjectHandle kids = kid.getKey("/Kids");
                if (!kids.isArray() || stack.size() >= PdfDocument::kMaxPageTreeDepth) {
                    return std::nullopt;
                }
                stack.push_back({kids, 0, kids.getArrayNItems()});
            } else if (isTyped(kid, "/Page") && !kid.hasKey("/Kids")) {
                walked.ids.push_back({kid.getObjectID(), kid.getGeneration()});
                walked.geometry.push_back(readPageGeometry(kid));
            } else {
                return std::nullopt;
            }
        }
        // Checked after the loop because objects are read as the walk reaches them, and reading
        // one can raise a warning.
        if (qpdf.anyWarnings()) {
            return std::nullopt;
        }
        return walked;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<PdfDocument::Pages> walkPagesInParallel(
    QPDF& qpdf, const std::shared_ptr<const DataProvider>& provider, unsigned threads) {
    const std::optional<std::size_t> kids = rootKidCount(qpdf);
    if (!kids || *kids == 0) {
        return std::nullopt;
    }
    // The check above keeps the upper bound at 1 or more, as clamp needs. With no more shares than
    // kids, no share is empty.
    const std::size_t shares = std::clamp<std::size_t>(threads, 1, *kids);
    std::vector<std::optional<WalkedPages>> walked(shares);
    const auto bounds = [&](std::size_t share) {
        // Ten kids in 4 shares give [0, 2), [2, 5), [5, 7) and [7, 10): each end is the next
        // begin, so no kid is skipped or read twice.
        return std::pair{*kids * share / shares, *kids * (share + 1) / shares};
    };
    {
        // Each helper writes only its own element of walked, which needs no lock. Leaving this
        // block joins them, so the results are complete when read below.
        std::vector<std::jthread> helpers;
        for (std::size_t share = 1; share < shares; ++share) {
            try {
                helpers.emplace_back([&, share] {
                    try {
                        auto opened = PdfDocument::openWithoutPages(provider);
                        if (opened.document && !opened.document->isDamaged()) {
                            const auto [begin, end] = bounds(share);
                            walked[share] = walkRootKids(opened.document->qpdf(), begin, end);
                        }
                    } catch (...) {
                        // The share stays unread, which sends the whole walk to qpdf.
                    }
                });
            } catch (const std::system_error&) {
                // Unread like a failed share.
            }
        }
        const auto [begin, end] = bounds(0);
        walked[0] = walkRootKids(qpdf, begin, end);
    }
    std::vector<PageObjectId> ids;
    std::vector<PageGeometry> geometry;
    std::set<std::pair<int, int>> listed;
    for (std::optional<WalkedPages>& share : walked) {
        if (!share) {
            return std::nullopt;
        }
        // Each share knows only the objects it met itself, so a page listed under two shares shows
        // up only here.
        for (const PageObjectId& id : share->ids) {
            if (!listed.insert({id.object, id.generation}).second) {
                return std::nullopt;
            }
        }
        ids.insert(ids.end(), share->ids.begin(), share->ids.end());
        geometry.insert(geometry.end(), share->geometry.begin(), share->geometry.end());
    }
    return PdfDocument::Pages{std::make_shared<const std::vector<PageObjectId>>(std::move(ids)),
                              std::make_shared<const PageTable>(std::move(geometry))};
}

}  // namespace qm
