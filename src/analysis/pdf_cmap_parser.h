// Reads the mapping sections of a CMap (ToUnicode streams, the bundled UCS-2 CMaps and
// CIDToGID-style CID maps) into a table from 16-bit source codes to destination values.
#pragma once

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
// the CID or glyph index as the only value for the CID kind).
using PDFCmapTable = std::unordered_map<std::uint16_t, std::u16string>;

class PDFCmapParser {
  public:
    // Inputs larger than this give an empty table.
    static constexpr std::size_t kMaxInputBytes = 32u << 20;
    // 16-bit values kept of one destination token (512 bytes).
    static constexpr std::size_t kMaxDestinationUnits = 256;
    // Range codes handled in one parse, all ranges together.
    static constexpr std::size_t kMaxRangeCodes = 1u << 20;

    PDFCmapParser(std::string_view cmapData, std::int32_t kind);

    // Takes the table of equal bytes and kind from the process-wide cache, or parses and caches
    // it. Always answers true: malformed input gives fewer entries or an empty table.
    bool parse();
    // The table of the last parse; null before it.
    const std::shared_ptr<const PDFCmapTable>& parseResult() const { return _parseResult; }

    // Parses without the cache.
    static PDFCmapTable parseText(std::string_view text, std::int32_t kind);

    // The 16-bit values of one token: hexadecimal when it holds "<", else decimal.
    static std::u16string readCMapData(std::string_view token);

  private:
    std::string _parseData;
    std::int32_t _kind;
    bool _oversized = false;
    std::shared_ptr<const PDFCmapTable> _parseResult;
};

}  // namespace qm
