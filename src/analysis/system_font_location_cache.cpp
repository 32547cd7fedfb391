/*
 * Keeps the location of a system font in a small file and gives it back only while the watched
 * settings and files look the same. An entry is a header line, the path, the index and a
 * fingerprint, which is a text of environment variables and of the size and modification time of
 * the font and of fontconfig's paths. Loading makes the fingerprint anew for the location it has
 * read and compares it with the stored one as plain text. A failed load gives no location and a
 * failed store reports nothing, so callers must be able to do without an entry.
 */
#include "analysis/system_font_location_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace qm {

namespace {

// load() compares the whole line, so changing this text makes it refuse all entries stored before.
// Change it together with the layout of the entry.
constexpr std::string_view kHeader = "quillmark system font 1";

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// An absolute directory from the environment variable, else `fallback` under $HOME.
std::optional<std::filesystem::path> baseDirectory(const char* name, const char* fallback) {
    // An empty or relative value counts as unset: XDG_CACHE_HOME=cache with HOME=/home/u gives
    // /home/u/.cache.
    if (const auto value = environment(name); value && !value->empty() && value->front() == '/') {
        return std::filesystem::path(*value);
    }
    if (const auto home = environment("HOME"); home && !home->empty() && home->front() == '/') {
        return std::filesystem::path(*home) / fallback;
    }
    return std::nullopt;
}

// Size and modification time, or "-" when the path cannot be read.
std::string statLine(const std::filesystem::path& path) {
    struct stat info {};
    // A missing path still gets its line, so a file that appears later changes the fingerprint.
    // stat follows links, so a change to the linked file counts too.
    if (::stat(path.c_str(), &info) != 0) {
        return path.string() + " -";
    }
    return path.string() + " " + std::to_string(info.st_size) + " " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// The entries of a configuration directory, in name order.
std::vector<std::filesystem::path> entriesOf(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    // The error code overloads keep a missing or unreadable directory from throwing; it just adds
    // no entries.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    // Directories are listed in no set order; without sorting, the same files could give different
    // fingerprints.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// What decides fontconfig's match: its configuration files and directories (entries of conf.d
// followed to what they link to), the font directories and the font caches.
std::vector<std::filesystem::path> watchedPaths() {
    std::vector<std::filesystem::path> paths = {
        "/etc/fonts",       "/etc/fonts/fonts.conf",  "/etc/fonts/local.conf",
        "/usr/share/fonts", "/usr/local/share/fonts", "/var/cache/fontconfig"};
    std::vector<std::filesystem::path> configDirectories = {"/etc/fonts/conf.d"};
    if (const auto config = baseDirectory("XDG_CONFIG_HOME", ".config")) {
        paths.push_back(*config / "fontconfig");
        paths.push_back(*config / "fontconfig/fonts.conf");
        configDirectories.push_back(*config / "fontconfig/conf.d");
    }
    if (const auto data = baseDirectory("XDG_DATA_HOME", ".local/share")) {
        paths.push_back(*data / "fonts");
    }
    if (const auto cache = baseDirectory("XDG_CACHE_HOME", ".cache")) {
        paths.push_back(*cache / "fontconfig");
    }
    if (const auto home = environment("HOME"); home && !home->empty()) {
        paths.push_back(std::filesystem::path(*home) / ".fonts");
        paths.push_back(std::filesystem::path(*home) / ".fonts.conf");
        configDirectories.push_back(std::filesystem::path(*home) / ".fonts.conf.d");
    }
    if (const auto file = environment("FONTCONFIG_FILE")) {
        paths.emplace_back(*file);
    }
    if (const auto list = environment("FONTCONFIG_PATH")) {
        std::istringstream parts(*list);
        for (std::string part; std::getline(parts, part, ':');) {
            configDirectories.emplace_back(part);
        }
    }
    for (const auto& directory : configDirectories) {
        // The directory is watched beside its entries, and also when it does not exist yet.
        paths.push_back(directory);
        const auto entries = entriesOf(directory);
        paths.insert(paths.end(), entries.begin(), entries.end());
    }
    return paths;
}

std::optional<int> parseIndex(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number in range: "3" passes, while "", "3x", "-1" and "70000" are
    // refused.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::filesystem::path SystemFontLocationCache::defaultFile() {
    const auto cache = baseDirectory("XDG_CACHE_HOME", ".cache");
    // The path is empty when neither variable holds an absolute directory; load() and store() do
    // nothing when file_ is empty.
    return cache ? *cache / "quillmark" / "system-font" : std::filesystem::path();
}

// The order of the lines is part of the result, since load() compares the text as a whole. Any
// line added, dropped or moved here makes stored entries stale.
std::string SystemFontLocationCache::fingerprint(const SystemFontLocation& location) {
    std::string text = "font " + std::to_string(location.index) + " " + statLine(location.path);
    text += '\n';
    static constexpr std::array kVariables = {"FONTCONFIG_FILE",
                                              "FONTCONFIG_PATH",
                                              "FONTCONFIG_SYSROOT",
                                              "XDG_CONFIG_HOME",
                                              "XDG_CACHE_HOME",
                                              "XDG_DATA_HOME",
                                              "HOME"};
    for (const char* name : kVariables) {
        const auto value = environment(name);
        // Unset and empty stay apart: "env HOME unset" against "env HOME=".
        text += std::string("env ") + name + (value ? "=" + *value : " unset") + '\n';
    }
    for (const auto& path : watchedPaths()) {
        text += statLine(path) + '\n';
    }
    return text;
}

std::optional<SystemFontLocation> SystemFontLocationCache::load() const {
    if (file_.empty()) {
        return std::nullopt;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    // Room for one byte above the limit shows whether the file is too long: a file of exactly
    // kMaxEntryBytes passes, a longer one fills the extra byte and is refused.
    text.resize(kMaxEntryBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxEntryBytes) {
        return std::nullopt;
    }
    std::istringstream lines(text);
    std::string header;
    std::string path;
    std::string index;
    if (!std::getline(lines, header) || header != kHeader || !std::getline(lines, path) ||
        path.empty() || path.front() != '/' || !std::getline(lines, index)) {
        return std::nullopt;
    }
    const auto parsed = parseIndex(index);
    if (!parsed) {
        return std::nullopt;
    }
    SystemFontLocation location{path, *parsed};
    // Everything after the third line, taken unparsed with its line breaks, so it can equal the
    // fingerprint only byte for byte.
    const std::string rest(std::istreambuf_iterator<char>(lines), {});
    if (rest != fingerprint(location)) {
        return std::nullopt;
    }
    return location;
}

void SystemFontLocationCache::store(const SystemFontLocation& location) const {
    // A line break in the path would shift the lines that load() reads, and load() refuses
    // relative paths, so such locations are not written.
    if (file_.empty() || location.path.empty() || location.path.front() != '/' ||
        location.path.find('\n') != std::string::npos || location.index < 0) {
        return;
    }
    const std::filesystem::path directory = file_.parent_path();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        return;
    }
    // The temporary file lies in the target's own directory because rename works only within one
    // file system. mkstemp fills in the X's in place and creates a new file, so two processes
    // storing at once do not write into the same one.
    std::string temporary = (directory / (file_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return;
    }
    const std::string text = std::string(kHeader) + '\n' + location.path + '\n' +
                             std::to_string(location.index) + '\n' + fingerprint(location);
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take fewer bytes than asked for, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Closing can still report a failed write, so its result is checked before the file is put in
    // place.
    const bool closed = ::close(fd) == 0;
    // The rename runs only once the text is fully written and the file closed, and it replaces the
    // entry in one step: readers see the former entry or the new one, not a part. On failure the
    // former entry stays.
    if (written != text.size() || !closed || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

}  // namespace qm
