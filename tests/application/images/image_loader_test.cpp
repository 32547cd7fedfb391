#include "application/images/image_loader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/qt_application.h"

namespace {

class ImageLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override { qm::test::ensureApplication(); }
    qm::ImageLoader loader{std::filesystem::path(QM_SOURCE_RESOURCES_DIR) / "images"};
};

TEST_F(ImageLoaderTest, EveryNamedImageIsThere) {
    struct Case {
        const char* name;
        QSize size;
    };
    const Case cases[] = {
        {"empty", {100, 100}},
        {"SB_dividerHandle", {16, 23}},
        {"SB_background", {1, 23}},
        {"SB_tableOfContents", {33, 23}},
        {"SB_tableOfContents_On", {33, 23}},
        {"SB_thumbnail", {33, 23}},
        {"SB_thumbnail_On", {33, 23}},
        {"TB_sidebar", {24, 24}},
        {"TB_sidebar_On", {24, 24}},
        {"TB_move", {24, 24}},
        {"TB_move_On", {24, 24}},
        {"TB_inspector", {24, 24}},
        {"TB_inspector_On", {24, 24}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(loader.contains(c.name)) << c.name;
        EXPECT_EQ(loader.naturalSize(c.name), c.size) << c.name;
    }
}

TEST_F(ImageLoaderTest, DrawsAtTheAskedSizeAndPixelRatio) {
    const QPixmap bar = loader.pixmap("SB_background", {183, 23}, 2.0);
    ASSERT_FALSE(bar.isNull());
    EXPECT_EQ(bar.size(), QSize(366, 46));
    EXPECT_EQ(bar.devicePixelRatio(), 2.0);
    // Stretched across the whole width: the far right column is painted too.
    const QImage pixels = bar.toImage();
    EXPECT_EQ(qAlpha(pixels.pixel(365, 20)), 255);

    // The active button differs from the plain one.
    const QImage plain = loader.pixmap("SB_thumbnail", {33, 23}, 1.0).toImage();
    const QImage on = loader.pixmap("SB_thumbnail_On", {33, 23}, 1.0).toImage();
    EXPECT_NE(plain, on);
}

TEST_F(ImageLoaderTest, UnknownOrUnsafeNamesGiveNothing) {
    for (const std::string name :
         {"", "no_such_image", "../images/empty", "images/empty", "empty.svg", "SB thumbnail"}) {
        EXPECT_FALSE(loader.contains(name)) << name;
        EXPECT_TRUE(loader.pixmap(name, {10, 10}, 1.0).isNull()) << name;
        EXPECT_TRUE(loader.icon(name).isNull()) << name;
    }
    EXPECT_TRUE(loader.pixmap("empty", {0, 10}, 1.0).isNull());
    EXPECT_TRUE(loader.pixmap("empty", {10, 10}, 0.0).isNull());
    EXPECT_TRUE(loader.pixmap("empty", {100000, 10}, 1.0).isNull());
}

TEST_F(ImageLoaderTest, IconCarriesTheOnImageAsItsOnState) {
    const QIcon icon = loader.icon("SB_thumbnail");
    ASSERT_FALSE(icon.isNull());
    const QImage off = icon.pixmap(QSize(33, 23), 1.0, QIcon::Normal, QIcon::Off).toImage();
    const QImage on = icon.pixmap(QSize(33, 23), 1.0, QIcon::Normal, QIcon::On).toImage();
    EXPECT_EQ(off.convertToFormat(QImage::Format_ARGB32),
              loader.pixmap("SB_thumbnail", {33, 23}, 1.0)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(on.convertToFormat(QImage::Format_ARGB32),
              loader.pixmap("SB_thumbnail_On", {33, 23}, 1.0)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32));
}

TEST(ImageLoaderSharedTest, FindsTheInstalledImages) {
    qm::test::ensureApplication();
    EXPECT_TRUE(qm::ImageLoader::shared().contains("empty"));
}

}  // namespace
