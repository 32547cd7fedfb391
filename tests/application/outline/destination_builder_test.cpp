/*
 * Checks how a destination builder turns a PDF's page tree, name tree and outline into page
 * numbers, and its link annotations into rectangles with a target. Documents start as text: a test
 * takes the well-formed object map, usually replaces some entries by object number, and opens the
 * written bytes from memory. Results are flattened into page-number lists, preorder rows or one
 * string, so that a whole result is compared at once. Page numbers start at 1, and 0 stands for a
 * destination that leads to no page.
 */
#include "application/outline/destination_builder.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pdf_document.h"
#include "support/pdf_builder.h"
#include "support/raw_pdf_writer.h"

namespace {

using Objects = std::map<int, std::string>;

// The extra text goes inside the dictionary, so it must be complete key and value pairs, such as
// an Annots array.
std::string page(int parent, const std::string& extra = {}) {
    return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 200 100] " +
           extra + " >>";
}

// A well-formed document: pages 5, 6 | 7, 8 under two intermediate nodes; a name tree with two
// leaves; the catalog's own Dests; an outline two levels deep; links of every kind on page 5.
Objects wellFormed() {
    // Keys are PDF object numbers, and the tests rely on the grouping: 2 to 8 hold the page tree,
    // 20 to 23 the named destinations, 30 to 36 the outline and 40 to 56 the annotations.
    // Renumbering an object means changing the references to it here and in the tests that replace
    // entries.
    Objects o;
    o[1] =
        "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 20 0 R >> /Dests 23 0 R "
        "/Outlines 30 0 R >>";
    o[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>";
    o[3] = "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>";
    o[4] = "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 >>";
    o[5] = page(3,
                "/Annots [40 0 R 41 0 R 42 0 R 43 0 R 44 0 R 45 0 R 46 0 R 47 0 R 48 0 R 49 0 R "
                "50 0 R 51 0 R 52 0 R 53 0 R 54 0 R 55 0 R 56 0 R]");
    o[6] = page(3);
    o[7] = page(4, "/Annots [46 0 R]");
    o[8] = page(4);

    o[20] = "<< /Kids [21 0 R 22 0 R] >>";
    o[21] =
        "<< /Limits [(Intro) (chapter2)] /Names [(Intro) [6 0 R /Fit] "
        "(chapter2) << /D [7 0 R /XYZ 0 0 0] >>] >>";
    // Keys and values alternate. The double backslash leaves an octal escape for the PDF reader,
    // which makes a key of 8 bytes with a zero byte in the middle. The other entries must give no
    // page or change nothing: a value that is no destination, a page given by number, a key the
    // first leaf already has, a key that is a name, and a last key without a value.
    o[22] =
        "<< /Names [(zero\\000key) [8 0 R /Fit] (bad) 5 (num) [3 /Fit] (Intro) [8 0 R /Fit] "
        "/NotAString [8 0 R /Fit] (odd)] >>";
    // Intro is here too, with page 5, but the tests expect the name tree's page 6 to win. Old
    // exists only here, so finding it proves that this dictionary is read as well.
    o[23] = "<< /Old [8 0 R /Fit] /Intro [5 0 R /Fit] >>";

    o[30] = "<< /Type /Outlines /First 31 0 R /Last 36 0 R >>";
    o[31] =
        "<< /Title (  Chapter One\\t) /Parent 30 0 R /Next 32 0 R /Dest [5 0 R /Fit] "
        "/First 34 0 R /Last 35 0 R >>";
    o[34] = "<< /Title (Section A) /Parent 31 0 R /Next 35 0 R /Dest (chapter2) >>";
    // Blanks at both ends are to be trimmed while the two inside stay, giving "Section  B". The
    // destination is a name, yet it must find the string key in the name tree.
    o[35] = "<< /Title (\\r\\nSection  B  ) /Parent 31 0 R /Prev 34 0 R /Dest /Intro >>";
    // The title is UTF-16 with a byte order mark: 00DC 0062 0065 0072 must come out as the UTF-8
    // text "Über".
    o[32] =
        "<< /Title <FEFF00DC006200650072> /Parent 30 0 R /Next 33 0 R "
        "/A << /S /GoTo /D [7 0 R /Fit] >> >>";
    // The expected outline gives this item page 4, so for outline items the D entry counts even
    // though the action is not a GoTo. Link annotation 48, also with a Launch action, makes no
    // link.
    o[33] =
        "<< /Title (Appendix) /Parent 30 0 R /Next 36 0 R /A << /S /Launch /D [8 0 R /Fit] >> >>";
    o[36] = "<< /Title (Numbered) /Parent 30 0 R /Dest [3 /Fit] >>";

    const std::string link = "/Type /Annot /Subtype /Link ";
    o[40] = "<< " + link + "/Rect [10 20 110 70] /A << /S /URI /URI (https://example.com/a) >> >>";
    o[41] = "<< " + link + "/Rect [0 0 10 10] /A << /S /GoTo /D (chapter2) >> >>";
    o[42] = "<< " + link + "/Rect [5 5 15 15] /Dest [8 0 R /Fit] >>";
    // PA has no S entry, but its URI is enough to make it the target, ahead of the GoTo in A.
    o[43] = "<< " + link +
            "/Rect [0 0 1 1] /PA << /URI (https://pa.example/) >> "
            "/A << /S /GoTo /D [6 0 R /Fit] >> >>";
    o[44] = "<< " + link + "/Rect [100 90 20 30] /Dest [7 0 R /XYZ 0 0 0] >>";
    // Only three numbers, so there is no rectangle and no link, although the destination is good.
    // Object 52 tests the same with four elements of which one is a string.
    o[45] = "<< " + link + "/Rect [1 2 3] /Dest [6 0 R /Fit] >>";
    o[46] = "<< /Type /Annot /Subtype /Text /Rect [0 0 5 5] /Dest [6 0 R /Fit] >>";
    o[47] = "<< " + link + "/Rect [1 1 2 2] /A << /S /URI /URI (https://example.com/a b) >> >>";
    // An action that leads nowhere still hides the Dest beside it, so no link is expected. Objects
    // 51 and 55 check the same for a PA without an address and a GoTo without a D.
    o[48] = "<< " + link + "/Rect [0 0 4 4] /A << /S /Launch /F (x) >> /Dest [6 0 R /Fit] >>";
    o[49] = "<< " + link + "/Rect [0 0 4 4] /Dest /Intro >>";
    o[50] = "<< " + link + "/Rect [0 0 4 4] /Dest [3 /Fit] >>";
    o[51] = "<< " + link + "/Rect [0 0 4 4] /PA << /S /URI >> /Dest [6 0 R /Fit] >>";
    o[52] = "<< " + link + "/Rect [0 0 (x) 5] /Dest [6 0 R /Fit] >>";
    o[53] = "<< " + link + "/Rect [2.5 -3 4 4] /Dest /Old >>";
    o[54] = "<< " + link + "/Rect [0 0 4 4] /A << /S /URI >> >>";
    o[55] = "<< " + link + "/Rect [0 0 4 4] /A << /S /GoTo >> /Dest [6 0 R /Fit] >>";
    o[56] = "<< " + link + "/Rect [0 0 4 4] /Dest (zero\\000key) >>";
    return o;
}

// Members are destroyed in reverse order, so the builder goes before the document it was made
// from. Both are held by pointer, so moving a Loaded leaves their addresses unchanged.
struct Loaded {
    std::unique_ptr<qm::PdfDocument> document;
    std::unique_ptr<pdf::destination_builder> builder;

    QPDFObjectHandle object(int number) { return document->qpdf().getObjectByID(number, 0); }
    // The page number the builder gave to the page object `number`.
    long long pageOf(int number) {
        // Parsing needs the document as context, because the text holds an indirect reference.
        // Objects that are not numbered pages give 0, which lets tests ask about tree nodes and
        // annotations too.
        return builder->page_number_of_destination(QPDFObjectHandle::parse(
            &document->qpdf(), "[" + std::to_string(number) + " 0 R /Fit]"));
    }
    std::vector<long long> pagesOf(const std::vector<int>& numbers) {
        std::vector<long long> pages;
        for (int n : numbers) {
            pages.push_back(pageOf(n));
        }
        return pages;
    }
    long long named(const std::string& key) {
        return builder->page_number_of_destination(QPDFObjectHandle::newString(key));
    }
};

Loaded load(const Objects& objects) {
    Loaded loaded;
    qm::PdfDocument::OpenResult opened = qm::PdfDocument::open(
        qm::test::memoryProvider(qm::test::writeRawPdf(objects, "/Root 1 0 R")));
    // An ASSERT cannot be used in a function that returns a value. After a failed open the builder
    // stays null, so each test asserts it before using it.
    EXPECT_EQ(opened.error, qm::PdfDocument::OpenError::None);
    loaded.document = std::move(opened.document);
    if (loaded.document) {
        loaded.builder = std::make_unique<pdf::destination_builder>(*loaded.document);
    }
    return loaded;
}

// One outline node in preorder: its depth below the root, title and page.
struct Row {
    int depth;
    std::string title;
    long long page;
    bool operator==(const Row&) const = default;
};

// Walks in preorder, adding a row before going down, and checks on the way that each child points
// back to the very node that lists it. The root itself gets no row, so its children have depth 0.
void flatten(const TableOfContentsItem& item, int depth, std::vector<Row>& rows) {
    for (const auto& child : item.children()) {
        EXPECT_EQ(child->parent().get(), &item) << child->title();
        rows.push_back({depth, child->title(), child->page()});
        flatten(*child, depth + 1, rows);
    }
}

// A missing root and a root without children both give an empty list, so tests that must tell them
// apart check the root as well.
std::vector<Row> outline(const Loaded& loaded) {
    std::vector<Row> rows;
    if (loaded.builder->root()) {
        flatten(*loaded.builder->root(), 0, rows);
    }
    return rows;
}

// Makes one line of text per link, so a mismatch shows whole lists in readable form. Coordinates
// print with six decimals, so 2.5 becomes 2.500000, and a link without an address shows "-".
std::string describe(const std::vector<LinkAnnotation>& links) {
    std::string out;
    for (const LinkAnnotation& l : links) {
        out += "{" + std::to_string(l.rect.origin.x) + "," + std::to_string(l.rect.origin.y) + "," +
               std::to_string(l.rect.size.width) + "," + std::to_string(l.rect.size.height) +
               " uri=" + l.URI.value_or("-") + " page=" + std::to_string(l.page) + "}\n";
    }
    return out;
}

LinkAnnotation uriLink(qm::RectD rect, std::optional<std::string> uri) {
    return LinkAnnotation{rect, std::move(uri), 0};
}
LinkAnnotation pageLink(qm::RectD rect, long long page) {
    return LinkAnnotation{rect, std::nullopt, page};
}

// The outline of the unchanged fixture, which other cases reuse in whole or in part. The literal
// for "Über" is split because a hex escape takes every hex digit after it, and "be" would be read
// as part of it. The last item names its page by number and therefore gets 0.
const std::vector<Row> kFullOutline = {
    {0, "Chapter One", 1},
    {1, "Section A", 3},
    {1, "Section  B", 2},
    {0,
     "\xC3\x9C"
     "ber",
     3},
    {0, "Appendix", 4},
    {0, "Numbered", 0},
};

// The fixtures must reach the builder as written: qpdf reads them without any repair.
TEST(DestinationBuilderTest, FixtureFilesReadWithoutWarnings) {
    const std::string bytes = qm::test::writeRawPdf(wellFormed(), "/Root 1 0 R");
    QPDF pdf;
    // Only the printing is suppressed: warnings are still recorded, and the last check asks for
    // them. The bytes are declared before the QPDF object so that they outlive it, as it reads
    // from that memory without copying it.
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("fixture", bytes.data(), bytes.size());
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        // A reference to an object that is not in the file reads as null, so a mistyped number in
        // the fixture shows up here.
        EXPECT_FALSE(object.isNull()) << object.getObjGen().unparse();
    }
    EXPECT_FALSE(pdf.anyWarnings());
}

