// The application shell: the start-up checks (installed version, operating system), the
// initialised state that unlocks opening documents, the update check and the refusal of files
// handed over by the system.
#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/shell/alert.h"

class AboutWindowController;
class PDFWindowController;
class PreferenceWindowController;
class QWidget;

class QuillmarkApplicationDelegate {
  public:
    // What start-up reads and does outside the delegate.
    struct Environment {
        // The version stamp of the installed resources; nothing when there is none.
        std::function<std::optional<std::string>()> installedShortVersion;
        // The operating-system check.
        std::function<bool()> isVersionSafe;
        qm::AlertPresenter* alerts = nullptr;
        // Ends the running application.
        std::function<void()> terminate;
        // Starts the background update check.
        std::function<void()> checkSelfUpdate;
        // Marks the document controller initialised.
        std::function<void()> initializeDocumentController;
        // The open document windows' controllers, in the application's window order.
        std::function<std::vector<PDFWindowController*>()> documentWindowControllers;
        // Hands an allowed address from the About window to the system.
        std::function<void(const QUrl&)> openUrl;
    };

    enum class LaunchOutcome { Continue, Terminate };

    // The commands whose menu items the delegate validates.
    enum class Command { ShowAboutWindow, ShowPreferenceWindow };

    explicit QuillmarkApplicationDelegate(Environment environment);
    ~QuillmarkApplicationDelegate();
    QuillmarkApplicationDelegate(const QuillmarkApplicationDelegate&) = delete;
    QuillmarkApplicationDelegate& operator=(const QuillmarkApplicationDelegate&) = delete;

    // The start-up sequence, before the event loop runs. Terminate: the fatal alert has been
    // shown and the program must end without going on.
    LaunchOutcome applicationWillFinishLaunching();
    // The unsupported-system alert; runs one event-loop turn after launching.
    void checkOSUpdateUnsupported();
    void checkSelfUpdate();
    bool checkOSVersion() const;
    // Files handed over by the system are refused: answers false and opens nothing.
    bool applicationOpenFile(const std::string& path);
    bool validateMenuItem(Command command) const;
    // An item whose enabled state follows validateMenuItem(command), shortcut included.
    void addValidatedAction(QAction* action, Command command);

    // Gives the Preferences and About windows, which have no menus, the application's keys as
    // each is made.
    void setWindowKeysInstaller(std::function<void(QWidget&)> installer);

    // Menu actions; Preferences does nothing until start-up has passed.
    void showPreferenceWindow();
    void showAboutWindow();
    // Makes every open document window apply the stored preferences (the gap) at once.
    void reflectPrefsToAllWindows();
    // Releases the preferences window; stops nothing else.
    void applicationWillTerminate();

    // Made on first use; null before.
    PreferenceWindowController* preferenceWindowController() const {
        return _preferenceWindowController.get();
    }
    AboutWindowController* aboutWindowController() const { return _aboutWindowController.get(); }

    bool initialized() const { return initialized_; }
    void setInitialized(bool initialized);

  private:
    void validateActions();

    Environment environment_;
    std::function<void(QWidget&)> windowKeysInstaller_;
    bool initialized_ = false;
    std::vector<std::pair<QPointer<QAction>, Command>> validatedActions_;
    std::unique_ptr<PreferenceWindowController> _preferenceWindowController;
    std::unique_ptr<AboutWindowController> _aboutWindowController;
    // Context of the deferred alert; dropped with the delegate.
    std::unique_ptr<QObject> context_;
};
