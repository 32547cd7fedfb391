/*
 * Drives the application delegate through start-up with its surroundings replaced by counters and
 * a recording alert presenter. An installed version stamp is read first; a mismatch ends in a
 * fatal alert, a match leads on to the system check and then either to an initialized document
 * controller or to an alert deferred to the event loop. Tests therefore call
 * applicationWillFinishLaunching, turn the event loop, and only then look at deferred effects. The
 * document controller is reached through its shared instance, so a test that expects it to be
 * initialized must create one before launching.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <optional>
#include <string>

#include "application/document/quill_document_controller.h"
#include "application/recording_alert_presenter.h"
#include "application/shell/message_util.h"
#include "application/shell/quillmark_application_delegate.h"
#include "application/shell/strings_table.h"
#include "application/shell/version_stamp.h"
#include "application/temp_directory.h"
#include "support/pdf_builder.h"
#include "support/qt_application.h"

namespace {

using qm::test::RecordingAlertPresenter;
using qm::test::TempDirectory;

// Counts what start-up does outside the delegate.
struct Probe {
    int osChecks = 0;
    int terminations = 0;
    int updateChecks = 0;
    // The answer the system check gives. The hook reads it when called, so a test can change it at
    // any time before launching.
    bool osSupported = true;
};

// Builds the delegate's surroundings from lambdas. The probe is captured by reference and the
// presenter by address, so both must outlive the delegate; the tests declare them first, since
// locals are destroyed in reverse order. The resources path is captured by value and may be a
// temporary.
QuillmarkApplicationDelegate::Environment environment(Probe& probe, RecordingAlertPresenter& alerts,
                                                      const std::filesystem::path& resources) {
    return {
        .installedShortVersion = [resources] { return qm::readVersionStamp(resources); },
        .isVersionSafe =
            [&probe] {
                ++probe.osChecks;
                return probe.osSupported;
            },
        .alerts = &alerts,
        .terminate = [&probe] { ++probe.terminations; },
        .checkSelfUpdate = [&probe] { ++probe.updateChecks; },
        .initializeDocumentController =
            [] {
                // The shared instance is null while no controller lives, as in the test that
                // launches a delegate alone.
                if (auto* shared = QuillDocumentController::sharedDocumentController()) {
                    shared->setInitialized(true);
                }
            },
    };
}

// The result is the first line with surrounding blanks removed: "  1.7.0 \r\nmore\n" gives
// "1.7.0". An empty file gives an empty string, which stays distinct from the nullopt of a missing
// one.
TEST(VersionStampTest, ReadsTheFirstLineOfTheInstalledStamp) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nothing: no stamp
        std::optional<std::string> read;
    };
    const std::vector<Case> cases = {
        {"with new line", "1.7.0\n", "1.7.0"},   {"blanks around", "  1.7.0 \r\nmore\n", "1.7.0"},
        {"other version", "1.7.1", "1.7.1"},     {"empty", "", ""},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory resources;
        if (c.file) {
            resources.write("version", *c.file);
        }
        EXPECT_EQ(qm::readVersionStamp(resources.path()), c.read);
    }
    TempDirectory resources;
    // A directory in the stamp's place exists but has no line to read, so it must count as no
    // stamp rather than as an empty one.
    std::filesystem::create_directory(resources.path() / "version");
    EXPECT_EQ(qm::readVersionStamp(resources.path()), std::nullopt);
}

// The stamp has to match exactly; it is not compared by order. With 1.7.0 expected, the newer
// 1.7.1 is refused just like the shorter 1.7, an empty stamp and a missing one.
TEST(ApplicationStartupTest, InstalledVersionDecidesBetweenFatalAlertAndLaunch) {
    qm::test::ensureApplication();
    struct Case {
        const char* what;
        std::optional<std::string> stamp;
        bool launches;
    };
    const std::vector<Case> cases = {
        {"expected version", "1.7.0\n", true}, {"newer version", "1.7.1\n", false},
        {"shorter version", "1.7\n", false},   {"empty stamp", "", false},
        {"no stamp", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory resources;
        if (c.stamp) {
            resources.write("version", *c.stamp);
        }
        Probe probe;
        RecordingAlertPresenter alerts;
        // Made before the delegate so that the initialization hook finds it as the shared
        // instance.
        QuillDocumentController documents(alerts);
        QuillmarkApplicationDelegate delegate(environment(probe, alerts, resources.path()));

        const auto outcome = delegate.applicationWillFinishLaunching();
        // Lets deferred work run before the checks, so that "nothing else runs" also covers what
        // might have been queued for the event loop.
        QCoreApplication::processEvents();
        if (c.launches) {
            EXPECT_EQ(outcome, QuillmarkApplicationDelegate::LaunchOutcome::Continue);
            EXPECT_TRUE(alerts.shown.empty());
            EXPECT_EQ(probe.osChecks, 1);
            EXPECT_TRUE(delegate.initialized());
            EXPECT_TRUE(documents.initialized());
            EXPECT_EQ(probe.updateChecks, 1);
        } else {
            EXPECT_EQ(outcome, QuillmarkApplicationDelegate::LaunchOutcome::Terminate);
            ASSERT_EQ(alerts.shown.size(), 1u);
            const qm::Alert& alert = alerts.shown[0];
            EXPECT_EQ(alert.style, qm::AlertStyle::Critical);
            EXPECT_EQ(alert.buttons, QStringList{qm::defaultStrings().text("OK")});
            EXPECT_TRUE(alert.informativeText.isEmpty());
            // The whole text is compared with what MessageUtil builds; the next check makes sure
            // that the localized text, and not just a bare key or code, opens it on a line of its
            // own.
            EXPECT_EQ(alert.messageText,
                      MessageUtil::errorMsgFromKey("update_internal_version_error", 1, 0, false));
            EXPECT_TRUE(alert.messageText.startsWith(
                qm::localizedString("update_internal_version_error") + '\n'));
            // Nothing else runs.
            EXPECT_EQ(probe.osChecks, 0);
            EXPECT_EQ(probe.updateChecks, 0);
            EXPECT_FALSE(delegate.initialized());
            EXPECT_FALSE(documents.initialized());
        }
        // A refused launch is reported through the outcome alone; the terminate hook stays unused
        // in both branches.
        EXPECT_EQ(probe.terminations, 0);
    }
}

// Here the version matches but the system check fails. The launch still answers Continue, and the
// user's choice in the later alert decides: the first button starts the update check, the second
// terminates.
TEST(ApplicationStartupTest, UnsupportedSystemAlertComesAfterOneEventLoopTurn) {
    qm::test::ensureApplication();
    TempDirectory resources;
    resources.write("version", "1.7.0\n");
    struct Case {
        const char* what;
        int answer;
        int terminations;
        int updateChecks;
    };
    const std::vector<Case> cases = {
        {"update_check", qm::kAlertFirstButtonReturn, 0, 1},
        {"terminate", qm::kAlertFirstButtonReturn + 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe;
        probe.osSupported = false;
        RecordingAlertPresenter alerts;
        // Queued before launching, because the presenter has to have its answer ready when the
        // event loop brings up the alert.
        alerts.answers = {c.answer};
        QuillDocumentController documents(alerts);
        QuillmarkApplicationDelegate delegate(environment(probe, alerts, resources.path()));

        EXPECT_EQ(delegate.applicationWillFinishLaunching(),
                  QuillmarkApplicationDelegate::LaunchOutcome::Continue);
        // The system check has already run inside the call, while its alert still waits for the
        // event loop.
        EXPECT_TRUE(alerts.shown.empty());
        EXPECT_EQ(probe.osChecks, 1);

        QCoreApplication::processEvents();
        ASSERT_EQ(alerts.shown.size(), 1u);
        const qm::Alert& alert = alerts.shown[0];
        EXPECT_EQ(alert.style, qm::AlertStyle::Critical);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(alert.buttons, (QStringList{qm::localizedString("update_check"),
                                              qm::localizedString("terminate")}));
        EXPECT_EQ(alert.messageText,
                  qm::localizedString("os_version_failed_message") + '\n' +
                      QString(qm::localizedString("error_code")).replace("%1", "2"));
        EXPECT_EQ(probe.terminations, c.terminations);
        EXPECT_EQ(probe.updateChecks, c.updateChecks);
        // Either way opening stays locked; About stays available.
        EXPECT_FALSE(delegate.initialized());
        EXPECT_FALSE(documents.initialized());
        EXPECT_TRUE(
            delegate.validateMenuItem(QuillmarkApplicationDelegate::Command::ShowAboutWindow));
        EXPECT_FALSE(
            delegate.validateMenuItem(QuillmarkApplicationDelegate::Command::ShowPreferenceWindow));

        // A second turn must not bring the alert up again.
        QCoreApplication::processEvents();
        EXPECT_EQ(alerts.shown.size(), 1u);
    }
}

// The delegate dies between queuing the alert and the loop turn that would show it. Queued work
// must not reach the dead delegate, nor put up its alert.
TEST(ApplicationStartupTest, DeferredAlertIsDroppedWithTheDelegate) {
    qm::test::ensureApplication();
    TempDirectory resources;
    resources.write("version", "1.7.0");
    Probe probe;
    probe.osSupported = false;
    RecordingAlertPresenter alerts;
    {
        // The inner scope ends the delegate's life before the event loop gets a turn.
        QuillmarkApplicationDelegate delegate(environment(probe, alerts, resources.path()));
        delegate.applicationWillFinishLaunching();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(alerts.shown.empty());
}

TEST(ApplicationStartupTest, FilesHandedOverAreRefused) {
    qm::test::ensureApplication();
    TempDirectory files;
    // A real one-page document, so the refusal cannot be put down to a missing or broken file.
    const std::string pdf = files.write("handed.pdf", qm::test::buildBlankPdf(1));
    files.write("version", "1.7.0");
    Probe probe;
    RecordingAlertPresenter alerts;
    QuillDocumentController documents(alerts);
    QuillmarkApplicationDelegate delegate(environment(probe, alerts, files.path()));
    ASSERT_EQ(delegate.applicationWillFinishLaunching(),
              QuillmarkApplicationDelegate::LaunchOutcome::Continue);
    // Holds without an event loop turn: on a supported system the controller is initialized within
    // the launch call. Opening is thus unlocked here, and the refusal below does not come from the
    // start-up lock.
    ASSERT_TRUE(documents.initialized());

    // Refusal is silent: the answer is false, no document is added and no alert appears.
    EXPECT_FALSE(delegate.applicationOpenFile(pdf));
    EXPECT_TRUE(documents.documents().empty());
    EXPECT_TRUE(alerts.shown.empty());
}

// Creating a controller makes it the shared one. Destroying that one clears the shared pointer and
// does not fall back to an older controller that still lives.
TEST(DocumentControllerTest, SharedInstanceIsTheLiveOneMadeLast) {
    RecordingAlertPresenter alerts;
    // Also requires that controllers from tests run earlier in this process are gone.
    EXPECT_EQ(QuillDocumentController::sharedDocumentController(), nullptr);
    {
        QuillDocumentController first(alerts);
        EXPECT_EQ(QuillDocumentController::sharedDocumentController(), &first);
        {
            QuillDocumentController second(alerts);
            EXPECT_EQ(QuillDocumentController::sharedDocumentController(), &second);
        }
        // The one made last is gone: no dangling answer.
        EXPECT_EQ(QuillDocumentController::sharedDocumentController(), nullptr);
    }
    EXPECT_EQ(QuillDocumentController::sharedDocumentController(), nullptr);
}

}  // namespace
