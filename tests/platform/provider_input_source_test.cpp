/*
 * Checks two byte sources: the qpdf input source over bytes held in memory, and the file provider
 * over a real temporary file. The input source carries a cursor, so each expectation depends on
 * the calls before it. The provider takes a position with every read instead, and a count shorter
 * than asked for marks the end of the data.
 */
#include "platform/provider_input_source.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace qm {
namespace {

std::shared_ptr<ProviderInputSource> sourceOver(const std::string& bytes) {
    return std::make_shared<ProviderInputSource>(std::make_shared<MemoryDataProvider>(bytes),
                                                 "test");
}

TEST(ProviderInputSourceTest, ReadSeekAndUnread) {
    auto source = sourceOver("0123456789");
    char buf[4] = {};
    EXPECT_EQ(source->read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // The last offset is where the latest read began, not the cursor: four bytes read from 0 leave
    // the cursor at 4, and unreadCh steps it back to 3.
    EXPECT_EQ(source->getLastOffset(), 0);
    source->unreadCh('3');
    EXPECT_EQ(source->tell(), 3);
    // Two before the end of ten bytes is position 8, so a request for four yields two, and the
    // next one yields zero.
    source->seek(-2, SEEK_END);
    EXPECT_EQ(source->read(buf, 4), 2u);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(source->read(buf, 4), 0u);
    source->seek(2, SEEK_SET);
    source->seek(3, SEEK_CUR);
    EXPECT_EQ(source->tell(), 5);
    EXPECT_THROW(source->seek(-1, SEEK_SET), std::runtime_error);
}

TEST(ProviderInputSourceTest, FindAndSkipNextEolAcrossBlocks) {
    // The line end lies past the first 64 KiB block.
    std::string bytes(70000, 'x');
    bytes += "\r\n\nnext";
    auto source = sourceOver(bytes);
    // The result is the offset of the first line-end character, while the cursor passes the whole
    // run of CR and LF: 70000 + 3 = 70003.
    EXPECT_EQ(source->findAndSkipNextEOL(), 70000);
    EXPECT_EQ(source->tell(), 70003);
    char buf[4];
    EXPECT_EQ(source->read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "next");
    // No line end left: the end of the data.
    source->seek(70003, SEEK_SET);
    EXPECT_EQ(source->findAndSkipNextEOL(), static_cast<qpdf_offset_t>(bytes.size()));
}

TEST(FileDataProviderTest, ReadsByPositionAndRefusesNonRegularFiles) {
    char path[] = "/tmp/qm_provider_XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "hello world", 11), 11);
    ::close(fd);
    auto provider = FileDataProvider::open(path);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->size(), 11u);
    char buf[16] = {};
    EXPECT_EQ(provider->readAt(6, buf, 16), 5u);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(provider->readAt(11, buf, 1), 0u);
    ::unlink(path);

    EXPECT_EQ(FileDataProvider::open("/tmp"), nullptr);
    EXPECT_EQ(FileDataProvider::open("/nonexistent/file.pdf"), nullptr);
}

}  // namespace
}  // namespace qm