TEST(DestinationBuilderTest, WellFormedDocumentGivesPagesNamesAndOutline) {
    Loaded d = load(wellFormed());
    ASSERT_TRUE(d.builder);
    EXPECT_EQ(d.pagesOf({5, 6, 7, 8, 2, 3, 40}), (std::vector<long long>{1, 2, 3, 4, 0, 0, 0}));

    struct Case {
        QPDFObjectHandle destination;
        long long page;
    };
    // Keys are compared over their full length: the 8-byte key with a zero inside is found, while
    // "zero" alone is not. The last case shows that a dictionary with D counts only as the value
    // of a name, as for chapter2, and not when passed in directly.
    const Case cases[] = {
        {QPDFObjectHandle::newString("Intro"), 2},  // the first leaf's key wins over the second's
        {QPDFObjectHandle::newName("/Intro"), 2},   // a name finds a string key with its bytes
        {QPDFObjectHandle::newString("chapter2"), 3},  // value given as a dictionary with D
        {QPDFObjectHandle::newString(std::string("zero\0key", 8)), 4},
        {QPDFObjectHandle::newName("/zero"), 0},
        {QPDFObjectHandle::newString("zero"), 0},
        {QPDFObjectHandle::newString("num"), 0},  // page given by number
        {QPDFObjectHandle::newString("bad"), 0},
        {QPDFObjectHandle::newString("odd"), 0},
        {QPDFObjectHandle::newName("/Old"), 4},  // the catalog's own Dests
        {QPDFObjectHandle::newString("missing"), 0},
        {QPDFObjectHandle::parse("[3 /Fit]"), 0},
        {QPDFObjectHandle::parse("[]"), 0},
        {QPDFObjectHandle::newInteger(1), 0},
        {QPDFObjectHandle::parse(&d.document->qpdf(), "<< /D [5 0 R] >>"), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.builder->page_number_of_destination(c.destination), c.page)
            << QPDFObjectHandle(c.destination).unparse();
    }

    ASSERT_TRUE(d.builder->root());
    EXPECT_EQ(outline(d), kFullOutline);
}

