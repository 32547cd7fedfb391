#include "support/qt_application.h"

#include <gtest/gtest.h>
#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/detached_threads.h"

// Qt's font database has fontconfig load its configuration the first time text is drawn, and
// fontconfig loses a few bytes while parsing it. The leak checker leaves what fontconfig itself
// allocates to fontconfig; test programs that draw text have this file linked in.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {  // NOLINT
    return "leak:libfontconfig.so\n";
}

namespace qm::test {

QApplication& ensureApplication() {
    static int argc = 1;
    static char name[] = "quillmark-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = []() -> QApplication* {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return existing;
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Never destroyed: tearing Qt down during static destruction crashes in its input-device
        // registry. The pointer stays reachable, so leak checking does not count it.
        return std::make_unique<QApplication>(argc, argv).release();
    }();
    return *app;
}

}  // namespace qm::test

namespace {

// Readers that a closed document left behind end before the test program's statics go.
class DetachedThreadsEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { qm::waitForDetachedThreads(std::chrono::seconds(60)); }
};

[[maybe_unused]] ::testing::Environment* const kDetachedThreads =
    ::testing::AddGlobalTestEnvironment(std::make_unique<DetachedThreadsEnvironment>().release());

}  // namespace
