// Writes the C++ source of the Adobe Glyph List's rows ("name;XXXX[ XXXX]", "#" comments),
// sorted by name. Rows with a private-use or non-BMP character are left out, and a name listed
// twice keeps its first row.
//   glyph_list_generator OUT.cpp GLYPHLIST
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "analysis/generator/generator_files.h"
#include "analysis/objects/hex_digit.h"

namespace {

using qm::hexNumberValue;

// The text of a row's codes; none when a code is not a usable BMP character.
std::optional<std::u16string> textOf(std::string_view codes) {
    std::u16string text;
    while (!codes.empty()) {
        const std::size_t space = std::min(codes.find(' '), codes.size());
        std::string_view digits = codes.substr(0, space);
        while (!digits.empty() && (digits.back() == '\r' || digits.back() == ' ')) {
            digits.remove_suffix(1);
        }
        codes.remove_prefix(std::min(space + 1, codes.size()));
        if (digits.empty()) {
            continue;
        }
        const auto value =
            digits.size() <= 8 ? hexNumberValue(digits) : std::optional<std::uint32_t>();
        if (!value || *value > 0xFFFF || (*value >= 0xE000 && *value <= 0xF8FF)) {
            return std::nullopt;
        }
        text.push_back(static_cast<char16_t>(*value));
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

bool isPlainName(std::string_view name) {
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u > 0x7E || c == '"' || c == '\\') {
            return false;
        }
    }
    return !name.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glyph_list_generator OUT.cpp GLYPHLIST\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "glyph_list_generator: cannot read %s\n", argv[2]);
        return 1;
    }
    std::map<std::string, std::u16string> rows;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t semi = line.find(';');
        if (line.empty() || line[0] == '#' || semi == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, semi);
        if (const auto text = textOf(std::string_view(line).substr(semi + 1));
            text && isPlainName(name)) {
            rows.emplace(name, *text);
        }
    }
    // Offsets into two strings rather than pointers: the rows need no relocation when the
    // program starts, and their pages are read from the file only when a lookup needs them.
    std::ostringstream names;
    std::ostringstream texts;
    std::ostringstream entries;
    std::size_t nameOffset = 0;
    std::size_t textOffset = 0;
    for (const auto& [name, text] : rows) {
        names << "    \"" << name << "\"\n";
        texts << "    u\"";
        for (const char16_t unit : text) {
            texts << "\\x" << std::hex << std::setw(4) << std::setfill('0') << unsigned{unit}
                  << std::dec;
        }
        texts << "\"\n";
        entries << "    {" << nameOffset << ", " << name.size() << ", " << textOffset << ", "
                << text.size() << "},\n";
        nameOffset += name.size();
        textOffset += text.size();
    }
    std::ostringstream out;
    out << "// Generated at build time from the bundled Adobe Glyph List; not to be edited.\n"
           "#include <cstdint>\n#include <iterator>\n\n#include "
           "\"analysis/fonts/glyph_name_tables.h\"\n\n"
           "namespace qm::glyph_tables {\n\nnamespace {\n\n"
           "struct Entry {\n    std::uint32_t name;\n    std::uint16_t nameLength;\n"
           "    std::uint32_t text;\n    std::uint16_t textLength;\n};\n\n"
           "constexpr char kNames[] =\n"
        << names.str() << "    \"\";\n\nconstexpr char16_t kTexts[] =\n"
        << texts.str() << "    u\"\";\n\nconstexpr Entry kEntries[] = {\n"
        << entries.str()
        << "};\n\n}  // namespace\n\n"
           "std::size_t glyphListSize() {\n    return std::size(kEntries);\n}\n\n"
           "GlyphNameRow glyphListRow(std::size_t index) {\n"
           "    const Entry& entry = kEntries[index];\n"
           "    return {std::string_view(kNames + entry.name, entry.nameLength),\n"
           "            std::u16string_view(kTexts + entry.text, entry.textLength)};\n}\n\n"
           "}  // namespace qm::glyph_tables\n";
    return qm::generator::writeSource(argv[1], out.str());
}
