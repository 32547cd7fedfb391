/*
 * Reads a short version text from the resources directory, looking only at the start of the first
 * line. An empty file yields an empty string, not nothing.
 */
#include "application/shell/version_stamp.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace qm {

namespace {

constexpr std::size_t kMaxStampLength = 64;

std::string trimmed(const std::string& text) {
    const char* const blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<std::string> readVersionStamp(const std::filesystem::path& resources) {
    const std::filesystem::path file = resources / "version";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string line(kMaxStampLength, '\0');
    // Stores at most 63 characters and a terminator; a longer line is cut there.
    in.getline(line.data(), static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // gcount() includes the newline, stored as a null; c_str() ends the text before it.
    return trimmed(line.c_str());
}

}  // namespace qm