TEST(DestinationBuilderTest, LinkAnnotationsFollowTheirFirstActionAndKeepTheRectAsGiven) {
    Loaded d = load(wellFormed());
    ASSERT_TRUE(d.builder);
    // In the order of page 5's Annots array: objects 40, 41, 42, 43, 44, 47, 49, 53 and 56. The
    // other eight must leave no trace. A Rect gives two corners, so [10 20 110 70] becomes origin
    // 10, 20 and size 100 by 50, and [2.5 -3 4 4] becomes size 1.5 by 7.
    const std::vector<LinkAnnotation> expected = {
        uriLink({10, 20, 100, 50}, "https://example.com/a"),
        pageLink({0, 0, 10, 10}, 3),
        pageLink({5, 5, 10, 10}, 4),
        uriLink({0, 0, 1, 1}, "https://pa.example/"),  // PA before A
        pageLink({100, 90, -80, -60}, 3),              // corners reversed: negative size
        uriLink({1, 1, 1, 1}, std::nullopt),           // refused address: leads nowhere
        pageLink({0, 0, 4, 4}, 2),
        pageLink({2.5, -3, 1.5, 7}, 4),
        pageLink({0, 0, 4, 4}, 4),
    };
    const auto links = d.builder->annotations_for_page(d.object(5));
    ASSERT_TRUE(links.has_value());
    EXPECT_EQ(describe(*links), describe(expected));

    // No Annots: nothing at all; Annots without links: an empty list.
    EXPECT_FALSE(d.builder->annotations_for_page(d.object(6)).has_value());
    const auto none = d.builder->annotations_for_page(d.object(7));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(d.builder->annotations_for_page(QPDFObjectHandle::newNull()).has_value());
}

