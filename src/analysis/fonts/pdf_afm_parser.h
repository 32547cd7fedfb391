// Reads an Adobe Font Metrics (4.1) file into a PDFAFMFontMetric. Parsed metrics are kept in a
// process-wide cache by font name; a file that does not parse leaves its font without metrics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fonts/pdf_afm_font_metric.h"

namespace qm {

class PDFAFMParseException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PDFAFMParser {
  public:
    // Files larger than this do not parse.
    static constexpr std::size_t kMaxInputBytes = 16u << 20;
    // Largest entry count of a section.
    static constexpr std::int32_t kMaxSectionCount = 100000;
    // Font names the cache holds at most; later ones are parsed but not kept.
    static constexpr std::size_t kMaxCachedFonts = 256;

    PDFAFMParser(std::string_view data, std::string_view fontName);

    // Takes the cached metric of the font name, or parses the file and caches the result.
    // Never throws; a malformed file leaves no result.
    void parse();
    const std::shared_ptr<const PDFAFMFontMetric>& parseResult() const { return _result; }
    // Why the last parse failed; empty after a success.
    const std::string& errorReason() const { return _errorReason; }

    // Parses the file from the current position; throws PDFAFMParseException when malformed.
    PDFAFMFontMetric parseFontMetric();

  private:
    using Words = std::vector<std::string_view>;

    void parseKernData(PDFAFMFontMetric& metric);
    PDFAFMKernPair parseKernPair();
    PDFAFMComposite parseComposite();
    PDFAFMCharMetric parseCharMetric();
    std::int32_t readCount();
    bool readBoolean();
    std::int32_t readInt();
    float readFloat();
    std::optional<std::string> readLine();
    std::optional<std::string> readString();
    // The line value of a header key: empty when the key ended its line.
    std::string readLineValue();
    void skipLine();
    // Skips the rest of a header key's line, nothing when the key ended its line.
    void skipKeyLine();
    std::uint8_t readByte();
    bool atEnd() const { return _position >= _data.size(); }
    void expectToken(std::string_view expected);

    std::string _data;
    std::size_t _position = 0;
    std::string _fontName;
    std::shared_ptr<const PDFAFMFontMetric> _result;
    std::string _errorReason;
    bool _lastTokenEndedLine = false;
};

}  // namespace qm
