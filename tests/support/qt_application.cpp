#include "support/qt_application.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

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
