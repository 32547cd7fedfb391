/*
 * CMap text, or ready-made entries, become codespace ranges, CID ranges, single CIDs and texts,
 * which then serve to cut byte strings into codes and look those codes up. Whichever way a map is
 * built, finish must run once its entries are in, since it derives the sorted ranges and the
 * direct table from them. A reader of a string takes a code from nextCode and passes it to cid or
 * text. Where entries compete for a CID, single codes win over ranges and later ranges over
 * earlier ones, and the table and the search both keep to that order.
 */
#include "analysis/cmaps/pdf_code_cmap.h"

#include <algorithm>
#include <bitset>

#include "analysis/cmaps/pdf_cmap_tokenizer.h"
#include "analysis/objects/hex_digit.h"

namespace qm {

namespace {

using TokenKind = PDFCMapTokenizer::Kind;
using Token = PDFCMapTokenizer::Token;

// The tokens of a CMap; stray delimiters hold nothing of it.
std::vector<Token> tokenize(std::string_view text) {
    // The tokens hold views into `text`, which must outlive them. They are gathered first because
    // read looks two tokens back for the writing mode and runs ahead through arrays.
    std::vector<Token> tokens;
    PDFCMapTokenizer tokenizer(text);
    Token token;
    while (tokenizer.next(token)) {
        if (token.kind != TokenKind::Other) {
            tokens.push_back(token);
        }
    }
    return tokens;
}

// The bytes of a hexadecimal code: its value and byte count (1 to 4); none otherwise.
std::optional<std::pair<std::uint32_t, std::uint32_t>> codeOf(const Token& token) {
    if (token.kind != TokenKind::Hex) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (const char c : token.text) {
        const int d = hexDigitValue(static_cast<unsigned char>(c));
        // Characters that are not hexadecimal digits are skipped wherever they stand, so "<81 40>"
        // reads like "<8140>".
        if (d < 0) {
            continue;
        }
        // Eight digits fill the 32 bits of the value; a longer string is refused rather than cut.
        if (++digits > 8) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    if (digits == 0) {
        return std::nullopt;
    }
    // The byte count comes first in the pair and the value second: "<8140>" gives {2, 0x8140}. The
    // count matters because <41> and <0041> are different codes of equal value.
    return std::pair<std::uint32_t, std::uint32_t>{static_cast<std::uint32_t>((digits + 1) / 2),
                                                   value};
}

std::optional<std::uint32_t> numberOf(const Token& token) {
    // Nine digits reach at most 999999999, which fits in 32 bits, so the sum below cannot
    // overflow.
    if (token.kind != TokenKind::Number || token.text.size() > 9) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : token.text) {
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// UTF-16 text of a hexadecimal destination.
std::u16string textOf(const Token& token) {
    std::u16string text;
    std::uint32_t value = 0;
    int digits = 0;
    for (const char c : token.text) {
        const int d = hexDigitValue(static_cast<unsigned char>(c));
        if (d < 0) {
            continue;
        }
        value = value * 16 + static_cast<std::uint32_t>(d);
        if (++digits == 4) {
            text.push_back(static_cast<char16_t>(value));
            value = 0;
            digits = 0;
        }
    }
    // Two digits on their own make one unit, so "<41>" gives "A" just as "<0041>" does. Digits
    // left over after a full group of four are dropped.
    if (digits == 2 && text.empty()) {
        text.push_back(static_cast<char16_t>(value));
    }
    return text;
}

}  // namespace

// Comparing the whole value would let in too much: with bounds 0x8140 and 0x9FFC, 0x8230 lies
// between them as a number but fails here, because its second byte 0x30 is below 0x40.
bool PDFCodeCMap::inRange(const Range& range, std::uint32_t value) {
    // Each byte lies within the bounds' bytes at its place.
    for (std::size_t b = 0; b < range.length; ++b) {
        const std::uint32_t shift = static_cast<std::uint32_t>(8 * (range.length - 1 - b));
        const std::uint32_t v = (value >> shift) & 0xFF;
        if (v < ((range.low >> shift) & 0xFF) || v > ((range.high >> shift) & 0xFF)) {
            return false;
        }
    }
    return true;
}

// Two-byte codes map to the CID of the same value, through one codespace range and one CID range
// that starts at CID 0.
std::shared_ptr<const PDFCodeCMap> PDFCodeCMap::identity(bool vertical) {
    auto cmap = std::make_shared<PDFCodeCMap>();
    cmap->ranges_.push_back({2, 0x0000, 0xFFFF});
    cmap->cidRanges_.push_back({2, 0x0000, 0xFFFF, 0});
    cmap->vertical_ = vertical;
    cmap->finish();
    return cmap;
}

// Leaves sortedRanges_ either holding all the CID ranges, disjoint within each length, or empty
// because some overlap. searchCid tells the two states apart by that emptiness, so cidRanges_ must
// not change afterwards without another call.
void PDFCodeCMap::finish() {
    sortedRanges_ = cidRanges_;
    std::stable_sort(sortedRanges_.begin(), sortedRanges_.end(),
                     [](const CidRange& a, const CidRange& b) {
                         return a.length != b.length ? a.length < b.length : a.low < b.low;
                     });
    // Comparing neighbours is enough: a range that reaches into a later one also reaches into the
    // next, whose low is no higher. Overlapping ranges rule out the binary search, which looks at
    // a single candidate and knows nothing of the order in which the ranges were listed.
    for (std::size_t i = 1; i < sortedRanges_.size(); ++i) {
        const CidRange& a = sortedRanges_[i - 1];
        const CidRange& b = sortedRanges_[i];
        if (a.length == b.length && b.low <= a.high) {
            sortedRanges_.clear();
            break;
        }
    }
    buildTable();
}

// Lays the CIDs of short codes out for direct indexing: one row of 256 cells for one-byte codes,
// and a page of 256 cells for each lead byte in use. Code 0x8140 is cell 0x40 of the page for lead
// 0x81. When it returns early, oneByteCids_ stays empty, which is how cid knows there is no table.
void PDFCodeCMap::buildTable() {
    // Below this the search is as quick as the table.
    constexpr std::size_t kMinEntries = 8;
    // Cells written at most, which bounds the work for entries that cover codes many times.
    constexpr std::size_t kMaxCellWrites = std::size_t{1} << 20;
    if (cidRanges_.size() + cids_.size() < kMinEntries) {
        return;
    }
    // The cells are counted before anything is allocated, so a map over the limit keeps no
    // half-built table and is answered by searchCid alone.
    std::size_t writes = cids_.size();
    for (const CidRange& range : cidRanges_) {
        if (range.length <= 2 && range.low <= range.high) {
            writes += range.high - range.low + 1;
        }
    }
    if (writes > kMaxCellWrites) {
        return;
    }
    // Whether each code of the range has a cell: one-byte codes up to 0xFF, two-byte codes up to
    // 0xFFFF. The loops below index by these values without further checks.
    const auto tabled = [](const CidRange& range) {
        return range.length <= 2 && range.low <= range.high && range.high <= 0xFFFF &&
               (range.length == 2 || range.high <= 0xFF);
    };
    // The pages are made at once rather than grown into.
    std::bitset<256> leads;
    for (const CidRange& range : cidRanges_) {
        if (range.length == 2 && tabled(range)) {
            for (std::uint32_t lead = range.low >> 8; lead <= range.high >> 8; ++lead) {
                leads.set(lead);
            }
        }
    }
    for (const auto& [codeKey, cid] : cids_) {
        // A key carries the code's length in its upper 32 bits and the value in the lower 32, so
        // codes of equal value but different length stay apart.
        if (codeKey >> 32 == 2 && (codeKey & 0xFFFFFFFF) <= 0xFFFF) {
            leads.set((codeKey >> 8) & 0xFF);
        }
    }
    oneByteCids_.assign(256, kUntabled);
    pageOfLead_.fill(-1);
    pages_.reserve(leads.count());
    const auto pageOf = [this](std::uint32_t lead) -> TablePage& {
        // -1 marks a lead byte without a page; otherwise the number is an index into pages_, which
        // stays valid however that vector grows.
        std::int16_t& page = pageOfLead_[lead & 0xFF];
        if (page < 0) {
            page = static_cast<std::int16_t>(pages_.size());
            pages_.emplace_back().fill(kUntabled);
        }
        return pages_[static_cast<std::size_t>(page)];
    };
    // Whether every one- and two-byte code the entries map has its CID in a cell, so that an
    // empty cell means no CID.
    bool complete = true;
    // A CID too large for a cell leaves the empty mark and makes the table incomplete, so cid goes
    // on to the search for it. Writing the mark also wipes a CID put there by an earlier range,
    // which would otherwise hide the entry that overrides it.
    const auto cellValue = [&complete](std::uint64_t cid) {
        if (cid >= kUntabled) {
            complete = false;
            return kUntabled;
        }
        return static_cast<std::uint16_t>(cid);
    };
    // Later ranges override earlier ones, and codes listed one by one override ranges.
    for (const CidRange& range : cidRanges_) {
        if (!tabled(range)) {
            // Skipping a range of longer codes does no harm to completeness, as cid relies on that
            // flag only for one and two bytes.
            complete = complete && range.length > 2;
            continue;
        }
        // The range is cut at lead bytes. With low 0x81F0, high 0x8210 and CID 100, lead 0x81
        // takes 0x81F0 to 0x81FF as CIDs 100 to 115, and lead 0x82 takes 0x8200 to 0x8210 as 116
        // to 132. A one-byte range has the single lead 0.
        for (std::uint32_t lead = range.low >> 8; lead <= range.high >> 8; ++lead) {
            const std::uint32_t first = std::max(range.low, lead << 8);
            const std::uint32_t last = std::min(range.high, (lead << 8) | 0xFF);
            std::uint16_t* cells = range.length == 1 ? oneByteCids_.data() : pageOf(lead).data();
            for (std::uint32_t value = first; value <= last; ++value) {
                // The sum is made in 64 bits so that a large starting CID cannot wrap round to a
                // small one that would pass as storable.
                cells[value & 0xFF] = cellValue(std::uint64_t{range.cid} + (value - range.low));
            }
        }
    }
    for (const auto& [codeKey, cid] : cids_) {
        const auto length = static_cast<std::size_t>(codeKey >> 32);
        const auto value = static_cast<std::uint32_t>(codeKey & 0xFFFFFFFF);
        if (length == 1 && value <= 0xFF) {
            oneByteCids_[value] = cellValue(cid);
        } else if (length == 2 && value <= 0xFFFF) {
            pageOf(value >> 8)[value & 0xFF] = cellValue(cid);
        } else if (length <= 2) {
            complete = false;
        }
    }
    tableComplete_ = complete;
}

// Text over the size limit is not read, but the result is still a finished, empty map and not
// null.
std::shared_ptr<const PDFCodeCMap> PDFCodeCMap::parse(std::string_view text, const Loader& loader) {
    auto cmap = std::make_shared<PDFCodeCMap>();
    if (text.size() <= kMaxInputBytes) {
        cmap->read(text, loader, {}, 0);
    }
    cmap->finish();
    return cmap;
}

std::shared_ptr<const PDFCodeCMap> PDFCodeCMap::parseWithBases(std::string_view text,
                                                               const BaseLookup& bases,
                                                               const std::atomic<bool>* stop) {
    auto cmap = std::make_shared<PDFCodeCMap>();
    // The check has to be in place before read, which consults it for each token.
    cmap->stop_ = PDFStopCheck(stop);
    if (text.size() <= kMaxInputBytes) {
        cmap->read(text, {}, bases, 0);
    }
    // A stopped read leaves only part of the entries, so the map is given up here instead of being
    // finished and handed out as whole.
    if (cmap->stop_.stopped()) {
        return nullptr;
    }
    // The finished map may outlive the caller's flag, so it lets go of it.
    cmap->stop_ = PDFStopCheck(nullptr);
    cmap->finish();
    return cmap;
}

bool PDFCodeCMap::work() {
    return stop_.work();
}

std::shared_ptr<const PDFCodeCMap> PDFCodeCMap::fromEntries(const Entries& entries) {
    auto cmap = std::make_shared<PDFCodeCMap>();
    cmap->ranges_.assign(entries.codespace.begin(), entries.codespace.end());
    cmap->cidRanges_.assign(entries.cidRanges.begin(), entries.cidRanges.end());
    // Of two singles for the same code, the one listed later stays. Texts are not part of the
    // entries, so text finds none in a map built here.
    for (const SingleCid& single : entries.singles) {
        cmap->cids_[key(single.length, single.value)] = single.cid;
    }
    cmap->vertical_ = entries.vertical;
    cmap->finish();
    return cmap;
}

std::vector<PDFCodeCMap::SingleCid> PDFCodeCMap::singleCids() const {
    std::vector<SingleCid> singles;
    singles.reserve(cids_.size());
    for (const auto& [codeKey, cid] : cids_) {
        singles.push_back({static_cast<std::uint32_t>(codeKey >> 32),
                           static_cast<std::uint32_t>(codeKey & 0xFFFFFFFF), cid});
    }
    // Sorting by key puts shorter codes first and then orders by value, which makes the result
    // independent of the order in which the map yields its items.
    std::sort(singles.begin(), singles.end(), [](const SingleCid& a, const SingleCid& b) {
        return key(a.length, a.value) < key(b.length, b.value);
    });
    return singles;
}

// The base's entries go in after those already present and so override them, while entries read
// later override the base in turn. Its writing direction is not taken over.
void PDFCodeCMap::append(const PDFCodeCMap& base) {
    // Reading stops at the first entry past the limit; the base's text lists its codespace
    // before its cid entries.
    for (const Range& range : base.ranges_) {
        if (entryCount() >= kMaxEntries) {
            return;
        }
        ranges_.push_back(range);
    }
    for (const CidRange& range : base.cidRanges_) {
        if (entryCount() >= kMaxEntries) {
            return;
        }
        cidRanges_.push_back(range);
    }
    for (const auto& [codeKey, cid] : base.cids_) {
        if (entryCount() >= kMaxEntries) {
            return;
        }
        cids_[codeKey] = cid;
    }
    for (const auto& [codeKey, text] : base.texts_) {
        if (entryCount() >= kMaxEntries) {
            return;
        }
        texts_[codeKey] = text;
    }
}

void PDFCodeCMap::read(std::string_view text, const Loader& loader, const BaseLookup& bases,
                       int depth) {
    const std::vector<Token> tokens = tokenize(text);
    enum class Section { None, Codespace, CidChar, CidRange, BfChar, BfRange };
    Section section = Section::None;
    // Operands wait here until an entry is complete. The pointers stay valid because the token
    // list is not changed after it is made.
    std::vector<const Token*> pending;
    const Token* previous = nullptr;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!work()) {
            return;
        }
        const Token& token = tokens[i];
        if (token.kind == TokenKind::Word) {
            const std::string_view word = token.text;
            pending.clear();
            // The name stands before the operator, as in "/Name usecmap". The depth limit ends the
            // recursion when CMaps name each other in a circle.
            if (word == "usecmap" && previous != nullptr && previous->kind == TokenKind::Name &&
                depth < kMaxUseDepth) {
                const std::string_view name = previous->text;
                if (name == "Identity-H" || name == "Identity-V") {
                    const auto base = identity(name == "Identity-V");
                    ranges_.insert(ranges_.end(), base->ranges_.begin(), base->ranges_.end());
                    cidRanges_.insert(cidRanges_.end(), base->cidRanges_.begin(),
                                      base->cidRanges_.end());
                } else if (bases) {
                    // A map from the lookup is already parsed, so its entries are copied; the
                    // loader below gives text, which is read in place with the same effect on
                    // order.
                    if (const auto base = bases(name)) {
                        append(*base);
                    }
                } else if (loader) {
                    if (const auto data = loader(name); data && data->size() <= kMaxInputBytes) {
                        read(*data, loader, {}, depth + 1);
                    }
                }
            } else if (word == "def" && depth == 0 && i >= 2 &&
                       tokens[i - 2].kind == TokenKind::Name && tokens[i - 2].text == "WMode") {
                // In "/WMode 1 def" the number is one token back and the name two. Only the
                // outermost text sets the direction, and a value that is not a number counts as 0,
                // horizontal.
                vertical_ = numberOf(tokens[i - 1]).value_or(0) == 1;
            } else if (word == "begincodespacerange") {
                section = Section::Codespace;
            } else if (word == "begincidchar") {
                section = Section::CidChar;
            } else if (word == "begincidrange") {
                section = Section::CidRange;
            } else if (word == "beginbfchar") {
                section = Section::BfChar;
            } else if (word == "beginbfrange") {
                section = Section::BfRange;
            } else if (word.starts_with("end")) {
                section = Section::None;
            }
            previous = &token;
            continue;
        }
        previous = &token;
        if (section == Section::None) {
            continue;
        }
        // At the limit the reading ends, and the entries gathered so far are kept.
        if (entryCount() >= kMaxEntries) {
            return;
        }
        if (section == Section::BfRange && token.kind == TokenKind::ArrayOpen) {
            // <low> <high> [<text> ...]: one text per code.
            std::size_t j = i + 1;
            // "<20> <22> [<0041> <0042> <0043>]" gives 0x20, 0x21 and 0x22 the texts A, B and C. A
            // short array leaves the remaining codes without text, and surplus items are skipped.
            // Without exactly two operands before it, the whole array is passed over.
            if (pending.size() == 2) {
                const auto low = codeOf(*pending[0]);
                const auto high = codeOf(*pending[1]);
                for (std::uint32_t v = low ? low->second : 1;
                     j < tokens.size() && tokens[j].kind == TokenKind::Hex && low && high &&
                     v <= high->second && work();
                     ++j, ++v) {
                    texts_[key(low->first, v)] = textOf(tokens[j]);
                }
            }
            while (j < tokens.size() && tokens[j].kind != TokenKind::ArrayClose) {
                ++j;
            }
            // This is the closing bracket, which the loop's own step then passes, or the end of
            // the tokens if the array was left open.
            i = j;
            pending.clear();
            continue;
        }
        pending.push_back(&token);
        // Codespace and char entries take two tokens, range entries three. An entry with an
        // unusable operand is still consumed whole, so the next one starts at the right token.
        const std::size_t needed = section == Section::Codespace || section == Section::CidChar ||
                                           section == Section::BfChar
                                       ? 2
                                       : 3;
        if (pending.size() < needed) {
            continue;
        }
        const auto first = codeOf(*pending[0]);
        const auto second = needed == 2 ? std::nullopt : codeOf(*pending[1]);
        const Token& last = *pending.back();
        switch (section) {
            case Section::Codespace:
                // Both bounds must have the same byte count, since inRange compares them byte by
                // byte.
                if (const auto high = codeOf(last); first && high && first->first == high->first) {
                    ranges_.push_back({first->first, first->second, high->second});
                }
                break;
            case Section::CidChar:
                if (const auto cid = numberOf(last); first && cid) {
                    cids_[key(first->first, first->second)] = *cid;
                }
                break;
            case Section::CidRange:
                // Ranges with bounds of unequal length or in reverse order are dropped. An entry
                // "<8140> <817E> 633" gives code 0x8150 the CID 633 + 16 = 649.
                if (const auto cid = numberOf(last); first && second && cid &&
                                                     first->first == second->first &&
                                                     first->second <= second->second) {
                    cidRanges_.push_back({first->first, first->second, second->second, *cid});
                }
                break;
            case Section::BfChar:
                if (first && last.kind == TokenKind::Hex) {
                    texts_[key(first->first, first->second)] = textOf(last);
                }
                break;
            case Section::BfRange:
                if (first && second && last.kind == TokenKind::Hex &&
                    first->second <= second->second && second->second - first->second < 0x10000) {
                    // Only the last unit counts up from code to code: "<20> <22> <0041>" gives A,
                    // B and C. An empty destination adds nothing, as it has no last unit to
                    // advance.
                    std::u16string text = textOf(last);
                    for (std::uint32_t v = first->second;
                         v <= second->second && !text.empty() && work(); ++v) {
                        texts_[key(first->first, v)] = text;
                        ++text.back();
                    }
                }
                break;
            case Section::None:
                break;
        }
        pending.clear();
    }
}

// `bytes` must hold at least one byte. Shorter codes are tried first: with ranges <00> to <80> and
// <8140> to <9FFC>, the bytes 81 40 fail as one byte and match as two, giving length 2 and value
// 0x8140.
PDFCodeCMap::Code PDFCodeCMap::nextCode(std::span<const std::uint8_t> bytes) const {
    Code code;
    std::uint32_t value = 0;
    for (std::size_t n = 1; n <= 4 && n <= bytes.size(); ++n) {
        value = (value << 8) | bytes[n - 1];
        for (const Range& range : ranges_) {
            if (range.length == n && inRange(range, value)) {
                return {n, value, true};
            }
        }
    }
    // No range holds the bytes: as many bytes as the shortest range that starts like them.
    code.value = bytes[0];
    // With the same ranges, 81 20 matches nothing, but its first byte fits the two-byte range, so
    // both bytes are consumed together and the following code starts in step.
    std::size_t length = 0;
    for (const Range& range : ranges_) {
        const std::uint32_t shift = static_cast<std::uint32_t>(8 * (range.length - 1));
        if (bytes[0] >= ((range.low >> shift) & 0xFF) &&
            bytes[0] <= ((range.high >> shift) & 0xFF) && (length == 0 || range.length < length)) {
            length = range.length;
        }
    }
    // At least one byte is taken, so a caller stepping by the length moves forward, and no more
    // than remain, so a code cut off at the end stays within the input.
    code.length = std::clamp<std::size_t>(length, 1, bytes.size());
    code.value = 0;
    for (std::size_t n = 0; n < code.length; ++n) {
        code.value = (code.value << 8) | bytes[n];
    }
    return code;
}

// The table is tried first; it answers for good when the cell is filled, or when it is empty but
// the table is complete. Otherwise searchCid decides.
std::optional<std::uint32_t> PDFCodeCMap::cid(const Code& code) const {
    if (!code.valid) {
        return std::nullopt;
    }
    if (!oneByteCids_.empty()) {
        std::uint16_t tabled = kUntabled;
        if (code.length == 1 && code.value <= 0xFF) {
            tabled = oneByteCids_[code.value];
        } else if (code.length == 2 && code.value <= 0xFFFF) {
            const std::int16_t page = pageOfLead_[code.value >> 8];
            if (page >= 0) {
                tabled = pages_[static_cast<std::size_t>(page)][code.value & 0xFF];
            }
        }
        if (tabled != kUntabled) {
            return tabled;
        }
        if (tableComplete_ && code.length <= 2) {
            return std::nullopt;
        }
    }
    return searchCid(code);
}

std::optional<std::uint32_t> PDFCodeCMap::searchCid(const Code& code) const {
    // The bundled CMaps list ranges only: no code is hashed for them.
    if (!cids_.empty()) {
        if (const auto it = cids_.find(key(code.length, code.value)); it != cids_.end()) {
            return it->second;
        }
    }
    // Empty sorted ranges beside a filled cidRanges_ mean an overlap was found, which leaves only
    // the backward walk below. With no ranges at all, this branch answers none.
    if (!sortedRanges_.empty() || cidRanges_.empty()) {
        // This finds the first range that starts past the code, so the one before it is the only
        // one that can hold it. With 0x20 to 0x3F and 0x60 to 0x7F, code 0x45 is checked against
        // the first range, exceeds its high and has no CID.
        const auto it = std::upper_bound(
            sortedRanges_.begin(), sortedRanges_.end(), std::pair(code.length, code.value),
            [](const std::pair<std::size_t, std::uint32_t>& v, const CidRange& r) {
                return v.first != r.length ? v.first < r.length : v.second < r.low;
            });
        if (it == sortedRanges_.begin()) {
            return std::nullopt;
        }
        const CidRange& range = *(it - 1);
        if (range.length == code.length && code.value <= range.high) {
            return range.cid + (code.value - range.low);
        }
        return std::nullopt;
    }
    // Later ranges override earlier ones, as later entries do.
    for (auto it = cidRanges_.rbegin(); it != cidRanges_.rend(); ++it) {
        if (it->length == code.length && code.value >= it->low && code.value <= it->high) {
            return it->cid + (code.value - it->low);
        }
    }
    return std::nullopt;
}

// The view points into this map's own storage, so it must not be used after the map is gone. An
// empty view stands for an invalid code, an unlisted one and one listed with empty text alike.
std::u16string_view PDFCodeCMap::text(const Code& code) const {
    if (!code.valid || texts_.empty()) {
        return {};
    }
    const auto it = texts_.find(key(code.length, code.value));
    return it == texts_.end() ? std::u16string_view() : std::u16string_view(it->second);
}

}  // namespace qm
