/*
 * Decides at launch whether the application may run, then keeps its commands and its Preferences
 * and About windows in line with that decision. A wrong version stamp ends the launch, an
 * unsupported system leads to a deferred question, and a pass marks the delegate as initialised.
 * That flag drives the enabled state of the registered actions. What the delegate needs from
 * outside comes through the environment's callbacks, most of which may be left empty.
 */
#include "application/shell/quillmark_application_delegate.h"

#include <QAction>
#include <QMetaObject>

#include <utility>

#include "application/about/about_window_controller.h"
#include "application/preferences/preference_window_controller.h"
#include "application/shell/message_util.h"
#include "application/shell/strings_table.h"
#include "application/shell/version_stamp.h"
#include "application/window/pdf_window_controller.h"
#include "platform/resource_locator.h"

// The context object receives the queued call made at launch; if the delegate is destroyed first,
// Qt drops the call and `this` is not used after its end.
QuillmarkApplicationDelegate::QuillmarkApplicationDelegate(Environment environment)
    : environment_(std::move(environment)), context_(std::make_unique<QObject>()) {}

QuillmarkApplicationDelegate::~QuillmarkApplicationDelegate() = default;

QuillmarkApplicationDelegate::LaunchOutcome
QuillmarkApplicationDelegate::applicationWillFinishLaunching() {
    const std::optional<std::string> installed =
        environment_.installedShortVersion ? environment_.installedShortVersion() : std::nullopt;
    // A missing stamp, or no way to read one, compares as an empty optional and fails just like a
    // different version.
    if (installed != std::optional<std::string>(qm::kExpectedShortVersion)) {
        qm::Alert alert;
        alert.messageText = MessageUtil::errorMsgFromKey(
            QStringLiteral("update_internal_version_error"), 1, 0, false);
        alert.buttons = {qm::defaultStrings().text(QStringLiteral("OK"))};
        alert.style = qm::AlertStyle::Critical;
        if (environment_.alerts != nullptr) {
            environment_.alerts->runModal(alert);
        }
        // A failed check always ends the program, whatever the alert did.
        return LaunchOutcome::Terminate;
    }
    if (!checkOSVersion()) {
        // Queued so that the question appears once the event loop runs, when `terminate` can take
        // effect. Until then launch goes on with `initialized_` unset, which keeps Preferences
        // disabled.
        QMetaObject::invokeMethod(
            context_.get(), [this] { checkOSUpdateUnsupported(); }, Qt::QueuedConnection);
        return LaunchOutcome::Continue;
    }
    setInitialized(true);
    if (environment_.initializeDocumentController) {
        environment_.initializeDocumentController();
    }
    checkSelfUpdate();
    return LaunchOutcome::Continue;
}

void QuillmarkApplicationDelegate::checkOSUpdateUnsupported() {
    qm::Alert alert;
    alert.messageText =
        MessageUtil::errorMsgFromKey(QStringLiteral("os_version_failed_message"), 2, 0, false);
    alert.buttons = {qm::localizedString(QStringLiteral("update_check")),
                     qm::localizedString(QStringLiteral("terminate"))};
    alert.style = qm::AlertStyle::Critical;
    // With no presenter the answer is 1001, the "terminate" button, so an unsupported system is
    // not accepted silently.
    const int answer = environment_.alerts != nullptr ? environment_.alerts->runModal(alert)
                                                      : qm::kAlertFirstButtonReturn + 1;
    // Every answer but the first button ends the program.
    if (answer != qm::kAlertFirstButtonReturn) {
        if (environment_.terminate) {
            environment_.terminate();
        }
        // An ending program starts no update check.
        return;
    }
    checkSelfUpdate();
}

void QuillmarkApplicationDelegate::checkSelfUpdate() {
    if (environment_.checkSelfUpdate) {
        environment_.checkSelfUpdate();
    }
}

bool QuillmarkApplicationDelegate::checkOSVersion() const {
    // Without a check to ask, the system counts as unsupported.
    return environment_.isVersionSafe ? environment_.isVersionSafe() : false;
}

bool QuillmarkApplicationDelegate::applicationOpenFile(const std::string&) {
    // Refuses every file, whatever its path.
    return false;
}

bool QuillmarkApplicationDelegate::validateMenuItem(Command command) const {
    return command == Command::ShowAboutWindow || initialized_;
}

void QuillmarkApplicationDelegate::setInitialized(bool initialized) {
    initialized_ = initialized;
    // Registered actions follow the flag at once, so nobody has to refresh the menus after a
    // change.
    validateActions();
}

void QuillmarkApplicationDelegate::addValidatedAction(QAction* action, Command command) {
    if (action == nullptr) {
        return;
    }
    validatedActions_.emplace_back(action, command);
    // Windows are built after launch has set the flag, so a new action must take the current state
    // now; no later change may come to enable it.
    validateActions();
}

void QuillmarkApplicationDelegate::validateActions() {
    // Actions die with their windows. Their entries are removed first, because the loop below uses
    // the pointers without a check.
    std::erase_if(validatedActions_, [](const auto& entry) { return entry.first.isNull(); });
    for (const auto& [action, command] : validatedActions_) {
        action->setEnabled(validateMenuItem(command));
    }
}

void QuillmarkApplicationDelegate::setWindowKeysInstaller(std::function<void(QWidget&)> installer) {
    // Used only when a window is first created, so it has to be set before Preferences or About is
    // opened.
    windowKeysInstaller_ = std::move(installer);
}

void QuillmarkApplicationDelegate::showPreferenceWindow() {
    // Checked here as well, so a call that does not come from a disabled menu item is still held
    // back.
    if (!validateMenuItem(Command::ShowPreferenceWindow)) {
        return;
    }
    // The controller is built on first use and kept, so later calls show the same window and its
    // keys are installed once.
    if (!_preferenceWindowController) {
        _preferenceWindowController =
            std::make_unique<PreferenceWindowController>([this] { reflectPrefsToAllWindows(); });
        if (windowKeysInstaller_) {
            windowKeysInstaller_(_preferenceWindowController->window());
        }
    }
    _preferenceWindowController->showWindow();
}

void QuillmarkApplicationDelegate::showAboutWindow() {
    if (!_aboutWindowController) {
        _aboutWindowController =
            std::make_unique<AboutWindowController>(qm::resourcesDirectory(), environment_.openUrl);
        if (windowKeysInstaller_) {
            windowKeysInstaller_(_aboutWindowController->window());
        }
    }
    _aboutWindowController->showWindow();
}

void QuillmarkApplicationDelegate::reflectPrefsToAllWindows() {
    if (!environment_.documentWindowControllers) {
        return;
    }
    for (PDFWindowController* controller : environment_.documentWindowControllers()) {
        if (controller != nullptr) {
            controller->reloadPreferences();
        }
    }
}

void QuillmarkApplicationDelegate::applicationWillTerminate() {
    // Releases the Preferences window, whose callback points back to this delegate, while the
    // application object still exists.
    _preferenceWindowController.reset();
}
