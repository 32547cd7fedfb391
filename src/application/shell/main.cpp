/*
 * Starts the application, wires its parts together and shuts them down in order. The alert
 * presenter, document controller, update checker and delegate are locals of main, linked by
 * callbacks that refer to one another, so their order of declaration is also their order of
 * dependence. The launch check runs before any window is made; after it come the menu and key
 * installers, the start window and the event loop. Once the loop ends, windows and documents are
 * released while the objects they use still exist.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "application/document/quill_document_controller.h"
#include "application/inspector/pdf_inspector_window_controller.h"
#include "application/shell/main_menu.h"
#include "application/shell/message_box_alert_presenter.h"
#include "application/shell/quillmark_application_delegate.h"
#include "application/shell/start_window.h"
#include "application/shell/strings_table.h"
#include "application/shell/update_checker.h"
#include "application/shell/utils.h"
#include "application/shell/version_stamp.h"
#include "platform/detached_threads.h"
#include "platform/resource_locator.h"
#include "platform/thread_heap.h"

#ifndef QM_UPDATE_FEED_HOST
// The fallback keeps the QStringLiteral below well-formed in a build that does not define the
// host.
#define QM_UPDATE_FEED_HOST ""
#endif

namespace {

std::optional<std::string> chooseDocumentFile() {
    const QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), qm::localizedString(QStringLiteral("open_dialog_title")),
        QString(), qm::localizedString(QStringLiteral("open_dialog_filter")));
    // A cancelled dialog gives an empty path, which becomes "no file" and not a file with an empty
    // name.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(path).toStdString();
}

}  // namespace

int main(int argc, char* argv[]) {
    qm::prepareHeapForThreads();
    QApplication app(argc, argv);
    // QSettings and QStandardPaths build their locations from these names, so they are set before
    // anything can read a setting, and changing them would move where such data is looked for.
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark PDF"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(qm::kExpectedShortVersion));
    // The start window comes back when the last document closes; quitting is explicit.
    QApplication::setQuitOnLastWindowClosed(false);

    qm::MessageBoxAlertPresenter alerts;
    QuillDocumentController documents(alerts);
    documents.setFileChooser(chooseDocumentFile);

    qm::UpdateChecker updates(
        QStringLiteral(QM_UPDATE_FEED_HOST), QString::fromLatin1(qm::kExpectedShortVersion),
        [&alerts](const qm::AppcastItem& item) {
            qm::Alert notice;
            notice.messageText = qm::localizedString(QStringLiteral("update_available_title"));
            // The two-argument arg() fills both places in one pass, so a "%1" inside the feed's
            // version text is not itself replaced.
            notice.informativeText =
                qm::localizedString(QStringLiteral("update_available_message"))
                    .arg(item.versionText, QString::fromLatin1(qm::kExpectedShortVersion));
            notice.buttons = {qm::defaultStrings().text(QStringLiteral("OK"))};
            notice.style = qm::AlertStyle::Informational;
            alerts.runModal(notice);
        });

    // The callbacks hold references to the locals above, which therefore must outlive the
    // delegate. QCoreApplication::exit() acts only on a running event loop; the delegate calls
    // `terminate` from a queued call, which is delivered once the loop runs.
    QuillmarkApplicationDelegate delegate({
        .installedShortVersion = [] { return qm::readVersionStamp(qm::resourcesDirectory()); },
        .isVersionSafe = Utils::isVersionSafe,
        .alerts = &alerts,
        .terminate = [] { QCoreApplication::exit(0); },
        .checkSelfUpdate = [&updates] { updates.checkForUpdatesInBackground(); },
        .initializeDocumentController =
            [] {
                if (QuillDocumentController* shared =
                        QuillDocumentController::sharedDocumentController()) {
                    shared->setInitialized(true);
                }
            },
        .documentWindowControllers =
            [&documents] {
                // Built anew on each call, so the list holds the controllers of the documents open
                // at that moment.
                std::vector<PDFWindowController*> controllers;
                for (const auto& document : documents.documents()) {
                    controllers.push_back(document->windowController());
                }
                return controllers;
            },
        .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
    });
    if (delegate.applicationWillFinishLaunching() ==
        QuillmarkApplicationDelegate::LaunchOutcome::Terminate) {
        return 1;
    }

    // Files handed over on the command line are refused.
    const QStringList handedOver = QCoreApplication::arguments().mid(1);
    for (const QString& path : handedOver) {
        delegate.applicationOpenFile(QFile::encodeName(path).toStdString());
    }

    const auto quit = [&documents] {
        documents.closeAllDocuments();
        QCoreApplication::quit();
    };
    const qm::MainMenuTargets menuTargets{
        .documents = documents,
        .quit = quit,
        .showAboutWindow = [&delegate] { delegate.showAboutWindow(); },
        .showPreferenceWindow = [&delegate] { delegate.showPreferenceWindow(); },
        .validatePreferencesItem =
            [&delegate](QAction* preferences) {
                delegate.addValidatedAction(
                    preferences, QuillmarkApplicationDelegate::Command::ShowPreferenceWindow);
            },
    };
    // The installers copy the targets, but the copy still refers to the same document controller
    // and delegate.
    documents.setWindowMenuInstaller(
        [menuTargets](QMainWindow& window) { qm::installMainMenu(window, menuTargets, true); });
    // The windows without menus answer the same keys; Esc closes Preferences and About.
    delegate.setWindowKeysInstaller([menuTargets](QWidget& window) {
        qm::installApplicationKeys(window, menuTargets, qm::EscapeKey::closes);
    });
    PDFInspectorWindowController::instance().setWindowKeysInstaller([menuTargets](QWidget& window) {
        qm::installApplicationKeys(window, menuTargets, qm::EscapeKey::ignored);
    });

    qm::StartWindow start(quit);
    qm::installMainMenu(start, menuTargets, false);
    // The start window is visible exactly when the document list is empty, checked at each change.
    documents.setDocumentsChangedHandler(
        [&start, &documents] { start.setVisible(documents.documents().empty()); });
    start.show();

    const int status = QApplication::exec();
    delegate.applicationWillTerminate();
    // Without this, closing the last document below could bring the start window back during
    // shutdown. The handler also refers to `start`, which is destroyed before `documents`.
    documents.setDocumentsChangedHandler({});
    documents.closeAllDocuments();
    // A reader that a closed document left inside a large file may take longer than a quit
    // should; the libraries it runs in must not lose their statics under it.
    return qm::endAfterDetachedThreads(status, std::chrono::milliseconds(500));
}
