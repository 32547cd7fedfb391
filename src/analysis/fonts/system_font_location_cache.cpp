/*
 * Keeps one text entry on disk and accepts it again only if the facts it was stored with still
 * read the same. Storing writes a header, the font path, the face index and then a fingerprint
 * built from file sizes, modification times and environment variables. Loading parses the first
 * three lines, builds the fingerprint afresh for that location and compares it with the rest of
 * the text as a whole. Both sides share one fingerprint routine, so its output must be the same
 * for the same system state, including the order of its lines.
 */
#include "analysis/fonts/system_font_location_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/data_provider.h"

namespace qm {

namespace {

// Must equal the first line of an entry exactly, so changing this text makes entries already on
// disk be refused and looked up anew.
constexpr std::string_view kHeader = "quillmark system font 1";

// Keeps an unset variable apart from one set to nothing; the fingerprint writes the two
// differently.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// An absolute directory from the environment variable, else `fallback` under $HOME.
std::optional<std::filesystem::path> baseDirectory(const char* name, const char* fallback) {
    // A relative or empty value is passed over as if unset, and $HOME is tried next under the same
    // test.
    if (const auto value = environment(name); value && !value->empty() && value->front() == '/') {
        return std::filesystem::path(*value);
    }
    if (const auto home = environment("HOME"); home && !home->empty() && home->front() == '/') {
        return std::filesystem::path(*home) / fallback;
    }
    return std::nullopt;
}

// Size and modification time of `name` in the directory `directory` (AT_FDCWD: of the path
// `name`), or "-" when it cannot be read; the line names it `shown`.
std::string statLine(int directory, const char* name, const std::string& shown) {
    struct stat info {};
    // With flags 0 a symbolic link is followed, so the line describes its target. A failed stat
    // still gives a line, which lets a file that appears later change the fingerprint.
    if (::fstatat(directory, name, &info, 0) != 0) {
        return shown + " -";
    }
    // The nanoseconds are not padded: 1200 bytes changed at 17 s and 5 ns give "1200 17.5". The
    // text is only compared for equality, never read back as a number.
    return shown + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) +
           "." + std::to_string(info.st_mtim.tv_nsec);
}

std::string statLine(const std::filesystem::path& path) {
    return statLine(AT_FDCWD, path.c_str(), path.string());
}

// `name` in `directory`, joined as a path joins them.
std::string joined(const std::string& directory, const std::string& name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + '/' + name;
}

// The stat lines of a configuration directory's entries, in name order.
std::vector<std::string> entryLinesOf(const std::string& directory) {
    std::vector<std::string> lines;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), &::closedir);
    // A directory that can't be opened adds no lines, as an empty one does; the caller's own stat
    // line for the directory tells a missing one from an empty one.
    if (!dir) {
        return lines;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    // readdir promises no order, so without the sort an unchanged directory could give a different
    // fingerprint.
    std::sort(names.begin(), names.end());
    lines.reserve(names.size());
    for (const std::string& name : names) {
        // The stat goes through the open directory, so dir must still be open here; the joined
        // path is only the name shown in the line.
        lines.push_back(statLine(::dirfd(dir.get()), name.c_str(), joined(directory, name)));
    }
    return lines;
}

