/*
 * Serialises a font into big-endian tables held in a map by tag, then writes a directory followed
 * by the table bodies. Each table is finished before the directory is begun, because the directory
 * needs its length, checksum and offset. The glyph count, with glyph 0 included, ties the tables
 * together: maxp, hhea, hmtx, loca and post must agree on it.
 */
#include "support/tiny_truetype.h"

#include <algorithm>

namespace qm::test {

namespace {

// Keeps the low 16 bits only, so negative values and differences come out in two's complement.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

// A format 4 subtable mapping each code to its glyph, one segment per code.
std::string format4(const std::map<std::uint16_t, std::uint16_t>& map) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> segments(map.begin(), map.end());
    // Format 4 needs a last segment ending at 0xFFFF; codes must ascend, which the map's order
    // ensures for the others.
    segments.emplace_back(0xFFFF, 0);
    const auto count = static_cast<std::uint32_t>(segments.size());
    std::string out;
    put16(out, 4);
    // Seven header fields and a pad take 16 bytes, and four arrays take 8 per segment: 3 segments
    // give 40.
    put16(out, 16 + count * 8);
    put16(out, 0);
    put16(out, count * 2);
    // Finds twice the largest power of two within the segment count, and its exponent: 5 segments
    // give 8, 2 and a remainder of 2.
    std::uint32_t search = 2;
    std::uint32_t selector = 0;
    while (search * 2 <= count * 2) {
        search *= 2;
        ++selector;
    }
    put16(out, search);
    put16(out, selector);
    put16(out, count * 2 - search);
    for (const auto& [code, glyph] : segments) {
        put16(out, code);
    }
    put16(out, 0);
    for (const auto& [code, glyph] : segments) {
        put16(out, code);
    }
    for (const auto& [code, glyph] : segments) {
        // Readers add this delta to the code modulo 65536: code 0x41 for glyph 1 stores 0xFFC0.
        // The last segment's 1 wraps 0xFFFF to glyph 0.
        put16(out, code == 0xFFFF ? 1 : static_cast<std::uint16_t>(glyph - code));
    }
    // A zero range offset means the glyph comes from the delta alone, so no glyph array follows.
    for (std::uint32_t i = 0; i < count; ++i) {
        put16(out, 0);
    }
    return out;
}

}  // namespace

