/*
 * Checks that glyph numbers and advances read straight from a font file's tables are the ones
 * FreeType gives. FreeTypeFace opens the same file and face index as the reader under test, and
 * both are asked about the same characters in turn. The fonts come from fixed system paths, so the
 * comparison covers whatever is installed there. A second test feeds the reader broken files,
 * missing paths and impossible face indexes, and expects it to return nothing.
 */
#include "analysis/fonts/sfnt_advances.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace qm {
namespace {

// FreeType's face, as the system font reads it when the tables are not taken directly.
class FreeTypeFace {
  public:
    // Errors are kept as null handles and not reported. Apart from isOpen() and faceCount(), the
    // accessors use the face unchecked, so a caller has to ask isOpen() first.
    FreeTypeFace(const std::string& path, int index) {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
        } else if (FT_New_Face(library_, path.c_str(), index, &face_) != 0) {
            face_ = nullptr;
        }
    }
    ~FreeTypeFace() {
        // The face is released before the library that owns it, since FT_Done_FreeType destroys
        // the faces it still has.
        if (face_ != nullptr) {
            FT_Done_Face(face_);
        }
        if (library_ != nullptr) {
            FT_Done_FreeType(library_);
        }
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool isOpen() const { return face_ != nullptr; }
    // A file that could not be opened counts as zero faces, so a loop over its faces simply does
    // not run.
    long faceCount() const { return face_ != nullptr ? face_->num_faces : 0; }
    std::uint16_t unitsPerEm() const { return face_->units_per_EM; }
    std::uint32_t glyph(char32_t c) const { return FT_Get_Char_Index(face_, c); }
    std::optional<std::int64_t> advance(std::uint32_t glyph) const {
        FT_Fixed units = 0;
        // With FT_LOAD_NO_SCALE the result is in plain font units and not in 16.16 fixed point, so
        // it can be compared with the table value as it is.
        if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &units) != 0) {
            return std::nullopt;
        }
        return units;
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Every face the tables are taken from gives each character the glyph and advance FreeType
// gives: the CJK collections (CID-keyed CFF), plain CFF faces and TrueType ones. Faces the
// reader leaves to FreeType are counted, so that the test cannot pass on none taken.
TEST(SfntAdvancesTest, GivesTheGlyphsAndAdvancesFreeTypeGives) {
    const char* files[] = {
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
        "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
        "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",
    };
    int taken = 0;
    for (const char* file : files) {
        if (!std::filesystem::exists(file)) {
            continue;
        }
        // Face 0 is opened only to learn how many faces the file holds; a collection has several,
        // and each is tested by its own index.
        const long faces = FreeTypeFace(file, 0).faceCount();
        for (int index = 0; index < faces; ++index) {
            SCOPED_TRACE(std::string(file) + " face " + std::to_string(index));
            const auto tables = SfntAdvances::open(file, index);
            // The reader may decline a face. That is no failure here, but the face does not add to
            // the count checked at the end.
            if (!tables) {
                continue;
            }
            ++taken;
            const FreeTypeFace reference(file, index);
            ASSERT_TRUE(reference.isOpen());
            EXPECT_EQ(tables->unitsPerEm(), reference.unitsPerEm());
            int mismatches = 0;
            int glyphs = 0;
            // The Basic Multilingual Plane whole, the ideographs beyond it, and past Unicode.
            const std::pair<char32_t, char32_t> ranges[] = {
                {0, 0xFFFF}, {0x1F000, 0x1F0FF}, {0x20000, 0x2FFFF}, {0x10FFFF, 0x110001}};
            for (const auto& [first, last] : ranges) {
                // The mismatch count is shared by all ranges of a face, so after five the rest of
                // that face is passed over and the output stays short.
                for (char32_t c = first; c <= last && mismatches < 5; ++c) {
                    const std::uint32_t glyph = tables->glyph(c);
                    if (glyph != reference.glyph(c)) {
                        ADD_FAILURE() << "glyph of " << static_cast<std::uint32_t>(c);
                        ++mismatches;
                        // With different glyph numbers a comparison of advances would say nothing,
                        // so the character is left at one failure.
                        continue;
                    }
                    // Both sides agree that the face lacks the character. It is not counted, so
                    // the total below reflects glyphs whose advances were compared.
                    if (glyph == 0) {
                        continue;
                    }
                    ++glyphs;
                    if (tables->advance(glyph) != reference.advance(glyph)) {
                        ADD_FAILURE() << "advance of " << static_cast<std::uint32_t>(c);
                        ++mismatches;
                    }
                }
            }
            // Two empty character maps would agree everywhere, so a minimum number of real glyphs
            // is required.
            EXPECT_GT(glyphs, 100);
            // Past the face's glyphs there is no advance, as FreeType gives none.
            EXPECT_EQ(tables->advance(0xFFFFFFFF), std::nullopt);
        }
    }
    // The skip stands after the loop, so the other fonts have been compared even without the
    // collection. Only the count below depends on it.
    if (!std::filesystem::exists(files[0])) {
        GTEST_SKIP() << "no CJK collection installed (fonts-noto-cjk)";
    }
    EXPECT_GE(taken, 4) << "the CJK collection's faces are read directly";
}

TEST(SfntAdvancesTest, RefusesWhatIsNoFontFace) {
    const auto dir = std::filesystem::temp_directory_path() / "sfnt_advances_test";
    std::filesystem::create_directories(dir);
    // Writes in binary and takes the length from the string, so zero bytes within a case reach the
    // file. The path is returned for opening.
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const auto path = dir / name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path.string();
    };
    // The explicit lengths keep the zero bytes, at which a string made from the bare literal would
    // end.
    const std::string cases[] = {
        "",
        "not a font at all",
        std::string("\0\1\0\0\0\0", 6),                            // a directory cut short
        std::string("\0\1\0\0\0\x01\0\0\0\0\0\0", 12),             // its table record missing
        std::string("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10", 16) + "xx",  // a face past the file
    };
    int n = 0;
    for (const std::string& bytes : cases) {
        const std::string path = write("case" + std::to_string(n++), bytes);
        EXPECT_FALSE(SfntAdvances::open(path, 0).has_value()) << path;
    }
    EXPECT_FALSE(SfntAdvances::open((dir / "missing").string(), 0).has_value());
    // A directory exists as a path but is no readable font, so it must be refused like a missing
    // file.
    EXPECT_FALSE(SfntAdvances::open(dir.string(), 0).has_value());
    if (std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc")) {
        // The file itself is a valid collection here, so the refusal can only come from the index
        // being above or below its range.
        EXPECT_FALSE(
            SfntAdvances::open("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 1000));
        EXPECT_FALSE(SfntAdvances::open("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", -1));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qm
