// A CMap that turns the bytes of a composite font's strings into character codes and CIDs: its
// codespace ranges (codes of one to four bytes), its cid entries, the text of any bf entries and
// the writing mode, with a CMap it names by usecmap as its base.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/pipeline/pdf_stop_check.h"

namespace qm {

class PDFCodeCMap {
  public:
    // Inputs larger than this give an empty CMap.
    static constexpr std::size_t kMaxInputBytes = std::size_t{4} << 20;
    // Codes listed one by one at most, and range entries at most.
    static constexpr std::size_t kMaxEntries = std::size_t{1} << 20;
    // Depth of usecmap chains at most.
    static constexpr int kMaxUseDepth = 4;

    // One code taken from the front of a string.
    struct Code {
        // Bytes the code takes: 1 to 4, never beyond the string.
        std::size_t length = 1;
        // The code's bytes as a big-endian number.
        std::uint32_t value = 0;
        // False when the bytes lie in no codespace range.
        bool valid = false;
    };

    // A codespace range: codes of `length` bytes whose every byte lies within the bounds' bytes
    // at its place.
    struct Range {
        std::uint32_t length = 0;
        std::uint32_t low = 0;
        std::uint32_t high = 0;
    };
    // Codes `low` to `high` of `length` bytes select CIDs from `cid` on.
    struct CidRange {
        std::uint32_t length = 0;
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::uint32_t cid = 0;
    };
    // A code listed on its own.
    struct SingleCid {
        std::uint32_t length = 0;
        std::uint32_t value = 0;
        std::uint32_t cid = 0;
    };
    // A CMap without bf entries, its usecmap resolved: the entries in the order read.
    struct Entries {
        std::span<const Range> codespace;
        std::span<const CidRange> cidRanges;
        std::span<const SingleCid> singles;
        bool vertical = false;
    };

    // Gives the text of a CMap named by usecmap; none when unknown.
    using Loader = std::function<std::optional<std::string>(std::string_view name)>;
    // Gives a CMap named by usecmap, already made; null when unknown.
    using BaseLookup = std::function<std::shared_ptr<const PDFCodeCMap>(std::string_view name)>;

    // Parses `text`; a usecmap is looked up through `loader` (may be empty) and through the
    // Identity CMaps, which need no file.
    static std::shared_ptr<const PDFCodeCMap> parse(std::string_view text, const Loader& loader);
    // The same, a usecmap taking the entries of the CMap that `bases` gives. Gives up, answering
    // null, once `stop` (may be null) is set: it is looked at before any work and then every
    // few thousand steps (tokens read, range codes written).
    static std::shared_ptr<const PDFCodeCMap> parseWithBases(
        std::string_view text, const BaseLookup& bases, const std::atomic<bool>* stop = nullptr);
    // The CMap of entries read before.
    static std::shared_ptr<const PDFCodeCMap> fromEntries(const Entries& entries);
    // The Identity-H / Identity-V CMap: two-byte codes that are their own CIDs.
    static std::shared_ptr<const PDFCodeCMap> identity(bool vertical);

    // Splits the next code off `bytes` (not empty) by the codespace ranges.
    Code nextCode(std::span<const std::uint8_t> bytes) const;
    // The CID of a code; none when the CMap maps it to none.
    std::optional<std::uint32_t> cid(const Code& code) const;
    // The text that bf entries give a code; empty when none.
    std::u16string_view text(const Code& code) const;
    bool isVertical() const { return vertical_; }
    bool empty() const { return ranges_.empty() && cids_.empty() && cidRanges_.empty(); }

    // The entries read, which `fromEntries` makes the same CMap of; the singles sorted by length
    // and code. Bf entries are not among them.
    std::span<const Range> codespaceRanges() const { return ranges_; }
    std::span<const CidRange> cidRanges() const { return cidRanges_; }
    std::vector<SingleCid> singleCids() const;
    bool hasTexts() const { return !texts_.empty(); }

  private:
    // A table cell whose code the entries decide (none mapped, or a CID beyond the cells).
    static constexpr std::uint16_t kUntabled = 0xFFFF;
    using TablePage = std::array<std::uint16_t, 256>;

    // A usecmap is looked up through `bases` when it is set, else through `loader`.
    void read(std::string_view text, const Loader& loader, const BaseLookup& bases, int depth);
    // Appends a base's entries as reading its text here would, up to kMaxEntries.
    void append(const PDFCodeCMap& base);
    std::size_t entryCount() const {
        return cids_.size() + cidRanges_.size() + texts_.size() + ranges_.size();
    }
    // Orders the cid ranges for binary search when none overlap, and tables short codes.
    void finish();
    // Fills the table of one- and two-byte codes when the entries are many and cover few codes.
    void buildTable();
    std::optional<std::uint32_t> searchCid(const Code& code) const;
    // Counts a step of reading; false once the stop flag has been seen set.
    bool work();
    static std::uint64_t key(std::size_t length, std::uint32_t value) {
        return (std::uint64_t{length} << 32) | value;
    }
    static bool inRange(const Range& range, std::uint32_t value);

    std::vector<Range> ranges_;
    std::unordered_map<std::uint64_t, std::uint32_t> cids_;
    std::vector<CidRange> cidRanges_;
    // The cid ranges sorted by length and low code, none overlapping; empty when they overlap.
    std::vector<CidRange> sortedRanges_;
    std::unordered_map<std::uint64_t, std::u16string> texts_;
    // The CIDs of one-byte codes, then of two-byte codes by first byte (-1: no page); empty
    // when not tabled.
    std::vector<std::uint16_t> oneByteCids_;
    std::array<std::int16_t, 256> pageOfLead_{};
    std::vector<TablePage> pages_;
    // Every one- and two-byte code the entries map is in the table: an empty cell maps none.
    bool tableComplete_ = false;
    bool vertical_ = false;
    // While reading: the stop flag and the steps taken.
    PDFStopCheck stop_{nullptr};
};

}  // namespace qm