std::string writeTinyTrueType(const TinyTrueType& font) {
    const std::uint32_t glyphs = static_cast<std::uint32_t>(font.glyphCount) + 1;
    std::map<std::string, std::string> tables;

    std::string head;
    put32(head, 0x00010000);
    put32(head, 0x00010000);
    put32(head, 0);  // checksum adjustment
    put32(head, 0x5F0F3CF5);
    put16(head, 0);
    put16(head, 1000);  // units per em
    for (int i = 0; i < 4; ++i) {
        put32(head, 0);  // created, modified
    }
    // The bounding box, as xMin, yMin, xMax, yMax; its vertical extent matches the ascent and
    // descent in hhea.
    put16(head, 0);
    put16(head, static_cast<std::uint16_t>(-200));
    put16(head, 1000);
    put16(head, 800);
    put16(head, 0);
    put16(head, 8);
    put16(head, 2);
    put16(head, 0);  // short loca
    put16(head, 0);
    tables["head"] = head;

    std::string hhea;
    put32(hhea, 0x00010000);
    put16(hhea, 800);
    put16(hhea, static_cast<std::uint16_t>(-200));
    put16(hhea, 0);
    put16(hhea, font.advance);
    for (int i = 0; i < 3; ++i) {
        put16(hhea, 0);
    }
    put16(hhea, 1);
    put16(hhea, 0);
    put16(hhea, 0);
    for (int i = 0; i < 5; ++i) {
        put16(hhea, 0);
    }
    // Counts the full advance and bearing pairs in hmtx, which has one for every glyph.
    put16(hhea, glyphs);
    tables["hhea"] = hhea;

    std::string maxp;
    put32(maxp, 0x00010000);
    put16(maxp, glyphs);
    for (int i = 0; i < 13; ++i) {
        // The first four limits concern points and contours, and no glyph has an outline.
        put16(maxp, i == 0 || i == 1 || i == 2 || i == 3 ? 0 : 1);
    }
    tables["maxp"] = maxp;

    std::string hmtx;
    for (std::uint32_t i = 0; i < glyphs; ++i) {
        put16(hmtx, font.advance);
        put16(hmtx, 0);
    }
    tables["hmtx"] = hmtx;

    // Every glyph empty: the offsets all equal.
    std::string loca;
    // One offset more than there are glyphs, since a glyph's length is the next offset minus its
    // own.
    for (std::uint32_t i = 0; i <= glyphs; ++i) {
        put16(loca, 0);
    }
    tables["loca"] = loca;
    // No glyph uses these bytes; they keep the table from having zero length.
    tables["glyf"] = std::string(4, '\0');

    std::vector<std::pair<std::pair<int, int>, std::string>> subtables;
    // Encoding records must be sorted by platform and encoding, so (3,0) goes before (3,1).
    if (!font.symbol.empty()) {
        subtables.push_back({{3, 0}, format4(font.symbol)});
    }
    if (!font.unicode.empty()) {
        subtables.push_back({{3, 1}, format4(font.unicode)});
    }
    std::string cmap;
    put16(cmap, 0);
    put16(cmap, static_cast<std::uint32_t>(subtables.size()));
    // Offsets count from the start of cmap, past its header and records: with two maps the first
    // begins at 20.
    std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(subtables.size());
    for (const auto& [ids, data] : subtables) {
        put16(cmap, static_cast<std::uint32_t>(ids.first));
        put16(cmap, static_cast<std::uint32_t>(ids.second));
        put32(cmap, offset);
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& [ids, data] : subtables) {
        cmap += data;
    }
    tables["cmap"] = cmap;

    std::string post;
    put32(post, font.names.empty() ? 0x00030000 : 0x00020000);
    put32(post, 0);
    put16(post, 0);
    put16(post, 0);
    for (int i = 0; i < 5; ++i) {
        put32(post, 0);
    }
    if (!font.names.empty()) {
        put16(post, glyphs);
        put16(post, 0);  // .notdef, a standard name
        for (std::uint32_t i = 1; i < glyphs; ++i) {
            // Indexes below 258 are standard names, so the font's own start there: glyph 1 gets
            // 258, glyph 2 gets 259. Glyphs beyond the given names share index 0.
            put16(post, i <= font.names.size() ? 258 + (i - 1) : 0);
        }
        for (const std::string& name : font.names) {
            // Each name is preceded by its length in one byte, which limits it to 255 bytes.
            post += static_cast<char>(name.size());
            post += name;
        }
    }
    tables["post"] = post;

    std::string name;
    put16(name, 0);
    put16(name, 0);
    // With no records, string storage would begin right after the 6-byte header.
    put16(name, 6);
    tables["name"] = name;

    // The table directory, tables in tag order, each padded to four bytes.
    std::string out;
    const auto count = static_cast<std::uint32_t>(tables.size());
    put32(out, 0x00010000);
    put16(out, count);
    // Search values for the nine tables built above: 8 × 16 is 128, 3 is the exponent of 8, and 16
    // remains. They hold for 8 to 15 tables.
    put16(out, 128);
    put16(out, 3);
    put16(out, count * 16 - 128);
    std::uint32_t at = 12 + 16 * count;
    std::string body;
    for (const auto& [tag, data] : tables) {
        out += tag;
        // The checksum adds big-endian 32-bit words and wraps on overflow; padding makes the last
        // word whole.
        std::uint32_t sum = 0;
        std::string padded = data;
        padded.resize((padded.size() + 3) & ~std::size_t{3}, '\0');
        for (std::size_t i = 0; i < padded.size(); i += 4) {
            sum += (static_cast<std::uint32_t>(static_cast<unsigned char>(padded[i])) << 24) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(padded[i + 1])) << 16) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(padded[i + 2])) << 8) |
                   static_cast<unsigned char>(padded[i + 3]);
        }
        put32(out, sum);
        put32(out, at);
        // The directory gives the unpadded length, while the offset advances by the padded one:
        // name is listed as 6 bytes but takes 8.
        put32(out, static_cast<std::uint32_t>(data.size()));
        at += static_cast<std::uint32_t>(padded.size());
        body += padded;
    }
    return out + body;
}

}  // namespace qm::test
