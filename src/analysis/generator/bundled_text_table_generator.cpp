// Writes the C++ source of the compiled UCS-2 tables: each CMap is read by the program's own
// CMap reader and laid out as PDFCidTextTable reads it.
//   bundled_text_table_generator OUT.cpp NAME=CMAPFILE ...
// NAME is "<Registry>-<Ordering>".
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/cmaps/pdf_cid_text_table.h"
#include "analysis/cmaps/pdf_cmap_parser.h"
#include "analysis/generator/generator_files.h"

namespace {

// Writes the units as hex literals, sixteen to a row. Each number is followed by std::dec because
// main goes on to print decimal offsets and lengths to the same stream, and a leftover hex flag
// would corrupt them without a compile error.
void writeUnits(std::ostream& out, const std::vector<char16_t>& units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        out << (i % 16 == 0 ? "\n    " : " ") << "0x" << std::hex << unsigned{units[i]} << std::dec
            << ",";
    }
    // An empty array is not allowed.
    if (units.empty()) {
        // This filler is not a table entry: main writes the span's length from the vector's own
        // size, so the span over this array is 0 long.
        out << "0";
    }
    out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bundled_text_table_generator OUT.cpp NAME=CMAPFILE ...\n");
        return 2;
    }
    std::ostringstream out;
    out << "// Generated at build time from the bundled UCS-2 CMaps; not to be edited.\n"
           "#include \"analysis/cmaps/bundled_text_tables.h\"\n\nnamespace qm {\n\nnamespace {\n\n";
    std::ostringstream list;
    // Inputs start at argv[2], since argv[1] is the output path.
    const qm::generator::NamedFiles inputs = qm::generator::readNamedFiles(argc, argv, 2);
    if (inputs.status != 0) {
        return inputs.status;
    }
    for (const qm::generator::NamedFile& input : inputs.files) {
        const std::string& name = input.name;
        const std::string& text = input.bytes;
        const qm::PDFCmapTable parsed = qm::PDFCmapParser::parseText(text, qm::PDFCmapKindUnicode);
        // Stops before writeSource opens the output, so a failing input leaves the output file as
        // it was.
        if (parsed.empty()) {
            std::fprintf(stderr, "%s=%s maps nothing\n", name.c_str(), input.path.c_str());
            return 1;
        }
        const qm::PDFCidTextTable table(parsed);
        // Read back through the table's own reader, the layout is written out.
        std::vector<char16_t> units;
        std::vector<qm::PDFCidTextTable::Several> several;
        std::vector<char16_t> pool;
        // The counter is wider than the key because a 16-bit one would wrap after 0xFFFF and the
        // loop would not end.
        for (std::uint32_t key = 0; key <= 0xFFFF; ++key) {
            const auto k = static_cast<std::uint16_t>(key);
            const std::u16string_view t = table.text(k);
            if (t.empty()) {
                continue;
            }
            // Grows only as far as the last mapped key and fills gaps with 0: keys 3 and 5 alone
            // give six units, with units[4] left 0.
            units.resize(std::max<std::size_t>(units.size(), key + 1), 0);
            if (table.isSeveral(k)) {
                units[key] = qm::PDFCidTextTable::kSeveralUnits;
                // The offset is taken before the text joins the pool, so it names the text's first
                // unit: two texts of 2 and 3 units get offsets 0 and 2. Keys climb, so the entries
                // come out sorted by key.
                several.push_back({k, static_cast<std::uint32_t>(pool.size()),
                                   static_cast<std::uint32_t>(t.size())});
                pool.insert(pool.end(), t.begin(), t.end());
            } else {
                units[key] = t[0];
            }
        }
        std::string id = name;
        // A hyphen cannot stand in a C++ identifier, so "A-B" gives kA_BUnits. The table row below
        // still carries the name with its hyphen.
        std::replace_if(
            id.begin(), id.end(), [](char c) { return c == '-'; }, '_');
        out << "constexpr char16_t k" << id << "Units[] = {";
        writeUnits(out, units);
        out << "};\nconstexpr char16_t k" << id << "Pool[] = {";
        writeUnits(out, pool);
        out << "};\nconstexpr PDFCidTextTable::Several k" << id << "Several[] = {";
        for (const auto& s : several) {
            out << "\n    {0x" << std::hex << s.key << std::dec << ", " << s.offset << ", "
                << s.length << "},";
        }
        if (several.empty()) {
            out << "{}";
        }
        out << "\n};\n\n";
        // Rows are collected apart because kTables has to follow every array it names. The
        // explicit sizes keep the fillers of empty arrays out of the spans.
        list << "    {\"" << name << "\", std::span<const char16_t>(k" << id << "Units, "
             << units.size() << "), std::span<const PDFCidTextTable::Several>(k" << id
             << "Several, " << several.size() << "), std::span<const char16_t>(k" << id << "Pool, "
             << pool.size() << "), " << parsed.size() << "},\n";
    }
    out << "const BundledTextTableData kTables[] = {\n"
        << list.str()
        << "};\n\n}  // namespace\n\n"
           "std::span<const BundledTextTableData> bundledTextTableData() {\n"
           "    return kTables;\n}\n\n}  // namespace qm\n";
    return qm::generator::writeSource(argv[1], out.str());
}