// A reader that lets go of each annotation it has read leaves none of them built in its
// document, yet makes the same links as one that keeps them, for annotations listed twice on a
// page or again on a later page too. Items that are no annotations (a page, the page tree) stay.
TEST(DestinationBuilderTest, AnnotationsLetGoOfOnceReadStillMakeTheirLinksWhereverListed) {
    Objects objects = wellFormed();
    const std::string inlineLink =
        "<< /Type /Annot /Subtype /Link /Rect [1 2 3 4] /A << /S /URI /URI (https://in.line/) >> "
        ">>";
    // Makes four links: object 40 twice, 42 once and the inline one. The page, the page tree root
    // and the Text annotation make none. Objects 40 and 42 are also on page 5, which is read
    // first, so their links must be found again after they were let go of.
    objects[6] = page(3, "/Annots [40 0 R 40 0 R 42 0 R 5 0 R 2 0 R " + inlineLink + " 46 0 R]");
    constexpr int kPages[] = {5, 6, 7};

    // The reference run uses the overload that keeps annotations. The second run loads its own
    // document, so nothing read here is already built there.
    Loaded kept = load(objects);
    ASSERT_TRUE(kept.builder);
    std::map<int, std::string> expected;
    for (const int number : kPages) {
        const auto links = kept.builder->annotations_for_page(kept.object(number));
        ASSERT_TRUE(links.has_value()) << number;
        expected[number] = describe(*links);
    }
    // The page listing annotations again makes each link as often as listed.
    ASSERT_EQ(kept.builder->annotations_for_page(kept.object(6))->size(), 4u);

    Loaded letGo = load(objects);
    ASSERT_TRUE(letGo.builder);
    // One record serves all pages. With a new one for each page, links of annotations listed
    // earlier could not be remembered once the objects read as null.
    pdf::destination_builder::released_annotations released;
    for (const int number : kPages) {
        SCOPED_TRACE(number);
        const auto links = letGo.builder->annotations_for_page(letGo.object(number), released);
        ASSERT_TRUE(links.has_value());
        EXPECT_EQ(describe(*links), expected[number]);
        // Page 5 lists all of 40 to 56, so they must be null from the first round on and stay so
        // after pages that list some of them again.
        for (int annotation = 40; annotation <= 56; ++annotation) {
            EXPECT_TRUE(letGo.object(annotation).isNull()) << annotation;
        }
        for (const int node : {2, 3, 5, 6, 7}) {
            EXPECT_TRUE(letGo.object(node).isDictionary()) << node;
        }
    }
    // Read again, a page's links come from what its annotations made.
    const auto again = letGo.builder->annotations_for_page(letGo.object(5), released);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(describe(*again), expected[5]);
}

