// The windows without menus (Preferences, About, the inspector) and the sheets of a document
// window answer the application's keys as the menus of the document windows do.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputDevice>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "application/about/about_window_controller.h"
#include "application/document/normal_pdf_document.h"
#include "application/document/quill_document_controller.h"
#include "application/inspector/pdf_inspector_window_controller.h"
#include "application/isolated_settings.h"
#include "application/leak_check_pause.h"
#include "application/preferences/preference_window_controller.h"
#include "application/preferences/preferences.h"
#include "application/recording_alert_presenter.h"
#include "application/shell/main_menu.h"
#include "application/shell/quillmark_application_delegate.h"
#include "application/temp_directory.h"
#include "application/window/pdf_window_controller.h"
#include "display/image_field_view.h"
#include "platform/notification_center.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

using qm::test::LeakCheckPause;

// Windows brought to the front and keys pressed in them, as a user does.
class KeysTest : public ::testing::Test {
  protected:
    ~KeysTest() override {
        // Input events make default input devices as children of the shared application, which
        // outlives Qt's device registry at exit; they go now and are made again when needed.
        for (QInputDevice* device : app_.findChildren<QInputDevice*>(Qt::FindDirectChildrenOnly)) {
            std::unique_ptr<QInputDevice> owned(device);
        }
    }

    // Shows `window` and makes it the active one, as a click on it would.
    static void bringToFront(QWidget& window) {
        {
            const LeakCheckPause pause;  // showing loads fonts
            window.show();
        }
        QApplication::setActiveWindow(&window);
        ASSERT_EQ(QApplication::activeWindow(), &window);
    }

    static void press(QWidget& window, int key, Qt::KeyboardModifiers modifiers) {
        QWidget* const focus = window.focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window, static_cast<Qt::Key>(key), modifiers);
    }

    QApplication& app_ = qm::test::ensureApplication();
};

class ApplicationKeysTest : public KeysTest {
  protected:
    ApplicationKeysTest() {
        documents_.setFileChooser([this]() -> std::optional<std::string> {
            ++opens_;
            return std::nullopt;
        });
        // As the program wires them.
        delegate_.setWindowKeysInstaller([this](QWidget& window) {
            qm::installApplicationKeys(window, targets_, qm::EscapeKey::closes);
        });
        inspector_.setWindowKeysInstaller([this](QWidget& window) {
            qm::installApplicationKeys(window, targets_, qm::EscapeKey::ignored);
        });
        qm::installMainMenu(documentWindow_, targets_, true);
    }

    QWidget& preferencesWindow() {
        {
            const LeakCheckPause pause;
            delegate_.showPreferenceWindow();
        }
        return delegate_.preferenceWindowController()->window();
    }
    QWidget& aboutWindow() {
        {
            const LeakCheckPause pause;  // the licence page loads fonts
            delegate_.showAboutWindow();
        }
        return delegate_.aboutWindowController()->window();
    }
    QWidget& inspectorWindow() {
        {
            const LeakCheckPause pause;
            inspector_.showWindow();
        }
        return inspector_.window();
    }

    qm::test::IsolatedSettings settings_;
    qm::test::RecordingAlertPresenter alerts_;
    QuillDocumentController documents_{alerts_};
    QuillmarkApplicationDelegate delegate_{{}};
    qm::NotificationCenter center_;
    PDFInspectorWindowController inspector_{&center_};
    QMainWindow documentWindow_;
    int opens_ = 0;
    int quits_ = 0;
    const qm::MainMenuTargets targets_{
        .documents = documents_,
        .quit = [this] { ++quits_; },
        .showAboutWindow = [this] { delegate_.showAboutWindow(); },
        .showPreferenceWindow = [this] { delegate_.showPreferenceWindow(); },
        .validatePreferencesItem =
            [this](QAction* item) {
                delegate_.addValidatedAction(
                    item, QuillmarkApplicationDelegate::Command::ShowPreferenceWindow);
            },
    };
};

