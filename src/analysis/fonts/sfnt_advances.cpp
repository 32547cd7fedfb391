/*
 * Reads glyph numbers and advances straight from a mapped TrueType or OpenType file. Opening does
 * nearly all the checking: it picks the face, finds its tables, compares glyph counts for CFF
 * fonts, and validates one format 12 character map. Whatever it does not handle gives none, which
 * lets the caller turn to FreeType. The lookups rely on those checks, in particular on ordered
 * groups and a nonzero count of long metrics. They read through spans into the mapping, which the
 * font object keeps alive.
 */
#include "analysis/fonts/sfnt_advances.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/mapped_file.h"

namespace qm {

namespace {

// Tables past this size are not read.
constexpr std::uint32_t kMaxTableBytes = 16u << 20;
// Font files past this size are not mapped.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

using Bytes = std::span<const std::uint8_t>;

// The font file, mapped: only the pages of the tables read are ever brought in.
class File {
  public:
    explicit File(Bytes bytes) : bytes_(bytes) {}

    // `length` bytes at `offset`; none when they are not all in the file.
    std::optional<Bytes> read(std::uint64_t offset, std::uint64_t length) const {
        const std::uint64_t size = bytes_.size();
        // The length is compared with what remains after the offset, since adding the two could
        // wrap. In a file of 100 bytes, offset 90 leaves 10, so a length of 20 is refused.
        if (size == 0 || offset > size || length > size - offset || length > kMaxTableBytes) {
            return std::nullopt;
        }
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }

