/*
 * Hands font bytes to FreeType and answers which glyph a code, name or CID selects, and which
 * character a glyph stands for. open() is the one way to get an object: it checks the size, stores
 * the bytes in a Face, then starts the library and loads the font, giving up at the first failure.
 * The lookups then share that one FreeType face. They are const, yet some switch its active
 * character map or fill the CID table, so two threads must not use one object at the same time.
 */
#include "analysis/fonts/pdf_font_program.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <array>

namespace qm {

// The destructor body runs before the members are destroyed, so the bytes are still there while
// FreeType closes the face that reads them.
struct PDFFontProgram::Face {
    // FreeType reads the program from these bytes while the face lives.
    std::string bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // CID → glyph of a CID-keyed program, filled on first use.
    mutable std::optional<std::unordered_map<std::uint32_t, std::uint32_t>> glyphsByCID;

    Face() = default;
    // A copy would hold the same two handles, and both destructors would release them.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        // Either handle is null when open() stopped early. The face goes first because it belongs
        // to the library.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

PDFFontProgram::PDFFontProgram(std::unique_ptr<Face> face) : face_(std::move(face)) {}
// The moves and the destructor are defaulted here, where Face is complete, as unique_ptr needs to
// delete it. A moved-from object holds no Face, and the lookups do not test for that.
PDFFontProgram::PDFFontProgram(PDFFontProgram&&) noexcept = default;
PDFFontProgram& PDFFontProgram::operator=(PDFFontProgram&&) noexcept = default;
PDFFontProgram::~PDFFontProgram() = default;

std::optional<PDFFontProgram> PDFFontProgram::open(std::string bytes) {
    if (bytes.empty() || bytes.size() > kMaxProgramBytes) {
        return std::nullopt;
    }
    auto face = std::make_unique<Face>();
    // FreeType does not copy a memory font, so the bytes must reach their final place before the
    // face is made. Face sits on the heap, so moving the PDFFontProgram later leaves their address
    // unchanged.
    face->bytes = std::move(bytes);
    if (FT_Init_FreeType(&face->library) != 0) {
        face->library = nullptr;
        return std::nullopt;
    }
    // Index 0 takes the first face when the bytes hold a collection.
    if (FT_New_Memory_Face(face->library, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                           static_cast<FT_Long>(face->bytes.size()), 0, &face->face) != 0) {
        face->face = nullptr;
        return std::nullopt;
    }
    return PDFFontProgram(std::move(face));
}

std::uint32_t PDFFontProgram::glyphOfCode(std::uint8_t code) const {
    FT_Face face = face_->face;
    // The program's own encodings first, then the symbolic TrueType maps.
    constexpr std::array<FT_Encoding, 3> kBuiltIn = {
        FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_EXPERT, FT_ENCODING_ADOBE_STANDARD};
    for (const FT_Encoding encoding : kBuiltIn) {
        // The first encoding that can be selected decides: its answer stands even when it is 0,
        // and no later map is tried.
        if (FT_Select_Charmap(face, encoding) == 0) {
            return FT_Get_Char_Index(face, code);
        }
    }
    for (int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id == 3 && map->encoding_id == 0 && FT_Set_Charmap(face, map) == 0) {
            // Symbol maps place their codes at 0xF000, 0xF100 or 0xF200 as often as at 0.
            for (const FT_ULong base : {0x0000UL, 0xF000UL, 0xF100UL, 0xF200UL}) {
                // Code 0x41 is looked up as 0x0041, 0xF041, 0xF141 and 0xF241, until one has a
                // glyph.
                if (const FT_UInt glyph = FT_Get_Char_Index(face, base + code); glyph != 0) {
                    return glyph;
                }
            }
            // A usable (3,0) map ends the search, so the (1,0) map is not consulted for a code it
            // lacks.
            return 0;
        }
    }
    for (int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map->platform_id == 1 && map->encoding_id == 0 && FT_Set_Charmap(face, map) == 0) {
            return FT_Get_Char_Index(face, code);
        }
    }
    return 0;
}

bool PDFFontProgram::hasGlyphNames() const {
    return FT_HAS_GLYPH_NAMES(face_->face);
}

std::uint32_t PDFFontProgram::glyphOfName(const std::string& name) const {
    if (!hasGlyphNames() || name.empty()) {
        return 0;
    }
    return FT_Get_Name_Index(face_->face, name.c_str());
}

std::string PDFFontProgram::glyphName(std::uint32_t glyph) const {
    if (!hasGlyphNames()) {
        return {};
    }
    // FreeType cuts a longer name to fit and ends it with a null, so at most 127 characters come
    // back.
    std::array<char, 128> name{};
    if (FT_Get_Glyph_Name(face_->face, glyph, name.data(), name.size()) != 0) {
        return {};
    }
    return std::string(name.data());
}

bool PDFFontProgram::isCIDKeyed() const {
    FT_Bool isCID = 0;
    // FreeType reports an error for a face without CID support, which counts as not CID-keyed.
    return FT_Get_CID_Is_Internally_CID_Keyed(face_->face, &isCID) == 0 && isCID != 0;
}

std::uint32_t PDFFontProgram::glyphOfCID(std::uint32_t cid) const {
    FT_Face face = face_->face;
    if (!isCIDKeyed()) {
        // With 10 glyphs, CID 9 gives glyph 9 and CID 10 gives 0.
        return cid < static_cast<std::uint32_t>(face->num_glyphs) ? cid : 0;
    }
    if (!face_->glyphsByCID) {
        std::unordered_map<std::uint32_t, std::uint32_t> glyphs;
        for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
            FT_UInt value = 0;
            if (FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(glyph), &value) == 0) {
                // Glyphs are visited in rising order and try_emplace keeps the first, so the
                // lowest glyph wins when two report the same CID.
                glyphs.try_emplace(value, static_cast<std::uint32_t>(glyph));
            }
        }
        face_->glyphsByCID = std::move(glyphs);
    }
    const auto it = face_->glyphsByCID->find(cid);
    return it == face_->glyphsByCID->end() ? 0 : it->second;
}

std::unordered_map<std::uint32_t, char32_t> PDFFontProgram::unicodeByGlyph() const {
    std::unordered_map<std::uint32_t, char32_t> characters;
    FT_Face face = face_->face;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        return characters;
    }
    FT_UInt glyph = 0;
    // FreeType sets the glyph to 0 when the map has no further character, which ends the loop.
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
         c = FT_Get_Next_Char(face, c, &glyph)) {
        // Private-use characters say nothing of the text.
        if ((c >= 0xE000 && c <= 0xF8FF) || c > 0x10FFFF) {
            continue;
        }
        const auto [it, added] = characters.try_emplace(glyph, static_cast<char32_t>(c));
        // If U+0020 and U+00A0 share a glyph, U+0020 is kept, whichever comes first.
        if (!added && c < it->second) {
            it->second = static_cast<char32_t>(c);
        }
    }
    return characters;
}

}  // namespace qm