TEST_F(ApplicationKeysTest, EveryWindowWithoutMenusAnswersTheApplicationsKeys) {
    documents_.setInitialized(true);
    delegate_.setInitialized(true);
    struct Case {
        const char* name;
        std::function<QWidget&()> show;
        bool escapeCloses;
    };
    const Case cases[] = {
        {"Preferences", [this]() -> QWidget& { return preferencesWindow(); }, true},
        {"About", [this]() -> QWidget& { return aboutWindow(); }, true},
        {"inspector", [this]() -> QWidget& { return inspectorWindow(); }, false},
        // The same keys as a window with the menus.
        {"document window", [this]() -> QWidget& { return documentWindow_; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget& window = c.show();
        bringToFront(window);

        const int quits = quits_;
        press(window, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quits_, quits + 1);
        const int opens = opens_;
        press(window, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(opens_, opens + 1);

        // Preferences comes forward.
        if (PreferenceWindowController* const preferences = delegate_.preferenceWindowController();
            preferences != nullptr && &preferences->window() != &window) {
            preferences->window().hide();
        }
        press(window, Qt::Key_Comma, Qt::ControlModifier);
        ASSERT_NE(delegate_.preferenceWindowController(), nullptr);
        EXPECT_TRUE(delegate_.preferenceWindowController()->window().isVisible());
        bringToFront(window);

        press(window, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_EQ(window.isVisible(), !c.escapeCloses);
        bringToFront(window);
        press(window, Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(window.isVisible());
    }
    delegate_.aboutWindowController()->window().close();
    delegate_.preferenceWindowController()->window().close();
}

TEST_F(ApplicationKeysTest, KeysOfCommandsNotYetOpenDoNothing) {
    QWidget& about = aboutWindow();
    bringToFront(about);
    press(about, Qt::Key_O, Qt::ControlModifier);
    press(about, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opens_, 0);
    EXPECT_EQ(delegate_.preferenceWindowController(), nullptr);
    // Quitting is open from the start.
    press(about, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits_, 1);

    documents_.setInitialized(true);
    delegate_.setInitialized(true);
    press(about, Qt::Key_O, Qt::ControlModifier);
    press(about, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opens_, 1);
    ASSERT_NE(delegate_.preferenceWindowController(), nullptr);
    delegate_.preferenceWindowController()->window().close();
    about.close();
}

// Esc in Preferences closes it as the title bar's button does: what is typed in a field and not
// yet entered is stored too.
TEST_F(ApplicationKeysTest, EscClosesPreferencesAndKeepsWhatWasTyped) {
    delegate_.setInitialized(true);
    QWidget& window = preferencesWindow();
    bringToFront(window);
    QLineEdit& gap = delegate_.preferenceWindowController()->gapText();
    gap.setFocus();
    gap.selectAll();
    QTest::keyClicks(&gap, QStringLiteral("150"));
    ASSERT_EQ(window.focusWidget(), &gap);
    press(window, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Preferences::gapBetweenPage(), 100);
}

// The inspector's window, made before the program gave it its keys, takes them then.
TEST_F(ApplicationKeysTest, AnInspectorLoadedEarlierTakesTheKeysWhenGiven) {
    PDFInspectorWindowController early(&center_);
    {
        const LeakCheckPause pause;
        early.showWindow();
    }
    early.setWindowKeysInstaller([this](QWidget& window) {
        qm::installApplicationKeys(window, targets_, qm::EscapeKey::ignored);
    });
    bringToFront(early.window());
    press(early.window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits_, 1);
    press(early.window(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(early.window().isVisible());
}

// A document window's sheets, window-modal dialogs, block the window and its menus: the keys of
// the application's commands pressed in a sheet do what the window's menus do. The program runs
// its event loop; a key pressed in the sheet, as a user does, either quits it as its Quit does or
// closes the window under the sheet, and the sheet goes with the window.
class SheetKeysTest : public KeysTest {
  protected:
    enum class Sheet { pageJump, search };

    SheetKeysTest() {
        // As the program runs: quitting is explicit.
        QApplication::setQuitOnLastWindowClosed(false);
        documents_.setInitialized(true);
        documents_.setFileChooser([this]() -> std::optional<std::string> {
            ++opens_;
            return std::nullopt;
        });
        documents_.setWindowMenuInstaller(
            [this](QMainWindow& window) { qm::installMainMenu(window, targets_, true); });
        // The program shows its start window again; here the event loop ends.
        documents_.setDocumentsChangedHandler([this] {
            if (documents_.documents().empty()) {
                QCoreApplication::exit(0);
            }
        });
    }

    ~SheetKeysTest() override {
        documents_.setDocumentsChangedHandler({});
        documents_.closeAllDocuments();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    // Opens the sheet by its key, as the window's menu does, and brings it to the front.
    static QDialog* openSheet(PDFWindowController& controller, Sheet sheet) {
        qm::PdfWindow& window = controller.window();
        if (sheet == Sheet::pageJump) {
            press(window, Qt::Key_G, Qt::ControlModifier);
            return controller.pageJumpCommands()->pageNumberInputPanel();
        }
        // Find opens the sheet when the toolbar's search field is not on screen.
        window.toolbar().toolbar()->hide();
        press(window, Qt::Key_F, Qt::ControlModifier);
        return controller.searchCommands()->searchDialog();
    }

    qm::test::IsolatedSettings settings_;
    qm::test::TempDirectory files_;
    qm::test::RecordingAlertPresenter alerts_;
    QuillDocumentController documents_{alerts_};
    int opens_ = 0;
    int quits_ = 0;
    // As the program quits: the documents close, then the event loop ends.
    const qm::MainMenuTargets targets_{
        .documents = documents_,
        .quit =
            [this] {
                ++quits_;
                documents_.closeAllDocuments();
                QCoreApplication::quit();
            },
        .showAboutWindow = {},
        .showPreferenceWindow = {},
        .validatePreferencesItem = {},
    };
};

TEST_F(SheetKeysTest, QuitAndCloseWorkWithASheetInFront) {
    const std::string path = files_.write("book.pdf", qm::test::buildBlankPdf(5));
    struct Case {
        const char* name;
        Sheet sheet;
        Qt::Key key;
        bool quits;
    };
    const Case cases[] = {
        {"page jump, Quit", Sheet::pageJump, Qt::Key_Q, true},
        {"page jump, Close", Sheet::pageJump, Qt::Key_W, false},
        {"search, Quit", Sheet::search, Qt::Key_Q, true},
        {"search, Close", Sheet::search, Qt::Key_W, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quits_ = 0;
        const QuillDocumentController::OpenOutcome opened =
            documents_.openDocumentWithContentsOfPath(path, true);
        ASSERT_FALSE(opened.error.has_value());
        PDFWindowController& controller = *opened.document->windowController();
        const QPointer<QWidget> window = &controller.window();
        bringToFront(*window);

        const QPointer<QDialog> sheet = openSheet(controller, c.sheet);
        ASSERT_FALSE(sheet.isNull());
        ASSERT_TRUE(sheet->isVisible());
        bringToFront(*sheet);
        // Typed and not yet entered: dropped with the sheet.
        QTest::keyClicks(sheet->focusWidget(), QStringLiteral("3"));
        int pageChanges = 0;
        const qm::ObserverToken pages = qm::NotificationCenter::defaultCenter().addObserver(
            kImageFieldViewCurrentPageDidChange, controller.imageFieldView(),
            [&pageChanges](const qm::Notification&) { ++pageChanges; });
        // The other application commands answer too.
        const int opens = opens_;
        press(*sheet, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(opens_, opens + 1);
        ASSERT_TRUE(sheet->isVisible());

        // Ends the loop if the key does nothing.
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        stuck.start(10000);
        bool shownAfterKey = true;
        QTimer::singleShot(0, sheet, [&sheet, &shownAfterKey, key = c.key] {
            press(*sheet, key, Qt::ControlModifier);
            shownAfterKey = sheet && sheet->isVisible();
        });
        const int status = QApplication::exec();
        stuck.stop();

        EXPECT_EQ(status, 0) << "the key did nothing";
        EXPECT_EQ(quits_, c.quits ? 1 : 0);
        // The sheet ends with its window, not after it, and what was typed in it goes nowhere.
        EXPECT_FALSE(shownAfterKey);
        EXPECT_EQ(pageChanges, 0);
        EXPECT_TRUE(documents_.documents().empty());
        // The document's window has gone, and its sheet with it.
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(sheet.isNull());
        documents_.closeAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