// What decides fontconfig's match, a stat line each: its configuration files and directories
// (entries of conf.d followed to what they link to), the font directories and the font caches.
std::vector<std::string> watchedLines() {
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
    // Unlike in baseDirectory, a relative $HOME is taken here too.
    if (const auto home = environment("HOME"); home && !home->empty()) {
        paths.push_back(std::filesystem::path(*home) / ".fonts");
        paths.push_back(std::filesystem::path(*home) / ".fonts.conf");
        configDirectories.push_back(std::filesystem::path(*home) / ".fonts.conf.d");
    }
    if (const auto file = environment("FONTCONFIG_FILE")) {
        paths.emplace_back(*file);
    }
    if (const auto list = environment("FONTCONFIG_PATH")) {
        // Split at each ':'; a trailing ':' ends the list.
        for (std::string_view rest = *list; !rest.empty();) {
            // "/a::/b" gives "/a", an empty piece and "/b". Without a colon, substr takes all that
            // is left and the remove_prefix below empties rest, which ends the loop.
            const std::size_t colon = rest.find(':');
            configDirectories.emplace_back(rest.substr(0, colon));
            rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        }
    }
    std::vector<std::string> lines;
    lines.reserve(paths.size() + configDirectories.size() * 32);
    for (const auto& path : paths) {
        lines.push_back(statLine(path));
    }
    for (const auto& directory : configDirectories) {
        lines.push_back(statLine(directory));
        auto entries = entryLinesOf(directory.string());
        std::move(entries.begin(), entries.end(), std::back_inserter(lines));
    }
    return lines;
}

std::optional<int> parseIndex(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number from 0 to 65535: "12x", "-1", "65536" and an empty line are
    // all refused.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::filesystem::path SystemFontLocationCache::defaultFile() {
    const auto cache = baseDirectory("XDG_CACHE_HOME", ".cache");
    return cache ? *cache / "quillmark" / "system-font" : std::filesystem::path();
}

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
        // HOME gives "env HOME=/home/u", or "env HOME unset" when it is missing; set but empty it
        // gives "env HOME=".
        text += std::string("env ") + name + (value ? "=" + *value : " unset") + '\n';
    }
    for (const std::string& line : watchedLines()) {
        text += line;
        text += '\n';
    }
    return text;
}

std::optional<SystemFontLocation> SystemFontLocationCache::load() const {
    if (file_.empty()) {
        return std::nullopt;
    }
    const auto entry = FileDataProvider::open(file_.string());
    if (!entry || entry->size() > kMaxEntryBytes) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(entry->size()), '\0');
    // Cuts the text to the bytes really read, so a short read leaves no zero padding at the end.
    text.resize(entry->readAt(0, text.data(), text.size()));
    // The header, the path and the index, a line each; the fingerprint after them.
    std::string_view rest = text;
    // Each call takes one line off the front of rest; a last piece without a newline is not a line
    // and stays in rest.
    const auto line = [&rest]() -> std::optional<std::string_view> {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view taken = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return taken;
    };
    // These three calls must keep the order in which store writes the lines, as they also leave
    // rest at the start of the fingerprint.
    const auto header = line();
    const auto path = line();
    const auto index = line();
    if (!header || *header != kHeader || !path || path->empty() || path->front() != '/' || !index) {
        return std::nullopt;
    }
    const auto parsed = parseIndex(*index);
    if (!parsed) {
        return std::nullopt;
    }
    SystemFontLocation location{std::string(*path), *parsed};
    // Rebuilding the fingerprint costs only stats and directory listings. An entry cut short fails
    // here as well, since the comparison covers all of the remaining text.
    if (rest != fingerprint(location)) {
        return std::nullopt;
    }
    return location;
}

void SystemFontLocationCache::store(const SystemFontLocation& location) const {
    // A newline in the path would shift the lines that load reads, and load refuses a path that is
    // empty or not absolute.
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
    // The temporary file sits beside the entry because rename replaces a file in one step only
    // within a file system. mkstemp writes the chosen name over the X's, so temporary then holds
    // the real path.
    std::string temporary = (directory / (file_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return;
    }
    const std::string text = std::string(kHeader) + '\n' + location.path + '\n' +
                             std::to_string(location.index) + '\n' + fingerprint(location);
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an error
    // leaves written short, which the check below catches.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Closed whether or not the writing succeeded, and before the rename, since close can still
    // report a failed write.
    const bool closed = ::close(fd) == 0;
    // The order of the tests matters: rename runs only once all bytes are written and the close
    // succeeded, so an incomplete text never replaces the old entry. Any failure removes the
    // temporary file.
    if (written != text.size() || !closed || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        ::unlink(temporary.c_str());
    }
}

}  // namespace qm
