/*
 * Exercises the About window: the texts it shows, which of its links reach the opener, where it is
 * placed on a screen, and how the application delegate creates it. The fixture builds a controller
 * whose opener only records addresses, so a click can be checked without starting a browser.
 * Placement is tested apart as plain arithmetic, and the last test reaches the controller through
 * the delegate instead of the fixture.
 */
#include "application/about/about_window_controller.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <vector>

#include "application/leak_check_pause.h"
#include "application/shell/quillmark_application_delegate.h"
#include "application/temp_directory.h"
#include "support/qt_application.h"

namespace {

class AboutWindowControllerTest : public ::testing::Test {
  protected:
    AboutWindowControllerTest() {
        const qm::test::LeakCheckPause pause;  // the page loads fonts
        // With this attribute the window can count as shown without appearing on the desktop.
        controller_.window().setAttribute(Qt::WA_DontShowOnScreen);
    }

    // Declaration order matters: Qt needs the application object before a widget exists, and the
    // controller's opener writes to opened_, so both come first and the list outlives the
    // controller.
    QApplication& app_ = qm::test::ensureApplication();
    std::vector<QUrl> opened_;
    AboutWindowController controller_{QM_SOURCE_RESOURCES_DIR,
                                      [this](const QUrl& url) { opened_.push_back(url); }};
};

TEST_F(AboutWindowControllerTest, ShowsTheVersionAndTheLicences) {
    EXPECT_TRUE(controller_.version().text().contains(QStringLiteral("1.7.0")));
    const QString page = controller_.license().toPlainText();
    for (const char* name : {"GNU Affero General Public License", "MuPDF", "qpdf", "Qt", "ICU",
                             "FreeType", "Fontconfig", "Little CMS", "libjpeg-turbo", "OpenJPEG",
                             "AFM", "CMaps", "Adobe Glyph List", "Zapf Dingbats"}) {
        EXPECT_TRUE(page.contains(QString::fromLatin1(name))) << name;
    }
}

TEST_F(AboutWindowControllerTest, AVersionStampMissingShowsTheBuiltVersion) {
    const qm::test::TempDirectory empty;
    // The empty directory has no version stamp and no licence page to read, so the version text
    // has to come from the build. The empty opener is enough because no link is clicked.
    AboutWindowController other(empty.path(), {});
    EXPECT_TRUE(other.version().text().contains(QStringLiteral("1.7.0")));
    EXPECT_TRUE(other.license().toPlainText().isEmpty());
}

TEST_F(AboutWindowControllerTest, LinksOpenOnlyThroughTheLinkPolicy) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://www.gnu.org/licenses/agpl-3.0.html", true},
        {"http://example.com/", true},
        {"mailto:someone@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"#qpdf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The cases share the list; without this an earlier address would count in the size check.
        opened_.clear();
        // As a click on the page reports it.
        Q_EMIT controller_.license().anchorClicked(QUrl(QString::fromLatin1(c.url)));
        ASSERT_EQ(opened_.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened_[0], QUrl(QString::fromLatin1(c.url)));
        }
        // The page itself never navigates away.
        EXPECT_TRUE(controller_.license().toPlainText().contains(QStringLiteral("MuPDF")));
    }
}

TEST(AboutWindowPlacementTest, CentredAcrossWithTwiceTheSpaceBelow) {
    struct Case {
        const char* what;
        QRectF screen;
        QSizeF window;
        QPointF topLeft;
    };
    // Half the free width goes left of the window and a third of the free height above it: on the
    // second screen to the right, 1440 + (1920 - 400) / 2 = 2200 and (1080 - 300) / 3 = 260. With
    // an empty screen the free space is negative, hence -200 and -100.
    const Case cases[] = {
        // 877 - 300 = 577 free: 384.67 below the window, 192.33 above.
        {"primary screen", {0, 0, 1440, 877}, {400, 300}, {520, 577.0 / 3}},
        {"second screen to the right", {1440, 0, 1920, 1080}, {400, 300}, {1440 + 760, 260}},
        {"second screen above", {0, -1080, 1920, 1080}, {400, 300}, {760, -1080 + 260}},
        {"window as large as the screen", {0, 0, 800, 600}, {800, 600}, {0, 0}},
        {"no screen", {}, {400, 300}, {-200, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPointF topLeft = aboutWindowTopLeft(c.screen, c.window);
        EXPECT_NEAR(topLeft.x(), c.topLeft.x(), 1e-9);
        EXPECT_NEAR(topLeft.y(), c.topLeft.y(), 1e-9);
    }
    // In bottom-up terms the window's lower-left corner is 384.67 above the screen's bottom.
    const QPointF primary = aboutWindowTopLeft({0, 0, 1440, 877}, {400, 300});
    EXPECT_NEAR(877 - (primary.y() + 300), 384.67, 0.005);
}

TEST(AboutWindowDelegateTest, AboutOpensBeforeStartUpAndIsMadeOnce) {
    QApplication& app = qm::test::ensureApplication();
    static_cast<void>(app);
    // The delegate has not been started here, so the preferences command is still refused.
    QuillmarkApplicationDelegate delegate({});
    EXPECT_TRUE(delegate.validateMenuItem(QuillmarkApplicationDelegate::Command::ShowAboutWindow));
    EXPECT_FALSE(
        delegate.validateMenuItem(QuillmarkApplicationDelegate::Command::ShowPreferenceWindow));
    {
        const qm::test::LeakCheckPause pause;
        delegate.showAboutWindow();
    }
    AboutWindowController* const made = delegate.aboutWindowController();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->window().isVisible());
    // A second request must reuse the controller, which the pointer comparison shows.
    delegate.showAboutWindow();
    EXPECT_EQ(delegate.aboutWindowController(), made);
    made->window().close();
}

}  // namespace
