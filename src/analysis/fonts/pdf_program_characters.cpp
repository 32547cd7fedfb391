/*
 * Recovers text for character codes when it has to come from the font itself. Both mappings start
 * by opening the embedded program through the descriptor; simple fonts then walk the 256 one-byte
 * codes and CID fonts walk glyphs or CIDs. Glyph 0 means no glyph throughout, and a result without
 * a single character is reported as none, so callers can tell it from a usable mapping.
 */
#include "analysis/fonts/pdf_program_characters.h"

#include <unordered_map>
#include <utility>

#include "analysis/fonts/pdf_afm_font_metric.h"
#include "analysis/fonts/pdf_encoding_differences_matching.h"
#include "analysis/fonts/pdf_font_encoding.h"
#include "analysis/fonts/pdf_standard_font_metrics.h"
#include "analysis/pipeline/pdf_stop_check.h"
#include "platform/utf8.h"

namespace qm {

namespace {

// The most bytes a decoded font program may take.
constexpr std::size_t kMaxProgramBytes = std::size_t{64} << 20;

std::u16string textOf(char32_t c) {
    std::u16string text;
    appendUtf16(text, c);
    return text;
}

const std::string* nameOf(const PDFValue& font, std::string_view key) {
    const PDFValue* value = font.find(key);
    return value != nullptr ? value->string() : nullptr;
}

}  // namespace

// The first key whose entry carries bytes settles the result. If that program does not open, the
// remaining keys are not tried; only an entry with neither plain nor encoded data lets the search
// go on.
std::optional<PDFFontProgram> pdfEmbeddedProgram(const PDFValue& font) {
    const PDFValue* descriptor = font.find("FontDescriptor");
    if (descriptor == nullptr) {
        return std::nullopt;
    }
    for (const std::string_view key : {"FontFile2", "FontFile3", "FontFile"}) {
        const PDFValue* file = descriptor->find(key);
        if (file == nullptr) {
            continue;
        }
        if (file->data() != nullptr) {
            return PDFFontProgram::open(file->data()->bytes);
        }
        if (file->encodedData() != nullptr) {
            // A program whose data cannot all be decoded is not opened.
            auto bytes = pdfDecodedBytes(*file->encodedData(), kMaxProgramBytes);
            return bytes ? PDFFontProgram::open(std::move(*bytes)) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::u16string pdfTextOfGlyphName(const PDFFontProgram& program, const std::string& name) {
    const std::uint32_t glyph = program.glyphOfName(name);
    if (glyph == 0) {
        return {};
    }
    const auto characters = program.unicodeByGlyph();
    const auto it = characters.find(glyph);
    return it == characters.end() ? std::u16string() : textOf(it->second);
}

// The metrics branch is reached when no program could be opened, which includes an embedded one
// that failed to open. A program that opens but yields no text does not fall back to the metrics.
std::optional<PDFBuiltInEncoding> pdfBuiltInEncoding(
    const PDFValue& font, PDFEncodingDifferencesMatching::ZapfTable zapf) {
    PDFBuiltInEncoding encoding;
    bool any = false;
    if (const auto program = pdfEmbeddedProgram(font)) {
        // The reverse Unicode map is built at the first glyph whose name gives no text, then kept
        // for the remaining codes. Fonts whose names all resolve never pay for it.
        std::optional<std::unordered_map<std::uint32_t, char32_t>> characters;
        for (int code = 0; code < 256; ++code) {
            const std::uint32_t glyph = program->glyphOfCode(static_cast<std::uint8_t>(code));
            if (glyph == 0) {
                continue;
            }
            std::u16string text;
            if (const std::string name = program->glyphName(glyph); !name.empty()) {
                text = PDFEncodingDifferencesMatching::matchingNSString(
                    name, PDFFontEncodingUnknown, zapf);
            }
            if (text.empty()) {
                if (!characters) {
                    characters = program->unicodeByGlyph();
                }
                if (const auto it = characters->find(glyph); it != characters->end()) {
                    text = textOf(it->second);
                }
            }
            any = any || !text.empty();
            encoding[static_cast<std::size_t>(code)] = std::move(text);
        }
    } else if (const std::string* base = nameOf(font, "BaseFont");
               base != nullptr && (*base == "Symbol" || *base == "ZapfDingbats")) {
        if (const auto metric = standardFontMetric(*base)) {
            for (const PDFAFMCharMetric& glyph : metric->charMetrics()) {
                // AFM files give unencoded glyphs the code -1, and a negative code must not become
                // an array index.
                if (glyph.characterCode < 0 || glyph.characterCode > 255) {
                    continue;
                }
                std::u16string text = PDFEncodingDifferencesMatching::matchingNSString(
                    glyph.name, PDFFontEncodingUnknown);
                any = any || !text.empty();
                // If two glyphs share a code, the later one in the metrics replaces the earlier.
                encoding[static_cast<std::size_t>(glyph.characterCode)] = std::move(text);
            }
        }
    }
    if (!any) {
        return std::nullopt;
    }
    return encoding;
}

// Stopping drops the partly filled table and returns null, so a caller never gets a mapping that
// covers only some of the CIDs.
std::shared_ptr<const PDFCmapTable> pdfProgramCIDMapping(const PDFValue& descendant,
                                                         const std::atomic<bool>* stop) {
    PDFStopCheck check(stop);
    const auto program = pdfEmbeddedProgram(descendant);
    if (!program) {
        return nullptr;
    }
    const auto characters = program->unicodeByGlyph();
    if (characters.empty()) {
        return nullptr;
    }
    const PDFValue* map = descendant.find("CIDToGIDMap");
    // A CIDToGIDMap given as a name, such as Identity, has no stream bytes and leaves this null.
    const PDFStreamBytes* gids = map != nullptr ? map->data() : nullptr;
    auto table = std::make_shared<PDFCmapTable>();
    if (gids == nullptr && !program->isCIDKeyed()) {
        // CIDs are glyph indices.
        for (const auto& [glyph, c] : characters) {
            if (!check.work()) {
                return nullptr;
            }
            // Table keys are 16 bits wide, so a higher glyph index would be cut down to some other
            // CID.
            if (glyph <= 0xFFFF) {
                table->emplace(static_cast<std::uint16_t>(glyph), textOf(c));
            }
        }
    } else {
        // The counter is wider than a CID on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
        // the loop would not end.
        for (std::uint32_t cid = 0; cid <= 0xFFFF; ++cid) {
            if (!check.work()) {
                return nullptr;
            }
            std::uint32_t glyph = 0;
            if (gids != nullptr) {
                // Each CID takes two bytes, high byte first. CID 5 reads bytes 10 and 11, and the
                // values 0x01 0x2C there give glyph 300.
                const std::size_t at = std::size_t{cid} * 2;
                // CIDs past the end of the map have no glyph, and a single leftover byte is
                // ignored.
                if (at + 1 >= gids->bytes.size()) {
                    break;
                }
                glyph =
                    (static_cast<std::uint32_t>(static_cast<std::uint8_t>(gids->bytes[at])) << 8) |
                    static_cast<std::uint8_t>(gids->bytes[at + 1]);
            } else {
                glyph = program->glyphOfCID(cid);
            }
            if (glyph == 0) {
                continue;
            }
            if (const auto it = characters.find(glyph); it != characters.end()) {
                table->emplace(static_cast<std::uint16_t>(cid), textOf(it->second));
            }
        }
    }
    if (table->empty()) {
        return nullptr;
    }
    return table;
}

}  // namespace qm
