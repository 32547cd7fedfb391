// What the build-time generators share: their input files, given as NAME=FILE, and writing the
// source they make.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qm::generator {

struct NamedFile {
    std::string name;
    std::string path;
    std::string bytes;
};

struct NamedFiles {
    std::vector<NamedFile> files;
    // The generator's exit status when an argument is malformed (2) or a file unreadable (1),
    // after a message; 0 when every file was read.
    int status = 0;
};

// argv[first] on, each a NAME=FILE argument whose file is read whole.
inline NamedFiles readNamedFiles(int argc, char** argv, int first) {
    NamedFiles result;
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "bad argument %s\n", argv[i]);
            result.status = 2;
            return result;
        }
        NamedFile file{arg.substr(0, eq), arg.substr(eq + 1), {}};
        std::ifstream in(file.path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.path.c_str());
            result.status = 1;
            return result;
        }
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        result.files.push_back(std::move(file));
    }
    return result;
}

// Writes the generated source; the generator's exit status.
inline int writeSource(const char* path, const std::string& source) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << source;
    return file ? 0 : 1;
}

}  // namespace qm::generator