  private:
    Bytes bytes_;
};

// Font data is big-endian: 0x01 0x2C gives 300. Nothing is checked here, so the caller must have
// made sure that both bytes exist.
std::uint32_t u16(Bytes b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

std::uint32_t u32(Bytes b, std::size_t at) {
    return (u16(b, at) << 16) | u16(b, at + 2);
}

// The array of five is four characters plus the closing zero, so a tag of another length does not
// compile. The tag head becomes 0x68656164.
constexpr std::uint32_t tag(const char (&t)[5]) {
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// Offsets count from the start of the file, also for a face inside a collection.
struct TableRecord {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// The number of glyphs of the CFF table at `base` (`size` bytes) as a CFF face counts them: its
// CID-keyed charset's highest CID plus one, else its charstrings; none when the table is not
// read here. Only the parts needed are read: the table of a CJK face is megabytes.
std::optional<std::uint32_t> cffGlyphCount(const File& file, std::uint64_t base,
                                           std::uint64_t size) {
    // Positions are relative to the table and bounded by its size, so a bad offset in the CFF data
    // cannot reach into a neighbouring table.
    const auto read = [&](std::uint64_t at, std::uint64_t length) -> std::optional<Bytes> {
        if (at > size || length > size - at) {
            return std::nullopt;
        }
        return file.read(base + at, length);
    };
    // An INDEX at `at`: its object count, the offsets of the first objects asked for (from 1,
    // relative to its data) and where its data starts.
    struct Index {
        std::uint32_t count = 0;
        std::vector<std::uint32_t> offsets;
        std::uint64_t data = 0;
    };
    const auto readIndex = [&](std::uint64_t at,
                               std::uint32_t offsetsWanted) -> std::optional<Index> {
        const auto head = read(at, 3);
        if (!head) {
            return std::nullopt;
        }
        Index index;
        index.count = u16(*head, 0);
        const std::uint32_t offSize = (*head)[2];
        // An INDEX without objects is refused here, as its callers need a font or glyphs in it;
        // indexEnd accepts one, because it only has to step over it.
        if (index.count == 0 || offSize < 1 || offSize > 4) {
            return std::nullopt;
        }
        // There is one more offset than there are objects, the last marking the end of the data.
        // Asking for none still returns the count.
        const std::uint32_t wanted = std::min(offsetsWanted, index.count + 1);
        const auto offsets = read(at + 3, std::uint64_t{wanted} * offSize);
        if (!offsets) {
            return std::nullopt;
        }
        for (std::uint32_t i = 0; i < wanted; ++i) {
            std::uint32_t v = 0;
            for (std::uint32_t k = 0; k < offSize; ++k) {
                v = (v << 8) | (*offsets)[i * offSize + k];
            }
            // Offsets start at 1 and may not decrease. The caller subtracts neighbouring ones to
            // get an object's length, which would wrap otherwise.
            if (v < 1 || (i > 0 && v < index.offsets.back())) {
                return std::nullopt;
            }
            index.offsets.push_back(v);
        }
        // Points one byte before the first object, because offsets count from 1. For an INDEX at
        // 100 with one object and one-byte offsets this is 104, and the object starts at 105.
        index.data = at + 3 + std::uint64_t{index.count + 1} * offSize - 1;
        return index;
    };
    // The end of an INDEX: its last offset.
    const auto indexEnd = [&](std::uint64_t at) -> std::optional<std::uint64_t> {
        const auto head = read(at, 3);
        if (!head) {
            return std::nullopt;
        }
        const std::uint32_t count = u16(*head, 0);
        // An empty INDEX consists of its two count bytes alone, with no offset size after them.
        if (count == 0) {
            return at + 2;
        }
        const std::uint32_t offSize = (*head)[2];
        if (offSize < 1 || offSize > 4) {
            return std::nullopt;
        }
        // Jumps directly to the last offset, so the objects and the other offsets stay unread. At
        // position 4, with one object, one-byte offsets and a last offset of 9, the end is 4 + 3 +
        // 2 - 1 + 9 = 17.
        const auto last = read(at + 3 + std::uint64_t{count} * offSize, offSize);
        if (!last) {
            return std::nullopt;
        }
        std::uint32_t v = 0;
        for (std::uint32_t k = 0; k < offSize; ++k) {
            v = (v << 8) | (*last)[k];
        }
        return at + 3 + std::uint64_t{count + 1} * offSize - 1 + v;
    };
    const auto header = read(0, 4);
    if (!header) {
        return std::nullopt;
    }
    // The third header byte is the header's own size, which is where the name INDEX starts. The
    // Top DICT INDEX follows directly after the names.
    const auto namesEnd = indexEnd((*header)[2]);
    if (!namesEnd) {
        return std::nullopt;
    }
    const auto topDicts = readIndex(*namesEnd, 2);
    // The file must hold exactly one font; its two offsets bound the dictionary read next.
    if (!topDicts || topDicts->count != 1 || topDicts->offsets.size() != 2) {
        return std::nullopt;
    }
    const auto dict =
        read(topDicts->data + topDicts->offsets[0], topDicts->offsets[1] - topDicts->offsets[0]);
    if (!dict) {
        return std::nullopt;
    }
    // The Top DICT: the operators read here take integer operands only.
    const Bytes d = *dict;
    std::size_t p = 0;
    const std::size_t end = d.size();
    // Operands come before their operator, so they pile up here until an operator byte claims them
    // all.
    std::vector<std::int64_t> operands;
    std::map<int, std::vector<std::int64_t>> entries;
    while (p < end) {
        const std::uint8_t b0 = d[p];
        if (b0 <= 21) {
            int op = b0;
            ++p;
            if (b0 == 12) {
                if (p >= end) {
                    return std::nullopt;
                }
                // Two-byte operators get keys from 1200 up, clear of the one-byte ones: 12 30 is
                // stored as 1230.
                op = 1200 + d[p++];
            }
            // A repeated operator overwrites its earlier entry.
            entries[op] = operands;
            operands.clear();
        } else if (b0 == 28) {
            if (p + 3 > end) {
                return std::nullopt;
            }
            // The cast to 16 bits restores the sign: 0xFFFF is -1, not 65535.
            operands.push_back(static_cast<std::int16_t>(u16(d, p + 1)));
            p += 3;
        } else if (b0 == 29) {
            if (p + 5 > end) {
                return std::nullopt;
            }
            operands.push_back(static_cast<std::int32_t>(u32(d, p + 1)));
            p += 5;
        } else if (b0 == 30) {
            // A real: skipped to its end nibble; it is no operand of the operators read here.
            ++p;
            bool done = false;
            while (p < end && !done) {
                const std::uint8_t b = d[p++];
                // A real is packed two digits to a byte, and the nibble 0xF in either half ends
                // it.
                done = (b >> 4) == 0xF || (b & 0xF) == 0xF;
            }
            // The placeholder keeps the operand count right, since the entries used below must
            // have exactly one operand.
            operands.push_back(0);
        } else if (b0 >= 32 && b0 <= 246) {
            // One byte covers -107 to 107, with 139 standing for 0.
            operands.push_back(std::int64_t{b0} - 139);
            ++p;
        } else if (b0 >= 247 && b0 <= 250) {
            if (p + 2 > end) {
                return std::nullopt;
            }
            // Continues where the one-byte form stops: 247 followed by 0 is 108.
            operands.push_back((std::int64_t{b0} - 247) * 256 + d[p + 1] + 108);
            p += 2;
        } else if (b0 >= 251 && b0 <= 254) {
            if (p + 2 > end) {
                return std::nullopt;
            }
            // The negative counterpart: 251 followed by 0 is -108, and 254 followed by 255 is
            // -1131.
            operands.push_back(-(std::int64_t{b0} - 251) * 256 - d[p + 1] - 108);
            p += 2;
        } else {
            // The reserved bytes 22 to 27, 31 and 255 have no known length, so parsing cannot go
            // on past them.
            return std::nullopt;
        }
    }
    // Operator 17 holds the position of the charstrings, counted from the start of the CFF table.
    // Zero or a negative value cannot be a position.
    const auto charStrings = entries.find(17);
    if (charStrings == entries.end() || charStrings->second.size() != 1 ||
        charStrings->second[0] <= 0) {
        return std::nullopt;
    }
    // Only the count is wanted, so no offsets are asked for.
    const auto glyphs = readIndex(static_cast<std::uint64_t>(charStrings->second[0]), 0);
    if (!glyphs) {
        return std::nullopt;
    }
    const std::uint32_t count = glyphs->count;
    if (!entries.contains(1230)) {  // no ROS: not CID-keyed
        return count;
    }
    const auto charset = entries.find(15);
    // Operator 15 is the charset. The values 0 to 2 name predefined charsets and are not
    // positions, so there would be no CID list to read.
    if (charset == entries.end() || charset->second.size() != 1 || charset->second[0] <= 2) {
        return std::nullopt;
    }
    // The CIDs of glyphs 1 … count-1, their highest taken; ranges take 4 bytes at most each.
    const auto at = static_cast<std::uint64_t>(charset->second[0]);
    const auto formatByte = read(at, 1);
    if (!formatByte) {
        return std::nullopt;
    }
    const std::uint8_t format = (*formatByte)[0];
    // Four bytes per glyph is an upper limit, as each range covers at least one glyph. The
    // subtraction cannot wrap, because the format byte at this position has just been read.
    const std::uint64_t wanted = std::min<std::uint64_t>(std::uint64_t{count} * 4, size - at - 1);
    const auto body = read(at + 1, wanted);
    if (!body) {
        return std::nullopt;
    }
    const Bytes c = *body;
    std::size_t q = 0;
    std::uint32_t maxCid = 0;
    // Glyph 0 is not listed in a charset; its CID is 0, which the starting maximum already covers.
    std::uint32_t glyph = 1;
    while (glyph < count) {
        if (format == 0) {
            if (q + 2 > c.size()) {
                return std::nullopt;
            }
            maxCid = std::max(maxCid, u16(c, q));
            q += 2;
            ++glyph;
        } else if (format == 1 || format == 2) {
            const std::size_t width = format == 1 ? 3 : 4;
            if (q + width > c.size()) {
                return std::nullopt;
            }
            const std::uint32_t first = u16(c, q);
            const std::uint32_t left = format == 1 ? c[q + 2] : u16(c, q + 2);
            q += width;
            // A range gives its first CID and how many follow, and the last one may run past the
            // glyph count. With 10 glyphs, glyph 8 next, first CID 500 and 5 following, only 2 are
            // taken and the highest CID is 501.
            const std::uint32_t taken = std::min(left + 1, count - glyph);
            maxCid = std::max(maxCid, first + taken - 1);
            glyph += taken;
        } else {
            return std::nullopt;
        }
    }
    return maxCid + 1;
}

}  // namespace

std::optional<SfntAdvances> SfntAdvances::open(const std::string& path, int index) {
    if (index < 0) {
        return std::nullopt;
    }
    auto mapped = MappedFile::open(path, kMaxFileBytes);
    if (!mapped) {
        return std::nullopt;
    }
    const File file(mapped->bytes());
    const auto head = file.read(0, 12);
    if (!head) {
        return std::nullopt;
    }
    std::uint32_t faceOffset = 0;
    // A collection lists the offset of each face after a 12-byte header. A plain font file has a
    // single face, so any index but 0 is refused.
    if (u32(*head, 0) == tag("ttcf")) {
        const std::uint32_t faces = u32(*head, 8);
        if (static_cast<std::uint32_t>(index) >= faces) {
            return std::nullopt;
        }
        const auto at = file.read(12 + 4 * std::uint64_t(index), 4);
        if (!at) {
            return std::nullopt;
        }
        faceOffset = u32(*at, 0);
    } else if (index != 0) {
        return std::nullopt;
    }
    const auto directory = file.read(faceOffset, 12);
    if (!directory) {
        return std::nullopt;
    }
    const std::uint32_t version = u32(*directory, 0);
    const bool cff = version == tag("OTTO");
    // OTTO marks CFF outlines, the other two TrueType ones. The difference decides below how the
    // glyph count is confirmed.
    if (version != 0x00010000 && version != tag("true") && !cff) {
        return std::nullopt;
    }
    const std::uint32_t tableCount = u16(*directory, 4);
    const auto records = file.read(faceOffset + 12, std::uint64_t{tableCount} * 16);
    if (!records) {
        return std::nullopt;
    }
    std::map<std::uint32_t, TableRecord> tables;
    for (std::uint32_t i = 0; i < tableCount; ++i) {
        const std::size_t at = std::size_t{i} * 16;
        // When a tag occurs twice, the first record wins, since try_emplace leaves an existing
        // entry alone.
        tables.try_emplace(u32(*records, at),
                           TableRecord{u32(*records, at + 8), u32(*records, at + 12)});
    }
    const auto table = [&](const char(&name)[5]) -> std::optional<Bytes> {
        const auto it = tables.find(tag(name));
        if (it == tables.end()) {
            return std::nullopt;
        }
        return file.read(it->second.offset, it->second.length);
    };
    // Variable fonts are left to FreeType, which varies their advances.
    if (tables.contains(tag("fvar")) || tables.contains(tag("CFF2"))) {
        return std::nullopt;
    }
    const auto headTable = table("head");
    const auto hhea = table("hhea");
    const auto maxp = table("maxp");
    const auto hmtx = table("hmtx");
    const auto cmap = table("cmap");
    // These minimum sizes cover every fixed field read from the tables below, so those reads need
    // no checks of their own.
    if (!headTable || headTable->size() < 54 || !hhea || hhea->size() < 36 || !maxp ||
        maxp->size() < 6 || !hmtx || !cmap || cmap->size() < 4) {
        return std::nullopt;
    }
    SfntAdvances font;
    font.unitsPerEm_ = static_cast<std::uint16_t>(u16(*headTable, 18));
    // Besides being the range OpenType allows, this keeps zero away from callers that divide by
    // the em size.
    if (font.unitsPerEm_ < 16 || font.unitsPerEm_ > 16384) {
        return std::nullopt;
    }
    font.glyphCount_ = u16(*maxp, 4);
    if (cff) {
        const auto it = tables.find(tag("CFF "));
        const auto counted = it != tables.end()
                                 ? cffGlyphCount(file, it->second.offset, it->second.length)
                                 : std::nullopt;
        // Where the CFF data and maxp disagree, FreeType's count is left to FreeType.
        if (!counted || *counted != font.glyphCount_) {
            return std::nullopt;
        }
    } else if (!tables.contains(tag("glyf")) || !tables.contains(tag("loca"))) {
        return std::nullopt;
    }
    if (font.glyphCount_ == 0) {
        return std::nullopt;
    }
    font.longMetrics_ = u16(*hhea, 34);
    // The advance lookup subtracts one from this count to find the last long metric, which would
    // wrap for zero.
    if (font.longMetrics_ == 0) {
        return std::nullopt;
    }
    font.metrics_ = *hmtx;

    // The Unicode cmap FreeType selects: the last UCS-4 one, else the last Unicode one.
    const std::uint32_t records16 = u16(*cmap, 2);
    if (4 + std::size_t{records16} * 8 > cmap->size()) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> ucs4;
    std::optional<std::uint32_t> unicode;
    for (std::uint32_t i = 0; i < records16; ++i) {
        const std::uint32_t platform = u16(*cmap, 4 + i * 8);
        const std::uint32_t encoding = u16(*cmap, 6 + i * 8);
        const std::uint32_t offset = u32(*cmap, 8 + i * 8);
        const bool isUnicode =
            platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!isUnicode) {
            continue;
        }
        // A subtable FreeType would refuse changes which one it selects.
        if (offset + std::size_t{2} > cmap->size()) {
            return std::nullopt;
        }
        unicode = offset;
        // These two encodings cover characters beyond the Basic Multilingual Plane, and so win
        // over the other Unicode subtables wherever they stand in the list.
        if ((platform == 3 && encoding == 10) || (platform == 0 && encoding == 4)) {
            ucs4 = offset;
        }
    }
    const std::optional<std::uint32_t> chosen = ucs4 ? ucs4 : unicode;
    // Only format 12 is read here; a face whose chosen subtable has another format is declined as
    // a whole.
    if (!chosen || u16(*cmap, *chosen) != 12) {
        return std::nullopt;
    }
    // Format 12, checked as FreeType checks it: the groups in increasing order.
    const std::size_t at = *chosen;
    if (at + 16 > cmap->size()) {
        return std::nullopt;
    }
    const std::uint32_t length = u32(*cmap, at + 4);
    const std::uint32_t groups = u32(*cmap, at + 12);
    // The order matters: a length of at least 16 is established before 16 is taken off. Dividing
    // avoids a product that could overflow; a length of 40 has room for (40 - 16) / 12 = 2 groups.
    if (length > cmap->size() - at || length < 16 || (length - 16) / 12 < groups) {
        return std::nullopt;
    }
    font.groups_ = cmap->subspan(at + 16, std::size_t{groups} * 12);
    std::uint32_t lastEnd = 0;
    for (std::uint32_t n = 0; n < groups; ++n) {
        const std::uint32_t start = u32(font.groups_, std::size_t{n} * 12);
        const std::uint32_t end = u32(font.groups_, std::size_t{n} * 12 + 4);
        // Groups must not overlap or go backwards, because the lookup is a binary search on their
        // start values.
        if (start > end || (n > 0 && start <= lastEnd)) {
            return std::nullopt;
        }
        lastEnd = end;
    }
    // The metrics and groups are spans into the mapped bytes, so the font must own the mapping for
    // as long as it is used. Sharing it lets copies of the font stay valid.
    font.file_ = std::make_shared<const MappedFile>(*std::move(mapped));
    return font;
}

// Returns 0 for a character without a glyph. With groups starting at 0x20, 0x3041 and 0x4E00, the
// search for 0x3042 ends with low at 2, so the second group is used; if its first glyph is 843,
// the result is 844.
std::uint32_t SfntAdvances::glyph(char32_t character) const {
    const auto c = static_cast<std::uint32_t>(character);
    // The last group starting at or before the character.
    std::size_t low = 0;
    std::size_t high = groups_.size() / 12;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (u32(groups_, middle * 12) <= c) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == 0) {
        return 0;
    }
    const std::size_t group = (low - 1) * 12;
    const std::uint32_t start = u32(groups_, group);
    const std::uint32_t end = u32(groups_, group + 4);
    const std::uint32_t first = u32(groups_, group + 8);
    // The character lies in the gap between this group and the next.
    if (c > end) {
        return 0;
    }
    const std::uint32_t offset = c - start;
    // The group's first glyph comes unchecked from the file, so the sum could wrap to a small
    // number that looks valid. The count check below catches the remaining bad values.
    if (first > 0xFFFFFFFFu - offset) {
        return 0;
    }
    const std::uint32_t glyph = first + offset;
    return glyph < glyphCount_ ? glyph : 0;
}

std::optional<std::int64_t> SfntAdvances::advance(std::uint32_t glyph) const {
    if (glyph >= glyphCount_) {
        return std::nullopt;
    }
    // Glyphs past the long metrics take the last one's advance; a metric past the table's end
    // reads as 0.
    const std::size_t at = 4 * std::size_t{std::min(glyph, longMetrics_ - 1)};
    // A glyph with its own long metric needs the full four bytes, advance and side bearing, to be
    // present; a later glyph needs just the two bytes of the advance it borrows.
    if (at + (glyph < longMetrics_ ? 4 : 2) > metrics_.size()) {
        return 0;
    }
    return static_cast<std::int64_t>(u16(metrics_, at));
}

}  // namespace qm