TEST(DestinationBuilderTest, MalformedStructuresStopTheirPhaseAndKeepEarlierResults) {
    struct Case {
        const char* name;
        std::function<void(Objects&)> edit;
        std::vector<long long> pages;  // numbers of objects 5, 6, 7, 8
        std::vector<long long> named;  // "Intro", "chapter2"
        std::optional<std::vector<Row>> outline;
    };
    // The cases show the order of the phases: pages, then names, then outline. A broken page tree
    // leaves names without pages and gives no root, while a broken name tree keeps the names of
    // the first leaf but also gives no root. A missing Dests or Outlines entry is no failure, and
    // a root still exists. A page listed twice keeps its first number but uses up two, so the
    // pages after it get 3 and 4. An outline item without a title empties the whole outline.
    const std::vector<Case> cases = {
        {"leaf without Type mid-tree",
         [](Objects& o) { o[6] = "<< /Parent 3 0 R /MediaBox [0 0 200 100] >>"; },
         {1, 0, 0, 0},
         {0, 0},
         std::nullopt},
        {"leaf listed twice",
         [](Objects& o) { o[3] = "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 5 0 R] >>"; },
         {1, 0, 3, 4},
         {0, 3},
         std::vector<Row>{{0, "Chapter One", 1},
                          {1, "Section A", 3},
                          {1, "Section  B", 0},
                          {0,
                           "\xC3\x9C"
                           "ber",
                           3},
                          {0, "Appendix", 4},
                          {0, "Numbered", 0}}},
        {"Kids element not a dictionary",
         [](Objects& o) { o[4] = "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 12] >>"; },
         {1, 2, 3, 0},
         {0, 0},
         std::nullopt},
        {"no Pages",
         [](Objects& o) { o[1] = "<< /Type /Catalog /Outlines 30 0 R >>"; },
         {0, 0, 0, 0},
         {0, 0},
         std::nullopt},
        {"name-tree leaf without Names",
         [](Objects& o) { o[22] = "<< /Limits [(a) (b)] >>"; },
         {1, 2, 3, 4},
         {2, 3},
         std::nullopt},
        {"Names without Dests",
         [](Objects& o) {
             o[1] = "<< /Type /Catalog /Pages 2 0 R /Names << >> /Outlines 30 0 R >>";
         },
         {1, 2, 3, 4},
         {0, 0},
         std::vector<Row>{{0, "Chapter One", 1},
                          {1, "Section A", 0},
                          {1, "Section  B", 0},
                          {0,
                           "\xC3\x9C"
                           "ber",
                           3},
                          {0, "Appendix", 4},
                          {0, "Numbered", 0}}},
        {"no Outlines",
         [](Objects& o) { o[1] = "<< /Type /Catalog /Pages 2 0 R >>"; },
         {1, 2, 3, 4},
         {0, 0},
         std::vector<Row>{}},
        {"outline item without Title deep down",
         [](Objects& o) { o[35] = "<< /Parent 31 0 R /Dest /Intro >>"; },
         {1, 2, 3, 4},
         {2, 3},
         std::vector<Row>{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Objects objects = wellFormed();
        c.edit(objects);
        Loaded d = load(objects);
        ASSERT_TRUE(d.builder);
        EXPECT_EQ(d.pagesOf({5, 6, 7, 8}), c.pages);
        EXPECT_EQ((std::vector<long long>{d.named("Intro"), d.named("chapter2")}), c.named);
        EXPECT_EQ(d.builder->root() != nullptr, c.outline.has_value());
        if (c.outline) {
            EXPECT_EQ(outline(d), *c.outline);
        }
    }
}

TEST(DestinationBuilderTest, UriLinksNeedNoPhase) {
    Objects objects = wellFormed();
    // Without a page tree no page has a number, so links to pages drop out. Links to addresses
    // stay, and so does the refused one, which has neither address nor page.
    objects[1] = "<< /Type /Catalog >>";
    Loaded d = load(objects);
    ASSERT_TRUE(d.builder);
    EXPECT_FALSE(d.builder->root());
    const auto links = d.builder->annotations_for_page(d.object(5));
    ASSERT_TRUE(links.has_value());
    EXPECT_EQ(describe(*links), describe({uriLink({10, 20, 100, 50}, "https://example.com/a"),
                                          uriLink({0, 0, 1, 1}, "https://pa.example/"),
                                          uriLink({1, 1, 1, 1}, std::nullopt)}));
}

// Cycles and shared subtrees are walked once; every walk ends quickly with a defined result.
TEST(DestinationBuilderTest, HostileStructuresFinishFastWithAPartialResult) {
    struct Case {
        const char* name;
        std::function<void(Objects&)> edit;
        std::vector<long long> pages;  // numbers of objects 5, 6, 7, 8
        std::vector<long long> named;  // "Intro", "chapter2", "zero\0key"
        std::vector<Row> outline;
    };
    std::vector<Row> withoutNumbered(kFullOutline.begin(), kFullOutline.end() - 1);
    // Each edit makes a loop that must be ignored without ending the phase. A tree node met again
    // uses up no page number, so object 8 still gets 4. Replacing the second name leaf also
    // removes its keys, hence the 0 for the third name. When Next leads back to the first item,
    // the chain ends after Appendix and the last row is missing.
    const std::vector<Case> cases = {
        {"Kids back to the root",
         [](Objects& o) {
             o[4] = "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 2 0 R 4 0 R 8 0 R] >>";
         },
         {1, 2, 3, 4},
         {2, 3, 4},
         kFullOutline},
        {"name tree back to its root",
         [](Objects& o) { o[22] = "<< /Kids [20 0 R 22 0 R] >>"; },
         {1, 2, 3, 4},
         {2, 3, 0},
         kFullOutline},
        {"Next back to the first item",
         [](Objects& o) { o[33].replace(o[33].find("36 0 R"), 6, "31 0 R"); },
         {1, 2, 3, 4},
         {2, 3, 4},
         withoutNumbered},
        {"First back to an ancestor",
         [](Objects& o) {
             o[34] =
                 "<< /Title (Section A) /Parent 31 0 R /Next 35 0 R /Dest (chapter2) "
                 "/First 30 0 R >>";
             o[35] = "<< /Title (\\r\\nSection  B  ) /Parent 31 0 R /Dest /Intro /First 31 0 R >>";
         },
         {1, 2, 3, 4},
         {2, 3, 4},
         kFullOutline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Objects objects = wellFormed();
        c.edit(objects);
        const auto start = std::chrono::steady_clock::now();
        Loaded d = load(objects);
        ASSERT_TRUE(d.builder);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(d.pagesOf({5, 6, 7, 8}), c.pages);
        EXPECT_EQ((std::vector<long long>{d.named("Intro"), d.named("chapter2"),
                                          d.named(std::string("zero\0key", 8))}),
                  c.named);
        ASSERT_TRUE(d.builder->root());
        EXPECT_EQ(outline(d), c.outline);
    }
}

TEST(DestinationBuilderTest, SharedKidsFortyDeepAreCountedOnce) {
    Objects o = wellFormed();
    // Node 100 + i lists node 101 + i twice; the last lists page 5.
    o[2] = "<< /Type /Pages /Kids [100 0 R 6 0 R] >>";
    // Walking each listing separately would mean 2 to the power of 40 paths to the same page, so
    // finishing within the time limit proves that shared nodes are visited once. Objects 7 and 8
    // are no longer reachable and get 0.
    for (int i = 0; i < 40; ++i) {
        const std::string next = std::to_string(101 + i) + " 0 R";
        o[100 + i] = "<< /Type /Pages /Kids [" + next + " " + next + "] >>";
    }
    o[140] = "<< /Type /Pages /Kids [5 0 R] >>";
    const auto start = std::chrono::steady_clock::now();
    Loaded d = load(o);
    ASSERT_TRUE(d.builder);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(d.pagesOf({5, 6, 7, 8}), (std::vector<long long>{1, 2, 0, 0}));
    ASSERT_TRUE(d.builder->root());
    EXPECT_EQ(outline(d).size(), kFullOutline.size());
}

TEST(DestinationBuilderTest, VeryDeepPageTreeIsCutAtTheDepthLimit) {
    Objects o = wellFormed();
    constexpr int kDepth = 2000;
    // A chain of nodes with page 5 at its bottom, then page 6 beside the chain.
    o[2] = "<< /Type /Pages /Kids [1000 0 R 6 0 R] >>";
    for (int i = 0; i < kDepth; ++i) {
        o[1000 + i] = "<< /Type /Pages /Kids [" + std::to_string(1001 + i) + " 0 R] >>";
    }
    o[1000 + kDepth] = "<< /Type /Pages /Kids [5 0 R] >>";
    Loaded d = load(o);
    ASSERT_TRUE(d.builder);
    // Page 5 lies below the limit and gets no number. Page 6 is then numbered 1, so cutting a
    // branch neither uses up a number nor stops the walk beside it.
    EXPECT_EQ(d.pagesOf({5, 6, 7, 8}), (std::vector<long long>{0, 1, 0, 0}));
    ASSERT_TRUE(d.builder->root());
    EXPECT_EQ(outline(d).size(), kFullOutline.size());
}

TEST(DestinationBuilderTest, VeryDeepOutlineIsCutAtTheDepthLimit) {
    Objects o = wellFormed();
    constexpr int kDepth = 10000;
    o[30] = "<< /Type /Outlines /First 1000 0 R >>";
    for (int i = 0; i < kDepth; ++i) {
        std::string item = "<< /Title (Level " + std::to_string(i) + ") /Dest [5 0 R /Fit]";
        // The last item has no First, so the chain ends cleanly and only the depth limit can
        // shorten the result.
        if (i + 1 < kDepth) {
            item += " /First " + std::to_string(1001 + i) + " 0 R";
        }
        o[1000 + i] = item + " >>";
    }
    const auto start = std::chrono::steady_clock::now();
    Loaded d = load(o);
    ASSERT_TRUE(d.builder);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_TRUE(d.builder->root());
    const std::vector<Row> rows = outline(d);
    // Exactly as many levels as the limit survive, with depths from 0 to the limit minus 1.
    // Cutting the rest must not discard the levels above, unlike an item without a title.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(pdf::destination_builder::max_tree_depth));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], (Row{static_cast<int>(i), "Level " + std::to_string(i), 1}));
    }
}

}  // namespace
