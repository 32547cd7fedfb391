/*
 * Reads the primary screen's pixel ratio through Qt, or gives 1 without a screen.
 */
#include "platform/screen_info.h"

#include <QGuiApplication>
#include <QScreen>

namespace qm {

double mainScreenBackingScaleFactor() {
    // The cast also fails for a plain QCoreApplication, which has no screens.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return 1;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

}  // namespace qm
