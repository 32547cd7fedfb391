// Reads the mapping sections of a CMap (ToUnicode streams, the bundled UCS-2 CMaps and
// CIDToGID-style CID maps) into a table from source codes to destination values. The text is
// read as tokens: entries may share a line or run over several, comments are passed over.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

enum PDFCmapKind : std::int32_t {
    PDFCmapKindUnicode = 0,
    PDFCmapKindCID = 1,
};

// Source code → destination: a sequence of 16-bit values (UTF-16 units for the Unicode kind,
// the CID or glyph index as the only value for the CID kind). Codes of one and two bytes are
// keyed by their 16-bit value, codes of three and four bytes by their whole value.
using PDFCmapTable = std::unordered_map<std::uint32_t, std::u16string>;

class PDFCmapParser {
  public:
    // Inputs larger than this give an empty table.
    static constexpr std::size_t kMaxInputBytes = 32u << 20;
    // 16-bit values kept of one destination token (512 bytes).
    static constexpr std::size_t kMaxDestinationUnits = 256;
    // Range codes handled in one parse, all ranges together.
    static constexpr std::size_t kMaxRangeCodes = 1u << 20;

    // `stop` (may be null) is the run's stop flag: once it is set, the parse gives up.
    PDFCmapParser(std::string_view cmapData, std::int32_t kind,
                  const std::atomic<bool>* stop = nullptr);

    // Takes the table of equal bytes and kind from the process-wide cache, or parses and caches
    // it. Malformed input gives fewer entries or an empty table; false only when the stop flag
    // ended the parse, which then leaves no table and caches nothing.
    bool parse();
    // The table of the last parse; null before it.
    const std::shared_ptr<const PDFCmapTable>& parseResult() const { return _parseResult; }

    // Parses without the cache.
    static PDFCmapTable parseText(std::string_view text, std::int32_t kind);
    // The same, giving up once `stop` (may be null) is set, which it looks at first before any
    // work and then every few thousand steps; none when it gave up.
    static std::optional<PDFCmapTable> parseText(std::string_view text, std::int32_t kind,
                                                 const std::atomic<bool>* stop);

    // The 16-bit values of one token: hexadecimal when it holds "<", else decimal.
    static std::u16string readCMapData(std::string_view token);

  private:
    std::string _parseData;
    std::int32_t _kind;
    bool _oversized = false;
    const std::atomic<bool>* _stop = nullptr;
    std::shared_ptr<const PDFCmapTable> _parseResult;
};

}  // namespace qm
