/*
 * Writes page trees object by object and compares what the parallel walk finds with what a
 * document finds when it opens the same bytes and walks them itself. For well-formed trees the
 * result must have the same page ids, media boxes and rotations in the same order, whatever the
 * number of threads. For irregular trees the walk must give no result at all. In both cases
 * readPages() still has to end with the pages the document finds, so it needs another way when the
 * walk declines.
 */
#include "platform/page_tree_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace qm {
namespace {

// A page directly under the root, object 2. The width serves as its mark, and `extra` goes in
// before the dictionary closes.
std::string page(int width, const std::string& extra = "") {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " 100] " +
           extra + ">>";
}

// `count` pages under the root, in nodes of `perNode` pages when `perNode` is not 0; page n is
// n + 100 points wide, and the pages of the second node inherit /Rotate 90 from it.
std::map<int, std::string> tree(int count, int perNode) {
    // Numbers 1 and 2 are kept for the catalog and the root. The root is written last, when its
    // list of kids is complete.
    std::map<int, std::string> objects{{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    int next = 3;
    std::string rootKids;
    if (perNode == 0) {
        for (int n = 1; n <= count; ++n) {
            objects[next] = page(100 + n);
            // Uses the number just filled and moves on, so in a flat tree page n is object n + 2.
            rootKids += std::to_string(next++) + " 0 R ";
        }
    } else {
        for (int first = 1, node = 0; first <= count; first += perNode, ++node) {
            // The node takes its number before its pages do, because each page names it as
            // /Parent. With 150 pages in nodes of 60, the nodes are objects 3, 64 and 125.
            const int nodeNumber = next++;
            std::string kids;
            // The last node may be short: 150 pages in nodes of 60 give 60, 60 and 30.
            const int last = std::min(count, first + perNode - 1);
            for (int n = first; n <= last; ++n) {
                objects[next] = "<< /Type /Page /Parent " + std::to_string(nodeNumber) +
                                " 0 R /MediaBox [0 0 " + std::to_string(100 + n) + " 100] >>";
                kids += std::to_string(next++) + " 0 R ";
            }
            objects[nodeNumber] = "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " +
                                  std::to_string(last - first + 1) +
                                  (node == 1 ? " /Rotate 90" : "") + " >>";
            rootKids += std::to_string(nodeNumber) + " 0 R ";
        }
    }
    objects[2] = "<< /Type /Pages /Kids [" + rootKids + "] /Count " + std::to_string(count) + " >>";
    return objects;
}

std::string pdf(const std::map<int, std::string>& objects) {
    return test::writeRawPdf(objects, "/Root 1 0 R");
}

// Whether `pages` are the pages, and their geometry, of a document that walks its own tree.
void expectSamePages(const PdfDocument::Pages& pages, const std::string& bytes) {
    // A fresh document walks the tree by itself, so the expected values never come from the walk
    // being tested.
    auto opened = PdfDocument::open(test::memoryProvider(bytes));
    ASSERT_TRUE(opened.document);
    const PdfDocument& document = *opened.document;
    ASSERT_TRUE(pages.ids && pages.table);
    const std::vector<PageObjectId> ids = document.pageObjectIds();
    // The sizes have to agree before the loop, which indexes both lists by the same position.
    ASSERT_EQ(pages.ids->size(), ids.size());
    ASSERT_EQ(pages.table->count(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*pages.ids)[i].object, ids[i].object);
        EXPECT_EQ((*pages.ids)[i].generation, ids[i].generation);
        EXPECT_EQ(pages.table->at(i)->mediaBox, document.pageTable()->at(i)->mediaBox);
        EXPECT_EQ(pages.table->at(i)->rotation, document.pageTable()->at(i)->rotation);
    }
}

TEST(PageTreeWalkTest, WellFormedTreesAreSharedAmongThreadsInOrder) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"flat", pdf(tree(150, 0))},
        {"nodes of 7", pdf(tree(150, 7))},
        {"fewer root kids than threads", pdf(tree(150, 60))},
        {"one page", pdf(tree(1, 0))},
        {"object streams", test::withObjectStreams(pdf(tree(150, 9)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto provider = test::memoryProvider(c.bytes);
        for (const unsigned threads : {1u, 2u, 4u}) {
            SCOPED_TRACE(threads);
            // Each thread count gets a new document that has not read its pages, so no run profits
            // from an earlier one.
            auto opened = PdfDocument::openWithoutPages(provider);
            ASSERT_TRUE(opened.document);
            const auto pages = walkPagesInParallel(opened.document->qpdf(), provider, threads);
            ASSERT_TRUE(pages);
            expectSamePages(*pages, c.bytes);
        }
        expectSamePages(PdfDocument::readPages(provider), c.bytes);
    }
}

TEST(PageTreeWalkTest, TreesQpdfWouldMendAreLeftToIt) {
    struct Case {
        const char* name;
        std::map<int, std::string> objects;
    };
    // The map is taken by value, so each case changes one object in its own copy and the shared
    // trees stay whole.
    const auto with = [](std::map<int, std::string> objects, int number, std::string body) {
        objects[number] = std::move(body);
        return objects;
    };
    // In the flat tree the pages are objects 3 to 122. In the nested one object 3 is the first
    // node and 4 to 13 are its pages.
    const std::map<int, std::string> flat = tree(120, 0);
    const std::map<int, std::string> nested = tree(120, 10);
    std::string kids;
    for (int n = 3; n <= 122; ++n) {
        // Object 4 stands in its own place, the second, and again in place of 100, the 98th of
        // 120. If the list is split among four threads, the two fall in different shares, so the
        // repeat shows only when shares are compared.
        kids += std::to_string(n == 100 ? 4 : n) + " 0 R ";
    }
    std::string kidsWithCopy;
    for (int n = 3; n <= 122; ++n) {
        // The full list, to which the case below adds object 3 once more, making 121 entries.
        kidsWithCopy += std::to_string(n) + " 0 R ";
    }
    const std::vector<Case> cases = {
        {"a page without its type", with(flat, 90, "<< /Parent 2 0 R /MediaBox [0 0 9 9] >>")},
        {"a node without its type", with(nested, 3, "<< /Parent 2 0 R /Kids [4 0 R] /Count 1 >>")},
        {"a page with kids", with(flat, 90, page(9, "/Kids [91 0 R]"))},
        {"a page listed twice, in shares far apart",
         with(flat, 2, "<< /Type /Pages /Kids [" + kids + "] /Count 120 >>")},
        {"a page listed twice in one node",
         with(flat, 2, "<< /Type /Pages /Kids [" + kidsWithCopy + " 3 0 R] /Count 121 >>")},
        {"a node that holds the root",
         with(nested, 3, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>")},
        {"a kid that is no dictionary", with(flat, 90, "42")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = pdf(c.objects);
        const auto provider = test::memoryProvider(bytes);
        for (const unsigned threads : {1u, 4u}) {
            auto opened = PdfDocument::openWithoutPages(provider);
            ASSERT_TRUE(opened.document);
            // A single thread has to decline as well; the decision depends on the tree and not on
            // how the work is divided.
            EXPECT_FALSE(walkPagesInParallel(opened.document->qpdf(), provider, threads));
        }
        // What qpdf makes of the tree, as a document that walks it itself.
        expectSamePages(PdfDocument::readPages(provider), bytes);
    }
}

}  // namespace
}  // namespace qm
