#include "support/qt_application.h"

#include <QApplication>

#include <cstdlib>

namespace qm::test {

QApplication& ensureApplication() {
    static int argc = 1;
    static char name[] = "quillmark-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            return existing;
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Lives until the process ends.
        static QApplication instance(argc, argv);
        return &instance;
    }();
    return *app;
}

}  // namespace qm::test
