/*
 * Checks the small file that remembers where the system font was found. A stored location may be
 * loaded again only while the font file, Fontconfig's configuration and the environment variables
 * that steer it are as they were at storing. The fixture builds a temporary tree with its own
 * configuration and a font placeholder, and points XDG_CONFIG_HOME at it. Tests then change one
 * thing at a time, or write entries by hand, and look at what load() returns. ScopedEnvironment
 * restores every variable a test has touched.
 */
#include "analysis/fonts/system_font_location_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using qm::SystemFontLocation;
using qm::SystemFontLocationCache;

// Sets an environment variable (or removes it) until destroyed.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied into a string before the variable is changed, because the
        // pointer from getenv may not stay valid after setenv.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    // If the variable did not exist before, old_ is empty and the variable is removed again, not
    // left as an empty value.
    ~ScopedEnvironment() { set(old_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    void set(const std::optional<std::string>& value) const {
        // An empty optional removes the variable, which is not the same as setting it to an empty
        // text.
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name has to outlive the object. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

class SystemFontLocationCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and root_ can
        // be taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "qmfontXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Fontconfig's per-user files live here for the test.
        config_.emplace("XDG_CONFIG_HOME", (root_ / "config").string());
        std::filesystem::create_directories(root_ / "config/fontconfig/conf.d");
        write(root_ / "config/fontconfig/fonts.conf", "<fontconfig/>");
        write(root_ / "config/fontconfig/conf.d/10-base.conf", "<fontconfig/>");
        font_ = root_ / "fonts/face.ttc";
        std::filesystem::create_directories(font_.parent_path());
        write(font_, "not really a font");
    }
    void TearDown() override {
        // The variable is restored first, so it does not name a directory that has already been
        // removed.
        config_.reset();
        std::filesystem::remove_all(root_);
    }

    static void write(const std::filesystem::path& path, const std::string& text) {
        // The stream is a temporary and closes at the end of the statement, so the text is in the
        // file before the next load() or store(). Existing content is replaced.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path root_;
    std::filesystem::path font_;
    // Optional because the value depends on root_, which is known only in SetUp, and because
    // TearDown has to end it early.
    std::optional<ScopedEnvironment> config_;
};

TEST_F(SystemFontLocationCacheTest, AStoredLocationHoldsUntilWhatDecidedItChanges) {
    // The directories of this path do not exist yet, so store() has to create them for the loads
    // below to succeed.
    const SystemFontLocationCache cache(root_ / "cache/quillmark/system-font");
    const SystemFontLocation location{font_.string(), 2};
    EXPECT_EQ(cache.load(), std::nullopt);
    cache.store(location);
    EXPECT_EQ(cache.load(), location);
    // A second object on the same file finds the location, which shows that it comes from disk and
    // not from the memory of the first.
    EXPECT_EQ(SystemFontLocationCache(root_ / "cache/quillmark/system-font").load(), location);

    struct Change {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing and get
        // the paths as arguments.
        void (*apply)(const std::filesystem::path& root, const std::filesystem::path& font);
    };
    const std::vector<Change> changes = {
        {"the font file", [](const auto&, const auto& font) { write(font, "another face"); }},
        {"the user's configuration",
         [](const auto& root, const auto&) {
             write(root / "config/fontconfig/fonts.conf", "<fontconfig><dir>x</dir></fontconfig>");
         }},
        {"a file of conf.d edited",
         [](const auto& root, const auto&) {
             write(root / "config/fontconfig/conf.d/10-base.conf",
                   "<fontconfig><!-- --></fontconfig>");
         }},
        {"a file added to conf.d",
         [](const auto& root, const auto&) {
             write(root / "config/fontconfig/conf.d/50-more.conf", "<fontconfig/>");
         }},
        {"the font removed", [](const auto&, const auto& font) { std::filesystem::remove(font); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Edits to the configuration stay in place from one round to the next. Writing the font
        // and storing again takes them into the new entry, so only the change applied next can
        // invalidate it.
        write(font_, "not really a font");
        cache.store(location);
        ASSERT_EQ(cache.load(), location);
        change.apply(root_, font_);
        EXPECT_EQ(cache.load(), std::nullopt);
    }

    // The last change removed the font, so it has to be written again before a location can be
    // stored.
    write(font_, "not really a font");
    cache.store(location);
    {
        const ScopedEnvironment file("FONTCONFIG_FILE", (root_ / "elsewhere.conf").string());
        EXPECT_EQ(cache.load(), std::nullopt);
    }
    // The variable is back to its old state and the same entry is valid again, so a load that
    // refuses an entry must not delete it.
    EXPECT_EQ(cache.load(), location);

    // Every directory FONTCONFIG_PATH lists is watched, the last one too.
    const auto listed = root_ / "listed";
    std::filesystem::create_directories(listed);
    // The list holds a directory that does not exist, an empty element between the two colons, and
    // the one that does exist. The first two must not stop the reading before the last.
    const ScopedEnvironment list("FONTCONFIG_PATH",
                                 (root_ / "absent").string() + "::" + listed.string());
    // Stored again under the new variable, since the earlier entry was made without it.
    cache.store(location);
    ASSERT_EQ(cache.load(), location);
    write(listed / "60-added.conf", "<fontconfig/>");
    EXPECT_EQ(cache.load(), std::nullopt);
}

TEST_F(SystemFontLocationCacheTest, MalformedEntriesAreIgnored) {
    const std::filesystem::path file = root_ / "system-font";
    const SystemFontLocationCache cache(file);
    // Made for index 0, so the case that writes index 3 with this text has a fingerprint that does
    // not match.
    const std::string rest = SystemFontLocationCache::fingerprint({font_.string(), 0});
    const std::string header = "quillmark system font 1\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // An entry is a header line, the path, the face index and the fingerprint. Each case spoils
    // one of these and keeps the others good; the last one is well formed up to the filler that
    // takes it over the size limit.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"another header", "quillmark system font 2\n" + font_.string() + "\n0\n" + rest},
        {"relative path", header + "fonts/face.ttc\n0\n" + rest},
        {"index not a number", header + font_.string() + "\nx\n" + rest},
        {"negative index", header + font_.string() + "\n-1\n" + rest},
        {"index too large", header + font_.string() + "\n70000\n" + rest},
        {"fingerprint of another index", header + font_.string() + "\n3\n" + rest},
        {"fingerprint cut short", header + font_.string() + "\n0\n" + rest.substr(0, 20)},
        {"too large", header + font_.string() + "\n0\n" + rest +
                          std::string(SystemFontLocationCache::kMaxEntryBytes, '#')},
    };
    // The well-formed entry loads, so that each case fails for its own reason.
    write(file, header + font_.string() + "\n0\n" + rest);
    ASSERT_EQ(cache.load(), (SystemFontLocation{font_.string(), 0}));
    for (const Case& c : cases) {
        write(file, c.text);
        EXPECT_EQ(cache.load(), std::nullopt) << c.what;
    }
}

TEST_F(SystemFontLocationCacheTest, LocationsThatCannotBeWrittenAreNotStored) {
    const std::filesystem::path file = root_ / "system-font";
    const SystemFontLocationCache cache(file);
    // A relative path, a line break that would split the path over two lines of the entry, and a
    // negative index. One check after all three is enough, since any of them being stored would
    // create the file.
    cache.store({"fonts/face.ttc", 0});
    cache.store({font_.string() + "\nsecond line", 0});
    cache.store({font_.string(), -1});
    EXPECT_FALSE(std::filesystem::exists(file));

    // With an empty path there is nowhere to keep an entry: storing does nothing and loading finds
    // nothing. This is the path defaultFile() returns when HOME is not set either.
    const SystemFontLocationCache nowhere{std::filesystem::path()};
    nowhere.store({font_.string(), 0});
    EXPECT_EQ(nowhere.load(), std::nullopt);
}

TEST_F(SystemFontLocationCacheTest, TheEntryLivesInTheUsersCacheDirectory) {
    const ScopedEnvironment home("HOME", "/home/reader");
    {
        const ScopedEnvironment cache("XDG_CACHE_HOME", "/var/tmp/cache");
        EXPECT_EQ(SystemFontLocationCache::defaultFile(), "/var/tmp/cache/quillmark/system-font");
    }
    {
        // A relative XDG_CACHE_HOME is disregarded and the result is the same as if it were unset:
        // .cache under HOME.
        const ScopedEnvironment cache("XDG_CACHE_HOME", "relative/cache");
        EXPECT_EQ(SystemFontLocationCache::defaultFile(),
                  "/home/reader/.cache/quillmark/system-font");
    }
    const ScopedEnvironment cache("XDG_CACHE_HOME", std::nullopt);
    EXPECT_EQ(SystemFontLocationCache::defaultFile(), "/home/reader/.cache/quillmark/system-font");
    // Changes HOME a second time in the same scope. Objects are destroyed in reverse order, so
    // this one puts back /home/reader and the first then restores the real value.
    const ScopedEnvironment noHome("HOME", std::nullopt);
    EXPECT_TRUE(SystemFontLocationCache::defaultFile().empty());
}

}  // namespace
