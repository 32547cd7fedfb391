// Writes the C++ source of the compiled code → CID CMaps: each CMap is read by the program's own
// CMap reader and its own entries written in order, with the name of the CMap given that it
// takes by usecmap (whose entries are not repeated) and the Ordering of its character
// collection.
//   bundled_code_cmap_generator OUT.cpp NAME=CMAPFILE ...
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cmaps/pdf_code_cmap.h"
#include "analysis/generator/generator_files.h"

namespace {

// Writes `items` as the body of an array named `name`, one item per line by `write`; returns
// the span expression that names it ("{}" when there are none, as an empty array is not allowed).
template <typename Item, typename Write>
std::string writeArray(std::ostream& out, const std::string& type, const std::string& name,
                       const std::vector<Item>& items, Write write) {
    if (items.empty()) {
        return "{}";
    }
    out << "constexpr PDFCodeCMap::" << type << " " << name << "[] = {\n";
    for (const Item& item : items) {
        out << "    {";
        write(out, item);
        out << "},\n";
    }
    out << "};\n";
    return name;
}

// The Ordering string of the CMap's CIDSystemInfo ("/Ordering (GB1)"); empty when it has none.
std::string orderingOf(std::string_view text) {
    const std::size_t key = text.find("/Ordering");
    if (key == std::string_view::npos) {
        return {};
    }
    const std::size_t open = text.find('(', key);
    const std::size_t close = open == std::string_view::npos ? open : text.find(')', open);
    if (close == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(open + 1, close - open - 1));
}

std::string hex(std::uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bundled_code_cmap_generator OUT.cpp NAME=CMAPFILE ...\n");
        return 2;
    }
    const qm::generator::NamedFiles inputs = qm::generator::readNamedFiles(argc, argv, 2);
    if (inputs.status != 0) {
        return inputs.status;
    }
    std::map<std::string, std::string, std::less<>> texts;
    for (const qm::generator::NamedFile& input : inputs.files) {
        texts[input.name] = input.bytes;
    }
    // A usecmap of a CMap not given would be compiled without its base; one given is named as
    // the base, its entries made from its own data at run time.
    std::set<std::string, std::less<>> unknown;
    std::vector<std::string> bases;
    const auto load = [&](std::string_view name) -> std::optional<std::string> {
        if (texts.contains(name)) {
            bases.emplace_back(name);
        } else {
            unknown.emplace(name);
        }
        return std::nullopt;
    };

    std::ostringstream out;
    out << "// Generated at build time from the bundled code to CID CMaps; not to be edited.\n"
           "#include \"analysis/cmaps/bundled_code_cmaps.h\"\n\nnamespace qm {\n\nnamespace {\n\n";
    std::ostringstream list;
    for (std::size_t i = 0; i < inputs.files.size(); ++i) {
        const std::string& name = inputs.files[i].name;
        bases.clear();
        const auto cmap = qm::PDFCodeCMap::parse(texts[name], load);
        if (!unknown.empty()) {
            std::fprintf(stderr, "%s uses %s, which is not given\n", name.c_str(),
                         unknown.begin()->c_str());
            return 1;
        }
        if (bases.size() > 1) {
            std::fprintf(stderr, "%s uses more than one CMap\n", name.c_str());
            return 1;
        }
        const std::string ordering = orderingOf(texts[name]);
        if (ordering.empty() || ordering.find_first_of("\"\\\n") != std::string::npos) {
            std::fprintf(stderr, "%s names no plain Ordering\n", name.c_str());
            return 1;
        }
        if ((cmap->empty() && bases.empty()) || cmap->hasTexts()) {
            std::fprintf(stderr, "%s maps no CIDs, or maps text\n", name.c_str());
            return 1;
        }
        const std::string id = std::to_string(i);
        const auto codespace = cmap->codespaceRanges();
        const auto cidRanges = cmap->cidRanges();
        const std::string codespaceName =
            writeArray(out, "Range", "kCodespace" + id,
                       std::vector<qm::PDFCodeCMap::Range>(codespace.begin(), codespace.end()),
                       [](std::ostream& o, const qm::PDFCodeCMap::Range& r) {
                           o << r.length << ", " << hex(r.low) << ", " << hex(r.high);
                       });
        const std::string cidRangesName = writeArray(
            out, "CidRange", "kCidRanges" + id,
            std::vector<qm::PDFCodeCMap::CidRange>(cidRanges.begin(), cidRanges.end()),
            [](std::ostream& o, const qm::PDFCodeCMap::CidRange& r) {
                o << r.length << ", " << hex(r.low) << ", " << hex(r.high) << ", " << r.cid;
            });
        const std::string singlesName =
            writeArray(out, "SingleCid", "kSingles" + id, cmap->singleCids(),
                       [](std::ostream& o, const qm::PDFCodeCMap::SingleCid& s) {
                           o << s.length << ", " << hex(s.value) << ", " << s.cid;
                       });
        out << "\n";
        list << "    {\"" << name << "\", {" << codespaceName << ", " << cidRangesName << ", "
             << singlesName << ", " << (cmap->isVertical() ? "true" : "false") << "}, \""
             << (bases.empty() ? std::string() : bases.front()) << "\", \"" << ordering << "\"},\n";
    }
    out << "constexpr BundledCodeCMapData kCMaps[] = {\n"
        << list.str()
        << "};\n\n}  // namespace\n\n"
           "std::span<const BundledCodeCMapData> bundledCodeCMapData() {\n"
           "    return kCMaps;\n}\n\n}  // namespace qm\n";
    return qm::generator::writeSource(argv[1], out.str());
}
