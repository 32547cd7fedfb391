#include "application/printing/print_output_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "application/temp_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWholePdf = "%PDF-1.4\nnew bytes\n%%EOF\n";

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void writeBytes(const QString& path, const std::string& bytes) {
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << bytes;
}

fs::perms permissionsOf(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

// The permissions a new file gets in this process.
fs::perms newFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<fs::perms>(0666 & ~mask);
}

// A completed file takes the chosen place: a new file keeps the permissions it was made with, a
// replaced one's are kept, and a chosen link keeps linking to the file it names, which gets the
// new bytes. The new file is written beside the one it replaces, and nothing else is left.
TEST(PrintOutputFileTest, ACompletedFileTakesTheChosenPlace) {
    constexpr auto kEarlier =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    struct Case {
        const char* what;
        bool earlier;
        bool link;
        fs::perms expected;
    };
    const Case cases[] = {
        {"no file before", false, false, newFilePermissions()},
        {"a file before", true, false, kEarlier},
        {"a link to a file in another folder", true, true, kEarlier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qm::test::TempDirectory folder;
        const fs::path chosen = folder.path() / "book.pdf";
        fs::path real = chosen;
        if (c.link) {
            fs::create_directory(folder.path() / "elsewhere");
            real = folder.path() / "elsewhere" / "real.pdf";
            fs::create_symlink(real, chosen);
        }
        if (c.earlier) {
            folder.write(fs::relative(real, folder.path()).string(), "earlier");
            fs::permissions(real, kEarlier);
        }
        PrintOutputFile output(QString::fromStdString(chosen.string()));
        ASSERT_TRUE(output.made());
        EXPECT_EQ(output.chosenPath().toStdString(), chosen.string());
        const fs::path writing = output.writingPath().toStdString();
        EXPECT_EQ(writing.parent_path(), real.parent_path());
        EXPECT_NE(writing, real);
        // Until the job completes the chosen place keeps what it held.
        writeBytes(output.writingPath(), kWholePdf);
        EXPECT_EQ(bytesOf(chosen), c.earlier ? "earlier" : "");
        EXPECT_EQ(fs::exists(chosen), c.earlier);

        ASSERT_TRUE(output.commit());
        EXPECT_EQ(bytesOf(real), kWholePdf);
        EXPECT_EQ(permissionsOf(real), c.expected);
        EXPECT_EQ(fs::is_symlink(chosen), c.link);
        EXPECT_FALSE(fs::exists(writing));
        EXPECT_EQ(namesIn(real.parent_path()).size(), 1U);
    }
}

// A file that is not whole, a place that is not a file, or a job that never commits: the chosen
// place keeps what it held and the new file goes.
TEST(PrintOutputFileTest, AFileThatIsNotMovedInLeavesNothingBehind) {
    struct Case {
        const char* what;
        std::optional<std::string> written;  // nothing: the job never commits
        bool chosenIsFolder;
    };
    const Case cases[] = {
        {"cut short", std::string("%PDF-1.4\n1 0 obj\n<< /Type"), false},
        {"empty", std::string(), false},
        {"the chosen place is a folder", std::string(kWholePdf), true},
        {"never committed", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qm::test::TempDirectory folder;
        const fs::path chosen = folder.path() / "book.pdf";
        if (c.chosenIsFolder) {
            fs::create_directory(chosen);
        } else {
            folder.write("book.pdf", "earlier");
        }
        {
            PrintOutputFile output(QString::fromStdString(chosen.string()));
            ASSERT_TRUE(output.made());
            if (c.written) {
                writeBytes(output.writingPath(), *c.written);
                EXPECT_FALSE(output.commit());
            }
        }
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"book.pdf"});
        if (c.chosenIsFolder) {
            EXPECT_TRUE(fs::is_directory(chosen));
        } else {
            EXPECT_EQ(bytesOf(chosen), "earlier");
        }
    }
}

TEST(PrintOutputFileTest, NothingIsMadeInAFolderThatDoesNotExist) {
    const qm::test::TempDirectory folder;
    const PrintOutputFile output(
        QString::fromStdString((folder.path() / "gone" / "x.pdf").string()));
    EXPECT_FALSE(output.made());
    EXPECT_TRUE(output.writingPath().isEmpty());
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

}  // namespace
