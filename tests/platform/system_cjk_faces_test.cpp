/*
 * Checks which installed face each character collection and style resolves to, and that repeated
 * lookups share their results. The face is identified by opening its bytes with FreeType, so a
 * wrong index within a font collection file shows up as a wrong name. The expected names hold only
 * where the Noto CJK fonts are installed.
 */
#include "platform/system_cjk_faces.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace {

using qm::CjkCollection;
using qm::CjkFontStyle;

// The family and style FreeType reads from the face's own bytes.
std::string familyAndStyle(const qm::SystemFace& face) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return {};
    }
    FT_Face ft = nullptr;
    std::string name;
    // FreeType reads the caller's memory without copying it, so face.data must stay valid until
    // FT_Done_Face. The name is copied out before that call, because family_name and style_name
    // belong to the face. A failure leaves the name empty, which fails the comparison in the
    // caller.
    if (FT_New_Memory_Face(library, face.data, static_cast<FT_Long>(face.size), face.index, &ft) ==
        0) {
        name = std::string(ft->family_name) + " " + ft->style_name;
        FT_Done_Face(ft);
    }
    FT_Done_FreeType(library);
    return name;
}

// fonts-noto-cjk is a dependency, so its faces are what fontconfig answers.
TEST(SystemCjkFacesTest, EachCollectionAndStyleGetsItsFace) {
    // The first style flag picks Serif over Sans, the second Bold over Regular.
    const struct {
        CjkCollection collection;
        CjkFontStyle style;
        const char* face;
    } cases[] = {
        {CjkCollection::Japan1, {true, false}, "Noto Serif CJK JP Regular"},
        {CjkCollection::Japan1, {false, false}, "Noto Sans CJK JP Regular"},
        {CjkCollection::Japan1, {false, true}, "Noto Sans CJK JP Bold"},
        {CjkCollection::Japan1, {true, true}, "Noto Serif CJK JP Bold"},
        {CjkCollection::GB1, {true, false}, "Noto Serif CJK SC Regular"},
        {CjkCollection::CNS1, {false, false}, "Noto Sans CJK TC Regular"},
        {CjkCollection::Korea1, {false, false}, "Noto Sans CJK KR Regular"},
    };
    for (const auto& c : cases) {
        const qm::SystemFace* face = qm::systemCjkFace(c.collection, c.style);
        ASSERT_NE(face, nullptr) << c.face;
        EXPECT_GT(face->size, 0u) << c.face;
        EXPECT_EQ(familyAndStyle(*face), c.face) << face->path << " #" << face->index;
    }
}

TEST(SystemCjkFacesTest, LookupsAreRemembered) {
    const qm::SystemFace* first = qm::systemCjkFace(CjkCollection::Japan1, {false, false});
    const qm::SystemFace* again = qm::systemCjkFace(CjkCollection::Japan1, {false, false});
    ASSERT_NE(first, nullptr);
    // Compares addresses, not contents: the second lookup must return the very same object.
    EXPECT_EQ(first, again);
    // Faces of one file share its mapping.
    const qm::SystemFace* korean = qm::systemCjkFace(CjkCollection::Korea1, {false, false});
    ASSERT_NE(korean, nullptr);
    // Whether the two faces share a file depends on how the fonts are packaged. If they do, only
    // the index tells them apart.
    if (korean->path == first->path) {
        EXPECT_EQ(korean->data, first->data);
        EXPECT_NE(korean->index, first->index);
    }
}

}  // namespace
