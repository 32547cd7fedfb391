/*
 * Asks image loaders for images by name and checks the names they accept, the sizes they report
 * and the pixels they draw. The fixture's loader reads the images of the source tree, one test
 * fills a temporary folder of its own, and the last one takes the shared loader. Refused requests
 * are expected to give a null pixmap or icon, so the tests look at isNull() for them. The
 * application object has to exist before a pixmap is drawn, which is why each test calls
 * ensureApplication() itself or through the fixture.
 */
#include "application/images/image_loader.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "application/temp_directory.h"
#include "support/qt_application.h"

namespace {

class ImageLoaderTest : public ::testing::Test {
  protected:
    // The fixture, its loader included, is constructed before SetUp runs, so the application may
    // not exist yet at that point. QPixmap needs it once a test draws.
    void SetUp() override { qm::test::ensureApplication(); }
    qm::ImageLoader loader{std::filesystem::path(QM_SOURCE_RESOURCES_DIR) / "images"};
};

TEST_F(ImageLoaderTest, EveryNamedImageIsThere) {
    struct Case {
        const char* name;
        QSize size;
    };
    // Sizes are in logical units. Each "_On" image is as large as its plain partner, so swapping
    // the two never moves the layout.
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
    // The image is 1 unit wide by nature, so this stretches it to 183 times its width and keeps
    // its height.
    const QPixmap bar = loader.pixmap("SB_background", {183, 23}, 2.0);
    ASSERT_FALSE(bar.isNull());
    // QPixmap::size() counts device pixels: 183 × 2 = 366 and 23 × 2 = 46.
    EXPECT_EQ(bar.size(), QSize(366, 46));
    EXPECT_EQ(bar.devicePixelRatio(), 2.0);
    // Stretched across the whole width: the far right column is painted too.
    const QImage pixels = bar.toImage();
    EXPECT_EQ(qAlpha(pixels.pixel(365, 20)), 255);

    // The active button differs from the plain one.
    const QImage plain = loader.pixmap("SB_thumbnail", {33, 23}, 1.0).toImage();
    const QImage on = loader.pixmap("SB_thumbnail_On", {33, 23}, 1.0).toImage();
    // Both were drawn at the same size and ratio, so only the picture itself can make them differ.
    EXPECT_NE(plain, on);
}

TEST_F(ImageLoaderTest, UnknownOrUnsafeNamesGiveNothing) {
    for (const std::string name :
         {"", "no_such_image", "../images/empty", "images/empty", "empty.svg", "SB thumbnail"}) {
        // "../images/empty" leads back to an image that exists, so it is the form of the name that
        // has to be refused, not just a missing file.
        EXPECT_FALSE(loader.contains(name)) << name;
        EXPECT_TRUE(loader.pixmap(name, {10, 10}, 1.0).isNull()) << name;
        EXPECT_TRUE(loader.icon(name).isNull()) << name;
    }
    // The name is a good one here. What is refused is a width of 0, a ratio of 0 and a width of
    // 100000.
    EXPECT_TRUE(loader.pixmap("empty", {0, 10}, 1.0).isNull());
    EXPECT_TRUE(loader.pixmap("empty", {10, 10}, 0.0).isNull());
    EXPECT_TRUE(loader.pixmap("empty", {100000, 10}, 1.0).isNull());
}

TEST_F(ImageLoaderTest, IconCarriesTheOnImageAsItsOnState) {
    const QIcon icon = loader.icon("SB_thumbnail");
    ASSERT_FALSE(icon.isNull());
    const QImage off = icon.pixmap(QSize(33, 23), 1.0, QIcon::Normal, QIcon::Off).toImage();
    const QImage on = icon.pixmap(QSize(33, 23), 1.0, QIcon::Normal, QIcon::On).toImage();
    // QImage equality also compares the pixel format, so both sides are brought to the same one
    // first.
    EXPECT_EQ(off.convertToFormat(QImage::Format_ARGB32),
              loader.pixmap("SB_thumbnail", {33, 23}, 1.0)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(on.convertToFormat(QImage::Format_ARGB32),
              loader.pixmap("SB_thumbnail_On", {33, 23}, 1.0)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32));
}

// What is drawn ahead no longer needs its file; files that are no usable image are passed by.
TEST(ImageLoaderAheadTest, ImagesDrawnAheadNeedNoFileAfterwards) {
    qm::test::ensureApplication();
    const qm::test::TempDirectory folder;
    const std::string square = R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="8">)"
                               R"(<rect width="12" height="8" fill="#%1"/></svg>)";
    // arg() puts the colour in place of %1: red for the plain image, blue for its "_On" partner,
    // so a mix-up of the two shows in a single pixel.
    folder.write("mark.svg", QString::fromStdString(square).arg("ff0000").toStdString());
    folder.write("mark_On.svg", QString::fromStdString(square).arg("0000ff").toStdString());
    folder.write("broken.svg", "<svg");
    folder.write("two words.svg", QString::fromStdString(square).arg("00ff00").toStdString());
    folder.write("notes.txt", "not an image");
    qm::ImageLoader loader(folder.path());
    // This has to come before the files are removed; from then on the loader has nothing on disk
    // to read.
    loader.drawAhead();
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        std::filesystem::remove(entry.path());
    }
    const QIcon icon = loader.icon("mark");
    ASSERT_FALSE(icon.isNull());
    const QImage on = icon.pixmap(QSize(12, 8), 2.0, QIcon::Normal, QIcon::On).toImage();
    ASSERT_EQ(on.size(), QSize(24, 16));
    // The pixmap is 24 × 16, so (12, 8) lies in its middle, away from any blended edge.
    EXPECT_EQ(qBlue(on.pixel(12, 8)), 255);
    EXPECT_EQ(qRed(loader.pixmap("mark", {12, 8}, 1.0).toImage().pixel(6, 4)), 255);

    // A folder that is not there is no error.
    qm::ImageLoader missing(folder.path() / "gone");
    // Nothing is asserted: an exception leaving this call would fail the test.
    missing.drawAhead();
}

TEST(ImageLoaderSharedTest, FindsTheInstalledImages) {
    qm::test::ensureApplication();
    EXPECT_TRUE(qm::ImageLoader::shared().contains("empty"));
}

}  // namespace
