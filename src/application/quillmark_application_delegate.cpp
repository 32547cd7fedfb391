/*
 * Decides at launch whether the program may run, reaching the outside only through the callbacks
 * and alert presenter in environment_. A wrong installed version ends the launch; an unsupported
 * system lets it continue but queues a question to the user; otherwise the document controller is
 * set up and the update check starts. initialized_ is set only on that last path, and menu
 * validation depends on it.
 */
#include "application/quillmark_application_delegate.h"

#include <QMetaObject>

#include <utility>

#include "application/message_util.h"
#include "application/strings_table.h"
#include "application/version_stamp.h"

QuillmarkApplicationDelegate::QuillmarkApplicationDelegate(Environment environment)
    : environment_(std::move(environment)), context_(std::make_unique<QObject>()) {}

QuillmarkApplicationDelegate::~QuillmarkApplicationDelegate() = default;

QuillmarkApplicationDelegate::LaunchOutcome
QuillmarkApplicationDelegate::applicationWillFinishLaunching() {
    // Without the callback the version is empty, which never equals the expected one, so the check
    // fails.
    const std::optional<std::string> installed =
        environment_.installedShortVersion ? environment_.installedShortVersion() : std::nullopt;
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
        // Queued so that launching returns before the modal alert runs. With context_ as receiver,
        // destroying the delegate discards a call still waiting, which would otherwise use a
        // dangling this.
        QMetaObject::invokeMethod(
            context_.get(), [this] { checkOSUpdateUnsupported(); }, Qt::QueuedConnection);
        return LaunchOutcome::Continue;
    }
    // Set before the callback, so menu items validated during it are already enabled.
    initialized_ = true;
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
    // With no presenter the answer is one past the first button, which takes the terminate path
    // below.
    const int answer = environment_.alerts != nullptr ? environment_.alerts->runModal(alert)
                                                      : qm::kAlertFirstButtonReturn + 1;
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
    // A missing callback counts as an unsupported system.
    return environment_.isVersionSafe ? environment_.isVersionSafe() : false;
}

bool QuillmarkApplicationDelegate::applicationOpenFile(const std::string&) {
    return false;
}

bool QuillmarkApplicationDelegate::validateMenuItem(Command command) const {
    // Until launch has fully succeeded, only the about window can be opened.
    return command == Command::ShowAboutWindow || initialized_;
}
