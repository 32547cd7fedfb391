// Writes the C++ source of the Japanese code tables: every code of the two encodings decoded by
// ICU as if alone, laid out as japanese_code_tables.h declares them.
//   japanese_code_table_generator OUT.cpp
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/cmaps/icu_conversion.h"
#include "analysis/cmaps/japanese_code_tables.h"
#include "analysis/generator/generator_files.h"

namespace {

// An array of `units`, in rows of `row` units: braced rows when `nested`, else one list.
void writeArray(std::ostream& out, const std::string& declaration,
                const std::vector<char16_t>& units, std::size_t row, bool nested) {
    out << "const char16_t " << declaration << " = {";
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i % row == 0) {
            // Each new row closes the one before it, so the first row only opens and the last is
            // closed after the loop. With rows of 2, four units come out as {a,b,}, {c,d,}.
            out << (nested ? (i == 0 ? "\n    {" : "},\n    {") : "\n    ");
        }
        out << "0x" << std::hex << unsigned{units[i]} << std::dec << ",";
    }
    out << (nested ? "}\n};\n\n" : "\n};\n\n");
}

// Every sequence of `prefix` then two bytes, the first from `firsts`, the second from `seconds`.
std::vector<std::uint8_t> pairs(const std::vector<std::uint8_t>& prefix,
                                const std::vector<unsigned>& firsts, unsigned secondLow,
                                unsigned secondHigh) {
    // The second byte varies fastest, which fixes the layout: in the decoded list, a pair stands
    // at (index of first) * (number of seconds) + (second - secondLow). The row length given to
    // writeArray has to equal the number of seconds, or rows would no longer line up with lead
    // bytes.
    std::vector<std::uint8_t> bytes;
    for (const unsigned first : firsts) {
        for (unsigned second = secondLow; second <= secondHigh; ++second) {
            bytes.insert(bytes.end(), prefix.begin(), prefix.end());
            bytes.push_back(static_cast<std::uint8_t>(first));
            bytes.push_back(static_cast<std::uint8_t>(second));
        }
    }
    return bytes;
}

// Both ends are included: 0xA1 to 0xFE gives 94 values.
std::vector<unsigned> span(unsigned low, unsigned high) {
    std::vector<unsigned> values;
    for (unsigned v = low; v <= high; ++v) {
        values.push_back(v);
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: japanese_code_table_generator OUT.cpp\n");
        return 2;
    }
    const qm::Converter sjis = qm::openConverter("windows-31j");
    const qm::Converter euc = qm::openConverter("EUC-JP");
    // Checked before any table is built, so no output is written when either converter is missing.
    if (!sjis || !euc) {
        std::fprintf(stderr, "japanese_code_table_generator: ICU lacks a Japanese converter\n");
        return 1;
    }
    std::vector<std::uint8_t> singles(256);
    for (unsigned b = 0; b < 256; ++b) {
        singles[b] = static_cast<std::uint8_t>(b);
    }
    // The two lead ranges are joined without the gap between them: 0x81 to 0x9F fill rows 0 to 30,
    // and 0xE0 to 0xFC rows 31 to 59. Code that looks up a pair has to close the same gap.
    std::vector<unsigned> leads = span(0x81, 0x9F);
    for (const unsigned lead : span(0xE0, 0xFC)) {
        leads.push_back(lead);
    }
    std::ostringstream out;
    out << "// Generated at build time from ICU's converters; not to be edited.\n"
           "#include \"analysis/cmaps/japanese_code_tables.h\"\n\nnamespace qm {\n\n";
    // The last argument of convertEach is the length of one sequence in bytes, so it must match
    // how the input was built: 1 here, 2 for pairs, 3 with a prefix byte.
    writeArray(out, "kShiftJisSingles[256]", qm::convertEach(sjis.get(), singles, 1), 16, false);
    writeArray(out, "kShiftJisPairs[kShiftJisLeads][kShiftJisTrails]",
               qm::convertEach(sjis.get(), pairs({}, leads, 0x40, 0xFC), 2), qm::kShiftJisTrails,
               true);
    writeArray(out, "kEucDoubles[kEucBytes][kEucBytes]",
               qm::convertEach(euc.get(), pairs({}, span(0xA1, 0xFE), 0xA1, 0xFE), 2),
               qm::kEucBytes, true);
    // One lead byte only, so the 63 trails 0xA1 to 0xDF make a flat list indexed by trail - 0xA1.
    writeArray(out, "kEucHalfWidthKatakana[kEucHalfWidth]",
               qm::convertEach(euc.get(), pairs({}, {0x8E}, 0xA1, 0xDF), 2), 16, false);
    // The 0x8F prefix stays out of the index: rows and columns are the second and third bytes,
    // each less 0xA1.
    writeArray(out, "kEucTriples[kEucBytes][kEucBytes]",
               qm::convertEach(euc.get(), pairs({0x8F}, span(0xA1, 0xFE), 0xA1, 0xFE), 3),
               qm::kEucBytes, true);
    out << "}  // namespace qm\n";
    return qm::generator::writeSource(argv[1], out.str());
}
